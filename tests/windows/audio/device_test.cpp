// Opening and closing the library, the master volume, and the soft failures without a device.
#include "audio_test_support.h"

#include <cstdlib>

namespace audio_test {
namespace {

// Every call a caller can make while the library is not initialised fails softly.
void ExpectEverythingFailsSoftly(int expectedError) {
  const std::string wav = WriteToneWav("halden_soft.wav", 22050, 1, 0.1, 440);
  EXPECT_EQ(BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), expectedError);
  EXPECT_FALSE(BASS_Start());
  EXPECT_FALSE(BASS_Stop());
  EXPECT_FALSE(BASS_Free());
  EXPECT_FALSE(BASS_SetVolume(50));
  EXPECT_EQ(BASS_GetVolume(), DWORD(-1));
  EXPECT_FALSE(BASS_Set3DFactors(1.0f, 1.0f, 1.0f));
  EXPECT_FALSE(BASS_StreamPlay(1, FALSE, 0));
  EXPECT_FALSE(BASS_StreamPreBuf(1));
  EXPECT_FALSE(BASS_StreamFree(1));
  EXPECT_EQ(BASS_StreamGetLength(1), QWORD(-1));
  EXPECT_EQ(BASS_ChannelGetPosition(1), QWORD(-1));
  EXPECT_FALSE(BASS_ChannelPause(1));
  EXPECT_FALSE(BASS_ChannelResume(1));
  EXPECT_FALSE(BASS_ChannelStop(0));
  EXPECT_EQ(BASS_SampleLoad(FALSE, wav.c_str(), 0, 0, 3, 0x20000), 0u);
  EXPECT_FALSE(BASS_SampleFree(0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

TEST(Device, CallsBeforeInitFailSoftly) { ExpectEverythingFailsSoftly(BASS_ERROR_INIT); }

TEST(Device, InitFreeCycle) {
  ASSERT_TRUE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_FALSE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
  EXPECT_TRUE(BASS_Start());
  EXPECT_TRUE(BASS_Set3DFactors(1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(BASS_Stop());
  EXPECT_TRUE(BASS_Free());
  EXPECT_FALSE(BASS_Free());
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  // The library opens again after it was closed.
  ASSERT_TRUE(BASS_Init(BASS_DEVICE_DEFAULT, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(BASS_Free());
}

TEST(Device, UnknownDeviceNumbersAreRefused) {
  for (int device : {0, 99, -5}) {
    EXPECT_FALSE(BASS_Init(device, 44100, BASS_DEVICE_3D, nullptr, nullptr)) << device;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE) << device;
  }
  ExpectEverythingFailsSoftly(BASS_ERROR_INIT);
}

TEST_F(AudioLibraryTest, VolumeFollowsSetVolume) {
  const DWORD saved = BASS_GetVolume();
  EXPECT_LE(saved, 100u);
  for (DWORD volume : {1u, 37u, 100u, 0u}) {
    EXPECT_TRUE(BASS_SetVolume(volume));
    EXPECT_EQ(BASS_GetVolume(), volume);
  }
  EXPECT_FALSE(BASS_SetVolume(101));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  EXPECT_EQ(BASS_GetVolume(), 0u);
  EXPECT_TRUE(BASS_SetVolume(saved));
}

// Run by the audio_no_device_test registration, in a Wine process without audio drivers.
TEST(NoDevice, InitFailsAndEverythingElseFailsSoftly) {
  ASSERT_NE(std::getenv("HALDEN_AUDIO_NO_DEVICE"), nullptr)
      << "no set-up without audio drivers: this case runs as audio_no_device_test, which turns Wine's "
         "audio drivers off and sets HALDEN_AUDIO_NO_DEVICE";
  ASSERT_EQ(waveOutGetNumDevs(), 0u) << "this process was expected to have no output device";
  EXPECT_FALSE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  EXPECT_NE(BASS_ErrorGetCode(), BASS_ERROR_NO3D);  // the sound manager must not take it for "no 3D"
  ExpectEverythingFailsSoftly(BASS_ERROR_INIT);
}

}  // namespace
}  // namespace audio_test
