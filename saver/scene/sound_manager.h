// The audio output: opens and closes the audio library, keeps its master volume, and carries
// two sample tables (plain and 3D). Used by the saver's music player and by the configurator.
#pragma once
#include <windows.h>

#include <cstdint>

inline constexpr int kSampleNameSize = 128;

struct SoundSample {
  uint32_t handle;
  char name[kSampleNameSize];  // a file path or an entry name of the embedded archive 453
  uint8_t loaded;
  uint32_t channel;  // the channel of the last play
};

struct SoundSample3D {
  uint32_t handle;
  char name[kSampleNameSize];
  uint8_t loaded;
  uint32_t channel;
  float position[3];
  float velocity[3];
};

// A sample's name as a terminated text, whatever its table slot holds.
struct SampleName {
  char text[kSampleNameSize + 1];
};
inline SampleName TerminatedName(const char (&name)[kSampleNameSize]) {
  SampleName copy{};
  for (int i = 0; i < kSampleNameSize && name[i]; ++i) copy.text[i] = name[i];
  return copy;
}

class SoundManager {
 public:
  SoundManager() = default;

  // Opens the library on the default output with 3D sound. Records a failure in enabled or
  // use3D; always 0.
  int32_t Init(HWND window);
  // Stores the low byte of volume and passes it to the library; 0.
  int32_t SetVolume(uint32_t newVolume);
  // Gives back the master volume found at Init, frees the plain samples, closes the library; 0.
  int32_t Shutdown();

  int32_t LoadSampleFiles();
  int32_t LoadSampleEntries();
  int32_t PlaySampleByName(const char* name, int32_t sampleVolume);
  int32_t StopSampleByName(const char* name);
  int32_t Play3DSampleByName(const char* name, int32_t sampleVolume, int32_t loop);
  int32_t Stop3DSampleByName(const char* name);
  int32_t PlaySample(int32_t index, int32_t sampleVolume, int32_t loop);
  int32_t Play3DSample(int32_t index, int32_t sampleVolume, int32_t loop);
  int32_t StopSample(int32_t index);
  int32_t Stop3DSample(int32_t index);
  int32_t PauseSample(int32_t index);
  int32_t Pause3DSample(int32_t index);
  int32_t ResumeSample(int32_t index);
  int32_t Resume3DSample(int32_t index);
  int32_t SetSampleAttributes(int32_t frequency, int32_t sampleVolume, int32_t index);
  int32_t Set3DSampleFrequency(int32_t frequency, int32_t index);
  int32_t Set3DSamplePositionByName(const char* name, float x, float y, float z, float vx, float vy, float vz);
  int32_t Set3DSamplePosition(int32_t index, float x, float y, float z, float vx, float vy, float vz);

  int32_t enabled = 1;
  int32_t use3D = 1;
  uint8_t volume = 100;
  uint8_t savedMasterVolume = 0;
  int32_t sampleCount = 0;
  SoundSample* samples = nullptr;
  int32_t sample3DCount = 0;
  SoundSample3D* samples3D = nullptr;

 private:
  SoundSample* FindSample(const char* name);
  SoundSample3D* FindSample3D(const char* name);
  SoundSample* LoadedSample(int32_t index);
  SoundSample3D* LoadedSample3D(int32_t index);
  SoundSample3D* Sample3DAt(int32_t index);
  void SetSample3DRange(uint32_t handle);
};
