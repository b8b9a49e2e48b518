// Ogg Vorbis files through stb_vorbis, decoding from the file's bytes.
#include "pcm_decoder.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <climits>

namespace audio {

namespace {

// Owns the stb_vorbis handle it is given and closes it when destroyed.
class OggDecoder final : public PcmDecoder {
 public:
  OggDecoder(stb_vorbis* vorbis, int channels, int rate, uint64_t frames)
      : vorbis_(vorbis), channels_(channels), rate_(rate), frames_(frames) {}
  ~OggDecoder() override { stb_vorbis_close(vorbis_); }
  int Channels() const override { return channels_; }
  int SampleRate() const override { return rate_; }
  // Bytes of the 16-bit output: frames times the one or two output channels times 2, so a file of
  // more channels counts as stereo; 44100 stereo frames give 176400 bytes.
  uint64_t LengthBytes() const override { return frames_ * channels_ * 2; }
  bool Rewind() override { return stb_vorbis_seek_start(vorbis_) != 0; }

  size_t Read(int16_t* out, size_t maxFrames) override {
    // The sample count is capped so that it fits the int that stb_vorbis takes.
    const int samples = int(std::min<size_t>(maxFrames * channels_, INT_MAX / 2));
    // stb_vorbis returns the frames (samples per channel) it wrote, interleaved into channels_
    // channels.
    const int frames = stb_vorbis_get_samples_short_interleaved(vorbis_, channels_, out, samples);
    return frames > 0 ? size_t(frames) : 0;
  }

 private:
  stb_vorbis* vorbis_;
  int channels_, rate_;
  uint64_t frames_;
};

}  // namespace

std::unique_ptr<PcmDecoder> OpenOggDecoder(std::span<const uint8_t> bytes) {
  // stb_vorbis takes the length as an int, so larger inputs are refused before it is opened.
  if (bytes.size() > size_t(INT_MAX)) return nullptr;
  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &error, nullptr);
  if (!vorbis) return nullptr;
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  const unsigned frames = stb_vorbis_stream_length_in_samples(vorbis);
  // Mono and stereo are played as they are; more channels are folded into stereo by stb_vorbis.
  const int channels = info.channels == 1 ? 1 : 2;
  // The handle is closed here because no decoder owns it yet; a stream whose length is 0 frames is
  // refused.
  if (info.channels < 1 || info.sample_rate < 1000 || info.sample_rate > 192000 || frames == 0) {
    stb_vorbis_close(vorbis);
    return nullptr;
  }
  return std::make_unique<OggDecoder>(vorbis, channels, int(info.sample_rate), frames);
}

}  // namespace audio
