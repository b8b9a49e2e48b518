// "Orvanta 3D Halden.scr", the screensaver in the system folder, where Windows' screen saver
// settings list screensavers. It starts the installed saver, "Orvanta 3D Halden.exe" in the
// install folder that the per-machine "Path" value names, with its own command line (/s, /p HWND,
// /c, /a HWND, ...), waits for it and ends with its exit code.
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

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const wchar_t* arguments = ArgumentsOf(GetCommandLineW());
  wchar_t folder[MAX_PATH];
  wchar_t saver[MAX_PATH];
  const bool found = ReadInstallFolder(folder) &&
                     _snwprintf(saver, MAX_PATH, L"%ls\\%ls", folder, kSaverFile) > 0 &&
                     std::wcslen(saver) < MAX_PATH - 1 &&
                     GetFileAttributesW(saver) != INVALID_FILE_ATTRIBUTES;
  static wchar_t commandLine[kCommandLineCapacity];
  const int length = found ? _snwprintf(commandLine, kCommandLineCapacity, L"\"%ls\" %ls", saver, arguments) : -1;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (length < 0 || static_cast<size_t>(length) >= kCommandLineCapacity ||
      !CreateProcessW(saver, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    if (!IsPreview(arguments)) MessageBoxW(nullptr, kReinstallText, kCaption, MB_OK | MB_ICONERROR);
    return 1;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}
