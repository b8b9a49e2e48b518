#pragma once
#include <windows.h>
#include <cstdint>

// One listed display device and the full-screen window made on it.
struct MonitorRecord {
  HMONITOR monitor;  // NULL when the device is not attached to the desktop
  RECT screenRect;   // the device's area on the virtual desktop
  HWND window;       // the full-screen window on this monitor (Full mode), else NULL
};

inline constexpr int kMaxMonitors = 9;

// The system's multi-monitor calls, looked up at run time; NULL where the system lacks them.
struct MonitorFunctions {
  BOOL(WINAPI* enumDisplayDevices)(LPCSTR device, DWORD number, PDISPLAY_DEVICEA info, DWORD flags);
  BOOL(WINAPI* enumDisplaySettings)(LPCSTR device, DWORD modeNumber, DEVMODEA* mode);
  HMONITOR(WINAPI* monitorFromRect)(LPCRECT rect, DWORD flags);
};

// The calls of the running system (from user32).
MonitorFunctions SystemMonitorFunctions();

// Lists the display devices into `records` (at most 9, mirroring drivers skipped) and returns
// their number; the primary display comes first, the others in the system's order. Without the
// multi-monitor calls the list is the primary screen alone.
int32_t ListMonitorRecords(const MonitorFunctions& functions, MonitorRecord (&records)[kMaxMonitors]);
