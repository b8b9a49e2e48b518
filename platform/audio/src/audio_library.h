// The state behind the exported calls: the output device, the master volume, the table of
// streams and the last error. Every call takes the library's lock; the players' threads never do.
#pragma once

#include <windows.h>

#include <cstdint>

namespace audio {

// Returned values of a failed length or position query and of a failed volume query.
constexpr uint64_t kNoPosition = ~uint64_t(0);
constexpr uint32_t kNoVolume = ~uint32_t(0);

int LastError();
void SetLastAudioError(int code);

bool InitDevice(int device, uint32_t flags);
bool FreeDevice();
bool StartOutput();
bool StopOutput();
uint32_t MasterVolume();
bool SetMasterVolume(uint32_t volume);
bool IsInitialised();  // sets the "not initialised" error when it is not

uint32_t CreateFileStream(bool fromMemory, const void* file, uint32_t offset, uint32_t length);
bool FreeStream(uint32_t handle);
bool PrepareStream(uint32_t handle);
bool PlayStream(uint32_t handle, bool flush);
bool StopStream(uint32_t handle);
bool PauseStream(uint32_t handle);
bool ResumeStream(uint32_t handle);
uint64_t StreamLength(uint32_t handle);
uint64_t StreamPosition(uint32_t handle);
bool SetStreamVolume(uint32_t handle, int volume);
bool CheckStream(uint32_t handle);

}  // namespace audio
