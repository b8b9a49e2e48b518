// Stand-in launch library: records the command line it was asked to start and answers 4242.
// The link it was asked to open is recorded too.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) int __stdcall fgCreateProcess(const char* commandLine) {
  FILE* file = std::fopen("fgexec_calls.txt", "ab");
  if (file == nullptr) return 0;
  std::fprintf(file, "%s\n", commandLine ? commandLine : "(null)");
  std::fclose(file);
  return 4242;
}

// Records the link it was asked to open and answers 77.
extern "C" __declspec(dllexport) int __stdcall fgOpenLink(const char* link) {
  FILE* file = std::fopen("fgexec_calls.txt", "ab");
  if (file == nullptr) return 0;
  std::fprintf(file, "link %s\n", link ? link : "(null)");
  std::fclose(file);
  return 77;
}
