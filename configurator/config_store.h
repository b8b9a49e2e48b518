// The configurator's settings block, its car table and the start snapshots, read from and
// written to the registry (the encodings are those of the saver's settings, registry_values.h).
#pragma once
#include <windows.h>

#include <cstdint>

#include "saver_settings.h"

inline constexpr int kCarCount = 11;

// Every value the saver reads, except "CCar", with the configurator's defaults.
struct TConfigSettings {
  uint8_t ShowHelp = 1;
  uint8_t ShowFPS = 0;
  uint8_t VSYNC = 0;
  uint8_t MusRand = 0;
  uint8_t ExitOnMouseMove = 0;
  uint8_t ShowTime = 1;
  uint8_t Music = 1;
  uint8_t SFX = 1;
  int32_t MusicVolume = 100;
  int32_t Width = 800;
  int32_t Height = 600;
  int32_t BitCount = 32;
  int32_t FSAA = 0;
  uint8_t UseDesktopSettings = 1;
  uint8_t DigClock_24H = 1;
  int32_t GmCntrl = 100;
  int32_t CamHeight = 20;
  int32_t CamDistance = 70;
  uint32_t CamType = 0;
  int32_t CamSpeed = 30;
  char Car[kPathSize] = {};
};

extern TConfigSettings ConfigSettings;
extern uint8_t FormReady;  // 1 once the form has finished its start-up
extern CarRecord carRecords[kCarCount];
extern int32_t carOrder[kCarCount];
// Whether LoadCarList found the per-machine cars key; without it no car key is written.
extern bool carListLoaded;
extern char installFolder[kPathSize];
extern TConfigSettings settingsSnapshot;
extern CarRecord carSnapshot[kCarCount];

// The name of car i of the built-in car list.
const char* BuiltInCarName(int index);

// Writes ConfigSettings and the car keys to the per-user registry.
void SaveSettings();

// True when the path names an existing file or folder.
bool FileExists(const char* path);

// Everything above back to its state at program start (for a fresh form in the same process).
void ResetConfiguratorStore();
