// The audible output: tones played through the library land in the ALSA capture file that the
// test's HOME routes Wine's output to (raw 16-bit stereo at 44.1 kHz), and sound like the tones.
// A tone played at half the master volume comes out at about half the amplitude.
#include "audio_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace audio_test {
namespace {

constexpr int kCaptureRate = 44100;
constexpr int kCaptureChannels = 2;
constexpr double kToneHz = 1000.0;                // the frequency of every tone played here
constexpr double kToneSeconds = 0.5;              // and their length
constexpr int kSilence = 300;                     // sample magnitude below which a sample counts as silent
constexpr size_t kGapFrames = kCaptureRate / 10;  // a quiet stretch this long separates two tones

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

struct Segment {
  size_t first, last;  // frames of the first and last loud sample
};

// The loud stretches of the capture, split at quiet stretches of at least kGapFrames.
std::vector<Segment> LoudSegments(const std::vector<int16_t>& samples) {
  std::vector<Segment> segments;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) <= kSilence) continue;
    if (segments.empty() || i - segments.back().last > kGapFrames) {
      segments.push_back({i, i});
    } else {
      segments.back().last = i;
    }
  }
  return segments;
}

double ZeroCrossingFrequency(const std::vector<int16_t>& samples, const Segment& segment) {
  size_t crossings = 0;
  for (size_t i = segment.first + 1; i <= segment.last; ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  return crossings / 2.0 / (double(segment.last - segment.first + 1) / kCaptureRate);
}

void PlayToTheEnd(const std::string& path) {
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u) << path << ": error " << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_StreamPlay(stream, FALSE, 0));
  EXPECT_TRUE(WaitForEnd(stream, 5000)) << path;
  EXPECT_TRUE(BASS_StreamFree(stream));
}

// Plays a tone and checks its captured stretch: length and frequency. Returns its peak amplitude.
int PlayAndMeasure(const std::string& path, const std::string& capturePath) {
  PlayToTheEnd(path);
  Sleep(200);  // let the device drain its last period
  // Each opening of the device starts the capture file again; the tone is its last loud stretch.
  const std::vector<int16_t> left = ReadLeftChannel(capturePath);
  const std::vector<Segment> segments = LoudSegments(left);
  if (segments.empty()) {
    ADD_FAILURE() << "the captured output is silent (" << left.size() << " frames in " << capturePath << ")";
    return 0;
  }
  const Segment& loud = segments.back();
  const size_t loudFrames = loud.last - loud.first + 1;
  EXPECT_GT(loudFrames, size_t(kCaptureRate * kToneSeconds * 0.8)) << "the tone is cut short";
  EXPECT_LT(loudFrames, size_t(kCaptureRate * kToneSeconds * 1.2)) << "more sound than the tone";
  EXPECT_NEAR(ZeroCrossingFrequency(left, loud), kToneHz, kToneHz * 0.1);
  int peak = 0;
  for (size_t i = loud.first; i <= loud.last; ++i) peak = std::max(peak, std::abs(int(left[i])));
  return peak;
}

TEST(Capture, TonesOfEveryFormatAreAudibleAtTheirFrequency) {
  const char* capture = std::getenv("HALDEN_AUDIO_CAPTURE");
  ASSERT_NE(capture, nullptr) << "no capture set-up: HALDEN_AUDIO_CAPTURE names no file; this case runs as "
                                 "audio_capture_test, whose HOME sends ALSA's output to that file";
  const std::string capturePath = WindowsPath(capture);
  DeleteFileA(capturePath.c_str());

  struct Tone {
    const char* label;
    std::string path;
  };
  const Tone tones[] = {
      {"wav", WriteToneWav("halden_capture.wav", kCaptureRate, 2, kToneSeconds, kToneHz)},
      {"ogg", GeneratedTone("tone.ogg")},
      {"mp3", GeneratedTone("tone.mp3")},
      // Counts in the file's header that are wrong: the whole tone is still heard, and it ends.
      {"mp3 counted short", ToneWithFrameCount(2)},
      {"mp3 counted long", ToneWithFrameCount(400)},
  };
  for (const Tone& tone : tones) {
    ASSERT_FALSE(tone.path.empty()) << "test tone " << tone.label << " was not made at build time; missing tools: ["
                                    << HALDEN_AUDIO_MISSING_TOOLS << "] (install sox and lame)";
  }
  ASSERT_TRUE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_SetVolume(100));
  int fullVolumePeak = 0;
  for (const Tone& tone : tones) {
    SCOPED_TRACE(tone.label);
    const int peak = PlayAndMeasure(tone.path, capturePath);
    if (!fullVolumePeak) fullVolumePeak = peak;
  }
  ASSERT_TRUE(BASS_SetVolume(50));
  const int halfVolumePeak = PlayAndMeasure(tones[0].path, capturePath);
  EXPECT_NEAR(double(halfVolumePeak) / fullVolumePeak, 0.5, 0.1) << halfVolumePeak << " against " << fullVolumePeak;
  EXPECT_TRUE(BASS_SetVolume(100));
  EXPECT_TRUE(BASS_Free());
}

}  // namespace
}  // namespace audio_test
