// The sound manager against the stand-in audio library: opening, volume, closing and the
// failure paths of the opening; the sample tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "bass_log.h"
#include "sound_manager.h"

namespace {

using Names = std::vector<std::string>;

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetStandin(); }
};

// Before Init the manager already counts as enabled with 3D on; savedMasterVolume stays 0 until
// Init reads the master volume.
TEST_F(SoundManagerTest, ConstructionDefaults) {
  const SoundManager manager;
  EXPECT_EQ(manager.enabled, 1);
  EXPECT_EQ(manager.use3D, 1);
  EXPECT_EQ(manager.volume, 100);
  EXPECT_EQ(manager.savedMasterVolume, 0);
  EXPECT_EQ(manager.sampleCount, 0);
  EXPECT_EQ(manager.sample3DCount, 0);
}

// Only the low byte of the request is used: 356 is 0x164, whose low byte 0x64 is 100, the value
// both stored and passed to the library.
TEST_F(SoundManagerTest, SetVolumeKeepsTheLowByte) {
  SoundManager manager;
  manager.SetVolume(356);
  EXPECT_EQ(manager.volume, 100);
  const auto calls = CallsOf("SetVolume");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].value, 100u);
}

TEST_F(SoundManagerTest, InitOpensTheFirstDeviceAndShutdownGivesTheMasterVolumeBack) {
  Standin().masterVolume = 0x1234;  // only the low byte is kept
  SoundManager manager;
  manager.volume = 40;
  EXPECT_EQ(manager.Init(nullptr), 0);
  EXPECT_EQ(CallNames(), (Names{"Init", "Start", "GetVolume", "SetVolume", "Set3DFactors"}));
  const BassCall init = CallsOf("Init")[0];
  EXPECT_EQ(init.value, 1u);
  EXPECT_EQ(init.value2, (uint64_t{44100} << 32) | 4u);
  EXPECT_EQ(CallsOf("SetVolume")[0].value, 40u);
  EXPECT_EQ(manager.savedMasterVolume, 0x34);
  EXPECT_EQ(manager.enabled, 1);
  EXPECT_EQ(manager.use3D, 1);

  manager.SetVolume(75);
  ClearLog();
  EXPECT_EQ(manager.Shutdown(), 0);
  // Shutdown writes back the saved master volume, 0x34 rather than the 75 set since, before it
  // stops and frees the library.
  EXPECT_EQ(CallNames(), (Names{"SetVolume", "Stop", "Free"}));
  EXPECT_EQ(CallsOf("SetVolume")[0].value, 0x34u);
  EXPECT_EQ(Standin().initialised, 0);
}

TEST_F(SoundManagerTest, FailedInitRecordsWhatFailed) {
  struct Case {
    int error;
    int expectEnabled, expectUse3D;
    Names expectShutdownCalls;
  };
  const Case cases[] = {
      {21, 1, 0, Names{"SetVolume", "Stop", "Free"}},  // no 3D: the manager stays enabled
      {23, 0, 1, Names{}},                             // any other error: it is switched off
      {-1, 0, 1, Names{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ResetStandin();
    Standin().initSucceeds = 0;
    Standin().initError = c.error;
    SoundManager manager;
    EXPECT_EQ(manager.Init(nullptr), 0);
    // Whatever the error, a failed Init asks for the error code and still sets the 3D factors;
    // only the code decides whether the manager stays enabled.
    EXPECT_EQ(CallNames(), (Names{"Init", "ErrorGetCode", "Set3DFactors"}));
    EXPECT_EQ(manager.enabled, c.expectEnabled);
    EXPECT_EQ(manager.use3D, c.expectUse3D);

    ClearLog();
    manager.SetVolume(20);
    // A switched-off manager drops SetVolume without changing its stored volume, and its Shutdown
    // makes no call.
    EXPECT_EQ(CallsOf("SetVolume").size(), c.expectEnabled ? 1u : 0u);
    EXPECT_EQ(manager.volume, c.expectEnabled ? 20 : 100);
    ClearLog();
    manager.Shutdown();
    EXPECT_EQ(CallNames(), c.expectShutdownCalls);
  }
}

TEST_F(SoundManagerTest, ShutdownFreesThePlainSamplesOnly) {
  SoundSample plain[2] = {{7, "a.wav", 1, 0}, {9, "b.wav", 1, 0}};
  SoundSample3D spatial[1] = {{11, "c.wav", 1, 0, {}, {}}};
  SoundManager manager;
  manager.Init(nullptr);
  manager.samples = plain;
  manager.sampleCount = 2;
  manager.samples3D = spatial;
  manager.sample3DCount = 1;
  ClearLog();
  manager.Shutdown();
  // Plain samples are freed by the handle in their first brace field, in table order, between the
  // volume restore and Stop; the 3D sample 11 is never freed here.
  EXPECT_EQ(CallNames(), (Names{"SetVolume", "SampleFree", "SampleFree", "Stop", "Free"}));
  EXPECT_EQ(CallsOf("SampleFree")[0].value, 7u);
  EXPECT_EQ(CallsOf("SampleFree")[1].value, 9u);
}

TEST_F(SoundManagerTest, SampleOperationsActOnLoadedEntriesFoundByExactName) {
  SoundSample plain[3] = {{7, "door.wav", 0, 0}, {8, "door.wav", 1, 0}, {9, "horn.wav", 1, 0}};
  SoundManager manager;
  manager.Init(nullptr);
  manager.samples = plain;
  manager.sampleCount = 3;
  ClearLog();
  manager.PlaySampleByName("horn.wav", 50);
  manager.PlaySampleByName("HORN.WAV", 50);  // names compare exactly
  manager.PlaySampleByName("door.wav", 50);  // the first entry of that name is not loaded
  manager.StopSample(0);                     // not loaded
  manager.StopSample(1);
  manager.StopSample(3);  // outside the table
  manager.PauseSample(-1);
  // Lookup by name is case-sensitive and stops at the first match, so door.wav finds unloaded
  // entry 0 and plays nothing although entry 1 is loaded; unloaded, past-the-end and negative
  // indexes make no call.
  EXPECT_EQ(CallNames(), (Names{"SamplePlayEx", "SampleStop"}));
  EXPECT_EQ(CallsOf("SamplePlayEx")[0].value, 9u);
  EXPECT_EQ(CallsOf("SampleStop")[0].value, 8u);

  ClearLog();
  manager.PlaySample(2, 30, 0);
  manager.PauseSample(2);
  manager.ResumeSample(2);
  const auto pause = CallsOf("ChannelPause");
  ASSERT_EQ(pause.size(), 1u);
  // PlaySample stores the new channel in the entry, and pause and resume act on that channel.
  EXPECT_EQ(pause[0].value, plain[2].channel);
  EXPECT_NE(plain[2].channel, 0u);
  EXPECT_EQ(CallsOf("ChannelResume").size(), 1u);
}

TEST_F(SoundManagerTest, LoadSampleFilesSetsTheDistancesOfThe3DSamples) {
  // Any file that is not empty loads. Named relative to the working folder, so that the name
  // fits a sample's name wherever the build tree lies.
  const char existing[] = "sound_manager_sample.tmp";
  std::FILE* file = std::fopen(existing, "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("RIFF", file);
  std::fclose(file);
  // The destructor removes the temporary file even when an ASSERT below returns early.
  struct RemoveFile {
    const char* name;
    ~RemoveFile() { std::remove(name); }
  } removeFile{existing};
  SoundSample plain[2] = {};
  std::strcpy(plain[0].name, "missing.wav");
  std::snprintf(plain[1].name, kSampleNameSize, "%s", existing);
  SoundSample3D spatial[1] = {};
  std::snprintf(spatial[0].name, kSampleNameSize, "%s", existing);
  SoundManager manager;
  manager.Init(nullptr);
  manager.samples = plain;
  manager.sampleCount = 2;
  manager.samples3D = spatial;
  manager.sample3DCount = 1;
  ClearLog();
  manager.LoadSampleFiles();
  EXPECT_EQ(plain[0].loaded, 0);
  EXPECT_EQ(plain[1].loaded, 1);
  EXPECT_EQ(spatial[0].loaded, 1);
  const auto loads = CallsOf("SampleLoad");
  // A load is tried for every entry, the missing one included; each packs 3 above the flags, and
  // the 3D entry uses different flags from the plain ones.
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[0].value2, (uint64_t{3} << 32) | 0x20000u);
  EXPECT_EQ(loads[2].value2, (uint64_t{3} << 32) | 0x20048u);
  const auto info = CallsOf("SampleSetInfo");
  // Only the 3D entry gets SampleSetInfo, with 35 and 1000 as the upper and lower halves.
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].value2, (uint64_t{35} << 32) | 1000u);
}

TEST_F(SoundManagerTest, ADisabledManagerCallsNothing) {
  SoundSample plain[1] = {{7, "a.wav", 1, 0}};
  Standin().initSucceeds = 0;
  // Error 3 is not the 3D case, so Init switches the manager off and no later sample call reaches
  // the library.
  Standin().initError = 3;
  SoundManager manager;
  manager.Init(nullptr);
  manager.samples = plain;
  manager.sampleCount = 1;
  ClearLog();
  manager.LoadSampleFiles();
  manager.PlaySample(0, 10, 0);
  manager.PlaySampleByName("a.wav", 10);
  manager.SetSampleAttributes(22050, 10, 0);
  EXPECT_TRUE(CallNames().empty());
}

}  // namespace
