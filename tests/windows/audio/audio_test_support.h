// Shared pieces of the audio library tests: test tones on disk, waiting on positions, and a
// fixture with an initialised library.
#pragma once

#include "bass_audio.h"

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace audio_test {

// Writes a 16-bit PCM WAV file holding a sine tone; returns its path (in the temp folder).
std::string WriteToneWav(const char* name, int sampleRate, int channels, double seconds, double frequency,
                         int bitsPerSample = 16);
// Writes arbitrary bytes to a file in the temp folder; returns its path.
std::string WriteBytes(const char* name, const std::string& bytes);
// Path of a tone made at build time (audio_media/tone.ogg, tone.mp3); empty when it is missing.
std::string GeneratedTone(const char* fileName);

// The bytes of a tone made at build time; empty when it is missing.
std::string GeneratedToneBytes(const char* fileName);

// The generated MP3 tone with the frame count of its Info header replaced, written as a file of
// its own; empty when the tone is missing or has no such header.
std::string ToneWithFrameCount(uint32_t frames);

// Polls until the stream's position is not below its length; false on timeout.
bool WaitForEnd(HSTREAM stream, DWORD timeoutMs);

// Fixture: the library is initialised on the first output device for each test and freed after.
class AudioLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace audio_test
