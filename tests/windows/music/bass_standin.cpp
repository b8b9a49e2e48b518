// A stand-in "BASS.dll" for the music tests: it logs every call, opens a stream for each path
// naming an existing file that is not empty, and lets the test set the library's answers.
#include <bass_audio.h>

#include <cstdio>
#include <cstring>

#include "bass_standin_state.h"

namespace {
// One state block shared by every exported function and handed to the tests through StandinState,
// so tests set answers and read the log between calls.
BassStandinState state;

// Appends one entry. Once kMaxBassCalls entries are logged, later calls are dropped without a
// sign. The name and text are cut to fit their fields, and a null text is logged as empty.
void Log(const char* name, uint64_t value = 0, uint64_t value2 = 0, const char* text = nullptr) {
  if (state.callCount >= kMaxBassCalls) return;
  BassCall& call = state.calls[state.callCount++];
  std::snprintf(call.name, sizeof(call.name), "%s", name);
  call.value = value;
  call.value2 = value2;
  std::snprintf(call.text, sizeof(call.text), "%s", text ? text : "");
}

// Playable means the path exists, is not a folder, and either half of its size is non-zero.
bool IsPlayableFile(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.nFileSizeLow | data.nFileSizeHigh) != 0;
}
}  // namespace

// Returns the address of the shared state, so changes a test makes apply to the next call.
extern "C" __declspec(dllexport) BassStandinState* StandinState() { return &state; }

extern "C" {
BOOL WINAPI BASS_Init(int device, DWORD frequency, DWORD flags, HWND, const GUID*) {
  // value2 packs the frequency into the high 32 bits and the flags into the low 32.
  Log("Init", static_cast<uint64_t>(device), (static_cast<uint64_t>(frequency) << 32) | flags);
  // A failed Init leaves the library uninitialised, so Start, Stop, SetVolume, Set3DFactors and
  // stream creation then fail as well.
  state.initialised = state.initSucceeds;
  return state.initSucceeds;
}
int WINAPI BASS_ErrorGetCode() {
  Log("ErrorGetCode");
  // Returns the code the test set, whatever call came before.
  return state.initError;
}
BOOL WINAPI BASS_Start() {
  Log("Start");
  return state.initialised;
}
BOOL WINAPI BASS_Stop() {
  Log("Stop");
  return state.initialised;
}
BOOL WINAPI BASS_Free() {
  Log("Free");
  // Free always succeeds and ends the initialised state.
  state.initialised = 0;
  return TRUE;
}
DWORD WINAPI BASS_GetVolume() {
  Log("GetVolume");
  return state.masterVolume;
}
BOOL WINAPI BASS_SetVolume(DWORD volume) {
  Log("SetVolume", volume);
  return state.initialised;
}
BOOL WINAPI BASS_Set3DFactors(float, float, float) {
  Log("Set3DFactors");
  return state.initialised;
}
void WINAPI BASS_Apply3D() { Log("Apply3D"); }

// Memory streams always fail. A failure is logged with handle 0 and the path, or with an empty
// text for memory.
HSTREAM WINAPI BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD, DWORD, DWORD flags) {
  const char* path = fromMemory ? "" : static_cast<const char*>(file);
  if (!state.initialised || fromMemory || !IsPlayableFile(path)) {
    Log("StreamCreateFile", 0, flags, path);
    return 0;
  }
  state.streamPosition = 0;
  // Streams, samples and channels all draw from one counter: after ResetStandin the first stream
  // is 100 and the next handle of any kind is 101.
  const HSTREAM stream = state.nextHandle++;
  Log("StreamCreateFile", stream, flags, path);
  return stream;
}
BOOL WINAPI BASS_StreamFree(HSTREAM stream) {
  Log("StreamFree", stream);
  return stream != 0;
}
BOOL WINAPI BASS_StreamPreBuf(HSTREAM stream) {
  Log("StreamPreBuf", stream);
  return stream != 0;
}
BOOL WINAPI BASS_StreamPlay(HSTREAM stream, BOOL flush, DWORD flags) {
  Log("StreamPlay", stream, (static_cast<uint64_t>(flush) << 32) | flags);
  return stream != 0;
}
QWORD WINAPI BASS_StreamGetLength(HSTREAM stream) {
  Log("StreamGetLength", stream);
  // A zero handle gets the all-ones length instead of the length the test set.
  return stream ? state.streamLength : ~QWORD{0};
}
BOOL WINAPI BASS_ChannelStop(DWORD channel) {
  Log("ChannelStop", channel);
  return channel != 0;
}
BOOL WINAPI BASS_ChannelPause(DWORD channel) {
  Log("ChannelPause", channel);
  return channel != 0;
}
BOOL WINAPI BASS_ChannelResume(DWORD channel) {
  Log("ChannelResume", channel);
  return channel != 0;
}
QWORD WINAPI BASS_ChannelGetPosition(DWORD channel) {
  Log("ChannelGetPosition", channel);
  return channel ? state.streamPosition : ~QWORD{0};
}
BOOL WINAPI BASS_ChannelSetAttributes(DWORD channel, int frequency, int volume, int) {
  Log("ChannelSetAttributes", channel,
      static_cast<uint64_t>(static_cast<int64_t>(frequency)) ^ static_cast<uint64_t>(volume));
  return channel != 0;
}
BOOL WINAPI BASS_ChannelSet3DPosition(DWORD channel, const BassVector3*, const BassVector3*, const BassVector3*) {
  Log("ChannelSet3DPosition", channel);
  return channel != 0;
}
HSAMPLE WINAPI BASS_SampleLoad(BOOL fromMemory, const void* file, DWORD, DWORD length, DWORD maxPlaybacks,
                               DWORD flags) {
  const char* path = fromMemory ? "" : static_cast<const char*>(file);
  // From memory, a load succeeds when the length is non-zero; from a file, the file must be
  // playable. Both need Init to have succeeded.
  const bool loads = state.initialised && (fromMemory ? length != 0 : IsPlayableFile(path));
  const HSAMPLE sample = loads ? state.nextHandle++ : 0;
  // Failed loads are logged too, with sample 0; maxPlaybacks goes in the high 32 bits of value2
  // and the flags in the low 32.
  Log("SampleLoad", sample, (static_cast<uint64_t>(maxPlaybacks) << 32) | flags, path);
  return sample;
}
BOOL WINAPI BASS_SampleFree(HSAMPLE sample) {
  Log("SampleFree", sample);
  return sample != 0;
}
BOOL WINAPI BASS_SampleGetInfo(HSAMPLE sample, BassSampleInfo* info) {
  Log("SampleGetInfo", sample);
  // The caller gets an all-zero info block.
  if (info) *info = BassSampleInfo{};
  return sample != 0;
}
BOOL WINAPI BASS_SampleSetInfo(HSAMPLE sample, const BassSampleInfo* info) {
  // value2 carries the two distances, in whole units.
  const uint64_t distances =
      info ? (static_cast<uint64_t>(info->minDistance) << 32) | static_cast<uint64_t>(info->maxDistance) : 0;
  // The minimum distance goes in the high 32 bits and the maximum in the low 32; a null info logs
  // 0.
  Log("SampleSetInfo", sample, distances);
  return sample != 0;
}
HCHANNEL WINAPI BASS_SamplePlayEx(HSAMPLE sample, DWORD, int, int volume, int, BOOL) {
  // A channel uses up a handle only when the sample is non-zero. The log records the sample and
  // the volume, not the channel.
  const HCHANNEL channel = sample ? state.nextHandle++ : 0;
  Log("SamplePlayEx", sample, static_cast<uint64_t>(volume));
  return channel;
}
HCHANNEL WINAPI BASS_SamplePlay3DEx(HSAMPLE sample, const BassVector3*, const BassVector3*, const BassVector3*, DWORD,
                                    int, int volume, BOOL) {
  const HCHANNEL channel = sample ? state.nextHandle++ : 0;
  Log("SamplePlay3DEx", sample, static_cast<uint64_t>(volume));
  return channel;
}
BOOL WINAPI BASS_SampleStop(HSAMPLE sample) {
  Log("SampleStop", sample);
  return sample != 0;
}
}
