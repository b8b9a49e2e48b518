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

// How far past the ID3v2 tags that open a file its first frame is looked for: a file with no
// frame beginning within this many bytes after its tags is refused. What lies there in a file
// that plays is padding, junk that a cutter or a download left, or the contents of a tag whose
// size was written wrong (a cover picture most often): rarely more than a megabyte or two, so
// that 4 MB keeps those files. And it bounds what a file that is no MP3 (a video of gigabytes in
// a playlist) costs at each track change: 4 MB searched, milliseconds from the page cache and
// tens from a slow disk, where the whole file held the player for as long as reading it took;
// the fewer bytes searched, the fewer chances, too, for bytes that are no audio to pass for two
// frames. The bound counts from the tags' end, however long they are (see kMp3MostHeadReads).
inline constexpr size_t kMp3SearchLength = 4 * 1024 * 1024;

// What opening a stream needs, read from the start of the file only: finds the first frame (one
// whose successor is also a frame of the same stream, unless it is the only one) within
// kMp3SearchLength after the ID3v2 tags that open the file, and takes the frame count from its
// Xing, Info or VBRI header (those frames count as well, they are decoded too). Without such a
// header the count is the frame data's size divided by the first frame's mean size, exact for a
// file of constant bit rate. Nothing when no frame is found.
// `head` holds the file's bytes from `headBegin`, the end of its opening tags (Mp3TagEnd), as
// many as the caller read (the search ends with them); `fileSize` is the file's whole size,
// `tagsBegin` where the tags that close it begin (Mp3ClosingTagsBegin): the frame data ends
// there. A search that meets a candidate whose frame or successor lies past `head` (in the file)
// stops there with nothing: the caller reads further and asks again, and the frame found is
// then the one that the whole file gives. kMp3SearchLength + kMp3FrameCheckBytes bytes of
// `head` (or the rest of the file) decide every candidate.
std::optional<Mp3Layout> ReadMp3Layout(std::span<const uint8_t> head, uint64_t headBegin, uint64_t fileSize,
                                       uint64_t tagsBegin);
// The same for a whole file in memory.
std::optional<Mp3Layout> ReadMp3Layout(std::span<const uint8_t> bytes);

// The end of the ID3v2 tags at the start of the file, one after another, as far as `head` shows
// them (0 when there is none). A tag that begins within the last 9 bytes of `head` is not seen;
// the end of a tag that runs past `head` is past it.
uint64_t Mp3TagEnd(std::span<const uint8_t> head);

// Reads `length` bytes of a file from `offset`; fewer when they cannot be read.
using Mp3FileReader = std::function<std::vector<uint8_t>(uint64_t offset, size_t length)>;

// How much a walk through the ID3v2 tags that open a file reads at a time (as much as the first
// stretch after them, so that the reads of an ordinary file stay small), and how many times at
// most: 4 MB in all, as much as the search after them. A tag longer than a read costs one read
// whatever its size (its contents are not read), and a file that plays has one tag or a few.
// Only more than 255 such tags, or a chain of more than 4 MB of short ones (a file of millions
// of empty tags), need more reads: such a file is refused.
inline constexpr size_t kMp3HeadRead = 16 * 1024;
inline constexpr int kMp3MostHeadReads = 256;
// The end of the ID3v2 tags that open a file of `fileSize` bytes, read through `read`: each read
// of kMp3HeadRead bytes (fewer at the file's end) begins at the first tag that the reads before
// it did not show whole, so that the reads overlap by 9 bytes at most and no byte is read twice
// but those. Nothing when kMp3MostHeadReads reads do not reach the end: such a file is refused.
std::optional<uint64_t> Mp3TagEnd(uint64_t fileSize, const Mp3FileReader& read);
// The bytes of a whole file in memory past the ID3v2 tags that open it, walked as Mp3TagEnd walks
// a file; none when a tag runs past its end or the walk does not reach theirs.
std::span<const uint8_t> Mp3BytesPastTags(std::span<const uint8_t> bytes);

// The most bytes before the end of a tag that closes a file that are read to recognise it (a
// Lyrics3 v1 tag is found by its start, up to 5120 bytes before its end).
inline constexpr size_t kMp3ClosingTagProbe = 5120;

// Where the tags that close a file begin (ID3v1, APEv2, Lyrics3 v2 and v1, in any order), walking
// back through them from `end`; `end` when there is none. `tail` holds the file's bytes that end
// at `end`. The walk stops where it cannot tell whether another tag ends: before `tail` begins or
// fewer than kMp3ClosingTagProbe bytes into it, unless `tail` begins with the file.
uint64_t Mp3ClosingTagsBegin(std::span<const uint8_t> tail, uint64_t end);

// How much a walk through the tags that close a file reads at a time, and how many times at most.
inline constexpr size_t kMp3TailRead = 8 * 1024;
inline constexpr int kMp3MostTailReads = 8;
// The same for a file of `fileSize` bytes read through `read`: its last kMp3TailRead bytes, and
// as many before each tag that the walk cannot see past (a tag with large cover art).
uint64_t Mp3ClosingTagsBegin(uint64_t fileSize, const Mp3FileReader& read);

}  // namespace audio
