#include "bass_audio.h"

namespace {
int lastError = BASS_ERROR_INIT;
BOOL Fail(int code) { lastError = code; return FALSE; }
}

extern "C" {
BOOL WINAPI BASS_Init(int, DWORD, DWORD, HWND, const GUID*) { return Fail(BASS_ERROR_DEVICE); }
int WINAPI BASS_ErrorGetCode(void) { return lastError; }
BOOL WINAPI BASS_Start(void) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_Stop(void) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_Free(void) { return Fail(BASS_ERROR_INIT); }
DWORD WINAPI BASS_GetVolume(void) { Fail(BASS_ERROR_INIT); return DWORD(-1); }
BOOL WINAPI BASS_SetVolume(DWORD) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_Set3DFactors(float, float, float) { return Fail(BASS_ERROR_INIT); }
void WINAPI BASS_Apply3D(void) {}
HSTREAM WINAPI BASS_StreamCreateFile(BOOL, const void*, DWORD, DWORD, DWORD) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_StreamFree(HSTREAM) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_StreamPreBuf(HSTREAM) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_StreamPlay(HSTREAM, BOOL, DWORD) { return Fail(BASS_ERROR_INIT); }
QWORD WINAPI BASS_StreamGetLength(HSTREAM) { Fail(BASS_ERROR_INIT); return QWORD(-1); }
BOOL WINAPI BASS_ChannelStop(DWORD) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_ChannelPause(DWORD) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_ChannelResume(DWORD) { return Fail(BASS_ERROR_INIT); }
QWORD WINAPI BASS_ChannelGetPosition(DWORD) { Fail(BASS_ERROR_INIT); return QWORD(-1); }
BOOL WINAPI BASS_ChannelSetAttributes(DWORD, int, int, int) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_ChannelSet3DPosition(DWORD, const BassVector3*, const BassVector3*, const BassVector3*) { return Fail(BASS_ERROR_INIT); }
HSAMPLE WINAPI BASS_SampleLoad(BOOL, const void*, DWORD, DWORD, DWORD, DWORD) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_SampleFree(HSAMPLE) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_SampleGetInfo(HSAMPLE, BassSampleInfo*) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_SampleSetInfo(HSAMPLE, const BassSampleInfo*) { return Fail(BASS_ERROR_INIT); }
HCHANNEL WINAPI BASS_SamplePlayEx(HSAMPLE, DWORD, int, int, int, BOOL) { return Fail(BASS_ERROR_INIT); }
HCHANNEL WINAPI BASS_SamplePlay3DEx(HSAMPLE, const BassVector3*, const BassVector3*, const BassVector3*, DWORD, int, int, BOOL) { return Fail(BASS_ERROR_INIT); }
BOOL WINAPI BASS_SampleStop(HSAMPLE) { return Fail(BASS_ERROR_INIT); }
}
