#pragma once
#include <windows.h>
#include <d3d8.h>
#include <cstdint>

#include "device_enumeration.h"
#include "hud_text.h"
#include "log_file.h"
#include "monitor_record.h"
#include "saver_mode.h"
#include "saver_settings.h"
#include "texture_handle.h"

inline constexpr char kSaverWindowClass[] = "QMK Orvanta 3D";
inline constexpr char kSaverWindowTitle[] = "Orvanta 3D";
inline constexpr char kOldConfiguratorTitle[] = "Orvanta 3D : Halden Screensaver Configurator v2.10";
inline constexpr int kDigitTextureCount = 15;
inline constexpr int kHudLayoutCount = 7;

using VerifyScreenSavePwdFunction = BOOL(WINAPI*)(HWND owner);

// The saver's application base class. It owns the whole run state: mode, windows, settings,
// Direct3D catalog and device, overlay state, log and frame timing. The one application object
// derives from it and supplies the scene through the virtual hooks, in this order.
class SaverApplication {
 public:
  SaverApplication();
  virtual ~SaverApplication();
  SaverApplication(const SaverApplication&) = delete;
  SaverApplication& operator=(const SaverApplication&) = delete;

  // Hooks, in the order of the virtual table.
  virtual void SetDefaults() {}
  virtual int32_t ReadSceneSettings() { return 0; }
  virtual void ReservedHook2() {}
  virtual void ResetCarName() {}
  virtual LRESULT DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void ReservedHook7(uint32_t) {}
  virtual void ReservedHook8(uint32_t) {}
  virtual void UpdateMusic() {}
  virtual void StartMusic() {}
  virtual void StopMusic() {}
  virtual int32_t QueryVertexShaderCaps() { return 0; }
  virtual int32_t SetFixedRenderStates(IDirect3DDevice8* device);
  virtual int32_t DrawLoadingScreen(IDirect3DDevice8* device, uint8_t fade);
  virtual int32_t LoadScene(IDirect3DDevice8*) { return 0; }
  virtual int32_t OnSceneLoaded(IDirect3DDevice8*) { return 0; }
  virtual int32_t UpdateFrame(IDirect3DDevice8* device, float elapsedMilliseconds);
  virtual int32_t RenderFrame(IDirect3DDevice8*) { return 0; }
  virtual int32_t OnExit() { return 0; }

  // Run cycle.
  void CreateSaver(HINSTANCE programInstance);
  int32_t RunSaver();
  int32_t RunSaverLoop();
  HRESULT StepFrame();
  void ShutdownSaver();
  SaverMode ReadSaverMode(const char* commandLine);
  int32_t ReleaseTextures();
  int32_t ReleaseDevice();

  // Windows, input and password services.
  void ListMonitors();
  HRESULT OpenSaverWindows();
  LRESULT SaverMessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  int32_t HandleUserInterrupt();
  void RunPasswordChange();
  void SetUpPasswordHook();

  // Settings.
  void ReadSettings(SaverSettings& target);
  void WriteSettings(const SaverSettings& source);

  // Device, loading screen and overlay.
  int32_t CreateRenderDevice(HWND window);
  // Resets a device that can be reset, with the stored present parameters; the holders of
  // default-pool resources release and re-create them around it (device_reset.h).
  HRESULT ResetRenderDevice();
  int32_t LoadDigitTextures(IDirect3DDevice8* device);
  // Adds the archive of the loading picture and the overlay's pictures to the media prepared
  // ahead of the loading (media_preparation.h).
  void AddOverlayArchiveToPrepare();
  int32_t DrawHudOverlay(IDirect3DDevice8* device);
  // The overlay at a given local time "HH:MM:SS" (24-hour).
  int32_t DrawHudOverlayAt(IDirect3DDevice8* device, const char* time);

  // Members, in declaration order.
  bool quitRequested = false;
  bool forceWindowed = true;
  bool ready = false;
  HWND parentWindow = nullptr;
  SaverMode mode = Configure;
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  MonitorRecord monitors[kMaxMonitors]{};
  int32_t monitorCount = 0;
  HMODULE passwordLibrary = nullptr;
  int32_t previewWaiting = 0;
  int32_t isWindows9x = 0;
  VerifyScreenSavePwdFunction verifyPassword = nullptr;
  SaverSettings settings{};
  DeviceEnumeration enumeration;
  IDirect3DDevice8* device = nullptr;
  uint8_t hudColour[3] = {255, 255, 255};
  TextureHandle digitTextures[kDigitTextureCount];
  int32_t hudQuad = -1;
  float hudLayout[kHudLayoutCount] = {0.048f, 0.037f, 1.0f, 0.7f, 0.92f, 0.01f, 0.01f};
  float averageStep = 0.0f;
  TextureHandle helpTexture = kNoTexture;
  bool helpAnimating = false;
  bool paused = false;
  bool pauseTransition = false;
  int32_t trackStep = 0;
  bool clockAnimating = false;
  int32_t frameParity = 1;
  int32_t framesPerSecond = 0;
  float lastFrameTime = 0.0f;
  char installFolder[kPathSize] = {};
  HBITMAP previewBitmap = nullptr;
  int32_t mouseCountdown = 30;
  D3DPRESENT_PARAMETERS presentParameters{};
  bool loggingEnabled = false;
  LogFile log;
  int32_t musicRandom = 0;
  HudAnimation hudAnimation;  // the clock's fade and the help picture's slide

 private:
  // The key table of the message handler: true when the key is one of its keys (it has acted).
  bool HandleSaverKey(WPARAM key);
};

// The one application object of the process; the window procedure forwards every message to it.
extern SaverApplication* currentApp;
// Set when key S or F4 has written the settings in this run.
extern bool settingsWritten;
// The debounce sums of the music key (M, numeric-pad minus) and the track keys (X, F9, Z, F11).
extern float musicKeyAccumulator;
extern float trackKeyAccumulator;

// The window procedure of the saver's window class.
LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
