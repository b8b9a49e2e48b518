#include "mp3_frames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace audio {

namespace {

constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kRatesMpeg1[3] = {44100, 48000, 32000};

bool SameStream(const Mp3FrameHeader& a, const Mp3FrameHeader& b) {
  return a.version == b.version && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

size_t SkipId3v2(std::span<const uint8_t> bytes) {
  const uint64_t end = Mp3TagEnd(bytes);
  return end <= bytes.size() ? size_t(end) : bytes.size();
}

enum class Anchor { Yes, No, Unknown };

// Whether the frame at offset in the file's start `head` is followed by another frame of the
// same stream, or by the file's end; Unknown when the bytes that decide it lie past `head`.
Anchor IsAnchoredFrame(std::span<const uint8_t> head, uint64_t fileSize, size_t offset, Mp3FrameHeader& header) {
  const auto here = ParseMp3FrameHeader(head.subspan(offset));
  if (!here || here->frameBytes > fileSize - offset) return Anchor::No;
  const size_t next = offset + here->frameBytes;
  if (next > head.size()) return Anchor::Unknown;  // the frame itself is read for its count header
  if (fileSize - next >= 4) {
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

std::optional<Mp3Layout> ReadMp3Layout(std::span<const uint8_t> head, uint64_t fileSize,
                                       std::span<const uint8_t> tail) {
  if (head.size() > fileSize || tail.size() > 128 || tail.size() > fileSize) return std::nullopt;
  Mp3Layout layout;
  size_t offset = SkipId3v2(head);
  Mp3FrameHeader header;
  Anchor anchor = Anchor::No;
  while (head.size() - offset >= 4 && (anchor = IsAnchoredFrame(head, fileSize, offset, header)) == Anchor::No) {
    ++offset;
  }
  // A candidate that the bytes read cannot decide ends the search: the caller reads further.
  if (anchor != Anchor::Yes) return std::nullopt;
  layout.first = header;
  layout.dataBegin = offset;
  layout.dataEnd = size_t(std::min<uint64_t>(fileSize, SIZE_MAX));
  // An ID3v1 tag closes the file with "TAG" 128 bytes before its end.
  if (tail.size() == 128 && layout.dataEnd - offset >= 128 + header.frameBytes && tail[0] == 'T' && tail[1] == 'A' &&
      tail[2] == 'G') {
    layout.dataEnd -= 128;
  }
  const uint64_t headerCount = FrameCountOfHeader(head.subspan(offset, header.frameBytes), header);
  if (headerCount > 0) {
    layout.frameCount = headerCount + 1;  // the header's own frame is decoded as well
    layout.countFromHeader = true;
  } else {
    // Frames of one bit rate differ by their padding byte only: the mean size counts them.
    const int coefficient = header.version == 1 ? 144 : 72;
    const double meanBytes = double(coefficient) * header.bitrateKbps * 1000.0 / header.sampleRate;
    layout.frameCount = std::max<uint64_t>(1, uint64_t(double(layout.dataEnd - offset) / meanBytes + 0.5));
  }
  return layout;
}

std::optional<Mp3Layout> ReadMp3Layout(std::span<const uint8_t> bytes) {
  return ReadMp3Layout(bytes, bytes.size(), bytes.last(std::min<size_t>(bytes.size(), 128)));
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

}  // namespace audio
