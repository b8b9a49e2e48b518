// Stands in for the configurator in the end-to-end tests: notes its command line in
// "configurator_started.txt" beside itself and ends.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder = path;
  folder = folder.substr(0, folder.find_last_of('\\'));
  FILE* note = std::fopen((folder + "\\configurator_started.txt").c_str(), "w");
  if (note == nullptr) return 1;
  std::fputs(GetCommandLineA(), note);
  std::fclose(note);
  return 0;
}
