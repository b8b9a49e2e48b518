// Access to the stand-in audio library's state and call log from the tests.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "bass_standin_state.h"

// The state of the BASS.dll loaded beside the test program; fails the test when it is not the
// stand-in.
inline BassStandinState& Standin() {
  const auto function = reinterpret_cast<BassStandinStateFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("BASS.dll"), kBassStandinStateExport)));
  if (!function) {
    static BassStandinState missing;
    ADD_FAILURE() << "BASS.dll beside the test program is not the stand-in";
    return missing;
  }
  return *function();
}

// Puts the stand-in back to its first answers and empties its log.
inline void ResetStandin() {
  BassStandinState& state = Standin();
  state.initSucceeds = 1;
  state.initError = 0;
  state.masterVolume = 60;
  state.streamPosition = 0;
  state.streamLength = 1000;
  state.initialised = 0;
  state.nextHandle = 100;
  state.callCount = 0;
}

inline void ClearLog() { Standin().callCount = 0; }

// The names of the calls logged so far, in order.
inline std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  const BassStandinState& state = Standin();
  for (int i = 0; i < state.callCount; ++i) names.emplace_back(state.calls[i].name);
  return names;
}

// The calls of one function logged so far, in order.
inline std::vector<BassCall> CallsOf(const std::string& name) {
  std::vector<BassCall> calls;
  const BassStandinState& state = Standin();
  for (int i = 0; i < state.callCount; ++i) {
    if (name == state.calls[i].name) calls.push_back(state.calls[i]);
  }
  return calls;
}
