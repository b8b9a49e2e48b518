// The state that the stand-in audio library shares with the music tests: what its calls give
// back, and the log of every call made to it.
#pragma once

#include <cstdint>

struct BassCall {
  char name[32];    // the function, without its "BASS_" prefix
  uint64_t value;   // the first number passed (handle, volume, device), 0 when none
  uint64_t value2;  // the second number passed (frequency, flags), 0 when none
  char text[260];   // the path passed to a create call
};

inline constexpr int kMaxBassCalls = 4096;

struct BassStandinState {
  int initSucceeds = 1;          // BASS_Init's result
  int initError = 0;             // BASS_ErrorGetCode after a failed BASS_Init
  uint32_t masterVolume = 60;    // what BASS_GetVolume gives
  uint64_t streamPosition = 0;   // position of every live stream (set to 0 by each create)
  uint64_t streamLength = 1000;  // length of every live stream
  int initialised = 0;           // 1 between a successful BASS_Init and BASS_Free
  uint32_t nextHandle = 100;
  int callCount = 0;
  BassCall calls[kMaxBassCalls];
};

// Exported by the stand-in: its one state record.
using BassStandinStateFunction = BassStandinState* (*)();
inline constexpr char kBassStandinStateExport[] = "StandinState";
