#include "audio_library.h"

#include "bass_audio.h"
#include "mapped_file.h"
#include "mp3_frames.h"
#include "pcm_decoder.h"
#include "stream_player.h"

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace audio {

namespace {

constexpr size_t kMaxStreams = 128;
constexpr uint32_t kSlotBits = 8;  // handle = generation << kSlotBits | slot number (1..kMaxStreams)
constexpr uint32_t kMaxVolume = 100;

struct Stream {
  MappedFile file;
  std::span<const uint8_t> bytes;
  std::unique_ptr<PcmDecoder> decoder;
  std::atomic<int> volume{int(kMaxVolume)};
  std::unique_ptr<StreamPlayer> player;  // after what it reads, so that it is stopped first
  bool played = false;                   // the decoder has been read from
  bool stoppedByLibrary = false;         // paused by BASS_Stop, resumed by BASS_Start
  uint64_t stoppedPosition = 0;          // the position when the stream was last stopped
  uint32_t handle = 0;
};

struct Library {
  CRITICAL_SECTION lock;
  bool initialised = false;
  UINT device = WAVE_MAPPER;
  std::atomic<int> masterVolume{int(kMaxVolume)};
  std::atomic<int> lastError{BASS_OK};
  std::array<std::unique_ptr<Stream>, kMaxStreams> streams;
  uint32_t generation = 0;

  Library() { InitializeCriticalSection(&lock); }
};

// Never destroyed: at process exit the players' threads are already gone and waveOut must not
// be called from the loader's detach notification.
Library& Lib() {
  static Library* library = new Library;
  return *library;
}

class Guard {
 public:
  Guard() { EnterCriticalSection(&Lib().lock); }
  ~Guard() { LeaveCriticalSection(&Lib().lock); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

bool Fail(int code) {
  Lib().lastError = code;
  return false;
}

bool Succeed() {
  Lib().lastError = BASS_OK;
  return true;
}

// The live stream of a handle, or nothing (with the error set).
Stream* FindStream(uint32_t handle) {
  Library& lib = Lib();
  if (!lib.initialised) {
    Fail(BASS_ERROR_INIT);
    return nullptr;
  }
  const uint32_t slot = handle & ((1u << kSlotBits) - 1);
  if (slot == 0 || slot > kMaxStreams || !lib.streams[slot - 1] || lib.streams[slot - 1]->handle != handle) {
    Fail(BASS_ERROR_HANDLE);
    return nullptr;
  }
  return lib.streams[slot - 1].get();
}

uint64_t PositionOf(const Stream& stream) {
  const uint64_t length = stream.decoder->LengthBytes();
  if (!stream.player) return stream.stoppedPosition;
  if (stream.player->Finished()) return length;
  // Below the length until the end is reached: an MP3's length is counted from the start of
  // its file, and a track must end where its frames end, not where the count says.
  const uint64_t played = stream.stoppedPosition + stream.player->PlayedBytes();
  if (played < length) return played;
  return length > 0 ? length - 1 : 0;
}

// Opens the decoder of a file from copies of some of its bytes, read apart from its mapping:
// opening a long MP3 reads some kilobytes at each end of it. The ID3v2 tags that open the file
// are walked through reads that follow one another (Mp3TagEnd), the contents of a long tag
// skipped; a file whose tags go on past 4 MB of reads is refused. After them a first stretch is
// read; when no frame is found there (or the one there needs bytes past it to be told from a
// false sync), the whole stretch that is searched (kMp3SearchLength and the bytes that decide
// its last candidate) is searched through the mapping, where a copy of megabytes would cost
// more than the search itself. A file with no frame there is refused: nothing past it is read.
// The end holds the tags that close the file, read back to where they begin.
std::unique_ptr<PcmDecoder> OpenFileDecoder(const MappedFile& file, uint64_t offset, std::span<const uint8_t> bytes,
                                            DecoderError& error) {
  const uint64_t size = bytes.size();
  const Mp3FileReader read = [&](uint64_t at, size_t length) { return file.Read(offset + at, length); };
  const std::optional<uint64_t> walked = Mp3TagEnd(size, read);
  if (!walked) {
    error = DecoderError::FileFormat;
    return nullptr;
  }
  const size_t tagEnd = size_t(std::min(*walked, size));
  const size_t restSize = bytes.size() - tagEnd;
  const std::vector<uint8_t> head = read(tagEnd, std::min(restSize, kMp3HeadRead));
  const uint64_t tagsBegin = Mp3ClosingTagsBegin(size, read);
  auto decoder = OpenDecoder({bytes, head, tagEnd, tagsBegin}, error);
  const size_t searched = std::min(restSize, kMp3SearchLength + kMp3FrameCheckBytes);
  if (!decoder && head.size() < searched) {
    decoder = OpenDecoder({bytes, bytes.subspan(tagEnd, searched), tagEnd, tagsBegin}, error);
  }
  return decoder;
}

void HaltStream(Stream& stream) {
  if (!stream.player) return;
  stream.stoppedPosition = PositionOf(stream);
  stream.player.reset();
  stream.stoppedByLibrary = false;
}

}  // namespace

int LastError() { return Lib().lastError; }
void SetLastAudioError(int code) { Lib().lastError = code; }

bool IsInitialised() {
  Guard guard;
  return Lib().initialised || Fail(BASS_ERROR_INIT);
}

bool InitDevice(int device, uint32_t /*flags: 3D is accepted; positions have no audible effect*/) {
  Guard guard;
  Library& lib = Lib();
  if (lib.initialised) return Fail(BASS_ERROR_ALREADY);
  const UINT deviceCount = waveOutGetNumDevs();
  if (deviceCount == 0) return Fail(BASS_ERROR_DEVICE);
  UINT id = WAVE_MAPPER;
  if (device != BASS_DEVICE_DEFAULT) {
    if (device < 1 || UINT(device) > deviceCount) return Fail(BASS_ERROR_DEVICE);
    id = UINT(device - 1);
  }
  WAVEOUTCAPSA caps{};
  if (waveOutGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR) return Fail(BASS_ERROR_DEVICE);
  lib.device = id;
  lib.initialised = true;
  return Succeed();
}

bool FreeDevice() {
  Guard guard;
  Library& lib = Lib();
  if (!lib.initialised) return Fail(BASS_ERROR_INIT);
  for (auto& stream : lib.streams) stream.reset();
  lib.initialised = false;
  return Succeed();
}

bool StartOutput() {
  Guard guard;
  Library& lib = Lib();
  if (!lib.initialised) return Fail(BASS_ERROR_INIT);
  for (auto& stream : lib.streams) {
    if (stream && stream->player && stream->stoppedByLibrary) {
      stream->player->Resume();
      stream->stoppedByLibrary = false;
    }
  }
  return Succeed();
}

bool StopOutput() {
  Guard guard;
  Library& lib = Lib();
  if (!lib.initialised) return Fail(BASS_ERROR_INIT);
  for (auto& stream : lib.streams) {
    if (stream && stream->player && !stream->player->Paused()) {
      stream->player->Pause();
      stream->stoppedByLibrary = true;
    }
  }
  return Succeed();
}

uint32_t MasterVolume() {
  Guard guard;
  if (!Lib().initialised) {
    Fail(BASS_ERROR_INIT);
    return kNoVolume;
  }
  Succeed();
  return uint32_t(Lib().masterVolume.load());
}

bool SetMasterVolume(uint32_t volume) {
  Guard guard;
  if (!Lib().initialised) return Fail(BASS_ERROR_INIT);
  if (volume > kMaxVolume) return Fail(BASS_ERROR_ILLPARAM);
  Lib().masterVolume = int(volume);
  return Succeed();
}

uint32_t CreateFileStream(bool fromMemory, const void* file, uint32_t offset, uint32_t length) {
  Guard guard;
  Library& lib = Lib();
  if (!lib.initialised) return Fail(BASS_ERROR_INIT);
  if (!file) return Fail(BASS_ERROR_FILEOPEN);
  size_t slot = 0;
  while (slot < kMaxStreams && lib.streams[slot]) ++slot;
  if (slot == kMaxStreams) return Fail(BASS_ERROR_MEM);

  auto stream = std::make_unique<Stream>();
  if (fromMemory) {
    if (length == 0) return Fail(BASS_ERROR_FILEFORM);
    stream->bytes = {static_cast<const uint8_t*>(file) + offset, length};
  } else {
    if (!stream->file.Open(static_cast<const char*>(file))) return Fail(BASS_ERROR_FILEOPEN);
    stream->bytes = stream->file.Bytes();
    if (offset > stream->bytes.size()) return Fail(BASS_ERROR_FILEFORM);
    stream->bytes = stream->bytes.subspan(offset);
    if (length != 0 && length < stream->bytes.size()) stream->bytes = stream->bytes.first(length);
  }
  DecoderError error = DecoderError::None;
  if (fromMemory) {
    stream->decoder = OpenDecoder(AudioFile::InMemory(stream->bytes), error);
  } else {
    stream->decoder = OpenFileDecoder(stream->file, offset, stream->bytes, error);
  }
  if (!stream->decoder) return Fail(error == DecoderError::Memory ? BASS_ERROR_MEM : BASS_ERROR_FILEFORM);

  lib.generation = (lib.generation + 1) & ((1u << (32 - kSlotBits)) - 1);
  stream->handle = (lib.generation << kSlotBits) | uint32_t(slot + 1);
  const uint32_t handle = stream->handle;
  lib.streams[slot] = std::move(stream);
  Succeed();
  return handle;
}

bool FreeStream(uint32_t handle) {
  Guard guard;
  Stream* stream = FindStream(handle);
  if (!stream) return false;
  const uint32_t slot = (handle & ((1u << kSlotBits) - 1)) - 1;
  Lib().streams[slot].reset();
  return Succeed();
}

bool CheckStream(uint32_t handle) {
  Guard guard;
  return FindStream(handle) && Succeed();
}

bool PrepareStream(uint32_t handle) { return CheckStream(handle); }

bool PlayStream(uint32_t handle, bool flush) {
  Guard guard;
  Stream* stream = FindStream(handle);
  if (!stream) return false;
  if (stream->player && !stream->player->Finished() && !flush) {
    stream->player->Resume();
    stream->stoppedByLibrary = false;
    return Succeed();
  }
  // Otherwise a new play, from the start: never played, stopped, ended or flushed.
  stream->player.reset();
  if (stream->played && !stream->decoder->Rewind()) return Fail(BASS_ERROR_FILEFORM);
  stream->stoppedPosition = 0;
  stream->played = true;
  auto player = std::make_unique<StreamPlayer>(*stream->decoder, Lib().masterVolume, stream->volume);
  if (!player->Start(Lib().device)) return Fail(BASS_ERROR_DRIVER);
  stream->player = std::move(player);
  stream->stoppedByLibrary = false;
  return Succeed();
}

bool StopStream(uint32_t handle) {
  Guard guard;
  Stream* stream = FindStream(handle);
  if (!stream) return false;
  HaltStream(*stream);
  return Succeed();
}

bool PauseStream(uint32_t handle) {
  Guard guard;
  Stream* stream = FindStream(handle);
  if (!stream) return false;
  if (stream->player) stream->player->Pause();
  stream->stoppedByLibrary = false;
  return Succeed();
}

bool ResumeStream(uint32_t handle) {
  Guard guard;
  Stream* stream = FindStream(handle);
  if (!stream) return false;
  if (stream->player) stream->player->Resume();
  stream->stoppedByLibrary = false;
  return Succeed();
}

uint64_t StreamLength(uint32_t handle) {
  Guard guard;
  Stream* stream = FindStream(handle);
  if (!stream) return kNoPosition;
  Succeed();
  return stream->decoder->LengthBytes();
}

uint64_t StreamPosition(uint32_t handle) {
  Guard guard;
  Stream* stream = FindStream(handle);
  if (!stream) return kNoPosition;
  Succeed();
  return PositionOf(*stream);
}

bool SetStreamVolume(uint32_t handle, int volume) {
  Guard guard;
  Stream* stream = FindStream(handle);
  if (!stream) return false;
  if (volume != BASS_KEEP_VOLUME) {
    if (volume < 0 || volume > int(kMaxVolume)) return Fail(BASS_ERROR_ILLPARAM);
    stream->volume = volume;
  }
  return Succeed();
}

}  // namespace audio
