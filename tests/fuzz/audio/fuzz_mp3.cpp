// Feeds arbitrary bytes to the MP3 frame header parser and to the layout reader, checking that
// the layout stays inside the file, begins within the search past the tags that open it and
// describes the frame it starts with, that a layout read from a stretch after those tags alone
// finds the frame that the whole file gives, or nothing, that the tags that open the file are
// walked as well through reads of it, each byte read once at most (but for the bytes two reads
// share), and that the tags that close the file are found as well from reads of its end.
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
  const uint64_t tagsBegin = audio::Mp3ClosingTagsBegin(file, size);
  if (tagsBegin > size) __builtin_trap();
  int reads = 0;
  const uint64_t readTagsBegin = audio::Mp3ClosingTagsBegin(size, [&](uint64_t offset, size_t length) {
    ++reads;
    if (offset > size || length > size - offset) __builtin_trap();
    return std::vector<uint8_t>(file.begin() + ptrdiff_t(offset), file.begin() + ptrdiff_t(offset + length));
  });
  // Reads stop short of the whole walk only when there were as many as allowed.
  if (readTagsBegin < tagsBegin || (readTagsBegin != tagsBegin && reads < audio::kMp3MostTailReads)) {
    __builtin_trap();
  }

  // The tags that open the file, walked through reads as the library walks them, and in memory.
  uint64_t headReads = 0, headBytes = 0;
  const auto readTagEnd = audio::Mp3TagEnd(size, [&](uint64_t offset, size_t length) {
    ++headReads;
    headBytes += length;
    if (offset > size || length > size - offset || length > audio::kMp3HeadRead) __builtin_trap();
    return std::vector<uint8_t>(file.begin() + ptrdiff_t(offset), file.begin() + ptrdiff_t(offset + length));
  });
  // The walk gives up only after as many reads as allowed; reads overlap by 9 bytes at most, and
  // none begins past the tags' end.
  if (readTagEnd ? *readTagEnd != audio::Mp3TagEnd(file) : headReads != audio::kMp3MostHeadReads) __builtin_trap();
  if (headBytes > size + 9 * headReads) __builtin_trap();
  if (readTagEnd && headReads > std::min<uint64_t>(*readTagEnd, size) / (audio::kMp3HeadRead - 9) + 1) {
    __builtin_trap();
  }
  const std::span<const uint8_t> afterTags = audio::Mp3BytesPastTags(file);
  const uint64_t tagEnd = size - afterTags.size();
  if (tagEnd != std::min<uint64_t>(readTagEnd.value_or(size), size)) __builtin_trap();

  const auto layout = audio::ReadMp3Layout(file);
  // The same file read as the library reads it: a first stretch after the tags only.
  if (size > 2 && !afterTags.empty()) {
    const size_t headLength = data[0] * size_t(data[1]) % afterTags.size();
    const std::vector<uint8_t> head(afterTags.begin(), afterTags.begin() + ptrdiff_t(headLength));
    if (const auto partial = audio::ReadMp3Layout(head, tagEnd, size, tagsBegin)) {
      if (partial->dataBegin >= partial->dataEnd || partial->dataEnd > size ||
          partial->dataBegin >= tagEnd + headLength) {
        __builtin_trap();
      }
      if (!layout || partial->dataBegin != layout->dataBegin || partial->frameCount != layout->frameCount) {
        __builtin_trap();
      }
    }
  }
  if (!layout) return 0;
  if (layout->dataBegin >= layout->dataEnd || layout->dataEnd > file.size()) __builtin_trap();
  if (layout->dataBegin < tagEnd || layout->dataBegin - tagEnd >= audio::kMp3SearchLength) __builtin_trap();
  if (layout->frameCount == 0) __builtin_trap();
  const std::span<const uint8_t> bytes(file);
  const auto first = audio::ParseMp3FrameHeader(bytes.subspan(layout->dataBegin));
  if (!first || first->frameBytes != layout->first.frameBytes) __builtin_trap();
  return 0;
}
