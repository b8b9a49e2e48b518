// The saver's windows: the monitor list, the window class and the windows of each run mode.
#include "saver_application.h"

namespace {
constexpr int kSaverIconResource = 224;

// The class brush is black and its cursor is the arrow; CS_HREDRAW and CS_VREDRAW repaint the
// whole window on any resize.
void RegisterSaverWindowClass(HINSTANCE instance) {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = SaverWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kSaverIconResource));
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kSaverWindowClass;
  RegisterClassA(&windowClass);
}
}  // namespace

void SaverApplication::ListMonitors() { monitorCount = ListMonitorRecords(SystemMonitorFunctions(), monitors); }

HRESULT SaverApplication::OpenSaverWindows() {
  RegisterSaverWindowClass(instance);

  if (mode == Preview) {
    RECT rect{};
    // The preview child covers the parent's client area, whose handle ReadSaverMode took from
    // "/p".
    GetClientRect(parentWindow, &rect);
    const DWORD style = WS_CHILD | WS_VISIBLE;
    AdjustWindowRect(&rect, style, FALSE);
    mainWindow =
        CreateWindowExA(0, kSaverWindowClass, kSaverWindowTitle, style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parentWindow, nullptr, instance, nullptr);
  } else if (mode == Test) {
    // Test uses a 600 by 400 client area at (50,50); AdjustWindowRect grows it to make room for
    // the caption.
    RECT rect{50, 50, 650, 450};
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&rect, style, FALSE);
    mainWindow = CreateWindowExA(0, kSaverWindowClass, kSaverWindowTitle, style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  } else if (mode == Full) {
    mainWindow = nullptr;
    // Never reads past the monitors array, whatever ListMonitorRecords reported.
    const int32_t count = monitorCount < kMaxMonitors ? monitorCount : kMaxMonitors;
    for (int32_t i = 0; i < count; ++i) {
      MonitorRecord& record = monitors[i];
      // Records without a monitor handle get no window.
      if (record.monitor == nullptr) continue;
      const RECT& rect = record.screenRect;
      // The first window is made without an owner and becomes mainWindow; each later one is
      // created owned by it.
      record.window = CreateWindowExA(WS_EX_TOPMOST, kSaverWindowClass, kSaverWindowTitle, WS_POPUP | WS_VISIBLE,
                                      rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, mainWindow,
                                      nullptr, instance, nullptr);
      // One failed window fails the whole call; the windows already made stay open.
      if (record.window == nullptr) return E_FAIL;
      if (mainWindow == nullptr) mainWindow = record.window;
    }
  }

  // Also reached in Full when no monitor record yields a window.
  if (mainWindow == nullptr) return E_FAIL;
  SetCursor(nullptr);
  return 0;
}
