/*
 * Plays a PcmDecoder through waveOut. Start opens the device in the decoder's format, sizes each
 * buffer to about 1/25 s and starts a feeding thread. That thread takes back the buffers the
 * device marks done and counts their bytes as played. It then refills them from the decoder with
 * the volumes applied, queues them again, and waits on the device's event or for 40 ms. Stop ends
 * the thread before it frees the device. stopRequested_, finished_ and playedBytes_ are atomic
 * because both the thread and the owner touch them.
 */
#include "stream_player.h"

#include <algorithm>

namespace audio {

namespace {

constexpr DWORD kFeedWaitMs = 40;
// At 25 buffers a second each buffer holds 40 ms, so the eight buffers keep about 320 ms queued.
constexpr int kBuffersPerSecond = 25;

}  // namespace

StreamPlayer::StreamPlayer(PcmDecoder& decoder, const std::atomic<int>& masterVolume,
                           const std::atomic<int>& channelVolume)
    : decoder_(decoder), masterVolume_(masterVolume), channelVolume_(channelVolume) {}

StreamPlayer::~StreamPlayer() { Stop(); }

bool StreamPlayer::Start(UINT device) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = WORD(decoder_.Channels());
  format.nSamplesPerSec = DWORD(decoder_.SampleRate());
  format.wBitsPerSample = 16;
  format.nBlockAlign = WORD(format.nChannels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

  bufferDone_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!bufferDone_) return false;
  if (waveOutOpen(&device_, device, &format, DWORD_PTR(bufferDone_), 0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    device_ = nullptr;
    Stop();
    return false;
  }
  // 44100 Hz gives 1764 frames per buffer; at 1000 Hz the 40 frames are raised to the 256 minimum.
  framesPerBuffer_ = size_t(std::max(decoder_.SampleRate() / kBuffersPerSecond, 256));
  for (Buffer& buffer : buffers_) buffer.samples.resize(framesPerBuffer_ * decoder_.Channels());
  thread_ = CreateThread(nullptr, 0, FeedThread, this, 0, nullptr);
  if (!thread_) {
    Stop();
    return false;
  }
  return true;
}

// Each handle is checked and cleared, so Stop can run again from the destructor after a failed
// Start. The first reset hands back the queued buffers, and SetEvent wakes the thread so the join
// does not wait out the 40 ms timeout.
void StreamPlayer::Stop() {
  stopRequested_ = true;
  if (device_) waveOutReset(device_);
  if (thread_) {
    SetEvent(bufferDone_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (device_) {
    waveOutReset(device_);  // returns what the thread queued while the first reset ran
    for (Buffer& buffer : buffers_) {
      if (buffer.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &buffer.header, sizeof buffer.header);
      buffer.queued = false;
    }
    waveOutClose(device_);
    device_ = nullptr;
  }
  if (bufferDone_) {
    CloseHandle(bufferDone_);
    bufferDone_ = nullptr;
  }
}

void StreamPlayer::Pause() {
  if (!device_ || paused_ || waveOutPause(device_) != MMSYSERR_NOERROR) return;
  // Taken before paused_ is set, while PlayedBytes still reads the live counter.
  pausedBytes_ = PlayedBytes();
  paused_ = true;
}

void StreamPlayer::Resume() {
  if (device_ && paused_ && waveOutRestart(device_) == MMSYSERR_NOERROR) paused_ = false;
}

// Counted from the buffers the device has given back: the device's own position is not
// reliable here (it may count in the bytes of the format it converts to, and run ahead of the
// buffers written). Stands still while paused.
uint64_t StreamPlayer::PlayedBytes() const { return paused_ ? pausedBytes_ : playedBytes_.load(); }

DWORD WINAPI StreamPlayer::FeedThread(void* self) {
  static_cast<StreamPlayer*>(self)->Feed();
  return 0;
}

void StreamPlayer::Feed() {
  while (!stopRequested_) {
    bool anyQueued = false;
    for (Buffer& buffer : buffers_) {
      if (buffer.queued && !(buffer.header.dwFlags & WHDR_DONE)) {
        anyQueued = true;
        continue;
      }
      if (buffer.queued) {
        // Buffers that waveOutReset hands back during Stop are marked done without being played,
        // so they are not counted.
        if (!stopRequested_) playedBytes_ += buffer.header.dwBufferLength;
        waveOutUnprepareHeader(device_, &buffer.header, sizeof buffer.header);
        buffer.queued = false;
      }
      if (!decoderEnded_ && !stopRequested_ && Refill(buffer)) anyQueued = true;
    }
    // Finished only once the decoder has ended and no buffer remains on the device.
    if (decoderEnded_ && !anyQueued) {
      finished_ = true;
      return;
    }
    WaitForSingleObject(bufferDone_, kFeedWaitMs);
  }
}

bool StreamPlayer::Refill(Buffer& buffer) {
  const size_t frames = decoder_.Read(buffer.samples.data(), framesPerBuffer_);
  if (frames == 0) {
    decoderEnded_ = true;
    return false;
  }
  const size_t samples = frames * decoder_.Channels();
  // Two 0..100 volumes give 0..10000; volumes of 80 and 50 give 4000, which turns a sample of
  // 10000 into 4000. At full gain the loop is skipped.
  const int gain = masterVolume_.load() * channelVolume_.load();  // 0..10000
  if (gain < 10000) {
    for (size_t i = 0; i < samples; ++i) buffer.samples[i] = int16_t(buffer.samples[i] * gain / 10000);
  }
  // Cleared so the WHDR_DONE and WHDR_PREPARED flags of the buffer's last use do not carry over.
  buffer.header = {};
  buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.samples.data());
  buffer.header.dwBufferLength = DWORD(samples * sizeof(int16_t));
  if (waveOutPrepareHeader(device_, &buffer.header, sizeof buffer.header) != MMSYSERR_NOERROR) {
    // A failure to queue is handled as the end of the stream, so Feed finishes once the buffers
    // already queued have played.
    decoderEnded_ = true;
    return false;
  }
  if (waveOutWrite(device_, &buffer.header, sizeof buffer.header) != MMSYSERR_NOERROR) {
    waveOutUnprepareHeader(device_, &buffer.header, sizeof buffer.header);
    decoderEnded_ = true;
    return false;
  }
  buffer.queued = true;
  return true;
}

}  // namespace audio
