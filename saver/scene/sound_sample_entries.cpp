// Loading of the sample tables from entries of the embedded archive 453.
#include <bass_audio.h>
#include <build_values.h>

#include <cstdlib>

#include "archive_reader.h"
#include "media_resource.h"
#include "sound_manager.h"

namespace {
constexpr unsigned kEffectsArchiveId = 453;
constexpr DWORD kPlainSampleFlags = 0x20000;
constexpr DWORD kSample3DFlags = 0x20048;
// A sample from the archive plays one at a time, while file samples get three (see
// sound_samples.cpp).
constexpr DWORD kEntrySamplePlaybacks = 1;

// Extracts the named entry and loads it from memory; 0 when it cannot be extracted or loaded.
uint32_t LoadEntrySample(MemoryArchive* archive, const char* name, DWORD flags) {
  unsigned char* data = nullptr;
  uint32_t size = 0;
  // Only a return of 1 counts as a successful extraction; anything else leaves the slot unloaded
  // with handle 0.
  if (ExtractArchiveEntry(&data, &size, name, archive, build_values::kPassword453) != 1) return 0;
  // TRUE makes the library read the sample from the buffer in memory, with the extracted size as
  // its length.
  const uint32_t handle = BASS_SampleLoad(TRUE, data, 0, size, kEntrySamplePlaybacks, flags);
  // The extracted buffer is freed right after the load attempt.
  std::free(data);
  return handle;
}
}  // namespace

int32_t SoundManager::LoadSampleEntries() {
  // When the library is disabled or both tables are empty, the archive is never opened.
  if (!enabled || (sampleCount == 0 && sample3DCount == 0)) return 0;
  MemoryArchive archive;
  LoadMediaResource(&archive, kEffectsArchiveId);
  for (int32_t i = 0; i < sampleCount; ++i) {
    SoundSample& sample = samples[i];
    // TerminatedName gives a terminated copy even when all 128 bytes of the slot hold characters.
    sample.handle = LoadEntrySample(&archive, TerminatedName(sample.name).text, kPlainSampleFlags);
    sample.loaded = sample.handle != 0;
  }
  for (int32_t i = 0; i < sample3DCount; ++i) {
    SoundSample3D& sample = samples3D[i];
    sample.handle = LoadEntrySample(&archive, TerminatedName(sample.name).text, kSample3DFlags);
    sample.loaded = sample.handle != 0;
    // Only 3D samples that loaded get the distance range.
    if (sample.loaded) SetSample3DRange(sample.handle);
  }
  return 0;
}
