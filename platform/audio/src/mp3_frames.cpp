#include "mp3_frames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace audio {

namespace {

constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kRatesMpeg1[3] = {44100, 48000, 32000};

bool SameStream(const Mp3FrameHeader& a, const Mp3FrameHeader& b) {
  return a.version == b.version && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

enum class Anchor { Yes, No, Unknown };

// Whether the frame at offset in `head` is followed by another frame of the same stream, or by
// the file's end; Unknown when the bytes that decide it lie past `head`. `head` holds the bytes
// of a file from some point on, `restSize` is the file's size from that point.
Anchor IsAnchoredFrame(std::span<const uint8_t> head, uint64_t restSize, size_t offset, Mp3FrameHeader& header) {
  const auto here = ParseMp3FrameHeader(head.subspan(offset));
  if (!here || here->frameBytes > restSize - offset) return Anchor::No;
  const size_t next = offset + here->frameBytes;
  if (next > head.size()) return Anchor::Unknown;  // the frame itself is read for its count header
  if (restSize - next >= 4) {
    if (head.size() - next < 4) return Anchor::Unknown;
    const auto following = ParseMp3FrameHeader(head.subspan(next));
    if (!following || !SameStream(*here, *following)) return Anchor::No;
  }
  header = *here;
  return Anchor::Yes;
}

uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The frame count of a Xing or Info header (after the side information) or of a VBRI header
// (32 bytes after the frame header) in the first frame; 0 when there is none.
uint64_t FrameCountOfHeader(std::span<const uint8_t> frame, const Mp3FrameHeader& header) {
  const bool mono = header.channels == 1;
  const size_t sideInformation = header.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const size_t crc = (frame[1] & 1) == 0 ? 2 : 0;
  const size_t xing = 4 + crc + sideInformation;
  if (frame.size() >= xing + 12) {
    const uint8_t* p = frame.data() + xing;
    const bool tagged = std::memcmp(p, "Xing", 4) == 0 || std::memcmp(p, "Info", 4) == 0;
    if (tagged && (ReadBigEndian32(p + 4) & 1) != 0) return ReadBigEndian32(p + 8);
    if (tagged) return 0;
  }
  const size_t vbri = 4 + 32;
  if (frame.size() >= vbri + 18 && std::memcmp(frame.data() + vbri, "VBRI", 4) == 0) {
    return ReadBigEndian32(frame.data() + vbri + 14);
  }
  return 0;
}

uint32_t ReadLittleEndian32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool HasTextAt(std::span<const uint8_t> bytes, size_t at, std::string_view text) {
  return bytes.size() >= text.size() && at <= bytes.size() - text.size() &&
         std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

// The size of a tag that ends where `before` ends: ID3v1, APEv2 (its header included), Lyrics3
// v2 or v1; 0 when there is none. A size beyond `before` is a tag that begins before it.
uint64_t ClosingTagSize(std::span<const uint8_t> before) {
  const size_t n = before.size();
  if (n >= 128 && HasTextAt(before, n - 128, "TAG")) return 128;
  if (n >= 32 && HasTextAt(before, n - 32, "APETAGEX")) {
    // The footer: size of the items and the footer, then flags (bit 31: a header precedes the
    // items; bit 29: this is the header).
    const uint32_t size = ReadLittleEndian32(before.data() + n - 20);
    const uint32_t flags = ReadLittleEndian32(before.data() + n - 12);
    if (size >= 32 && (flags & (1u << 29)) == 0) return uint64_t(size) + ((flags & (1u << 31)) != 0 ? 32 : 0);
  }
  if (n >= 15 && HasTextAt(before, n - 9, "LYRICS200")) {
    // Six digits: the size from "LYRICSBEGIN" up to them. The tag is taken by its end alone, so
    // that the walk takes it whether its start was read or not.
    uint64_t size = 0;
    for (size_t i = n - 15; i < n - 9; ++i) {
      if (before[i] < '0' || before[i] > '9') return 0;
      size = size * 10 + uint64_t(before[i] - '0');
    }
    return size >= 11 ? size + 15 : 0;
  }
  if (n >= 20 && HasTextAt(before, n - 9, "LYRICSEND")) {
    const size_t lowest = n - std::min(n, kMp3ClosingTagProbe);
    for (size_t at = n - 20;; --at) {
      if (HasTextAt(before, at, "LYRICSBEGIN")) return n - at;
      if (at == lowest) break;
    }
  }
  return 0;
}

// The walk of Mp3TagEnd through a file of `fileSize` bytes, whose stretches `stretch(offset,
// length)` gives (fewer bytes when they cannot be read).
template <typename Stretch>
std::optional<uint64_t> WalkOpeningTags(uint64_t fileSize, const Stretch& stretch) {
  uint64_t end = 0;
  for (int reads = 0; end <= fileSize && fileSize - end >= 10; ++reads) {
    if (reads == kMp3MostHeadReads) return std::nullopt;
    const auto bytes = stretch(end, size_t(std::min<uint64_t>(fileSize - end, kMp3HeadRead)));
    const uint64_t walked = Mp3TagEnd(std::span<const uint8_t>(bytes));
    end += walked;
    // Done when no tag begins here, or when the walk stopped at bytes of the stretch that are no
    // tag; otherwise the next tag begins within the stretch's last 9 bytes or past it.
    if (walked == 0 || walked + 10 <= bytes.size()) break;
  }
  return end;
}

}  // namespace

std::optional<Mp3FrameHeader> ParseMp3FrameHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return std::nullopt;
  const int versionBits = (bytes[1] >> 3) & 3;
  const int layerBits = (bytes[1] >> 1) & 3;
  const int bitrateIndex = bytes[2] >> 4;
  const int rateIndex = (bytes[2] >> 2) & 3;
  const int padding = (bytes[2] >> 1) & 1;
  const int mode = bytes[3] >> 6;
  if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return std::nullopt;
  }
  Mp3FrameHeader header;
  header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  const int divisor = header.version == 1 ? 1 : header.version == 2 ? 2 : 4;
  header.sampleRate = kRatesMpeg1[rateIndex] / divisor;
  header.channels = mode == 3 ? 1 : 2;
  header.bitrateKbps = header.version == 1 ? kBitratesMpeg1[bitrateIndex] : kBitratesMpeg2[bitrateIndex];
  header.samplesPerFrame = header.version == 1 ? 1152 : 576;
  const int coefficient = header.version == 1 ? 144 : 72;
  header.frameBytes = size_t(coefficient * header.bitrateKbps * 1000 / header.sampleRate + padding);
  return header;
}

std::optional<Mp3Layout> ReadMp3Layout(std::span<const uint8_t> head, uint64_t headBegin, uint64_t fileSize,
                                       uint64_t tagsBegin) {
  if (fileSize > SIZE_MAX || headBegin > fileSize || head.size() > fileSize - headBegin) return std::nullopt;
  // Offsets from here on are from headBegin, sizes those of the file past it.
  const uint64_t restSize = fileSize - headBegin;
  const size_t searchEnd = std::min(head.size(), kMp3SearchLength);
  Mp3FrameHeader header;
  Anchor anchor = Anchor::No;
  // A frame begins with a byte 0xFF: the search goes from one such byte to the next.
  size_t offset = 0;
  while (anchor == Anchor::No && offset < searchEnd) {
    const void* sync = std::memchr(head.data() + offset, 0xFF, searchEnd - offset);
    if (sync == nullptr) break;
    offset = size_t(static_cast<const uint8_t*>(sync) - head.data());
    if (head.size() - offset < 4) break;
    anchor = IsAnchoredFrame(head, restSize, offset, header);
    if (anchor == Anchor::No) ++offset;
  }
  // A candidate that the bytes read cannot decide ends the search: the caller reads further.
  if (anchor != Anchor::Yes) return std::nullopt;
  Mp3Layout layout;
  layout.first = header;
  layout.dataBegin = size_t(headBegin) + offset;
  // Tags that would begin inside the first frame are bytes of the frames.
  const bool tagsAfterFirstFrame = tagsBegin >= layout.dataBegin + header.frameBytes && tagsBegin <= fileSize;
  layout.dataEnd = size_t(tagsAfterFirstFrame ? tagsBegin : fileSize);
  const uint64_t headerCount = FrameCountOfHeader(head.subspan(offset, header.frameBytes), header);
  if (headerCount > 0) {
    layout.frameCount = headerCount + 1;  // the header's own frame is decoded as well
    layout.countFromHeader = true;
  } else {
    // Frames of one bit rate differ by their padding byte only: the mean size counts them.
    const int coefficient = header.version == 1 ? 144 : 72;
    const double meanBytes = double(coefficient) * header.bitrateKbps * 1000.0 / header.sampleRate;
    const double dataBytes = double(layout.dataEnd - layout.dataBegin);
    layout.frameCount = std::max<uint64_t>(1, uint64_t(dataBytes / meanBytes + 0.5));
  }
  return layout;
}

std::optional<Mp3Layout> ReadMp3Layout(std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> head = Mp3BytesPastTags(bytes);
  return ReadMp3Layout(head, bytes.size() - head.size(), bytes.size(), Mp3ClosingTagsBegin(bytes, bytes.size()));
}

std::span<const uint8_t> Mp3BytesPastTags(std::span<const uint8_t> bytes) {
  const auto stretch = [&](uint64_t offset, size_t length) { return bytes.subspan(size_t(offset), length); };
  const uint64_t tagEnd = WalkOpeningTags(bytes.size(), stretch).value_or(bytes.size());
  return bytes.subspan(size_t(std::min<uint64_t>(tagEnd, bytes.size())));
}

uint64_t Mp3TagEnd(std::span<const uint8_t> head) {
  uint64_t end = 0;
  while (head.size() - end >= 10) {
    const uint8_t* tag = head.data() + end;
    if (tag[0] != 'I' || tag[1] != 'D' || tag[2] != '3') break;
    if ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) break;
    end += ((uint64_t(tag[6]) << 21) | (uint64_t(tag[7]) << 14) | (uint64_t(tag[8]) << 7) | tag[9]) + 10;
    if (tag[5] & 0x10) end += 10;  // footer
    if (end > head.size()) break;
  }
  return end;
}

std::optional<uint64_t> Mp3TagEnd(uint64_t fileSize, const Mp3FileReader& read) {
  return WalkOpeningTags(fileSize, read);
}

uint64_t Mp3ClosingTagsBegin(std::span<const uint8_t> tail, uint64_t end) {
  if (tail.size() > end) tail = tail.last(size_t(end));
  const uint64_t tailBegin = end - tail.size();
  uint64_t begin = end;
  // Each tag is recognised from the bytes before its end, up to kMp3ClosingTagProbe of them.
  while (begin >= tailBegin && (tailBegin == 0 || begin - tailBegin >= kMp3ClosingTagProbe)) {
    const uint64_t size = ClosingTagSize(tail.first(size_t(begin - tailBegin)));
    if (size == 0 || size > begin) break;
    begin -= size;
  }
  return begin;
}

uint64_t Mp3ClosingTagsBegin(uint64_t fileSize, const Mp3FileReader& read) {
  const auto readBefore = [&](uint64_t end) {
    const size_t length = size_t(std::min<uint64_t>(end, kMp3TailRead));
    std::vector<uint8_t> bytes = read(end - length, length);
    if (bytes.size() != length) bytes.clear();  // bytes that cannot be read hide no tags
    return bytes;
  };
  uint64_t end = fileSize;
  for (int reads = 0; reads < kMp3MostTailReads; ++reads) {
    const std::vector<uint8_t> tail = readBefore(end);
    const uint64_t begin = Mp3ClosingTagsBegin(tail, end);
    // Done when no tag was found, or when the tail held enough bytes before the last one found.
    const uint64_t tailBegin = end - tail.size();
    if (begin == end || tailBegin == 0 || begin >= tailBegin + kMp3ClosingTagProbe) return begin;
    end = begin;
  }
  return end;
}

}  // namespace audio
