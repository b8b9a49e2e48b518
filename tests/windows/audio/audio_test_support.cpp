/*
 * Helpers for the audio tests: they build tone files in the temp folder, read tones made at build
 * time, patch the frame count of an MP3 tone, poll a stream until it ends, and start and stop the
 * audio library around each fixture test. WAV bytes are assembled little-endian in a string by
 * Put16 and Put32 and written out by WriteBytes.
 */
#include "audio_test_support.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace audio_test {

namespace {

void Put16(std::string& out, uint32_t value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::string TempPath(const char* name) {
  char folder[MAX_PATH] = {};
  // GetTempPathA returns the folder with a trailing backslash, so the name is appended directly.
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

}  // namespace

std::string WriteBytes(const char* name, const std::string& bytes) {
  const std::string path = TempPath(name);
  FILE* file = std::fopen(path.c_str(), "wb");
  // A failed open is recorded as a test failure, but the path is still returned.
  EXPECT_NE(file, nullptr) << path;
  if (file) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

std::string WriteToneWav(const char* name, int sampleRate, int channels, double seconds, double frequency,
                         int bitsPerSample) {
  const uint32_t frames = uint32_t(std::lround(sampleRate * seconds));  // 0.3 s at 22050 Hz is 6615 frames
  const uint32_t bytesPerSample = uint32_t(bitsPerSample / 8);
  const uint32_t dataBytes = frames * channels * bytesPerSample;
  std::string wav = "RIFF";
  // The RIFF size counts everything after its own field: the 36 header bytes that follow plus the
  // samples.
  Put32(wav, 36 + dataBytes);
  wav += "WAVEfmt ";
  Put32(wav, 16);
  Put16(wav, 1);
  Put16(wav, channels);
  Put32(wav, sampleRate);
  Put32(wav, sampleRate * channels * bytesPerSample);
  Put16(wav, channels * bytesPerSample);
  Put16(wav, bitsPerSample);
  wav += "data";
  Put32(wav, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    const double value = 0.5 * std::sin(2.0 * 3.14159265358979 * frequency * i / sampleRate);
    for (int c = 0; c < channels; ++c) {
      if (bitsPerSample == 8) {
        // 8-bit samples are unsigned around 128 and 16-bit ones signed; the tone has half the full
        // amplitude.
        wav.push_back(char(uint8_t(128 + std::lround(value * 127))));
      } else {
        Put16(wav, uint16_t(int16_t(std::lround(value * 32767))));
      }
    }
  }
  return WriteBytes(name, wav);
}

std::string GeneratedTone(const char* fileName) {
  const std::string path = std::string("audio_media\\") + fileName;
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : path;
}

std::string GeneratedToneBytes(const char* fileName) {
  const std::string path = GeneratedTone(fileName);
  std::string bytes;
  if (path.empty()) return bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, read);
    std::fclose(file);
  }
  return bytes;
}

std::string ToneWithFrameCount(uint32_t frames) {
  std::string bytes = GeneratedToneBytes("tone.mp3");
  size_t tag = bytes.find("Info");
  if (tag == std::string::npos) tag = bytes.find("Xing");
  if (tag == std::string::npos || tag + 12 > bytes.size()) return std::string();
  // Writes the count big-endian into bytes 8 to 11 past the tag; 400, for example, becomes 00 00
  // 01 90.
  for (int i = 0; i < 4; ++i) bytes[tag + 8 + i] = char(frames >> (24 - 8 * i));
  const std::string name = "halden_tone_counted_" + std::to_string(frames) + ".mp3";
  return WriteBytes(name.c_str(), bytes);
}

bool WaitForEnd(HSTREAM stream, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  const QWORD length = BASS_StreamGetLength(stream);
  // Unsigned subtraction keeps the timeout right even if the tick count wraps.
  while (GetTickCount() - start < timeoutMs) {
    if (BASS_ChannelGetPosition(stream) >= length) return true;
    Sleep(10);
  }
  return false;
}

void AudioLibraryTest::SetUp() {
  // Initialises device 1 at 44100 Hz with 3D enabled; a failure here ends the test before its body
  // runs.
  ASSERT_TRUE(BASS_Init(1, 44100, BASS_DEVICE_3D, nullptr, nullptr)) << "error " << BASS_ErrorGetCode();
}

void AudioLibraryTest::TearDown() { EXPECT_TRUE(BASS_Free()); }

}  // namespace audio_test
