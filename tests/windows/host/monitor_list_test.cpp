// The monitor list from scripted display devices, the fallback without multi-monitor calls,
// and the full-screen windows made from a list of monitor records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host_test_support.h"
#include "monitor_record.h"

namespace {
// One scripted display device; its index in scriptedDevices is the device number the enumerator is
// asked for.
struct ScriptedDevice {
  DWORD state;
  POINTL position;
  DWORD width, height;
};
// Shared by the three scripted functions. Each test fills it before it calls ListMonitorRecords.
std::vector<ScriptedDevice> scriptedDevices;
// Records the dmSize of each current-settings query, so a test can check how many queries were
// made and with what size.
std::vector<DWORD> settingsSizes;

BOOL WINAPI ScriptedEnumDisplayDevices(LPCSTR, DWORD number, PDISPLAY_DEVICEA info, DWORD) {
  // Returning FALSE past the end of the list ends the caller's device loop.
  if (number >= scriptedDevices.size()) return FALSE;
  if (info->cb != sizeof(DISPLAY_DEVICEA)) return FALSE;
  // Names the device after its number plus one: number 2 becomes "\\.\DISPLAY3".
  std::snprintf(info->DeviceName, sizeof(info->DeviceName), "\\\\.\\DISPLAY%lu", number + 1);
  info->StateFlags = scriptedDevices[number].state;
  return TRUE;
}

BOOL WINAPI ScriptedEnumDisplaySettings(LPCSTR device, DWORD modeNumber, DEVMODEA* mode) {
  if (modeNumber != ENUM_CURRENT_SETTINGS) return FALSE;
  settingsSizes.push_back(mode->dmSize);
  // Reverses the naming above. For "\\.\DISPLAY3" atoi reads 3, so the index is 2. The .at call
  // throws for an unknown device.
  const size_t index = static_cast<size_t>(std::atoi(device + std::strlen("\\\\.\\DISPLAY")) - 1);
  const ScriptedDevice& scripted = scriptedDevices.at(index);
  mode->dmPosition = scripted.position;
  mode->dmPelsWidth = scripted.width;
  mode->dmPelsHeight = scripted.height;
  return TRUE;
}

// A monitor handle that encodes the rectangle's left edge, so that the test can check it.
HMONITOR WINAPI ScriptedMonitorFromRect(LPCRECT rect, DWORD flags) {
  // Only the MONITOR_DEFAULTTONULL lookup gets a handle; any other flag gets null.
  if (flags != MONITOR_DEFAULTTONULL) return nullptr;
  // Left edge 1280 gives 0x10000 + 1280. The offset keeps a left edge of 0, or a negative one such
  // as -640, from giving a null handle.
  return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x10000 + rect->left));
}

// The fields are, in order, the device enumerator, the settings query and the rectangle-to-monitor
// lookup.
constexpr MonitorFunctions kScripted = {ScriptedEnumDisplayDevices, ScriptedEnumDisplaySettings,
                                        ScriptedMonitorFromRect};
constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
constexpr DWORD kPrimary = DISPLAY_DEVICE_PRIMARY_DEVICE | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
constexpr DWORD kMirror = DISPLAY_DEVICE_MIRRORING_DRIVER | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
}  // namespace

// Four devices give three records: secondary, primary and detached. The mirror gives none.
TEST(MonitorList, ListsAttachedDevicesSkipsMirrorsAndKeepsDetachedOnes) {
  scriptedDevices = {
      {kAttached, {1280, 0}, 1024, 768},   // secondary, right of the primary
      {kMirror, {0, 0}, 1280, 1024},       // mirroring driver: no record
      {kPrimary, {500, 500}, 1280, 1024},  // primary: at 0, 0 whatever the mode says
      {0, {0, 0}, 0, 0},                   // not attached: a record without a monitor
  };
  settingsSizes.clear();
  MonitorRecord records[kMaxMonitors];
  // Fills the records with nonzero bytes, so every zero or null checked below must have been
  // written by ListMonitorRecords.
  std::memset(records, 0x7F, sizeof(records));
  ASSERT_EQ(ListMonitorRecords(kScripted, records), 3);
  // The primary display is listed first.
  EXPECT_EQ(records[0].screenRect.left, 0);
  EXPECT_EQ(records[0].screenRect.top, 0);
  EXPECT_EQ(records[0].screenRect.right, 1280);
  EXPECT_EQ(records[0].screenRect.bottom, 1024);
  // Handle 0x10000 shows that the primary's rectangle was looked up with left edge 0, not the 500
  // its mode reported.
  EXPECT_EQ(records[0].monitor, reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x10000)));
  EXPECT_EQ(records[1].screenRect.left, 1280);
  // The right edge is 1280 + 1024 = 2304.
  EXPECT_EQ(records[1].screenRect.right, 2304);
  EXPECT_EQ(records[1].screenRect.bottom, 768);
  EXPECT_EQ(records[1].monitor, reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x10000 + 1280)));
  // The detached device keeps a record with a null monitor, a null window and an empty rectangle.
  EXPECT_EQ(records[2].monitor, nullptr);
  EXPECT_EQ(records[2].window, nullptr);
  EXPECT_EQ(records[2].screenRect.right, 0);
  // Only the secondary and the primary query their settings; the mirror and the detached device
  // never reach that call.
  EXPECT_EQ(settingsSizes, (std::vector<DWORD>{148, 148}));
}

// The device is made on the primary display (adapter 0), so the primary display's record comes
// first wherever the system lists it; the other records keep the system's order. A record is
// named here by its left edge, a detached one by kDetached.
TEST(MonitorList, ThePrimaryDisplayComesFirstAndTheOthersKeepTheirOrder) {
  // -1 is not the left edge of any device in these cases, so it can stand for a detached record.
  constexpr LONG kDetached = -1;
  struct Case {
    const char* name;
    std::vector<ScriptedDevice> devices;
    std::vector<LONG> lefts;
  };
  // Third case traced: the list is 1600, detached, mirror, -800, primary. The primary moves to the
  // front, the mirror is dropped and the rest keep their order, giving 0, 1600, detached, -800.
  // With no primary, the system's order stays unchanged.
  const Case cases[] = {
      {"primary listed first",
       {{kPrimary, {0, 0}, 1024, 768}, {kAttached, {1024, 0}, 800, 600}, {kAttached, {-640, 0}, 640, 480}},
       {0, 1024, -640}},
      {"primary listed second",
       {{kAttached, {-1920, 0}, 1920, 1080}, {kPrimary, {0, 0}, 1024, 768}, {kAttached, {1024, 0}, 800, 600}},
       {0, -1920, 1024}},
      {"primary last, behind a detached device and a mirror",
       {{kAttached, {1600, 0}, 1280, 1024},
        {0, {0, 0}, 0, 0},
        {kMirror, {0, 0}, 1600, 1200},
        {kAttached, {-800, 0}, 800, 600},
        {kPrimary, {0, 0}, 1600, 1200}},
       {0, 1600, kDetached, -800}},
      {"no device says it is the primary", {{kAttached, {800, 0}, 800, 600}, {kAttached, {0, 0}, 800, 600}}, {800, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scriptedDevices = c.devices;
    MonitorRecord records[kMaxMonitors];
    std::memset(records, 0x7F, sizeof(records));
    ASSERT_EQ(ListMonitorRecords(kScripted, records), static_cast<int32_t>(c.lefts.size()));
    std::vector<LONG> lefts;
    for (size_t i = 0; i < c.lefts.size(); ++i) {
      const MonitorRecord& record = records[i];
      // A record with a null monitor is reported as kDetached; otherwise its left edge is
      // reported.
      lefts.push_back(record.monitor == nullptr ? kDetached : record.screenRect.left);
      // Listing only fills the records; windows come later, from OpenSaverWindows.
      EXPECT_EQ(record.window, nullptr);
    }
    EXPECT_EQ(lefts, c.lefts);
  }
}

// The windows made from such a list: the first one, the device's window, covers the primary
// display and owns the others.
TEST(SaverWindows, ThePrimaryDisplaysWindowIsTheMainWindow) {
  scriptedDevices = {
      {kAttached, {-400, 0}, 400, 300},  // left of the primary, listed first
      {kPrimary, {0, 0}, 320, 240},
      {kAttached, {320, 0}, 200, 150},
  };
  RecordingSaver saver;
  saver.mode = Full;
  // The count is stored in monitorCount, which OpenSaverWindows reads together with monitors.
  saver.monitorCount = ListMonitorRecords(kScripted, saver.monitors);
  ASSERT_EQ(saver.monitorCount, 3);
  ASSERT_EQ(saver.OpenSaverWindows(), 0);
  // Dispatches the creation messages before the windows are inspected.
  PumpMessages();
  ASSERT_NE(saver.mainWindow, nullptr);
  RECT rect{};
  GetWindowRect(saver.mainWindow, &rect);
  // The main window lies on the primary display at 0, 0, 320, 240, even though the primary was
  // listed second.
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 320);
  EXPECT_EQ(rect.bottom, 240);
  EXPECT_EQ(GetWindow(saver.mainWindow, GW_OWNER), nullptr);
  // Every record after the first has a window owned by the main window.
  for (int i = 1; i < saver.monitorCount; ++i) {
    ASSERT_NE(saver.monitors[i].window, nullptr);
    EXPECT_EQ(GetWindow(saver.monitors[i].window, GW_OWNER), saver.mainWindow);
  }
}

TEST(MonitorList, StopsAtNineDevices) {
  // Twelve attached devices, and the count stops at kMaxMonitors.
  scriptedDevices.assign(12, ScriptedDevice{kAttached, {0, 0}, 800, 600});
  MonitorRecord records[kMaxMonitors];
  EXPECT_EQ(ListMonitorRecords(kScripted, records), kMaxMonitors);
}

TEST(MonitorList, WithoutMultiMonitorCallsThePrimaryScreenAlone) {
  MonitorRecord records[kMaxMonitors];
  // With every function pointer null, the list falls back to one record that spans the primary
  // screen's system metrics.
  ASSERT_EQ(ListMonitorRecords(MonitorFunctions{}, records), 1);
  EXPECT_NE(records[0].monitor, nullptr);
  EXPECT_EQ(records[0].screenRect.left, 0);
  EXPECT_EQ(records[0].screenRect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(records[0].screenRect.bottom, GetSystemMetrics(SM_CYSCREEN));
}

TEST(MonitorList, TheRunningSystemListsItsScreen) {
  RecordingSaver saver;
  saver.ListMonitors();
  ASSERT_GE(saver.monitorCount, 1);
  // The primary display covers the primary screen.
  bool primaryFound = false;
  for (int i = 0; i < saver.monitorCount; ++i) {
    const MonitorRecord& record = saver.monitors[i];
    // Skips detached records and any not placed at the origin. A record at 0, 0 is taken to be the
    // primary display.
    if (record.monitor == nullptr || record.screenRect.left != 0 || record.screenRect.top != 0) continue;
    primaryFound = true;
    EXPECT_EQ(record.screenRect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(record.screenRect.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(record.monitor, MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  }
  EXPECT_TRUE(primaryFound);
}

TEST(SaverWindows, FullModeOpensOneTopmostWindowPerAttachedMonitor) {
  RecordingSaver saver;
  saver.mode = Full;
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  saver.monitorCount = 3;
  // The record fields are the monitor, the screen rectangle and the window.
  saver.monitors[0] = {primary, {0, 0, 320, 240}, nullptr};
  // A null monitor means the device is detached, so no window is made for it.
  saver.monitors[1] = {nullptr, {0, 0, 0, 0}, nullptr};  // not attached: no window
  saver.monitors[2] = {primary, {320, 0, 640, 200}, nullptr};
  ASSERT_EQ(saver.OpenSaverWindows(), 0);
  PumpMessages();
  ASSERT_NE(saver.monitors[0].window, nullptr);
  EXPECT_EQ(saver.monitors[1].window, nullptr);
  ASSERT_NE(saver.monitors[2].window, nullptr);
  // The window of the first record becomes the main window.
  EXPECT_EQ(saver.mainWindow, saver.monitors[0].window);
  for (int i : {0, 2}) {
    HWND window = saver.monitors[i].window;
    char className[64] = {}, title[64] = {};
    GetClassNameA(window, className, sizeof(className));
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ(className, "QMK Orvanta 3D");
    EXPECT_STREQ(title, "Orvanta 3D");
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP, 0);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, saver.monitors[i].screenRect.left);
    EXPECT_EQ(rect.right, saver.monitors[i].screenRect.right);
    EXPECT_EQ(rect.bottom, saver.monitors[i].screenRect.bottom);
  }
  EXPECT_EQ(GetWindow(saver.monitors[2].window, GW_OWNER), saver.mainWindow);
  EXPECT_EQ(GetWindow(saver.mainWindow, GW_OWNER), nullptr);
  // The window class is registered under the name that was checked above, so it can be found by
  // class alone.
  EXPECT_EQ(FindWindowA("QMK Orvanta 3D", nullptr) != nullptr, true);
}

// Test mode needs no monitor list. Its window is placed at 50, 50 with a 600 x 400 client area,
// has a caption, a system menu and a minimize box, and has no maximize box.
TEST(SaverWindows, TestModeWindowHasA600By400ClientArea) {
  RecordingSaver saver;
  saver.mode = SaverMode::Test;
  ASSERT_EQ(saver.OpenSaverWindows(), 0);
  RECT client{};
  GetClientRect(saver.mainWindow, &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 400);
  POINT origin{0, 0};
  ClientToScreen(saver.mainWindow, &origin);
  EXPECT_EQ(origin.x, 50);
  EXPECT_EQ(origin.y, 50);
  const LONG style = GetWindowLongA(saver.mainWindow, GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
}

TEST(SaverWindows, NoWindowIsAFailure) {
  {
    RecordingSaver saver;
    saver.mode = Full;
    saver.monitorCount = 1;
    saver.monitors[0] = {nullptr, {0, 0, 0, 0}, nullptr};
    // When every record is detached, no window is made, and the call fails with E_FAIL.
    EXPECT_EQ(saver.OpenSaverWindows(), E_FAIL);
    EXPECT_EQ(saver.mainWindow, nullptr);
  }
  {
    RecordingSaver saver;
    saver.mode = Preview;
    saver.parentWindow = nullptr;
    // Preview mode without a parent window fails the same way.
    EXPECT_EQ(saver.OpenSaverWindows(), E_FAIL);
    EXPECT_EQ(saver.mainWindow, nullptr);
  }
}
