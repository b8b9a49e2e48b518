/*
 * Test helpers for the saver's Windows host. CleanRegistry deletes the settings and cars keys
 * under both the current-user and local-machine roots. MessageBoxCloser polls from its own thread
 * for a visible dialog of this process, records its caption and longest static text, then posts
 * IDOK to it. RecordingSaver logs every message that reaches the default window procedure and
 * swallows system commands and key presses. RecordingSaver::OpenWindowAs must run before a test
 * posts messages, because it creates the window and then empties the log.
 */
#include "host_test_support.h"

#include <chrono>

// Both roots are cleared, so a value that an earlier test wrote to either one is gone.
void CleanRegistry::Clear() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    DeleteRegistryTree(root, kSettingsKey);
    DeleteRegistryTree(root, kCarsKey);
  }
}

// Runs on construction and again on destruction, so a test starts without the keys and leaves none
// behind.
CleanRegistry::CleanRegistry() { Clear(); }
CleanRegistry::~CleanRegistry() { Clear(); }

namespace {
struct BoxSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<BoxSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  // A window matches only if it is visible, belongs to this process and has the dialog class
  // "#32770". Returning FALSE stops EnumWindows at the first match.
  if (process == search->process && std::string(className) == "#32770" && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectStaticText(HWND window, LPARAM parameter) {
  auto* text = reinterpret_cast<std::string*>(parameter);
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  if (_stricmp(className, "Static") == 0) {
    char buffer[1024] = {};
    GetWindowTextA(window, buffer, sizeof(buffer));
    // Only the longest static text is kept, so a short label beside the message does not replace
    // the message itself.
    if (std::string(buffer).size() > text->size()) *text = buffer;
  }
  return TRUE;
}
}  // namespace

// thread_ is declared after stop_, mutex_ and boxes_, so all three are constructed before Watch
// starts to read them.
MessageBoxCloser::MessageBoxCloser() : thread_([this] { Watch(); }) {}

MessageBoxCloser::~MessageBoxCloser() {
  // Watch checks stop_ in its 20 ms poll and while it waits for a box to close. join therefore
  // returns after at most one poll or the 100 ms fill delay.
  stop_ = true;
  thread_.join();
}

std::vector<MessageBoxCloser::Box> MessageBoxCloser::Boxes() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy made under the lock, because the watcher thread may be appending at the same
  // time.
  return boxes_;
}

void MessageBoxCloser::Watch() {
  while (!stop_) {
    BoxSearch search{GetCurrentProcessId(), nullptr};
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      // Give the box a moment to fill its controls.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Box box;
      char caption[256] = {};
      GetWindowTextA(search.found, caption, sizeof(caption));
      box.caption = caption;
      EnumChildWindows(search.found, CollectStaticText, reinterpret_cast<LPARAM>(&box.text));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back(box);
      }
      // The message is posted rather than sent, so the watcher does not block on the box. The loop
      // below then waits for the box to disappear, so the same box is not recorded twice.
      PostMessageA(search.found, WM_COMMAND, IDOK, 0);
      while (!stop_ && IsWindow(search.found) && IsWindowVisible(search.found)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

RecordingSaver::RecordingSaver() {
  // Resets the settings-written flag and both debounce sums, so every test saver starts from the
  // same state.
  settingsWritten = false;
  musicKeyAccumulator = 0.0f;
  trackKeyAccumulator = 0.0f;
  // Windows are registered and created against the test program's own module.
  instance = GetModuleHandleA(nullptr);
}

RecordingSaver::~RecordingSaver() {
  // The window is destroyed only if nothing has destroyed it already. The pump that follows
  // dispatches the destroy messages.
  if (mainWindow != nullptr && IsWindow(mainWindow)) DestroyWindow(mainWindow);
  PumpMessages();
}

LRESULT RecordingSaver::DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message is logged before the filter below, so PassedOn also reports WM_SYSCOMMAND and
  // WM_KEYDOWN even though they are swallowed.
  passedOn.push_back(message);
  // The test windows stay as they are: no system command or key reaches the system's handler.
  if (message == WM_SYSCOMMAND || message == WM_KEYDOWN) return 0;
  return SaverApplication::DefaultWindowProc(window, message, wParam, lParam);
}

void RecordingSaver::OpenWindowAs(SaverMode runMode) {
  mode = Test;
  OpenSaverWindows();
  PumpMessages();
  // Clears the creation messages, so PassedOn sees only what the test posts after this call.
  passedOn.clear();
  mode = runMode;
}

bool RecordingSaver::PassedOn(UINT message) const {
  for (UINT passed : passedOn) {
    if (passed == message) return true;
  }
  return false;
}
