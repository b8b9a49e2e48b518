// Interim versions of the host services (windows, input, password hooks, settings, device
// catalog). Each is removed from here as its full version lands in a file of its own.
#include "saver_application.h"

// One record only: the primary screen from the system metrics, and MONITOR_DEFAULTTOPRIMARY makes
// sure the handle is not null.
void SaverApplication::ListMonitors() {
  monitorCount = 1;
  monitors[0] = {};
  monitors[0].screenRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  monitors[0].monitor = MonitorFromRect(&monitors[0].screenRect, MONITOR_DEFAULTTOPRIMARY);
}

HRESULT SaverApplication::OpenSaverWindows() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = SaverWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kSaverWindowClass;
  RegisterClassA(&windowClass);
  // Outside Full mode this is a 600x400 client area at 50,50, and AdjustWindowRect grows it to
  // take in the caption and border.
  RECT rect{50, 50, 650, 450};
  DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  if (mode == Full) {
    rect = monitors[0].screenRect;
    style = WS_POPUP | WS_VISIBLE;
  } else {
    AdjustWindowRect(&rect, style, FALSE);
  }
  // Full mode covers the first monitor's rectangle with a topmost popup; only Preview passes
  // parentWindow as the parent.
  mainWindow = CreateWindowExA(mode == Full ? WS_EX_TOPMOST : 0, kSaverWindowClass, kSaverWindowTitle, style,
                               rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                               mode == Preview ? parentWindow : nullptr, nullptr, instance, nullptr);
  return mainWindow != nullptr ? 0 : E_FAIL;
}

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before currentApp is set go to the default procedure.
  if (currentApp == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return currentApp->SaverMessageHandler(window, message, wParam, lParam);
}

LRESULT SaverApplication::SaverMessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
      // Both messages return 1 without reaching DefaultWindowProc, so WM_CLOSE only sets the quit
      // flag here.
      quitRequested = true;
      return 1;
    case WM_KEYDOWN:
      if (mode == Full) return HandleUserInterrupt();
      break;
    case WM_USER:
      // Timer 1 ticks after 500 ms; the first tick clears previewWaiting and kills the timer, so
      // it fires once per WM_USER.
      SetTimer(window, 1, 500, nullptr);
      break;
    case WM_TIMER:
      if (LOWORD(wParam) == 1) {
        previewWaiting = 0;
        KillTimer(window, 1);
      }
      break;
    default:
      break;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

int32_t SaverApplication::HandleUserInterrupt() {
  // Only Full and Test modes shut down on a key, and they report 1.
  if (mode != Full && mode != Test) return 0;
  ShutdownSaver();
  return 1;
}

void SaverApplication::RunPasswordChange() {}

// With isWindows9x always 0, no password hook is set up.
void SaverApplication::SetUpPasswordHook() { isWindows9x = 0; }

void SaverApplication::ReadSettings(SaverSettings&) {}

void SaverApplication::WriteSettings(const SaverSettings&) {}

DeviceEnumeration::DeviceEnumeration() = default;

// Returns 0 once an IDirect3D8 exists; the same non-zero code covers a missing DLL, a missing
// export and a null result. d3d8.dll stays loaded.
int32_t DeviceEnumeration::CreateDirect3D() {
  using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
  HMODULE library = LoadLibraryA("d3d8.dll");
  if (library == nullptr) return static_cast<int32_t>(0x82000001u);
  auto create = reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")));
  direct3D = create != nullptr ? create(kDirect3DSdkVersion) : nullptr;
  return direct3D != nullptr ? 0 : static_cast<int32_t>(0x82000001u);
}

// The format, depth and multisample choices are fixed, and the last two arguments are ignored.
void DeviceEnumeration::SelectDeviceSettings(uint32_t width, uint32_t height, uint32_t, uint32_t) {
  deviceSettings.width = width;
  deviceSettings.height = height;
  deviceSettings.backBufferFormat = D3DFMT_X8R8G8B8;
  deviceSettings.depthFormat = D3DFMT_D16;
  deviceSettings.multisampleType = D3DMULTISAMPLE_NONE;
}
