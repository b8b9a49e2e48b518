#pragma once
#include <windows.h>

// One listed display device and the full-screen window made on it.
struct MonitorRecord {
  HMONITOR monitor;   // NULL when the device is not attached to the desktop
  RECT screenRect;    // the device's area on the virtual desktop
  HWND window;        // the full-screen window on this monitor (Full mode), else NULL
};

inline constexpr int kMaxMonitors = 9;
