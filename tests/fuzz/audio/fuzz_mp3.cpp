// Feeds arbitrary bytes to the MP3 frame header parser and to the layout reader, checking that
// the layout stays inside the file and describes the frame it starts with, and that a layout
// read from the file's start alone finds the frame that the whole file gives, or nothing.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "mp3_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that any read past the end is caught.
  const std::vector<uint8_t> file(data, data + size);
  if (const auto header = audio::ParseMp3FrameHeader(file)) {
    if (header->frameBytes < 4 || header->channels < 1 || header->channels > 2) __builtin_trap();
  }
  const auto layout = audio::ReadMp3Layout(file);
  // The same file read as the library reads it: a first stretch only, and its last bytes.
  if (size > 2) {
    const size_t headLength = data[0] * size_t(data[1]) % size;
    const std::vector<uint8_t> head(file.begin(), file.begin() + headLength);
    const std::vector<uint8_t> tail(file.end() - std::min<size_t>(size, 128), file.end());
    if (const auto partial = audio::ReadMp3Layout(head, size, tail)) {
      if (partial->dataBegin >= partial->dataEnd || partial->dataEnd > size || partial->dataBegin >= headLength) {
        __builtin_trap();
      }
      if (!layout || partial->dataBegin != layout->dataBegin || partial->frameCount != layout->frameCount) {
        __builtin_trap();
      }
    }
  }
  if (!layout) return 0;
  if (layout->dataBegin >= layout->dataEnd || layout->dataEnd > file.size()) __builtin_trap();
  if (layout->frameCount == 0) __builtin_trap();
  const std::span<const uint8_t> bytes(file);
  const auto first = audio::ParseMp3FrameHeader(bytes.subspan(layout->dataBegin));
  if (!first || first->frameBytes != layout->first.frameBytes) __builtin_trap();
  return 0;
}
