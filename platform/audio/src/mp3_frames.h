// MPEG audio Layer III frame headers: finding the frames of a file and counting them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace audio {

struct Mp3FrameHeader {
  int version = 0;          // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
  int sampleRate = 0;       // Hz
  int channels = 0;         // 1 or 2
  int bitrateKbps = 0;
  int samplesPerFrame = 0;  // 1152 or 576
  size_t frameBytes = 0;    // whole frame, header and padding included
};

// Reads the Layer III header at the start of bytes; nothing when it is not one.
std::optional<Mp3FrameHeader> ParseMp3FrameHeader(std::span<const uint8_t> bytes);

struct Mp3Layout {
  Mp3FrameHeader first;   // the first frame's header
  size_t dataBegin = 0;   // offset of the first frame
  size_t dataEnd = 0;     // end of the last frame
  uint64_t frameCount = 0;
};

// Skips an ID3v2 tag, finds the first frame (one whose successor is also a frame of the same
// stream, unless it is the only one) and counts the frames to the end, resynchronising past
// damaged bytes. Nothing when no frame is found.
std::optional<Mp3Layout> ScanMp3(std::span<const uint8_t> bytes);

}  // namespace audio
