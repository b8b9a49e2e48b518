// The music start of the scene benchmark: the scene's StartMusic with the playlist
// "PlayList.pla" of the folder named by HALDEN_BENCH_MUSIC_FOLDER (a Windows path), through the
// audio library BASS.dll beside this program. It writes the time StartMusic took and the
// entries it kept into the file named by HALDEN_BENCH_REPORT; the bytes the audio library read
// are measured from outside (scripts/bench-scene).
// With HALDEN_BENCH_OPEN_FILES ("label=path|label=path..."), it times instead the opening of
// each of those files as the player opens a playlist entry (BASS_StreamCreateFile with the
// library initialised as StartMusic does), and writes per file "open LABEL: N ms, opened" (or
// "refused").
#include <windows.h>

#include <bass_audio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene_app.h"
#include "bench_clock.h"

namespace {

using bench_clock::Now;

SceneApp app;

// One line of the report per "label=path" of `files`.
bool TimeOpenings(const std::string& files, FILE* out) {
  app.soundManager.Init(nullptr);
  bool complete = true;
  size_t begin = 0;
  while (begin < files.size()) {
    size_t end = files.find('|', begin);
    if (end == std::string::npos) end = files.size();
    const std::string entry = files.substr(begin, end - begin);
    begin = end + 1;
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      complete = false;
      continue;
    }
    const std::string path = entry.substr(equals + 1);
    const double start = Now();
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    const double seconds = Now() - start;
    if (stream != 0) BASS_StreamFree(stream);
    std::fprintf(out, "open %s: %.3f ms, %s\n", entry.substr(0, equals).c_str(), seconds * 1000.0,
                 stream != 0 ? "opened" : "refused");
  }
  app.soundManager.Shutdown();
  return complete;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* path = std::getenv("HALDEN_BENCH_REPORT");
  if (path == nullptr) return 1;
  app.SetDefaults();
  if (const char* files = std::getenv("HALDEN_BENCH_OPEN_FILES")) {
    FILE* out = std::fopen(path, "w");
    if (out == nullptr) return 1;
    const bool complete = TimeOpenings(files, out);
    std::fclose(out);
    return complete ? 0 : 1;
  }
  const char* folder = std::getenv("HALDEN_BENCH_MUSIC_FOLDER");
  if (folder == nullptr) return 1;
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
