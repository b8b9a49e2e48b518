// The run of the saver, and the hook (a virtual of SaverApplication, supplied by the scene
// application) that runs at each step. WinMain calls CreateSaver, then RunSaver.
//
// Start-up (the constructor has run ResetCarName), CreateSaver:
//   SetDefaults; ReadSettings (registry); ReadSceneSettings; ReadSaverMode (command line);
//   log file; Direct3D and its device catalog; ends here when another saver or the old
//   configurator runs; QueryVertexShaderCaps; ListMonitors; OpenSaverWindows (Preview, Full,
//   Test); Full and Test start decoding the archives they will load on worker threads
//   (media_preparation.h); a preview waits for its first paint.
// RunSaver, by mode:
//   Configure       starts the configurator (FGEXEC) and ends.
//   ChangePassword  RunPasswordChange and ends.
//   Preview, Full, Test:
//     SelectDeviceSettings, then RunSaverLoop:
//       SetUpPasswordHook; except in a preview (which shows its picture, no device):
//         CreateRenderDevice (device, gamma ramp) -> SetFixedRenderStates, DrawLoadingScreen;
//         LoadDigitTextures; LoadScene (draws the scene once unseen, then fades the loading
//         screen out); the workers are done with; OnSceneLoaded; StartMusic.
//       The loop, until WM_QUIT or quitRequested: a waiting message is dispatched
//       (SaverWindowProc -> SaverMessageHandler -> DefaultWindowProc; saver_messages.cpp),
//       otherwise StepFrame:
//         TestCooperativeLevel fine:  UpdateMusic; UpdateFrame; RenderFrame (the scene draws
//                                     its overlay with DrawHudOverlay).
//         device lost:                nothing this time round.
//         device can be reset:        ResetRenderDevice (the DeviceResetListeners release and
//                                     make again their default-pool resources);
//                                     SetFixedRenderStates.
//     after the loop: the window is destroyed; the settings are written (not by a preview,
//     nor when key S or F4 wrote them already).
// Shutdown, ShutdownSaver: on a key, click, mouse move or lost activation
//   (HandleUserInterrupt, after the Windows 9x password check) or on key S/F4:
//   StopMusic; identity gamma ramp; ReleaseTextures; OnExit; ReleaseDevice; the password
//   library is freed; quitRequested ends the loop. Closing the window sets quitRequested only.
#include "saver_application.h"

#include <commctrl.h>
#include <mmsystem.h>

#include "d3d8_extra.h"
#include "fgexec.h"
#include "media_preparation.h"
#include "texture_manager.h"

SaverApplication* currentApp = nullptr;
bool settingsWritten = false;

namespace {
constexpr char kDirect3DMissingModeText[] = "Cant get Desktop DisplayMode.";
constexpr char kNoDeviceText[] = "Could not find any compatible Direct3D\ndevices.";
constexpr char kErrorCaption[] = "Error!";
}  // namespace

SaverApplication::SaverApplication() {
  // The members start from their initialisers. ResetCarName runs while the object is still a
  // SaverApplication, so the base's empty version runs and the scene's override never does; the
  // settings then take their defaults. The device catalog and the texture manager write to
  // `log`, which stays closed: logging is switched off in this build.
  ResetCarName();
  settings = kDefaultSaverSettings;
  forceWindowed = true;
  currentApp = this;
  previewBitmap = nullptr;
  mouseCountdown = 30;
  device = nullptr;
  for (TextureHandle& handle : digitTextures) handle = kNoTexture;
  helpTexture = kNoTexture;
  frameParity = 1;
  enumeration.log = &log;
  textureManager.log = &log;
  loggingEnabled = false;
}

SaverApplication::~SaverApplication() {
  if (currentApp == this) currentApp = nullptr;
}

LRESULT SaverApplication::DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void SaverApplication::CreateSaver(HINSTANCE programInstance) {
  SetDefaults();
  InitCommonControls();
  instance = programInstance;
  // The archives a run loads from, first the one it needs first: the scene adds its own when it
  // reads its settings. They are prepared only once the run is sure to load (below).
  AddOverlayArchiveToPrepare();
  ReadSettings(settings);
  ReadSceneSettings();
  mode = ReadSaverMode(GetCommandLineA());
  if (forceWindowed) mode = Full;
  log.enabled = loggingEnabled;
  if (mode == Preview || mode == Full || mode == Test) {
    log.Open("Saver_Log.txt");
  } else if (mode == Configure) {
    log.Open("Config_Log.txt");
  }

  ready = enumeration.CreateDirect3D() == 0;
  if (FindWindowA(kSaverWindowClass, nullptr) != nullptr) ready = false;
  if (FindWindowA(nullptr, kOldConfiguratorTitle) != nullptr) ready = false;
  if (!ready) return;

  QueryVertexShaderCaps();
  ListMonitors();
  bool windowsOpen = true;
  if (mode == Preview || mode == Full || mode == Test) {
    if (OpenSaverWindows() < 0) {
      windowsOpen = false;
      log.WriteLine("Cannot create Saver Window!");
    }
  }
  log.WriteLine("Create Saver Window complete");
  // Full screen and Test load next: their archives and pictures are decoded meanwhile.
  if ((mode == Full || mode == Test) && windowsOpen) mediaPreparation.Start();

  // The preview wait lets the first paint happen before the caller goes on. Without a window
  // there is nothing to wait for.
  if (mode == Preview && windowsOpen && mainWindow != nullptr) {
    previewWaiting = 1;
    PostMessageA(mainWindow, WM_USER, 0, 0);
    MSG message;
    while (previewWaiting != 0) {
      const BOOL result = GetMessageA(&message, mainWindow, 0, 0);
      if (result == 0) {
        PostQuitMessage(0);
        break;
      }
      if (result == -1) break;  // the window is gone
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

int32_t SaverApplication::RunSaver() {
  if (!ready) return 0;
  switch (mode) {
    case Configure: {
      char commandLine[kConfiguratorCommandLineSize];
      if (BuildConfiguratorCommandLine(installFolder, commandLine)) {
        FGEXEC* launcher = new FGEXEC();
        launcher->Run(commandLine);
        delete launcher;
      }
      break;
    }
    case ChangePassword:
      RunPasswordChange();
      break;
    case Preview:
    case Full:
    case Test: {
      enumeration.SelectDeviceSettings(static_cast<uint32_t>(settings.Width), static_cast<uint32_t>(settings.Height),
                                       static_cast<uint32_t>(settings.BitCount), static_cast<uint32_t>(settings.FSAA));
      const DeviceSettings& chosen = enumeration.deviceSettings;
      settings.Width = static_cast<int32_t>(chosen.width);
      settings.Height = static_cast<int32_t>(chosen.height);
      settings.BitCount = static_cast<int32_t>(BitCountOfFormat(chosen.backBufferFormat));
      settings.FSAA = static_cast<int32_t>(chosen.multisampleType);
      RunSaverLoop();
      if (mainWindow != nullptr) DestroyWindow(mainWindow);
      if (mode != Preview && !settingsWritten) WriteSettings(settings);
      break;
    }
  }
  return 0;
}

int32_t SaverApplication::RunSaverLoop() {
  SetUpPasswordHook();
  if (mode != Preview) {
    const int32_t created = CreateRenderDevice(mainWindow);
    if (created == 1 || created == 2) {
      mediaPreparation.Finish();
      MessageBoxA(mainWindow, created == 1 ? kDirect3DMissingModeText : kNoDeviceText, kErrorCaption, MB_ICONERROR);
      return 0;
    }
    LoadDigitTextures(device);
    const int32_t loaded = LoadScene(device);
    mediaPreparation.Finish();
    if (loaded != 0) return loaded;
    OnSceneLoaded(device);
    StartMusic();
    log.WriteLine("All Data Was Loaded.");
  }

  // A preview whose window could not be made has nothing to show and nothing that could end it.
  if (mode == Preview && mainWindow == nullptr) return 0;

  quitRequested = false;
  lastFrameTime = static_cast<float>(timeGetTime());
  MSG message{};
  message.message = WM_NULL;
  while (message.message != WM_QUIT && !quitRequested) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (mode != Preview) {
      message.message = WM_NULL;
      StepFrame();
    } else {
      message.message = WM_NULL;
    }
  }
  return 0;
}

HRESULT SaverApplication::StepFrame() {
  if (device == nullptr) return E_FAIL;
  float elapsed = static_cast<float>(timeGetTime()) - lastFrameTime;
  lastFrameTime = static_cast<float>(timeGetTime());
  if (elapsed < 0.0f) elapsed = 0.0f;

  const HRESULT level = device->TestCooperativeLevel();
  if (level >= 0) {
    UpdateMusic();
    UpdateFrame(device, elapsed);
    RenderFrame(device);
    frameParity = 1 - frameParity;
    return 0;
  }
  if (level == D3DERR_DEVICELOST) return level;
  if (level == D3DERR_DEVICENOTRESET) {
    log.WriteLine("Device was lost.");
    log.WriteLine("Try to restore.");
    ResetRenderDevice();
    SetFixedRenderStates(device);
    frameParity = 1;
    log.WriteLine("Restore state to complete.");
    log.WriteLine("");
    lastFrameTime = static_cast<float>(timeGetTime());
    return level;
  }
  return level;
}

void SaverApplication::ShutdownSaver() {
  StopMusic();
  if (device != nullptr) {
    D3DGAMMARAMP identity;
    for (int i = 0; i < 256; ++i) {
      const WORD value = static_cast<WORD>(256 * i);
      identity.red[i] = value;
      identity.green[i] = value;
      identity.blue[i] = value;
    }
    device->SetGammaRamp(D3DSGR_CALIBRATE, &identity);
  }
  ReleaseTextures();
  OnExit();
  ReleaseDevice();
  if (passwordLibrary != nullptr) {
    FreeLibrary(passwordLibrary);
    passwordLibrary = nullptr;
    verifyPassword = nullptr;
  }
  quitRequested = true;
  log.Close();
}

int32_t SaverApplication::ReleaseTextures() {
  textureManager.ReleaseAll();
  return 0;
}

int32_t SaverApplication::ReleaseDevice() {
  if (device != nullptr) {
    device->Release();
    device = nullptr;
  }
  if (enumeration.direct3D != nullptr) {
    enumeration.direct3D->Release();
    enumeration.direct3D = nullptr;
  }
  return 0;
}
