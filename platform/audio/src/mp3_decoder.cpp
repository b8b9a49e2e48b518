// MP3 files through the system's ACM MPEG Layer-3 codec (msacm32).
#include "pcm_decoder.h"

#include "mp3_frames.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace audio {

namespace {

// Compressed bytes handed to the codec per conversion, and the size of the input buffer that the
// prepared header points at.
constexpr size_t kInputChunk = 16 * 1024;

class Mp3Decoder final : public PcmDecoder {
 public:
  // frames_ views only the bytes from dataBegin to dataEnd, so closing tags never reach the codec;
  // the span owns nothing, so those bytes must outlive the decoder.
  Mp3Decoder(std::span<const uint8_t> bytes, const Mp3Layout& layout)
      : frames_(bytes.subspan(layout.dataBegin, layout.dataEnd - layout.dataBegin)), layout_(layout) {}
  ~Mp3Decoder() override { Close(); }

  bool Open() {
    MPEGLAYER3WAVEFORMAT source{};
    source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    source.wfx.nChannels = WORD(layout_.first.channels);
    source.wfx.nSamplesPerSec = DWORD(layout_.first.sampleRate);
    // The first frame's bit rate stands for the whole stream: 128 kbit/s gives 16000 bytes a
    // second.
    source.wfx.nAvgBytesPerSec = DWORD(layout_.first.bitrateKbps * 1000 / 8);
    source.wfx.nBlockAlign = 1;
    source.wfx.wBitsPerSample = 0;
    source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    source.wID = MPEGLAYER3_ID_MPEG;
    source.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    source.nBlockSize = WORD(layout_.first.frameBytes);
    source.nFramesPerBlock = 1;
    source.nCodecDelay = 0;

    WAVEFORMATEX target{};
    target.wFormatTag = WAVE_FORMAT_PCM;
    target.nChannels = WORD(layout_.first.channels);
    target.nSamplesPerSec = DWORD(layout_.first.sampleRate);
    target.wBitsPerSample = 16;
    target.nBlockAlign = WORD(target.nChannels * 2);
    target.nAvgBytesPerSec = target.nSamplesPerSec * target.nBlockAlign;

    // A realtime conversion is tried first, and a non-realtime one only if the codec refuses that.
    if (acmStreamOpen(&stream_, nullptr, &source.wfx, &target, nullptr, 0, 0, 0) != 0) {
      if (acmStreamOpen(&stream_, nullptr, &source.wfx, &target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
        stream_ = nullptr;
        return false;
      }
    }
    DWORD outputBytes = 0;
    // Asks the codec how much PCM 16 KB of frames can yield, so that one conversion fits in
    // output_.
    if (acmStreamSize(stream_, DWORD(kInputChunk), &outputBytes, ACM_STREAMSIZEF_SOURCE) != 0 || outputBytes == 0) {
      outputBytes = DWORD(kInputChunk * 64);  // far more than a chunk of compressed frames decodes to
    }
    input_.resize(kInputChunk);
    output_.resize(outputBytes);
    header_ = {};
    header_.cbStruct = sizeof header_;
    header_.pbSrc = input_.data();
    header_.cbSrcLength = DWORD(input_.size());
    header_.pbDst = output_.data();
    header_.cbDstLength = DWORD(output_.size());
    // The prepared header keeps pointing at input_ and output_, so neither buffer is resized
    // afterwards; Decode changes only the lengths.
    if (acmStreamPrepareHeader(stream_, &header_, 0) != 0) {
      Close();
      return false;
    }
    prepared_ = true;
    Restart();
    return true;
  }

  int Channels() const override { return layout_.first.channels; }
  int SampleRate() const override { return layout_.first.sampleRate; }
  uint64_t LengthBytes() const override {
    // Counts 16-bit PCM bytes: 1000 MPEG-1 stereo frames give 1000*1152*2*2 = 4608000 bytes. An
    // estimated frame count makes this an estimate too.
    return layout_.frameCount * uint64_t(layout_.first.samplesPerFrame) * layout_.first.channels * 2;
  }

  bool Rewind() override {
    if (!stream_) return false;
    // Drops the codec's buffered state; Restart clears started_, so the next conversion is flagged
    // START from the first frame.
    acmStreamReset(stream_, 0);
    Restart();
    return true;
  }

  size_t Read(int16_t* out, size_t maxFrames) override {
    const size_t frameBytes = size_t(Channels()) * 2;
    size_t written = 0;
    while (written < maxFrames) {
      // output_ is refilled only once the pending PCM is used up; when Decode reports the end,
      // fewer frames than asked are returned.
      if (pendingBegin_ >= pendingEnd_ && !Decode()) break;
      const size_t frames = std::min(maxFrames - written, (pendingEnd_ - pendingBegin_) / frameBytes);
      if (frames == 0) {  // a partial frame left over: never produced by a PCM 16-bit target
        pendingBegin_ = pendingEnd_;
        continue;
      }
      // out holds interleaved samples, so a frame index is scaled by the channel count.
      std::memcpy(out + written * Channels(), output_.data() + pendingBegin_, frames * frameBytes);
      pendingBegin_ += frames * frameBytes;
      written += frames;
    }
    return written;
  }

 private:
  void Restart() {
    inputOffset_ = 0;
    pendingBegin_ = pendingEnd_ = 0;
    started_ = false;
    finished_ = false;
  }

  // Converts the next chunk of frames into output_; false at the end of the stream.
  bool Decode() {
    // A conversion can consume input yet yield no PCM, so the loop continues until one yields
    // bytes.
    while (!finished_) {
      const size_t remaining = frames_.size() - inputOffset_;
      const size_t chunk = std::min(remaining, input_.size());
      std::memcpy(input_.data(), frames_.data() + inputOffset_, chunk);
      header_.cbSrcLength = DWORD(chunk);
      header_.cbDstLength = DWORD(output_.size());
      // The last chunk is flagged END so the codec flushes what it holds; earlier chunks use
      // BLOCKALIGN, and their unconsumed rest is copied again on the next pass.
      DWORD flags = remaining == chunk ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN;
      if (!started_) flags |= ACM_STREAMCONVERTF_START;
      started_ = true;
      if (acmStreamConvert(stream_, &header_, flags) != 0) {
        finished_ = true;
        return false;
      }
      inputOffset_ += std::min<size_t>(header_.cbSrcLengthUsed, chunk);
      const bool noProgress = header_.cbSrcLengthUsed == 0 && header_.cbDstLengthUsed == 0;
      if (remaining == chunk || noProgress) finished_ = true;  // the last piece was flushed, or the codec is stuck
      if (header_.cbDstLengthUsed > 0) {
        pendingBegin_ = 0;
        pendingEnd_ = std::min<size_t>(header_.cbDstLengthUsed, output_.size());
        return true;
      }
    }
    return false;
  }

  void Close() {
    if (!stream_) return;
    if (prepared_) {
      // Restores the lengths to the sizes used when preparing, as unpreparing expects.
      header_.cbSrcLength = DWORD(input_.size());
      header_.cbDstLength = DWORD(output_.size());
      acmStreamUnprepareHeader(stream_, &header_, 0);
    }
    acmStreamClose(stream_, 0);
    stream_ = nullptr;
    prepared_ = false;
  }

  std::span<const uint8_t> frames_;
  Mp3Layout layout_;
  HACMSTREAM stream_ = nullptr;
  ACMSTREAMHEADER header_{};
  bool prepared_ = false;
  std::vector<uint8_t> input_, output_;
  size_t inputOffset_ = 0, pendingBegin_ = 0, pendingEnd_ = 0;
  bool started_ = false, finished_ = false;
};

}  // namespace

std::unique_ptr<PcmDecoder> OpenMp3Decoder(const AudioFile& file) {
  // Only the copies of the file's start and end are read here; the frames are read from the
  // file's bytes as they are decoded, up to the tags that close it.
  const auto layout = ReadMp3Layout(file.head, file.headBegin, file.bytes.size(), file.tagsBegin);
  if (!layout) return nullptr;
  auto decoder = std::make_unique<Mp3Decoder>(file.bytes, *layout);
  // A decoder whose codec cannot be opened is destroyed here, its destructor closing whatever Open
  // acquired.
  if (!decoder->Open()) return nullptr;
  return decoder;
}

}  // namespace audio
