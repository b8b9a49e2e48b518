#pragma once
#include <windows.h>

// Starts another program or opens a link: through the optional launch library "fgexec.dll"
// when it is present (and the system is not Windows 98 or Me), otherwise through the system
// (CreateProcessA, ShellExecuteA). One object serves one start: made, used once, destroyed.
class FGEXEC {
 public:
  using CreateProcessFunction = int(__stdcall*)(const char* commandLine);
  using OpenLinkFunction = int(__stdcall*)(const char* link);

  FGEXEC();
  ~FGEXEC();
  FGEXEC(const FGEXEC&) = delete;
  FGEXEC& operator=(const FGEXEC&) = delete;

  // Non-zero when the program was started (or the launch library's result).
  int Run(const char* commandLine);
  // Opens a link (a web or mail address, or a file): through the launch library's fgOpenLink
  // (its result), else through ShellExecuteA with the default verb (non-zero when that
  // succeeded).
  int OpenLink(const char* link);

  void LoadHelper();
  void FreeHelper();

  int useLibrary = 0;
  HMODULE launchLibrary = nullptr;
  CreateProcessFunction createProcessFunction = nullptr;
  OpenLinkFunction openLinkFunction = nullptr;
};

inline constexpr int kConfiguratorCommandLineSize = 260;

// The configurator's command line: the install folder, a backslash and
// "Configure Orvanta 3D Halden.exe", the whole path in double quotation marks. Returns false
// (and an empty line) when it would not fit in 260 characters with its terminating zero.
bool BuildConfiguratorCommandLine(const char* installFolder, char (&commandLine)[kConfiguratorCommandLineSize]);
