// "Orvanta 3D Halden.scr", the screensaver in the system folder, where Windows' screen saver
// settings list screensavers. It starts the installed saver, "Orvanta 3D Halden.exe" in the
// install folder that the per-machine "Path" value names, with its own command line (/s, /p HWND,
// /c, /a HWND, ...), waits for it and ends with its exit code.
//
// The saver lives no longer than this program: Windows ends the screensaver it started (the
// screen saver settings closing or replacing a preview, the end of a screensaver) by ending this
// process, and the saver, in a job object that ends it when this process's handle to the job
// closes, goes with it. What the saver starts itself (the configurator) leaves that job.
//
// The saver binds its audio library, BASS.dll, when it loads. Started from the install folder,
// it finds the library beside it, so the system folder needs no BASS.dll of ours: a BASS.dll that
// another program keeps there is neither replaced nor removed by our setup program.
#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Quillmark\\Orvanta 3D\\Savers\\Halden";
constexpr wchar_t kSaverFile[] = L"Orvanta 3D Halden.exe";
constexpr wchar_t kCaption[] = L"Orvanta 3D Halden";
constexpr wchar_t kReinstallText[] = L"Please reinstall the program!";
// CreateProcess takes a command line of at most 32,767 characters, its end included.
constexpr size_t kCommandLineCapacity = 32767;

// The install folder from the per-machine "Path" value (at most MAX_PATH - 1 characters, without
// a trailing backslash); empty when it cannot be read.
bool ReadInstallFolder(wchar_t (&folder)[MAX_PATH]) {
  folder[0] = L'\0';
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = sizeof(folder) - sizeof(wchar_t);  // room for the terminating zero added below
  const LONG status = RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    folder[0] = L'\0';
    return false;
  }
  folder[size / sizeof(wchar_t)] = L'\0';
  return folder[0] != L'\0';
}

// What follows the program's own name on its command line (quoted or not), blanks before it
// skipped.
const wchar_t* ArgumentsOf(const wchar_t* commandLine) {
  const wchar_t* p = commandLine;
  if (*p == L'"') {
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

// A preview (/p HWND) draws into the settings dialog's little screen: no message box there.
bool IsPreview(const wchar_t* arguments) {
  return (arguments[0] == L'/' || arguments[0] == L'-') && (arguments[1] == L'p' || arguments[1] == L'P');
}

// A job that ends its processes when its last handle closes, the one this process holds; what
// they start leaves the job. nullptr when no such job can be made.
HANDLE CreateKillOnCloseJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// Starts `saver` with `commandLine` in the start-up state Windows gave this program (its
// window state, desktop, monitor), in `job` when the job takes it (a program already in a job
// cannot join another on Windows before 8: it then runs without), and lets it take the
// foreground that Windows gave this program. False when it could not be started.
bool StartSaver(const wchar_t* saver, wchar_t* commandLine, HANDLE job, PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  GetStartupInfoW(&startup);
  startup.cb = sizeof(startup);
  // The C runtime's note of inherited files and this program's standard handles are of this
  // process: none is handed on.
  startup.lpReserved = nullptr;
  startup.cbReserved2 = 0;
  startup.lpReserved2 = nullptr;
  if ((startup.dwFlags & STARTF_USESTDHANDLES) != 0) {
    startup.dwFlags &= ~STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
  }
  if (!CreateProcessW(saver, commandLine, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  AllowSetForegroundWindow(process.dwProcessId);
  if (ResumeThread(process.hThread) == static_cast<DWORD>(-1)) {
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return false;
  }
  CloseHandle(process.hThread);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const wchar_t* arguments = ArgumentsOf(GetCommandLineW());
  wchar_t folder[MAX_PATH];
  // The saver's path, when it and its terminating zero fit (the formatting then says how long
  // it is; when it does not fit, the text may stand without its end).
  wchar_t saver[MAX_PATH];
  const int saverLength = ReadInstallFolder(folder) ? _snwprintf(saver, MAX_PATH, L"%ls\\%ls", folder, kSaverFile) : -1;
  const bool found = saverLength > 0 && saverLength < MAX_PATH && GetFileAttributesW(saver) != INVALID_FILE_ATTRIBUTES;
  static wchar_t commandLine[kCommandLineCapacity];
  const int length = found ? _snwprintf(commandLine, kCommandLineCapacity, L"\"%ls\" %ls", saver, arguments) : -1;
  const bool fits = length >= 0 && static_cast<size_t>(length) < kCommandLineCapacity;
  // Held until this program ends, which closes it and so ends the saver.
  HANDLE job = fits ? CreateKillOnCloseJob() : nullptr;
  PROCESS_INFORMATION process{};
  if (!fits || !StartSaver(saver, commandLine, job, process)) {
    if (!IsPreview(arguments)) MessageBoxW(nullptr, kReinstallText, kCaption, MB_OK | MB_ICONERROR);
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  if (job != nullptr) CloseHandle(job);
  return static_cast<int>(exitCode);
}
