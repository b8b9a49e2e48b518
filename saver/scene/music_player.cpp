// The music of a Full or Test run: the playlist read at start, one track after another, the
// music switch and the previous/next keys.
#include <bass_audio.h>
#include <share.h>

#include <cstdio>
#include <cstring>

#include "music_player.h"
#include "scene_app.h"

namespace {
// Reads one line of at most kTrackPathSize - 1 characters into path without its line feed.
// A line too long for one read is dropped whole. False at the file's end.
bool ReadPlaylistLine(FILE* file, char (&path)[kTrackPathSize]) {
  std::memset(path, 0, sizeof(path));
  if (!std::fgets(path, kTrackPathSize, file)) return false;
  const size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] == '\n') {
    path[length - 1] = '\0';
  } else if (!std::feof(file)) {
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
    path[0] = '\0';
  }
  return true;
}

bool CanOpenStream(const char* path) {
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, path, 0, 0, 0);
  if (!stream) return false;
  BASS_StreamFree(stream);
  return true;
}
}  // namespace

void SceneApp::StartMusic() {
  soundManager.volume = static_cast<uint8_t>(settings.MusicVolume);
  soundManager.Init(mainWindow);
  musicStarted = true;

  musicLoaded = 0;
  SetCurrentDirectoryA(installFolder);
  char playlistPath[kPathSize];
  const int written = std::snprintf(playlistPath, sizeof(playlistPath), "%s\\%s", installFolder, kPlaylistFileName);
  if (written < 0 || written >= static_cast<int>(sizeof(playlistPath))) return;
  FILE* playlist = _fsopen(playlistPath, "rt", _SH_DENYNO);
  if (!playlist) return;

  musicLoaded = 1;
  trackCount = 0;
  while (trackCount < kMaxTracks && ReadPlaylistLine(playlist, trackPaths[trackCount])) {
    if (CanOpenStream(trackPaths[trackCount])) ++trackCount;
  }
  std::fclose(playlist);

  currentTrack = FirstTrackIndex(trackCount, musicRandom != 0, SceneRandom);
  if (trackCount > 0) {
    musicStream = BASS_StreamCreateFile(FALSE, trackPaths[currentTrack], 0, 0, 0);
    BASS_StreamPlay(musicStream, FALSE, 0);
  }
  std::memset(trackPlayed, 0, static_cast<size_t>(trackCount));
  trackPlayed[currentTrack] = 1;
}

void SceneApp::UpdateMusic() {
  if (!settings.Music) {
    BASS_ChannelPause(musicStream);
    return;
  }
  if (!musicLoaded || trackCount == 0) return;
  BASS_ChannelResume(musicStream);
  // A stream that could not be created counts as ended, so the player moves on.
  if (trackStep == 0 && musicStream != 0) {
    const QWORD position = BASS_ChannelGetPosition(musicStream);
    const QWORD length = BASS_StreamGetLength(musicStream);
    if (position < length) return;
  }
  currentTrack = NextTrackIndex(currentTrack, trackCount, trackStep, musicRandom != 0, trackPlayed, SceneRandom);
  trackPlayed[currentTrack] = 1;
  trackStep = 0;
  BASS_StreamFree(musicStream);
  musicStream = BASS_StreamCreateFile(FALSE, trackPaths[currentTrack], 0, 0, 0);
  BASS_StreamPreBuf(musicStream);
  BASS_StreamPlay(musicStream, FALSE, 0);
}

void SceneApp::StopMusic() {
  // The library was opened whatever the music switch said, so it is closed (and the master
  // volume given back) whatever it says now; a run that never started the music (preview)
  // leaves the library alone.
  if (!musicStarted) return;
  musicStarted = false;
  BASS_StreamFree(musicStream);
  musicStream = 0;
  soundManager.Shutdown();
}
