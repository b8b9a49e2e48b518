// Opening, volume and closing of the audio library.
#include "sound_manager.h"

#include <bass_audio.h>

namespace {
constexpr int kFirstOutputDevice = 1;
constexpr DWORD kOutputFrequency = 44100;
}  // namespace

int32_t SoundManager::Init(HWND window) {
  if (BASS_Init(kFirstOutputDevice, kOutputFrequency, BASS_DEVICE_3D, window, nullptr)) {
    BASS_Start();
    savedMasterVolume = static_cast<uint8_t>(BASS_GetVolume());
    SetVolume(volume);
  } else if (BASS_ErrorGetCode() == BASS_ERROR_NO3D) {
    // The library stays closed; every later call of it fails softly.
    use3D = 0;
  } else {
    enabled = 0;
  }
  BASS_Set3DFactors(1.0f, 1.0f, 1.0f);
  return 0;
}

int32_t SoundManager::SetVolume(uint32_t newVolume) {
  if (!enabled) return 0;
  volume = static_cast<uint8_t>(newVolume);
  BASS_SetVolume(volume);
  return 0;
}

int32_t SoundManager::Shutdown() {
  if (!enabled) return 0;
  SetVolume(savedMasterVolume);
  for (int32_t i = 0; i < sampleCount; ++i) BASS_SampleFree(samples[i].handle);
  BASS_Stop();
  BASS_Free();
  return 0;
}
