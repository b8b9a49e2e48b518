// The sample tables of the sound manager: loading from files, playing, stopping and moving.
#include <bass_audio.h>

#include <cstring>

#include "sound_manager.h"

namespace {
constexpr DWORD kPlainSampleFlags = 0x20000;
constexpr DWORD kSample3DFlags = 0x20048;
// File samples can play up to three times at once.
constexpr DWORD kFileSamplePlaybacks = 3;
// Within 35 units a 3D sample is heard at full volume; beyond 1000 it gets no quieter.
constexpr float kSample3DMinDistance = 35.0f;
constexpr float kSample3DMaxDistance = 1000.0f;

// The first of the count entries whose name equals name exactly; null when none.
template <typename Sample>
Sample* FindByName(Sample* table, int32_t count, const char* name) {
  // A null name finds nothing, instead of reaching strcmp.
  if (!name) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    // The first match wins, so with duplicate names a later entry is never found. The terminated
    // copy lets a full 128-byte name compare correctly.
    if (std::strcmp(TerminatedName(table[i].name).text, name) == 0) return &table[i];
  }
  return nullptr;
}

template <typename Sample>
Sample* At(Sample* table, int32_t count, int32_t index) {
  // Negative or too-large indexes give null, so every by-index method does nothing for them.
  return index >= 0 && index < count ? &table[index] : nullptr;
}

BassVector3 Vector(const float (&v)[3]) { return BassVector3{v[0], v[1], v[2]}; }
}  // namespace

SoundSample* SoundManager::FindSample(const char* name) {
  SoundSample* sample = FindByName(samples, sampleCount, name);
  // An unloaded first match gives null even if a later entry with the same name has loaded.
  return sample && sample->loaded ? sample : nullptr;
}

SoundSample3D* SoundManager::FindSample3D(const char* name) {
  SoundSample3D* sample = FindByName(samples3D, sample3DCount, name);
  return sample && sample->loaded ? sample : nullptr;
}

SoundSample* SoundManager::LoadedSample(int32_t index) {
  SoundSample* sample = At(samples, sampleCount, index);
  return sample && sample->loaded ? sample : nullptr;
}

SoundSample3D* SoundManager::Sample3DAt(int32_t index) { return At(samples3D, sample3DCount, index); }

SoundSample3D* SoundManager::LoadedSample3D(int32_t index) {
  SoundSample3D* sample = Sample3DAt(index);
  return sample && sample->loaded ? sample : nullptr;
}

void SoundManager::SetSample3DRange(uint32_t handle) {
  BassSampleInfo info{};
  // Reads the current info first, so only the two distances change and every other field keeps its
  // value.
  BASS_SampleGetInfo(handle, &info);
  info.minDistance = kSample3DMinDistance;
  info.maxDistance = kSample3DMaxDistance;
  BASS_SampleSetInfo(handle, &info);
}

int32_t SoundManager::LoadSampleFiles() {
  if (!enabled) return 0;
  for (int32_t i = 0; i < sampleCount; ++i) {
    SoundSample& sample = samples[i];
    const SampleName name = TerminatedName(sample.name);
    // FALSE makes the library read the name as a file path, with offset and length 0 for the whole
    // file. A failed load stores handle 0 and marks the slot unloaded.
    sample.handle = BASS_SampleLoad(FALSE, name.text, 0, 0, kFileSamplePlaybacks, kPlainSampleFlags);
    sample.loaded = sample.handle != 0;
  }
  for (int32_t i = 0; i < sample3DCount; ++i) {
    SoundSample3D& sample = samples3D[i];
    const SampleName name = TerminatedName(sample.name);
    sample.handle = BASS_SampleLoad(FALSE, name.text, 0, 0, kFileSamplePlaybacks, kSample3DFlags);
    sample.loaded = sample.handle != 0;
    if (sample.loaded) SetSample3DRange(sample.handle);
  }
  return 0;
}

int32_t SoundManager::PlaySampleByName(const char* name, int32_t sampleVolume) {
  if (!enabled) return 0;
  if (SoundSample* sample = FindSample(name)) {
    // The channel is not stored here, so PauseSample and ResumeSample by index still act on the
    // channel of the last PlaySample; BASS_KEEP_LOOP leaves the sample's own loop setting in
    // place.
    BASS_SamplePlayEx(sample->handle, 0, BASS_KEEP_FREQUENCY, sampleVolume, BASS_KEEP_PAN, BASS_KEEP_LOOP);
  }
  return 0;
}

int32_t SoundManager::StopSampleByName(const char* name) {
  if (!enabled) return 0;
  if (SoundSample* sample = FindSample(name)) BASS_SampleStop(sample->handle);
  return 0;
}

int32_t SoundManager::Play3DSampleByName(const char* name, int32_t sampleVolume, int32_t loop) {
  if (!enabled) return 0;
  if (SoundSample3D* sample = FindSample3D(name)) {
    const BassVector3 position = Vector(sample->position);
    // Starts at the stored position with no velocity, and keeps the channel for later moves and
    // frequency changes.
    sample->channel =
        BASS_SamplePlay3DEx(sample->handle, &position, nullptr, nullptr, 0, BASS_KEEP_FREQUENCY, sampleVolume, loop);
  }
  return 0;
}

int32_t SoundManager::Stop3DSampleByName(const char* name) {
  if (!enabled) return 0;
  // Stopping by handle stops every playing channel of the sample, not only the last one.
  if (SoundSample3D* sample = FindSample3D(name)) BASS_SampleStop(sample->handle);
  return 0;
}

int32_t SoundManager::PlaySample(int32_t index, int32_t sampleVolume, int32_t loop) {
  if (!enabled) return 0;
  if (SoundSample* sample = LoadedSample(index)) {
    // Keeps the new channel for PauseSample, ResumeSample and SetSampleAttributes.
    sample->channel = BASS_SamplePlayEx(sample->handle, 0, BASS_KEEP_FREQUENCY, sampleVolume, BASS_KEEP_PAN, loop);
  }
  return 0;
}

int32_t SoundManager::Play3DSample(int32_t index, int32_t sampleVolume, int32_t loop) {
  if (!enabled) return 0;
  if (SoundSample3D* sample = LoadedSample3D(index)) {
    const BassVector3 position = Vector(sample->position);
    const BassVector3 velocity = Vector(sample->velocity);
    sample->channel =
        BASS_SamplePlay3DEx(sample->handle, &position, nullptr, &velocity, 0, BASS_KEEP_FREQUENCY, sampleVolume, loop);
  }
  return 0;
}

int32_t SoundManager::StopSample(int32_t index) {
  if (!enabled) return 0;
  if (SoundSample* sample = LoadedSample(index)) BASS_SampleStop(sample->handle);
  return 0;
}

int32_t SoundManager::Stop3DSample(int32_t index) {
  if (!enabled) return 0;
  if (SoundSample3D* sample = LoadedSample3D(index)) BASS_SampleStop(sample->handle);
  return 0;
}

int32_t SoundManager::PauseSample(int32_t index) {
  if (!enabled) return 0;
  // Acts on the channel of the last index-based play; a sample never played that way still holds
  // its initial channel value.
  if (SoundSample* sample = LoadedSample(index)) BASS_ChannelPause(sample->channel);
  return 0;
}

int32_t SoundManager::Pause3DSample(int32_t index) {
  if (!enabled) return 0;
  if (SoundSample3D* sample = LoadedSample3D(index)) BASS_ChannelPause(sample->channel);
  return 0;
}

int32_t SoundManager::ResumeSample(int32_t index) {
  if (!enabled) return 0;
  if (SoundSample* sample = LoadedSample(index)) BASS_ChannelResume(sample->channel);
  return 0;
}

int32_t SoundManager::Resume3DSample(int32_t index) {
  if (!enabled) return 0;
  if (SoundSample3D* sample = LoadedSample3D(index)) BASS_ChannelResume(sample->channel);
  return 0;
}

int32_t SoundManager::SetSampleAttributes(int32_t frequency, int32_t sampleVolume, int32_t index) {
  if (!enabled) return 0;
  // Checks only the index, not the loaded flag, and acts on the stored channel.
  if (SoundSample* sample = At(samples, sampleCount, index)) {
    BASS_ChannelSetAttributes(sample->channel, frequency, sampleVolume, BASS_KEEP_PAN);
  }
  return 0;
}

int32_t SoundManager::Set3DSampleFrequency(int32_t frequency, int32_t index) {
  if (!enabled) return 0;
  // As in SetSampleAttributes, the loaded flag is not checked here; volume and pan stay as they
  // are.
  if (SoundSample3D* sample = Sample3DAt(index)) {
    BASS_ChannelSetAttributes(sample->channel, frequency, BASS_KEEP_VOLUME, BASS_KEEP_PAN);
  }
  return 0;
}

namespace {
// The position and velocity are stored in the slot as well, so a later Play3DSample starts the
// sound at this new place.
void Move3DSample(SoundSample3D& sample, float x, float y, float z, float vx, float vy, float vz) {
  sample.position[0] = x;
  sample.position[1] = y;
  sample.position[2] = z;
  sample.velocity[0] = vx;
  sample.velocity[1] = vy;
  sample.velocity[2] = vz;
  const BassVector3 position = Vector(sample.position);
  const BassVector3 velocity = Vector(sample.velocity);
  BASS_ChannelSet3DPosition(sample.channel, &position, nullptr, &velocity);
  // The library applies the changed 3D positions only when this is called.
  BASS_Apply3D();
}
}  // namespace

int32_t SoundManager::Set3DSamplePositionByName(const char* name, float x, float y, float z, float vx, float vy,
                                                float vz) {
  if (!enabled) return 0;
  // By name the sample must be loaded; by index, below, only the index is checked.
  if (SoundSample3D* sample = FindSample3D(name)) Move3DSample(*sample, x, y, z, vx, vy, vz);
  return 0;
}

int32_t SoundManager::Set3DSamplePosition(int32_t index, float x, float y, float z, float vx, float vy, float vz) {
  if (!enabled) return 0;
  if (SoundSample3D* sample = Sample3DAt(index)) Move3DSample(*sample, x, y, z, vx, vy, vz);
  return 0;
}
