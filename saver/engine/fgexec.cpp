/*
 * Starts programs and opens links either through functions taken from an optional launch library
 * or through CreateProcessA and ShellExecuteA, and builds the configurator's quoted command line.
 * The constructor decides once whether the library is used: not on the systems IsWindows98OrMe
 * detects, and not when it fails to load. Run and OpenLink also fall back to the system call when
 * their own function is missing from the library, and the destructor frees the library.
 */
#include "fgexec.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

namespace {
constexpr char kConfiguratorFileName[] = "Configure Orvanta 3D Halden.exe";

bool IsWindows98OrMe() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);  // 148 bytes
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&version)) return false;
#pragma GCC diagnostic pop
  // True for major version 4 with a non-zero minor version; a failed query counts as false.
  return version.dwMajorVersion == 4 && version.dwMinorVersion != 0;
}
}  // namespace

FGEXEC::FGEXEC() {
  launchLibrary = nullptr;
  useLibrary = IsWindows98OrMe() ? 0 : 1;
  if (useLibrary == 1) LoadHelper();
  if (launchLibrary == nullptr) useLibrary = 0;
}

FGEXEC::~FGEXEC() { FreeHelper(); }

void FGEXEC::LoadHelper() {
  createProcessFunction = nullptr;
  openLinkFunction = nullptr;
  launchLibrary = LoadLibraryExA("fgexec.dll", nullptr, 0);
  if (launchLibrary != nullptr) {
    createProcessFunction = reinterpret_cast<CreateProcessFunction>(
        reinterpret_cast<void*>(GetProcAddress(launchLibrary, "fgCreateProcess")));
    openLinkFunction =
        reinterpret_cast<OpenLinkFunction>(reinterpret_cast<void*>(GetProcAddress(launchLibrary, "fgOpenLink")));
  }
}

void FGEXEC::FreeHelper() {
  if (launchLibrary != nullptr) {
    FreeLibrary(launchLibrary);
    launchLibrary = nullptr;
    createProcessFunction = nullptr;
    openLinkFunction = nullptr;
  }
}

int FGEXEC::Run(const char* commandLine) {
  if (useLibrary == 1 && createProcessFunction != nullptr) return createProcessFunction(commandLine);

  // CreateProcessA may write into the command line, so it gets a copy of its own.
  char line[32768];
  // A command line longer than 32767 characters is cut to fit.
  std::snprintf(line, sizeof(line), "%s", commandLine ? commandLine : "");
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);  // 68 bytes on 32-bit Windows, the structure's own size here
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                                      &startup, &process);
  if (started) {
    // Both handles are closed at once: the new process is not waited for and its exit code is not
    // read.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return started;
}

int FGEXEC::OpenLink(const char* link) {
  if (useLibrary == 1 && openLinkFunction != nullptr) return openLinkFunction(link);
  const HINSTANCE result = ShellExecuteA(nullptr, nullptr, link, nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32 ? 1 : 0;
}

bool BuildConfiguratorCommandLine(const char* installFolder, char (&commandLine)[kConfiguratorCommandLineSize]) {
  const int written = std::snprintf(commandLine, sizeof(commandLine), "\"%s\\%s\"", installFolder ? installFolder : "",
                                    kConfiguratorFileName);
  // snprintf returns the full length it needed, so a cut line shows as written of 260 or more; the
  // quotes, backslash and 31-character file name take 34 characters, leaving at most 225 for the
  // folder.
  if (written < 0 || written >= static_cast<int>(sizeof(commandLine))) {
    commandLine[0] = '\0';
    return false;
  }
  return true;
}
