// MPEG audio Layer III frame headers: finding the first frame of a file and the number of its
// frames without reading the whole file. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace audio {

struct Mp3FrameHeader {
  int version = 0;     // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
  int sampleRate = 0;  // Hz
  int channels = 0;    // 1 or 2
  int bitrateKbps = 0;
  int samplesPerFrame = 0;  // 1152 or 576
  size_t frameBytes = 0;    // whole frame, header and padding included
};

// Reads the Layer III header at the start of bytes; nothing when it is not one.
std::optional<Mp3FrameHeader> ParseMp3FrameHeader(std::span<const uint8_t> bytes);

struct Mp3Layout {
  Mp3FrameHeader first;  // the first frame's header
  size_t dataBegin = 0;  // offset of the first frame
  size_t dataEnd = 0;    // end of the frame data: where the tags that close the file begin, or its end
  uint64_t frameCount = 0;
  bool countFromHeader = false;  // counted by a Xing, Info or VBRI header, else estimated
};

// The longest Layer III frame (320 kbit/s at 32 kHz, padded) and the header after it: how far
// past a candidate for the first frame the bytes that decide it go.
inline constexpr size_t kMp3FrameCheckBytes = 1441 + 4;

// What opening a stream needs, read from the start of the file only: skips the ID3v2 tags,
// finds the first frame (one whose successor is also a frame of the same stream, unless it is
// the only one) after them, and takes the frame count from its Xing, Info or VBRI header (those
// frames count as well, they are decoded too). Without such a header the count is the frame
// data's size divided by the first frame's mean size, exact for a file of constant bit rate.
// Nothing when no frame is found.
// `head` is the file's start (the search ends with it), `fileSize` its whole size, `tagsBegin`
// where the tags that close it begin (Mp3ClosingTagsBegin): the frame data ends there. A search
// that meets a candidate whose frame or successor lies past `head` (in the file) stops there
// with nothing: the caller reads further and asks again, and the frame found is then the one
// that the whole file gives.
std::optional<Mp3Layout> ReadMp3Layout(std::span<const uint8_t> head, uint64_t fileSize, uint64_t tagsBegin);
// The same for a whole file in memory.
std::optional<Mp3Layout> ReadMp3Layout(std::span<const uint8_t> bytes);

// The end of the ID3v2 tags at the start of the file, one after another, as far as `head` shows
// them (0 when there is none): how much of the file's start ReadMp3Layout needs is this plus the
// stretch to search. A tag that begins within the last 9 bytes of `head` is not seen.
uint64_t Mp3TagEnd(std::span<const uint8_t> head);

// The most bytes before the end of a tag that closes a file that are read to recognise it (a
// Lyrics3 v1 tag is found by its start, up to 5120 bytes before its end).
inline constexpr size_t kMp3ClosingTagProbe = 5120;

// Where the tags that close a file begin (ID3v1, APEv2, Lyrics3 v2 and v1, in any order), walking
// back through them from `end`; `end` when there is none. `tail` holds the file's bytes that end
// at `end`. The walk stops where it cannot tell whether another tag ends: before `tail` begins or
// fewer than kMp3ClosingTagProbe bytes into it, unless `tail` begins with the file.
uint64_t Mp3ClosingTagsBegin(std::span<const uint8_t> tail, uint64_t end);

// Reads `length` bytes of a file from `offset`; fewer when they cannot be read.
using Mp3FileReader = std::function<std::vector<uint8_t>(uint64_t offset, size_t length)>;
// How much a walk through the tags that close a file reads at a time, and how many times at most.
inline constexpr size_t kMp3TailRead = 8 * 1024;
inline constexpr int kMp3MostTailReads = 8;
// The same for a file of `fileSize` bytes read through `read`: its last kMp3TailRead bytes, and
// as many before each tag that the walk cannot see past (a tag with large cover art).
uint64_t Mp3ClosingTagsBegin(uint64_t fileSize, const Mp3FileReader& read);

}  // namespace audio
