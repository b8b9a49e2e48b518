// The saver's window procedure: keyboard commands, the end of the saver on user input, the
// preview picture and the preview wait's timer.
#include "saver_application.h"

#include <mmsystem.h>

#include "fgexec.h"

float musicKeyAccumulator = 0.0f;
float trackKeyAccumulator = 0.0f;

namespace {
constexpr int kPreviewBitmapResource = 432;
constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT kPreviewTimerPeriod = 500;
constexpr float kKeyDebounceThreshold = 0.0001f;

// Set while the password dialog opened by HandleUserInterrupt is up.
bool passwordDialogOpen = false;

// Adds a press to a debounce accumulator; true when this press acts.
bool DebouncedPress(float& accumulator, float averageStep) {
  // When averageStep exceeds the threshold, every press acts; when it is 0, no press ever does.
  accumulator += averageStep;
  if (accumulator > kKeyDebounceThreshold) {
    accumulator = 0.0f;
    return true;
  }
  return false;
}

// The bitmap is copied at its own size to the top-left corner, not scaled. BeginPaint and EndPaint
// are paired even without a bitmap, so the update region is still validated.
void PaintPreviewPicture(HWND window, HBITMAP bitmap) {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(window, &paint);
  if (bitmap != nullptr && target != nullptr) {
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(source, bitmap);
    BITMAP size{};
    GetObjectA(bitmap, sizeof(size), &size);
    BitBlt(target, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
  }
  EndPaint(window, &paint);
}
}  // namespace

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive while no application object exists go straight to the default procedure.
  if (currentApp == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return currentApp->SaverMessageHandler(window, message, wParam, lParam);
}

bool SaverApplication::HandleSaverKey(WPARAM key) {
  switch (key) {
    case 'H':
    case VK_NUMPAD8:
    case VK_F1:
      // The key starts the slide only when none is running; the press is consumed either way.
      if (!helpAnimating) helpAnimating = true;
      return true;
    case 'M':
    case VK_SUBTRACT:
      if (DebouncedPress(musicKeyAccumulator, averageStep)) settings.Music = 1 - settings.Music;
      return true;
    case 'P':
      // P toggles paused only when no transition is in progress; a press during a transition is
      // consumed and ignored.
      if (!pauseTransition && !paused) {
        paused = true;
        pauseTransition = true;
      } else if (paused && !pauseTransition) {
        paused = false;
        pauseTransition = true;
      }
      return true;
    case 'S':
    case VK_F4: {
      // The flag is set first so that RunSaver skips its own write after the loop; the
      // configurator is started before ShutdownSaver sets quitRequested.
      settingsWritten = true;
      WriteSettings(settings);
      char commandLine[kConfiguratorCommandLineSize];
      if (BuildConfiguratorCommandLine(installFolder, commandLine)) {
        FGEXEC* launcher = new FGEXEC();
        launcher->Run(commandLine);
        delete launcher;
      }
      ShutdownSaver();
      return true;
    }
    case 'T':
    case VK_F5:
      if (!clockAnimating) {
        clockAnimating = true;
        settings.ShowTime = 1;
      }
      return true;
    case 'X':
    case VK_F9:
    case 'Z':
    case VK_F11:
      // Z and F11 step forward (+1); X and F9 step back (-1).
      if (DebouncedPress(trackKeyAccumulator, averageStep)) trackStep = (key == 'Z' || key == VK_F11) ? 1 : -1;
      return true;
    default:
      return false;
  }
}

LRESULT SaverApplication::SaverMessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (mode == Preview) previewBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(kPreviewBitmapResource));
      break;
    case WM_DESTROY:
    case WM_CLOSE:
      // Returning here bypasses DefaultWindowProc, so WM_CLOSE does not destroy the window;
      // RunSaver destroys it after the loop.
      quitRequested = true;
      return 1;
    case WM_PAINT:
      if (mode == Preview) {
        PaintPreviewPicture(window, previewBitmap);
        return 0;
      }
      break;
    case WM_ACTIVATEAPP:
      // Preview also reaches HandleUserInterrupt, which returns 0 for it, so losing activation
      // ends only Full.
      if (wParam == 0 && mode != Test) return HandleUserInterrupt();
      break;
    case WM_SETCURSOR:
      // Returning 1 in Full stops the class arrow cursor from being set again, so the cursor
      // hidden by OpenSaverWindows stays hidden.
      if (mode == Full) return 1;
      break;
    case WM_KEYDOWN:
      // Saver keys act in every mode. Any other key ends Full; in Preview, HandleUserInterrupt
      // ignores it.
      if (HandleSaverKey(wParam)) return 1;
      if (mode != Test) return HandleUserInterrupt();
      break;
    case WM_SYSCOMMAND:
      if (mode == Full &&
          (wParam == SC_CLOSE || wParam == SC_NEXTWINDOW || wParam == SC_PREVWINDOW || wParam == SC_SCREENSAVE)) {
        return HandleUserInterrupt();
      }
      break;
    case WM_TIMER:
      // The timer is armed by the WM_USER that CreateSaver posts; clearing previewWaiting ends
      // CreateSaver's wait loop about 500 ms later.
      if (LOWORD(wParam) == kPreviewTimer) {
        previewWaiting = 0;
        KillTimer(window, kPreviewTimer);
      }
      break;
    case WM_MOUSEMOVE:
      if (mode != Preview && settings.ExitOnMouseMove != 0) {
        // Starting from 30, thirty moves bring the countdown to 0 and the 31st makes it -1 and
        // ends the saver; after a rejected password, the count is 0, so the next move ends it.
        --mouseCountdown;
        if (mouseCountdown < 0) HandleUserInterrupt();
        return 1;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (mode != Test) return HandleUserInterrupt();
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMSUSPEND && verifyPassword == nullptr) return HandleUserInterrupt();
      break;
    case WM_USER:
      SetTimer(window, kPreviewTimer, kPreviewTimerPeriod, nullptr);
      break;
    default:
      break;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

int32_t SaverApplication::HandleUserInterrupt() {
  if (mode != Full && mode != Test) return 0;
  // Stops a second dialog, or a shutdown, from input that arrives while the dialog is up.
  if (passwordDialogOpen) return 0;
  if (mode == Full && isWindows9x != 0 && verifyPassword != nullptr) {
    // frameParity is 0 after an odd count of frames drawn since it was last set to 1; the device
    // presents once more before the dialog.
    if (frameParity == 0 && device != nullptr) device->Present(nullptr, nullptr, nullptr, nullptr);
    passwordDialogOpen = true;
    const BOOL accepted = verifyPassword(mainWindow);
    passwordDialogOpen = false;
    if (!accepted) {
      SetCursor(nullptr);
      mouseCountdown = 0;
      frameParity = 1;
      // Restarting the frame clock keeps the time spent in the dialog out of the next StepFrame's
      // elapsed value.
      lastFrameTime = static_cast<float>(timeGetTime());
      return 0;
    }
  }
  ShutdownSaver();
  return 1;
}
