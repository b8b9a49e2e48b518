// Takes the saver's place in a test install folder: writes its command line and its working
// folder into "preview.txt" beside itself, and ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  if (length == 0 || length >= sizeof(path)) return 1;
  char* slash = std::strrchr(path, '\\');
  if (slash == nullptr) return 1;
  std::snprintf(slash + 1, sizeof(path) - static_cast<size_t>(slash + 1 - path), "preview.txt");
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof(folder), folder);
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return 1;
  std::fprintf(file, "%s\n%s", GetCommandLineA(), folder);
  std::fclose(file);
  return 0;
}
