// A decoder turns the bytes of one audio file into interleaved signed 16-bit PCM.
#pragma once

#include "mp3_frames.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace audio {

class PcmDecoder {
 public:
  virtual ~PcmDecoder() = default;
  virtual int Channels() const = 0;    // 1 or 2
  virtual int SampleRate() const = 0;  // Hz
  // Length of the whole decoded stream in bytes of 16-bit PCM.
  virtual uint64_t LengthBytes() const = 0;
  // Decodes up to maxFrames frames into out (maxFrames * Channels() samples); returns the frames
  // written, 0 at the end of the stream or on a decoding error.
  virtual size_t Read(int16_t* out, size_t maxFrames) = 0;
  // Goes back to the first frame; false when that is impossible.
  virtual bool Rewind() = 0;
};

enum class DecoderError { None, FileFormat, Memory };

// The bytes of an audio file, with copies of some of them read apart from them: the bytes
// after the ID3v2 tags that open the file (its first bytes when it has none) and where the tags
// that close it begin. The format is recognised, and an MP3 stream opened, from the copies
// alone: a file mapped into memory is then read only where it is decoded.
struct AudioFile {
  std::span<const uint8_t> bytes;  // the whole file
  std::span<const uint8_t> head;   // its bytes from headBegin, as many as the caller read
  uint64_t headBegin = 0;          // where the ID3v2 tags that open it end (Mp3TagEnd)
  uint64_t tagsBegin = 0;          // where the tags that close it begin (Mp3ClosingTagsBegin)
  // A file that is its own copies.
  static AudioFile InMemory(std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> head = Mp3BytesPastTags(bytes);
    return {bytes, head, bytes.size() - head.size(), Mp3ClosingTagsBegin(bytes, bytes.size())};
  }
};

// Opens a decoder for WAV, OGG or MP3 bytes, chosen by their content. The bytes must outlive
// the decoder; the copies need not.
std::unique_ptr<PcmDecoder> OpenDecoder(const AudioFile& file, DecoderError& error);

std::unique_ptr<PcmDecoder> OpenWavDecoder(std::span<const uint8_t> bytes);
std::unique_ptr<PcmDecoder> OpenOggDecoder(std::span<const uint8_t> bytes);
std::unique_ptr<PcmDecoder> OpenMp3Decoder(const AudioFile& file);

}  // namespace audio
