// Plays one decoder through its own waveOut device: a thread of its own decodes ahead into a
// few buffers and queues them, scaled by the master and channel volumes.
#pragma once

#include "pcm_decoder.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace audio {

class StreamPlayer {
 public:
  // Both volumes are 0..100 and are read again for every buffer.
  StreamPlayer(PcmDecoder& decoder, const std::atomic<int>& masterVolume, const std::atomic<int>& channelVolume);
  ~StreamPlayer();
  StreamPlayer(const StreamPlayer&) = delete;
  StreamPlayer& operator=(const StreamPlayer&) = delete;

  // Opens the output device (a waveOut device id or WAVE_MAPPER) and starts playing from the
  // decoder's current frame. False when the device or the thread cannot be had.
  bool Start(UINT device);
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }
  // Bytes of PCM played since Start.
  uint64_t PlayedBytes() const;
  // The decoder has ended and everything decoded has been played.
  bool Finished() const { return finished_; }

 private:
  static constexpr size_t kBufferCount = 8;
  struct Buffer {
    std::vector<int16_t> samples;
    WAVEHDR header{};
    bool queued = false;
  };

  static DWORD WINAPI FeedThread(void* self);
  void Feed();
  bool Refill(Buffer& buffer);
  void Stop();

  PcmDecoder& decoder_;
  const std::atomic<int>& masterVolume_;
  const std::atomic<int>& channelVolume_;
  HWAVEOUT device_ = nullptr;
  HANDLE bufferDone_ = nullptr;
  HANDLE thread_ = nullptr;
  std::array<Buffer, kBufferCount> buffers_;
  size_t framesPerBuffer_ = 0;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> finished_{false};
  bool decoderEnded_ = false;
  bool paused_ = false;
  std::atomic<uint64_t> playedBytes_{0};  // bytes of the buffers the device has given back
  uint64_t pausedBytes_ = 0;              // what PlayedBytes reports while paused
};

}  // namespace audio
