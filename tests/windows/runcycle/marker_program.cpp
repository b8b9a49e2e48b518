// A program for launcher tests: writes its command line into "marker.txt" beside itself.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  if (length == 0 || length >= sizeof(path)) return 1;
  char* slash = std::strrchr(path, '\\');
  if (slash == nullptr) return 1;
  std::snprintf(slash + 1, sizeof(path) - static_cast<size_t>(slash + 1 - path), "marker.txt");
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return 1;
  std::fputs(GetCommandLineA(), file);
  std::fclose(file);
  return 0;
}
