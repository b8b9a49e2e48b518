// Helpers of the end-to-end test programs: programs started as Windows starts them and watched
// from outside, their windows, the registry, and the installation with the setup program.
#pragma once

#include <windows.h>

#include "message_pump.h"
#include "registry_keys.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

inline constexpr char kSettingsKey[] = "Software\\Quillmark\\Orvanta 3D\\Savers\\Halden";
inline constexpr char kCarsKey[] = "Software\\Quillmark\\Orvanta 3D\\Cars";
inline constexpr char kSaverClass[] = "QMK Orvanta 3D";
inline constexpr char kSaverFile[] = "Orvanta 3D Halden.exe";
inline constexpr char kConfiguratorFile[] = "Configure Orvanta 3D Halden.exe";
inline constexpr char kSetupFile[] = "Orvanta 3D Halden Setup.exe";

// The folder of this test program.
std::string ProgramFolder();

// A path in double quotation marks.
std::string Quoted(const std::string& path);

bool FileExists(const std::string& path);

// Polls `done` for up to `seconds`, dispatching this thread's messages meanwhile.
template <typename Condition>
bool WaitFor(Condition done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// Top-level windows of a class (nullptr: any class) and, when non-empty, a title; of one
// process when `process` is not 0.
std::vector<HWND> TopLevelWindows(const char* className, const char* title, DWORD process = 0);

// The saver's windows, of one process when `process` is not 0.
inline std::vector<HWND> SaverWindows(DWORD process = 0) { return TopLevelWindows(kSaverClass, nullptr, process); }

// Conditions for WaitFor: a top-level window as TopLevelWindows finds it is there (and, for
// WindowShown, visible). `window` holds the first such window found, shown or not, or nullptr.
inline auto WindowAppeared(HWND& window, const char* className, const char* title, DWORD process = 0,
                           bool visible = false) {
  return [&window, className, title, process, visible] {
    const auto windows = TopLevelWindows(className, title, process);
    window = windows.empty() ? nullptr : windows.front();
    return window != nullptr && (!visible || IsWindowVisible(window));
  };
}
inline auto WindowShown(HWND& window, const char* className, const char* title, DWORD process = 0) {
  return WindowAppeared(window, className, title, process, true);
}

// The screen saver settings' little screen: a visible window of this thread that a saver
// started with PreviewArguments(parent) draws into. nullptr when it cannot be made.
HWND CreatePreviewParent();
// The command line arguments of a preview in `parent`: "/p HWND".
std::string PreviewArguments(HWND parent);
// The saver's preview window inside `parent`, or nullptr.
inline HWND PreviewWindow(HWND parent) { return FindWindowExA(parent, nullptr, kSaverClass, nullptr); }

std::string WindowText(HWND window);

// The texts of a window's child windows (a message box's text is one of them).
std::vector<std::string> ChildTexts(HWND window);

void SetText(HKEY root, const std::string& path, const char* name, const std::string& text);
// A REG_SZ value, or an empty text when it cannot be read.
std::string ReadText(HKEY root, const std::string& path, const char* name);

// The programs a test starts; those still running at the end are stopped.
class Processes {
 public:
  Processes() = default;
  Processes(const Processes&) = delete;
  Processes& operator=(const Processes&) = delete;
  ~Processes();

  // Starts `commandLine` in `folder`; the index of the process, or -1 when it did not start.
  int Start(const std::string& commandLine, const std::string& folder);
  // Watches a running process that another one started, by its id; its index, or -1 when it
  // cannot be opened.
  int Watch(DWORD id);
  // Ends the process as Windows ends a program from outside (TerminateProcess).
  void Stop(int index);
  // True when the process has ended within `seconds`.
  bool Ended(int index, int seconds);
  DWORD ExitCode(int index) const;
  DWORD Id(int index) const;

 private:
  std::vector<PROCESS_INFORMATION> processes_;
};

// Runs `commandLine` and waits for its end; its exit code, or -1 when it did not start or did
// not end within `seconds`.
long RunAndWait(const std::string& commandLine, const std::string& folder, int seconds);

// Installs with the setup program, silently, into `folder`; true when it reported success.
bool InstallWithSetup(const std::string& setup, const std::string& folder);

// Uninstalls the installation in `folder` silently and waits for the end (the uninstaller runs in
// place, so it and then the folder are removed here). True when it reported success.
bool UninstallAndWait(const std::string& folder);

}  // namespace e2e
