// The exported calls of "BASS.dll" (see bass.def for the export table; the stop call is also
// ordinal 31).
#include "bass_audio.h"

#include "audio_library.h"

using namespace audio;

extern "C" {

BOOL WINAPI BASS_Init(int device, DWORD /*frequency: each stream plays at its own rate*/, DWORD flags, HWND /*window*/,
                      const GUID* /*classId*/) {
  return InitDevice(device, flags);
}

int WINAPI BASS_ErrorGetCode(void) { return LastError(); }
BOOL WINAPI BASS_Start(void) { return StartOutput(); }
BOOL WINAPI BASS_Stop(void) { return StopOutput(); }
BOOL WINAPI BASS_Free(void) { return FreeDevice(); }
DWORD WINAPI BASS_GetVolume(void) { return MasterVolume(); }
BOOL WINAPI BASS_SetVolume(DWORD volume) { return SetMasterVolume(volume); }

// The output is plain stereo: the 3D settings are accepted and have no audible effect.
BOOL WINAPI BASS_Set3DFactors(float, float, float) { return IsInitialised(); }
void WINAPI BASS_Apply3D(void) {}

HSTREAM WINAPI BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD offset, DWORD length, DWORD /*flags*/) {
  return CreateFileStream(fromMemory != FALSE, file, offset, length);
}

BOOL WINAPI BASS_StreamFree(HSTREAM stream) { return FreeStream(stream); }
BOOL WINAPI BASS_StreamPreBuf(HSTREAM stream) { return PrepareStream(stream); }
BOOL WINAPI BASS_StreamPlay(HSTREAM stream, BOOL flush, DWORD /*flags*/) { return PlayStream(stream, flush != FALSE); }
QWORD WINAPI BASS_StreamGetLength(HSTREAM stream) { return StreamLength(stream); }

BOOL WINAPI BASS_ChannelStop(DWORD channel) { return StopStream(channel); }
BOOL WINAPI BASS_ChannelPause(DWORD channel) { return PauseStream(channel); }
BOOL WINAPI BASS_ChannelResume(DWORD channel) { return ResumeStream(channel); }
QWORD WINAPI BASS_ChannelGetPosition(DWORD channel) { return StreamPosition(channel); }

BOOL WINAPI BASS_ChannelSetAttributes(DWORD channel, int /*frequency*/, int volume, int /*pan*/) {
  return SetStreamVolume(channel, volume);
}

BOOL WINAPI BASS_ChannelSet3DPosition(DWORD channel, const BassVector3*, const BassVector3*, const BassVector3*) {
  return CheckStream(channel);
}

// Samples: nothing in either program loads one, so this library has none; the calls fail softly.
HSAMPLE WINAPI BASS_SampleLoad(BOOL, const void*, DWORD, DWORD, DWORD, DWORD) {
  if (IsInitialised()) SetLastAudioError(BASS_ERROR_NOTAVAIL);
  return 0;
}

static BOOL NoSuchSample() {
  if (IsInitialised()) SetLastAudioError(BASS_ERROR_HANDLE);
  return FALSE;
}

BOOL WINAPI BASS_SampleFree(HSAMPLE) { return NoSuchSample(); }
BOOL WINAPI BASS_SampleGetInfo(HSAMPLE, BassSampleInfo*) { return NoSuchSample(); }
BOOL WINAPI BASS_SampleSetInfo(HSAMPLE, const BassSampleInfo*) { return NoSuchSample(); }
HCHANNEL WINAPI BASS_SamplePlayEx(HSAMPLE, DWORD, int, int, int, BOOL) { return NoSuchSample(); }
HCHANNEL WINAPI BASS_SamplePlay3DEx(HSAMPLE, const BassVector3*, const BassVector3*, const BassVector3*, DWORD, int,
                                    int, BOOL) {
  return NoSuchSample();
}
BOOL WINAPI BASS_SampleStop(HSAMPLE) { return NoSuchSample(); }

}  // extern "C"
