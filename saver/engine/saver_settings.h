#pragma once
#include <cstdint>

// Registry keys shared by the saver and the configurator.
inline constexpr char kSettingsKey[] = "Software\\Quillmark\\Orvanta 3D\\Savers\\Halden";
inline constexpr char kCarsKey[] = "Software\\Quillmark\\Orvanta 3D\\Cars";
inline constexpr int kPathSize = 260;

// The saver's settings record, with its defaults.
struct SaverSettings {
  int32_t ShowHelp = 1;
  int32_t ShowFPS = 0;
  int32_t VSYNC = 0;
  int32_t ExitOnMouseMove = 0;
  int32_t ShowTime = 1;
  int32_t Music = 1;
  int32_t SFX = 1;
  int32_t MusicVolume = 100;
  int32_t Width = 800;
  int32_t Height = 600;
  int32_t BitCount = 32;
  int32_t FSAA = 0;
  int32_t UseDesktopSettings = 1;
  uint8_t DigClock_24H = 1;
  uint8_t GmCntrl = 100;
  uint8_t CCar = 0;
};

inline constexpr SaverSettings kDefaultSaverSettings{};

// The per-car record of both programs.
struct CarRecord {
  char Path[kPathSize];
  uint32_t Color;
  uint32_t WColor;
  uint8_t Transp;
  uint8_t Enabled;
  char Name[326];
};

inline constexpr CarRecord kCarRecordTemplate = {{}, 0xFF00145Au, 0x50000000u, 40, 0, {}};
