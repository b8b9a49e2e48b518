// The music player of the scene application against the stand-in audio library: the playlist
// file, list and random order, the previous/next keys, the music switch and the end of a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "bass_log.h"
#include "scene_app.h"

namespace {

using Names = std::vector<std::string>;

class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStandin();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    root = std::string(temp) + "halden_music_" + std::to_string(GetCurrentProcessId());
    folder = root + "\\install";
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    SetCurrentDirectoryA(root.c_str());
    app = std::make_unique<SceneApp>();
    app->SetDefaults();
    std::snprintf(app->installFolder, sizeof(app->installFolder), "%s", folder.c_str());
    app->settings.Music = 1;
    app->settings.MusicVolume = 100;
    app->musicRandom = 0;
  }
  void TearDown() override {
    SetCurrentDirectoryA("C:\\");
    for (const auto& name : created) DeleteFileA(name.c_str());
    DeleteFileA((folder + "\\PlayList.pla").c_str());
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA(root.c_str());
  }

  // A fresh application over the install folder with the music on, in list (0) or random (1) order.
  void NewApp(int32_t randomOrder) {
    app = std::make_unique<SceneApp>();
    std::snprintf(app->installFolder, sizeof(app->installFolder), "%s", folder.c_str());
    app->settings.Music = 1;
    app->musicRandom = randomOrder;
  }

  // A playable file (not empty) in the install folder; gives its full path.
  std::string AddTrack(const std::string& name) {
    const std::string path = folder + "\\" + name;
    std::ofstream(path, std::ios::binary) << "sound";
    created.push_back(path);
    return path;
  }
  void WritePlaylist(const std::vector<std::string>& lines) {
    std::ofstream file(folder + "\\PlayList.pla", std::ios::binary);
    for (const auto& line : lines) file << line << "\r\n";
  }
  // Playlist of count playable tracks t0.wav, t1.wav, ... named by full path.
  std::vector<std::string> WriteTracks(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "t%d.wav", i);
      paths.push_back(AddTrack(name));
    }
    WritePlaylist(paths);
    return paths;
  }
  // One frame; the current track ends first when ended is set.
  void Frame(bool ended = false) {
    if (ended) Standin().streamPosition = Standin().streamLength;
    app->UpdateMusic();
  }
  // The path of the stream last created.
  std::string PlayingPath() {
    const auto creates = CallsOf("StreamCreateFile");
    return creates.empty() ? "" : creates.back().text;
  }

  std::string root, folder;
  std::vector<std::string> created;
  std::unique_ptr<SceneApp> app;
};

TEST_F(PlaylistTest, KeepsTheLinesThatOpenInFileOrderAndPlaysTheFirst) {
  const std::string absolute = AddTrack("one.wav");
  AddTrack("relative.ogg");
  AddTrack("empty.mp3");
  std::ofstream(folder + "\\empty.mp3", std::ios::binary);  // an empty file cannot be played
  WritePlaylist({absolute, folder + "\\missing.wav", "", "relative.ogg", "empty.mp3"});
  app->StartMusic();

  EXPECT_EQ(app->musicLoaded, 1);
  ASSERT_EQ(app->trackCount, 2);
  EXPECT_EQ(std::string(app->trackPaths[0]), absolute);
  EXPECT_EQ(std::string(app->trackPaths[1]), "relative.ogg");  // resolved in the install folder
  EXPECT_EQ(app->currentTrack, 0);
  EXPECT_EQ(app->trackPlayed[0], 1);
  EXPECT_EQ(app->trackPlayed[1], 0);
  // Each line is opened once to test it; the kept ones are freed at once.
  const auto creates = CallsOf("StreamCreateFile");
  ASSERT_EQ(creates.size(), 6u);
  EXPECT_EQ(std::string(creates[2].text), "");
  EXPECT_EQ(CallsOf("StreamFree").size(), 2u);
  EXPECT_EQ(std::string(creates[5].text), absolute);
  const auto plays = CallsOf("StreamPlay");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].value, creates[5].value);
  EXPECT_EQ(app->musicStream, creates[5].value);
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_EQ(std::string(current), folder);
}

TEST_F(PlaylistTest, ALineTooLongForOneReadIsDroppedWholeAndALastLineNeedsNoLineEnd) {
  const std::string first = AddTrack("first.wav");
  AddTrack("tail.wav");
  const std::string last = AddTrack("last.wav");
  // The part after the first 259 characters names a playable file; it must not become an entry.
  const std::string longLine = folder + "\\" + std::string(300, 'x') + "\\..\\tail.wav";
  {
    std::ofstream file(folder + "\\PlayList.pla", std::ios::binary);
    file << first << "\r\n"
         << longLine << "\r\n"
         << "last.wav";
  }
  app->StartMusic();
  ASSERT_EQ(app->trackCount, 2);
  EXPECT_EQ(std::string(app->trackPaths[0]), first);
  EXPECT_EQ(std::string(app->trackPaths[1]), "last.wav");
}

TEST_F(PlaylistTest, KeepsAtMost200EntriesAndReadsNoFurther) {
  const auto paths = WriteTracks(250);
  app->StartMusic();
  EXPECT_EQ(app->trackCount, 200);
  EXPECT_EQ(std::string(app->trackPaths[199]), paths[199]);
  const auto creates = CallsOf("StreamCreateFile");
  ASSERT_EQ(creates.size(), 201u);  // 200 tests and the first track
  for (const auto& call : creates) EXPECT_NE(std::string(call.text), paths[200]);
}

TEST_F(PlaylistTest, AMissingPlaylistGivesASilentRun) {
  app->StartMusic();
  EXPECT_EQ(app->musicLoaded, 0);
  EXPECT_EQ(app->trackCount, 0);
  app->trackStep = 1;
  Frame(true);
  EXPECT_TRUE(CallsOf("StreamCreateFile").empty());
  EXPECT_TRUE(CallsOf("ChannelResume").empty());
}

TEST_F(PlaylistTest, APlaylistOfUnplayableLinesOpensButPlaysNothing) {
  WritePlaylist({folder + "\\gone.wav", "", "nothing.mp3"});
  app->StartMusic();
  EXPECT_EQ(app->musicLoaded, 1);
  EXPECT_EQ(app->trackCount, 0);
  EXPECT_TRUE(CallsOf("StreamPlay").empty());
  ClearLog();
  app->trackStep = 1;
  Frame(true);
  app->trackStep = -1;
  Frame(true);
  EXPECT_TRUE(CallNames().empty());
}

TEST_F(PlaylistTest, WithoutTheAudioLibraryEveryLineIsDropped) {
  WriteTracks(3);
  Standin().initSucceeds = 0;
  Standin().initError = 21;
  app->StartMusic();
  EXPECT_EQ(app->musicLoaded, 1);
  EXPECT_EQ(app->trackCount, 0);
  EXPECT_EQ(app->soundManager.use3D, 0);
}

TEST_F(PlaylistTest, ListOrderPlaysOnAndWraps) {
  const auto paths = WriteTracks(3);
  app->StartMusic();
  Frame();
  EXPECT_EQ(PlayingPath(), paths[0]);  // still playing: no change
  ClearLog();
  Frame(true);
  EXPECT_EQ(app->currentTrack, 1);
  EXPECT_EQ(CallNames(), (Names{"ChannelResume", "ChannelGetPosition", "StreamGetLength", "StreamFree",
                                "StreamCreateFile", "StreamPreBuf", "StreamPlay"}));
  EXPECT_EQ(PlayingPath(), paths[1]);
  Frame(true);
  Frame(true);
  EXPECT_EQ(app->currentTrack, 0);
  EXPECT_EQ(PlayingPath(), paths[0]);
}

TEST_F(PlaylistTest, KeysStepAndWrapInBothOrders) {
  for (const int32_t randomOrder : {0, 1}) {
    SCOPED_TRACE(randomOrder);
    ResetStandin();
    NewApp(randomOrder);
    const auto paths = WriteTracks(4);
    std::srand(1);
    app->StartMusic();
    app->currentTrack = 0;
    app->trackStep = -1;  // key X at the first entry
    Frame();
    EXPECT_EQ(app->currentTrack, 3);
    EXPECT_EQ(app->trackStep, 0);
    EXPECT_EQ(app->trackPlayed[3], 1);
    EXPECT_EQ(PlayingPath(), paths[3]);
    app->trackStep = 1;  // key Z at the last entry
    Frame();
    EXPECT_EQ(app->currentTrack, 0);
    EXPECT_EQ(PlayingPath(), paths[0]);
  }
}

TEST_F(PlaylistTest, OneEntryReplaysInBothOrders) {
  for (const int32_t randomOrder : {0, 1}) {
    SCOPED_TRACE(randomOrder);
    ResetStandin();
    NewApp(randomOrder);
    const auto paths = WriteTracks(1);
    app->StartMusic();
    for (int i = 0; i < 3; ++i) {
      Frame(true);
      EXPECT_EQ(app->currentTrack, 0);
    }
    EXPECT_EQ(CallsOf("StreamPlay").size(), 4u);
    EXPECT_EQ(PlayingPath(), paths[0]);
  }
}

// A seed of the C library's generator whose values give the first track 1 of three and, at
// the fifth value, the wanted direction.
unsigned SeedFor(bool forwardAtNewPass) {
  for (unsigned seed = 1; seed < 100000; ++seed) {
    std::srand(seed);
    int values[5];
    for (int& value : values) value = std::rand();
    const bool firstIsOne = static_cast<int>(values[0] / 32767.0 * 3) == 1;
    if (firstIsOne && (values[4] >= 16384) == forwardAtNewPass) return seed;
  }
  return 0;
}

TEST_F(PlaylistTest, RandomOrderPlaysEachEntryOncePerPass) {
  struct Case {
    bool forward;
    int32_t expectAfterNewPass;
  };
  for (const Case c : {Case{true, 1}, Case{false, 2}}) {
    SCOPED_TRACE(c.forward);
    ResetStandin();
    NewApp(1);
    const auto paths = WriteTracks(3);
    const unsigned seed = SeedFor(c.forward);
    ASSERT_NE(seed, 0u);
    std::srand(seed);
    app->StartMusic();
    EXPECT_EQ(app->currentTrack, 1);
    std::vector<int32_t> order;
    for (int i = 0; i < 4; ++i) {
      Frame(true);
      order.push_back(app->currentTrack);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 0, c.expectAfterNewPass}));
    // The new pass began at the first entry: only it and the one after are marked.
    EXPECT_EQ(app->trackPlayed[0], 1);
    EXPECT_EQ(app->trackPlayed[c.expectAfterNewPass], 1);
    EXPECT_EQ(app->trackPlayed[3 - c.expectAfterNewPass], 0);
    EXPECT_EQ(PlayingPath(), paths[c.expectAfterNewPass]);
  }
}

TEST_F(PlaylistTest, TheMusicSwitchPausesAndResumesEveryFrame) {
  WriteTracks(2);
  app->settings.Music = 0;
  app->StartMusic();
  ASSERT_EQ(CallsOf("StreamPlay").size(), 1u);  // started whatever the switch says
  const uint32_t stream = app->musicStream;
  ClearLog();
  Frame();
  Frame(true);  // paused: the end of the track is not looked at
  EXPECT_EQ(CallNames(), (Names{"ChannelPause", "ChannelPause"}));
  EXPECT_EQ(CallsOf("ChannelPause")[0].value, stream);
  Standin().streamPosition = 10;
  app->settings.Music = 1;
  ClearLog();
  Frame();
  EXPECT_EQ(CallNames(), (Names{"ChannelResume", "ChannelGetPosition", "StreamGetLength"}));
  EXPECT_EQ(CallsOf("ChannelResume")[0].value, stream);
  EXPECT_EQ(app->currentTrack, 0);
}

TEST_F(PlaylistTest, StopMusicClosesTheLibraryAndGivesTheMasterVolumeBack) {
  for (const int32_t musicAtEnd : {1, 0}) {
    SCOPED_TRACE(musicAtEnd);
    ResetStandin();
    Standin().masterVolume = 77;
    NewApp(0);
    app->settings.MusicVolume = 356;
    WriteTracks(2);
    app->StartMusic();
    EXPECT_EQ(CallsOf("SetVolume")[0].value, 100u);
    const uint32_t stream = app->musicStream;
    app->settings.Music = musicAtEnd;
    ClearLog();
    app->StopMusic();
    EXPECT_EQ(CallNames(), (Names{"StreamFree", "SetVolume", "Stop", "Free"}));
    EXPECT_EQ(CallsOf("StreamFree")[0].value, stream);
    EXPECT_EQ(CallsOf("SetVolume")[0].value, 77u);
    EXPECT_EQ(app->musicStream, 0u);
  }
}

TEST_F(PlaylistTest, StopMusicWithoutAStartTouchesNothing) {
  app->StopMusic();  // a preview run never starts the music
  EXPECT_TRUE(CallNames().empty());
}

TEST_F(PlaylistTest, ATrackRemovedBeforeItsTurnIsSkipped) {
  const auto paths = WriteTracks(3);
  app->StartMusic();
  DeleteFileA(paths[1].c_str());
  Frame(true);
  EXPECT_EQ(app->currentTrack, 1);
  EXPECT_EQ(app->musicStream, 0u);
  Frame();
  EXPECT_EQ(app->currentTrack, 2);
  EXPECT_EQ(PlayingPath(), paths[2]);
}

}  // namespace
