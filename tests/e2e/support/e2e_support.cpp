/*
 * Implements the end-to-end helpers: the test program's folder, searches of top-level windows,
 * registry texts, a list of started or watched processes, and installing and uninstalling with the
 * setup program. Window searches pass a filter struct through EnumWindows to a callback that
 * collects matches. Processes owns the handles of every process it starts or watches and
 * terminates any still running when it is destroyed. RunAndWait builds on Processes and WaitFor,
 * and installing and uninstalling both count as success only on exit code 0.
 */
#include "e2e_support.h"

namespace e2e {

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder = path;
  // With no backslash in the path, find_last_of gives npos and the whole path is returned.
  return folder.substr(0, folder.find_last_of('\\'));
}

std::string Quoted(const std::string& path) {
  std::string quoted = "\"";
  quoted += path;
  quoted += '"';
  return quoted;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

namespace {
// A null class name or title, or a process of 0, leaves that part unfiltered; matches gather in
// `found` in enumeration order.
struct WindowSearch {
  const char* className;
  const char* title;
  DWORD process;
  std::vector<HWND> found;
};

// Always returns TRUE, so EnumWindows visits every top-level window rather than stopping at the
// first match.
BOOL CALLBACK CollectWindows(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  char className[128] = {};
  GetClassNameA(window, className, sizeof(className));
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const bool classMatches = search->className == nullptr || std::string(className) == search->className;
  const bool titleMatches = search->title == nullptr || WindowText(window) == search->title;
  if (classMatches && titleMatches && (search->process == 0 || search->process == process)) {
    search->found.push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK CollectChildTexts(HWND window, LPARAM parameter) {
  reinterpret_cast<std::vector<std::string>*>(parameter)->push_back(WindowText(window));
  return TRUE;
}
}  // namespace

std::vector<HWND> TopLevelWindows(const char* className, const char* title, DWORD process) {
  WindowSearch search{className, title, process, {}};
  EnumWindows(CollectWindows, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND CreatePreviewParent() {
  // A visible 180 by 150 window at 200,150 on this thread; its pending messages are dispatched
  // before it is returned.
  HWND parent = CreateWindowExA(0, "STATIC", "preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 200,
                                150, 180, 150, nullptr, nullptr, nullptr, nullptr);
  PumpMessages();
  return parent;
}

// The handle is written as a decimal number, so a handle of 0x1A2B gives "/p 6699".
std::string PreviewArguments(HWND parent) { return "/p " + std::to_string(reinterpret_cast<INT_PTR>(parent)); }

std::string WindowText(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

std::vector<std::string> ChildTexts(HWND window) {
  std::vector<std::string> texts;
  EnumChildWindows(window, CollectChildTexts, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

void SetText(HKEY root, const std::string& path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  // The text with its end, as Windows stores a REG_SZ value.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  // The key was created or opened only when RegCreateKeyExA succeeded, so it is closed on this
  // path alone.
  RegCloseKey(key);
}

std::string ReadText(HKEY root, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char text[MAX_PATH + 1] = {};
  // One byte less than the buffer is offered, so the last byte stays zero even when the stored
  // text has no end; a longer value fails and gives an empty text.
  DWORD size = MAX_PATH;
  const LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::string(text) : std::string();
}

Processes::~Processes() {
  for (PROCESS_INFORMATION& process : processes_) {
    // A process still running is terminated with exit code 1, then given up to five seconds to end
    // before its handles are closed.
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    if (process.hThread != nullptr) CloseHandle(process.hThread);
  }
}

int Processes::Start(const std::string& commandLine, const std::string& folder) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessA may write into the command line, so it gets a writable copy.
  std::string text = commandLine;
  if (!CreateProcessA(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process)) {
    return -1;
  }
  processes_.push_back(process);
  // Entries are never removed, so an index stays valid for the life of the object.
  return static_cast<int>(processes_.size()) - 1;
}

int Processes::Watch(DWORD id) {
  PROCESS_INFORMATION process{};
  // SYNCHRONIZE lets Ended wait, the query right lets ExitCode read, and the terminate right
  // serves Stop and the destructor; watched entries have no thread handle.
  process.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, id);
  if (process.hProcess == nullptr) return -1;
  process.dwProcessId = id;
  processes_.push_back(process);
  return static_cast<int>(processes_.size()) - 1;
}

// Stop, Ended, ExitCode and Id take the index as given; it must come from a successful Start or
// Watch.
void Processes::Stop(int index) { TerminateProcess(processes_[index].hProcess, 1); }

bool Processes::Ended(int index, int seconds) {
  HANDLE process = processes_[index].hProcess;
  return WaitFor([process] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, seconds);
}

DWORD Processes::ExitCode(int index) const {
  // Stays 0xFFFFFFFF when the exit code cannot be read; a process still running reports
  // STILL_ACTIVE.
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(processes_[index].hProcess, &code);
  return code;
}

DWORD Processes::Id(int index) const { return processes_[index].dwProcessId; }

long RunAndWait(const std::string& commandLine, const std::string& folder, int seconds) {
  Processes processes;
  const int index = processes.Start(commandLine, folder);
  // On a timeout the local Processes terminates the process as it goes out of scope.
  if (index < 0 || !processes.Ended(index, seconds)) return -1;
  return static_cast<long>(processes.ExitCode(index));
}

bool InstallWithSetup(const std::string& setup, const std::string& folder) {
  // /D= ends the command line and takes the folder as it stands, blanks included.
  const std::string commandLine = Quoted(setup) + " /S /D=" + folder;
  return RunAndWait(commandLine, ProgramFolder(), 120) == 0;
}

bool UninstallAndWait(const std::string& folder) {
  // "_?=" keeps the uninstaller in place, so that its end is the end of the work; it cannot
  // remove itself then, which is done here.
  const std::string uninstaller = folder + "\\Uninstall.exe";
  const std::string commandLine = Quoted(uninstaller) + " /S _?=" + folder;
  const bool done = RunAndWait(commandLine, ProgramFolder(), 120) == 0;
  DeleteFileA(uninstaller.c_str());
  // RemoveDirectoryA removes only an empty folder, so anything the uninstaller left keeps it in
  // place.
  RemoveDirectoryA(folder.c_str());
  return done;
}

}  // namespace e2e
