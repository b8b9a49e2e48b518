// RIFF WAVE files: integer PCM of 8, 16, 24 or 32 bits and 32-bit float, mono or stereo.
#include "pcm_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Little-endian reads, as RIFF stores its numbers.
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

class WavDecoder final : public PcmDecoder {
 public:
  WavDecoder(std::span<const uint8_t> data, int channels, int rate, int bits, bool isFloat)
      : data_(data), channels_(channels), rate_(rate), bytesPerSample_(bits / 8), isFloat_(isFloat) {
    // A partial frame at the end is dropped: 1001 bytes of 16-bit stereo give 250 frames.
    frameCount_ = data_.size() / (size_t(bytesPerSample_) * channels_);
  }
  int Channels() const override { return channels_; }
  int SampleRate() const override { return rate_; }
  uint64_t LengthBytes() const override { return uint64_t(frameCount_) * channels_ * 2; }
  bool Rewind() override {
    nextFrame_ = 0;
    return true;
  }

  size_t Read(int16_t* out, size_t maxFrames) override {
    // Past the last frame this is 0, which reports the end of the stream.
    const size_t frames = std::min(maxFrames, frameCount_ - nextFrame_);
    const size_t samples = frames * channels_;
    const uint8_t* p = data_.data() + nextFrame_ * channels_ * bytesPerSample_;
    for (size_t i = 0; i < samples; ++i, p += bytesPerSample_) out[i] = Convert(p);
    nextFrame_ += frames;
    return frames;
  }

 private:
  int16_t Convert(const uint8_t* p) const {
    switch (bytesPerSample_) {
      case 1:
        // Unsigned 8-bit samples are centred on 128: 0 gives -32768, 128 gives 0 and 255 gives
        // 32512.
        return int16_t((int(p[0]) - 128) << 8);
      case 2:
        return int16_t(Read16(p));
      case 3:
        // 24-bit samples keep their upper two bytes and drop the lowest.
        return int16_t(Read16(p + 1));
      default:
        break;
    }
    // 32-bit integer samples keep their upper 16 bits.
    if (!isFloat_) return int16_t(Read16(p + 2));
    const uint32_t bits = Read32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // NaN and infinity become silence; other values are clamped to -1..1, so -1 gives -32767.
    if (!std::isfinite(value)) return 0;
    return int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
  }

  std::span<const uint8_t> data_;
  int channels_, rate_, bytesPerSample_;
  bool isFloat_;
  size_t frameCount_ = 0, nextFrame_ = 0;
};

}  // namespace

std::unique_ptr<PcmDecoder> OpenWavDecoder(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12) return nullptr;
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  // Chunks are read from offset 12, past the RIFF header; each chunk has a 4-byte id and a 4-byte
  // size.
  size_t at = 12;
  while (bytes.size() - at >= 8) {
    const uint8_t* chunk = bytes.data() + at;
    const size_t available = bytes.size() - at - 8;
    // A size that runs past the end is cut to the bytes present, so a truncated data chunk plays
    // what it holds.
    const size_t size = std::min<size_t>(Read32(chunk + 4), available);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = Read16(chunk + 8);
      channels = Read16(chunk + 10);
      rate = Read32(chunk + 12);
      bits = Read16(chunk + 22);
      // For WAVE_FORMAT_EXTENSIBLE the real format is the first two bytes of the subformat GUID,
      // 24 bytes into the fmt body.
      if (format == kFormatExtensible && size >= 26) format = Read16(chunk + 32);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A fmt chunk must come before the data chunk.
      if (!haveFormat || channels < 1 || channels > 2 || rate < 1000 || rate > 192000) return nullptr;
      const bool isFloat = format == kFormatFloat && bits == 32;
      const bool isInteger = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      if (!isFloat && !isInteger) return nullptr;
      return std::make_unique<WavDecoder>(bytes.subspan(at + 8, size), channels, int(rate), bits, isFloat);
    }
    // Chunks are padded to an even length: a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
    if (at > bytes.size()) break;
  }
  return nullptr;
}

}  // namespace audio
