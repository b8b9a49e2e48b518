// The audible output: a tone played through the library lands in the ALSA capture file that the
// test's HOME routes Wine's output to (raw 16-bit stereo at 44.1 kHz), and sounds like the tone.
#include "audio_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace audio_test {
namespace {

constexpr int kCaptureRate = 44100;
constexpr int kCaptureChannels = 2;
constexpr double kToneHz = 1000.0;
constexpr int kSilence = 300;  // sample magnitude below which a sample counts as silent

// The capture file's Unix path as Wine's Z: drive sees it.
std::string WindowsPath(const char* unixPath) {
  std::string path = std::string("Z:") + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::vector<int16_t> ReadLeftChannel(const std::string& path) {
  std::vector<int16_t> left;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return left;
  int16_t frame[kCaptureChannels];
  while (std::fread(frame, sizeof frame, 1, file) == 1) left.push_back(frame[0]);
  std::fclose(file);
  return left;
}

TEST(Capture, PlayedToneIsAudibleAtItsFrequency) {
  const char* capture = std::getenv("HALDEN_AUDIO_CAPTURE");
  if (!capture) GTEST_SKIP() << "runs as audio_capture_test";
  const std::string capturePath = WindowsPath(capture);
  DeleteFileA(capturePath.c_str());

  const std::string tone = WriteToneWav("halden_capture.wav", kCaptureRate, 2, 0.6, kToneHz);
  ASSERT_TRUE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_SetVolume(100));
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, tone.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
  EXPECT_TRUE(WaitForEnd(stream, 5000));
  Sleep(200);  // let the device drain its last period
  EXPECT_TRUE(BASS_StreamFree(stream));
  EXPECT_TRUE(BASS_Free());

  const std::vector<int16_t> left = ReadLeftChannel(capturePath);
  ASSERT_GT(left.size(), size_t(kCaptureRate / 4)) << "too little captured in " << capturePath;
  // The loud part of the capture: from the first to the last sample above the silence level.
  size_t first = 0, last = 0;
  bool found = false;
  for (size_t i = 0; i < left.size(); ++i) {
    if (std::abs(left[i]) > kSilence) {
      if (!found) first = i;
      last = i;
      found = true;
    }
  }
  ASSERT_TRUE(found) << "the captured output is silent";
  const size_t loudFrames = last - first + 1;
  EXPECT_GT(loudFrames, size_t(kCaptureRate * 0.4)) << "the tone is cut short";
  EXPECT_LT(loudFrames, size_t(kCaptureRate * 0.8)) << "more sound than the tone";
  size_t crossings = 0;
  for (size_t i = first + 1; i <= last; ++i) {
    if ((left[i - 1] < 0) != (left[i] < 0)) ++crossings;
  }
  const double frequency = crossings / 2.0 / (double(loudFrames) / kCaptureRate);
  EXPECT_NEAR(frequency, kToneHz, kToneHz * 0.1) << crossings << " zero crossings in " << loudFrames << " frames";
}

}  // namespace
}  // namespace audio_test
