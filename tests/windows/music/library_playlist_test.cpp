// The music player with the real audio library: short WAV files play one after another, a file
// that is no audio is dropped from the playlist, the switch pauses the track.
#include <gtest/gtest.h>

#include <bass_audio.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "scene_app.h"

namespace {

// A WAV file of the given number of milliseconds of a quiet tone, 22050 Hz, 16-bit mono.
void WriteWav(const std::string& path, int milliseconds) {
  const uint32_t rate = 22050;
  const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
  const uint32_t dataSize = samples * 2;
  std::vector<int16_t> pcm(samples);
  for (uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>((i % 50) * 40);
  std::ofstream file(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
  file.write("RIFF", 4);
  u32(36 + dataSize);
  file.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  file.write("data", 4);
  u32(dataSize);
  file.write(reinterpret_cast<const char*>(pcm.data()), dataSize);
}

class LibraryPlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "halden_music_library_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    app = std::make_unique<SceneApp>();
    std::snprintf(app->installFolder, sizeof(app->installFolder), "%s", folder.c_str());
    app->settings.Music = 1;
    app->settings.MusicVolume = 50;
  }
  void TearDown() override {
    app->StopMusic();
    SetCurrentDirectoryA("C:\\");
    for (const auto& name : files) DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
  }
  void Add(const std::string& name) { files.push_back(name); }

  std::string folder;
  std::vector<std::string> files;
  std::unique_ptr<SceneApp> app;
};

TEST_F(LibraryPlaylistTest, PlaysTheWavEntriesOneAfterAnother) {
  Add("short.wav");
  Add("notes.txt");
  Add("long.wav");
  Add("PlayList.pla");
  WriteWav(folder + "\\short.wav", 150);
  std::ofstream(folder + "\\notes.txt", std::ios::binary) << "this is no sound\r\n";
  WriteWav(folder + "\\long.wav", 3000);
  {
    std::ofstream playlist(folder + "\\PlayList.pla", std::ios::binary);
    playlist << folder << "\\short.wav\r\n"
             << folder << "\\notes.txt\r\n"
             << folder << "\\missing.wav\r\n"
             << "long.wav\r\n";
  }
  app->StartMusic();
  ASSERT_EQ(app->soundManager.enabled, 1);
  EXPECT_EQ(app->musicLoaded, 1);
  ASSERT_EQ(app->trackCount, 2);
  EXPECT_EQ(std::string(app->trackPaths[1]), "long.wav");
  ASSERT_NE(app->musicStream, 0u);
  const uint32_t first = app->musicStream;

  // The short track ends on its own and the next one starts.
  for (int i = 0; i < 250 && app->currentTrack == 0; ++i) {
    app->UpdateMusic();
    Sleep(20);
  }
  EXPECT_EQ(app->currentTrack, 1);
  EXPECT_NE(app->musicStream, 0u);
  EXPECT_NE(app->musicStream, first);

  // Paused by the switch, the long track keeps its place.
  app->settings.Music = 0;
  app->UpdateMusic();
  Sleep(100);
  const QWORD pausedAt = BASS_ChannelGetPosition(app->musicStream);
  Sleep(300);
  app->UpdateMusic();
  EXPECT_EQ(BASS_ChannelGetPosition(app->musicStream), pausedAt);
  EXPECT_LT(pausedAt, BASS_StreamGetLength(app->musicStream));

  // The next key wraps to the first entry.
  app->settings.Music = 1;
  app->trackStep = 1;
  app->UpdateMusic();
  EXPECT_EQ(app->currentTrack, 0);
  EXPECT_EQ(app->trackStep, 0);
}

}  // namespace
