// The music start of the scene benchmark: the scene's StartMusic with the playlist
// "PlayList.pla" of the folder named by HALDEN_BENCH_MUSIC_FOLDER (a Windows path), through the
// audio library BASS.dll beside this program. It writes the time StartMusic took and the
// entries it kept into the file named by HALDEN_BENCH_REPORT; the bytes the audio library read
// are measured from outside (scripts/bench-scene).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene_app.h"
#include "bench_clock.h"

namespace {

using bench_clock::Now;

SceneApp app;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* folder = std::getenv("HALDEN_BENCH_MUSIC_FOLDER");
  const char* path = std::getenv("HALDEN_BENCH_REPORT");
  if (folder == nullptr || path == nullptr) return 1;
  app.SetDefaults();
  std::snprintf(app.installFolder, sizeof app.installFolder, "%s", folder);
  app.settings.Music = 2;
  app.settings.MusicVolume = 50;
  const double start = Now();
  app.StartMusic();
  const double seconds = Now() - start;
  const bool playing = app.musicStream != 0;
  app.StopMusic();
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "StartMusic: %.3f s, %d entries kept, first track %s\n", seconds, app.trackCount,
               playing ? "playing" : "not playing");
  std::fclose(out);
  return 0;
}
