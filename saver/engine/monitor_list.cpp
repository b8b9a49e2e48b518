/*
 * Looks up the multi-monitor calls in user32 at run time and lists the display devices into a
 * fixed array of records. Without all three calls, the list is the primary screen alone, sized
 * from the system metrics. Otherwise every non-mirroring device takes a record, and attached
 * devices also get their desktop rectangle and monitor handle. The primary display's record is
 * then moved to the front.
 */
#include "monitor_record.h"

#include <algorithm>

namespace {
// The stand-in handle of the primary monitor on a system without multi-monitor calls.
const HMONITOR kPrimaryMonitorStandIn = reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x12340042));
constexpr WORD kDevModeSize = 148;
}  // namespace

MonitorFunctions SystemMonitorFunctions() {
  MonitorFunctions functions{};
  // GetModuleHandleA only finds a user32 already loaded; when it is absent, or an export is
  // missing, the matching pointer stays null.
  HMODULE user = GetModuleHandleA("user32.dll");
  if (user == nullptr) return functions;
  functions.enumDisplayDevices = reinterpret_cast<decltype(functions.enumDisplayDevices)>(
      reinterpret_cast<void*>(GetProcAddress(user, "EnumDisplayDevicesA")));
  functions.enumDisplaySettings = reinterpret_cast<decltype(functions.enumDisplaySettings)>(
      reinterpret_cast<void*>(GetProcAddress(user, "EnumDisplaySettingsA")));
  functions.monitorFromRect = reinterpret_cast<decltype(functions.monitorFromRect)>(
      reinterpret_cast<void*>(GetProcAddress(user, "MonitorFromRect")));
  return functions;
}

int32_t ListMonitorRecords(const MonitorFunctions& functions, MonitorRecord (&records)[kMaxMonitors]) {
  if (functions.enumDisplayDevices == nullptr || functions.enumDisplaySettings == nullptr ||
      functions.monitorFromRect == nullptr) {
    records[0] = {};
    records[0].screenRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    records[0].monitor = kPrimaryMonitorStandIn;
    return 1;
  }

  int32_t count = 0;
  int32_t primary = -1;
  DISPLAY_DEVICEA device{};
  device.cb = sizeof(device);
  // Device numbers keep counting past skipped mirroring drivers, so number and count can differ;
  // cb must be set again before each call.
  for (DWORD number = 0; count < kMaxMonitors && functions.enumDisplayDevices(nullptr, number, &device, 0); ++number) {
    const DWORD state = device.StateFlags;
    if ((state & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0) {
      device.cb = sizeof(device);
      continue;
    }
    MonitorRecord& record = records[count];
    record = {};
    // A device not attached to the desktop still takes a slot, with a cleared rectangle and a null
    // monitor.
    if ((state & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0) {
      DEVMODEA mode{};
      mode.dmSize = kDevModeSize;
      functions.enumDisplaySettings(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode);
      RECT& rect = record.screenRect;
      if ((state & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0) {
        primary = count;
        rect.left = 0;
        rect.top = 0;
      } else {
        // A secondary 1920x1080 display at x=1920 gets {1920, 0, 3840, 1080}; the primary is
        // placed at 0,0 whatever its reported position.
        rect.left = mode.dmPosition.x;
        rect.top = mode.dmPosition.y;
      }
      rect.right = rect.left + static_cast<LONG>(mode.dmPelsWidth);
      rect.bottom = rect.top + static_cast<LONG>(mode.dmPelsHeight);
      record.monitor = functions.monitorFromRect(&rect, MONITOR_DEFAULTTONULL);
    }
    ++count;
    device = {};
    device.cb = sizeof(device);
  }
  // The device is made on adapter 0, the primary display, and its window is the first one made:
  // the primary display's record goes first, the others keep their order behind it.
  if (primary > 0) std::rotate(records, records + primary, records + primary + 1);
  return count;
}
