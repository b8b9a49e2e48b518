// The audio library both programs play their music through ("BASS.dll"): a device, streams of
// WAV, OGG and MP3 files decoded on threads of the library's own and played through waveOut,
// a master volume, and the sample calls the sound manager imports.
//
// Handles are 32-bit numbers; 0 means none. Lengths and positions are 64-bit byte counts of the
// decoded 16-bit PCM. Every call made before a successful BASS_Init, or after BASS_Free, fails
// softly: FALSE, 0 or -1, with BASS_ErrorGetCode telling why.
#pragma once

#include <windows.h>
#include <stdint.h>

#ifdef HALDEN_BUILDING_AUDIO
#define HALDEN_AUDIO_API __declspec(dllexport)
#else
#define HALDEN_AUDIO_API __declspec(dllimport)
#endif
#define BASSAPI HALDEN_AUDIO_API WINAPI

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t HSTREAM;   // a file stream
typedef uint32_t HSAMPLE;   // a loaded sample
typedef uint32_t HCHANNEL;  // a playing sample or a stream (streams are channels too)
typedef uint64_t QWORD;

// Error codes of BASS_ErrorGetCode.
enum {
  BASS_OK = 0,
  BASS_ERROR_MEM = 1,        // out of memory
  BASS_ERROR_FILEOPEN = 2,   // the file could not be opened
  BASS_ERROR_DRIVER = 3,     // the output device refused to open
  BASS_ERROR_HANDLE = 5,     // not a handle of a live stream or sample
  BASS_ERROR_FORMAT = 6,     // the decoded format cannot be played
  BASS_ERROR_INIT = 8,       // BASS_Init has not succeeded
  BASS_ERROR_ALREADY = 14,   // already initialised
  BASS_ERROR_ILLPARAM = 20,  // an argument is out of range
  BASS_ERROR_NO3D = 21,      // the output has no 3D support
  BASS_ERROR_DEVICE = 23,    // no such output device (or none at all)
  BASS_ERROR_NOTAVAIL = 37,  // the call is not available in this library
  BASS_ERROR_FILEFORM = 41,  // the file is not WAV, OGG or MP3, or is damaged
  BASS_ERROR_UNKNOWN = -1
};

// BASS_Init flags.
enum { BASS_DEVICE_3D = 4 };

// BASS_Init device numbers: 1 is the first output device, 2 the second, ...; -1 the default one.
enum { BASS_DEVICE_DEFAULT = -1 };

// Keep-the-default values of the play and attribute calls.
enum { BASS_KEEP_FREQUENCY = -1, BASS_KEEP_VOLUME = -1, BASS_KEEP_PAN = -101, BASS_KEEP_LOOP = -1 };

// A 3D vector (position, orientation, velocity).
typedef struct BassVector3 {
  float x, y, z;
} BassVector3;

// The record of BASS_SampleGetInfo and BASS_SampleSetInfo. The eighth and ninth fields are the
// minimum and maximum distances of a 3D sample.
typedef struct BassSampleInfo {
  DWORD frequency;     // default playback rate (Hz)
  DWORD volume;        // default volume 0..100
  int pan;             // default pan -100..100
  DWORD flags;         // the flags given at loading
  DWORD length;        // length in bytes
  DWORD maxPlaybacks;  // simultaneous playbacks
  DWORD mode3D;        // 3D processing mode
  float minDistance;   // 3D: minimum distance
  float maxDistance;   // 3D: maximum distance
  DWORD insideAngle;   // 3D cone
  DWORD outsideAngle;
  DWORD outsideVolume;
} BassSampleInfo;

// Device.
BOOL BASSAPI BASS_Init(int device, DWORD frequency, DWORD flags, HWND window, const GUID* classId);
int BASSAPI BASS_ErrorGetCode(void);
BOOL BASSAPI BASS_Start(void);
BOOL BASSAPI BASS_Stop(void);
BOOL BASSAPI BASS_Free(void);
DWORD BASSAPI BASS_GetVolume(void);  // 0..100, or (DWORD)-1 on failure
BOOL BASSAPI BASS_SetVolume(DWORD volume);
BOOL BASSAPI BASS_Set3DFactors(float distanceFactor, float rolloffFactor, float dopplerFactor);
void BASSAPI BASS_Apply3D(void);

// Streams.
HSTREAM BASSAPI BASS_StreamCreateFile(BOOL fromMemory, const void* file, DWORD offset, DWORD length, DWORD flags);
BOOL BASSAPI BASS_StreamFree(HSTREAM stream);
BOOL BASSAPI BASS_StreamPreBuf(HSTREAM stream);
BOOL BASSAPI BASS_StreamPlay(HSTREAM stream, BOOL flush, DWORD flags);
QWORD BASSAPI BASS_StreamGetLength(HSTREAM stream);  // (QWORD)-1 on failure

// Channels (streams and playing samples). BASS_ChannelStop is also exported at ordinal 31.
BOOL BASSAPI BASS_ChannelStop(DWORD channel);
BOOL BASSAPI BASS_ChannelPause(DWORD channel);
BOOL BASSAPI BASS_ChannelResume(DWORD channel);
QWORD BASSAPI BASS_ChannelGetPosition(DWORD channel);  // (QWORD)-1 on failure
BOOL BASSAPI BASS_ChannelSetAttributes(DWORD channel, int frequency, int volume, int pan);
BOOL BASSAPI BASS_ChannelSet3DPosition(DWORD channel, const BassVector3* position, const BassVector3* orientation,
                                       const BassVector3* velocity);

// Samples.
HSAMPLE BASSAPI BASS_SampleLoad(BOOL fromMemory, const void* file, DWORD offset, DWORD length, DWORD maxPlaybacks,
                                DWORD flags);
BOOL BASSAPI BASS_SampleFree(HSAMPLE sample);
BOOL BASSAPI BASS_SampleGetInfo(HSAMPLE sample, BassSampleInfo* info);
BOOL BASSAPI BASS_SampleSetInfo(HSAMPLE sample, const BassSampleInfo* info);
HCHANNEL BASSAPI BASS_SamplePlayEx(HSAMPLE sample, DWORD start, int frequency, int volume, int pan, BOOL loop);
HCHANNEL BASSAPI BASS_SamplePlay3DEx(HSAMPLE sample, const BassVector3* position, const BassVector3* orientation,
                                     const BassVector3* velocity, DWORD start, int frequency, int volume, BOOL loop);
BOOL BASSAPI BASS_SampleStop(HSAMPLE sample);

#ifdef __cplusplus
}
#endif
