#include "pcm_decoder.h"

#include <cstring>

namespace audio {

namespace {

bool StartsWith(std::span<const uint8_t> bytes, const char* magic, size_t offset = 0) {
  const size_t length = std::strlen(magic);
  return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, magic, length) == 0;
}

}  // namespace

std::unique_ptr<PcmDecoder> OpenDecoder(const AudioFile& file, DecoderError& error) {
  std::unique_ptr<PcmDecoder> decoder;
  // A file that opens with ID3v2 tags is an MP3; otherwise its head is its start.
  const bool atStart = file.headBegin == 0;
  if (atStart && StartsWith(file.head, "RIFF") && StartsWith(file.head, "WAVE", 8)) {
    decoder = OpenWavDecoder(file.bytes);
  } else if (atStart && StartsWith(file.head, "OggS")) {
    decoder = OpenOggDecoder(file.bytes);
  } else {
    decoder = OpenMp3Decoder(file);  // finds its first frame itself, past the ID3v2 tags
  }
  error = decoder ? DecoderError::None : DecoderError::FileFormat;
  return decoder;
}

}  // namespace audio
