// Feeds arbitrary bytes to the WAV reader and decodes every frame it accepts, twice (the second
// time after a rewind), checking that the frames decoded match the length it reports.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcm_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that any read past the end is caught.
  const std::vector<uint8_t> file(data, data + size);
  auto decoder = audio::OpenWavDecoder(file);
  if (!decoder) return 0;
  const int channels = decoder->Channels();
  if (channels < 1 || channels > 2 || decoder->SampleRate() <= 0) __builtin_trap();
  std::vector<int16_t> samples(1000 * size_t(channels));
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t frames = 0;
    while (const size_t read = decoder->Read(samples.data(), 1000)) {
      if (read > 1000) __builtin_trap();
      frames += read;
    }
    if (frames * uint64_t(channels) * 2 != decoder->LengthBytes()) __builtin_trap();
    if (!decoder->Rewind()) __builtin_trap();
  }
  return 0;
}
