#pragma once
#include <windows.h>
#include <d3d8.h>
#include <cstdint>

class LogFile;

inline constexpr int kMaxAdapters = 10;
inline constexpr int kMaxAdapterModes = 150;
inline constexpr int kMaxEnumeratedModes = 100;
inline constexpr int kMaxEnumeratedFormats = 20;
inline constexpr int kMultisampleTypeCount = 16;
inline constexpr uint32_t kDirect3DSdkVersion = 120;

// The multisample types the catalog knows, in list order (type 1 is not among them).
inline constexpr D3DMULTISAMPLE_TYPE kMultisampleTypes[kMultisampleTypeCount] = {
    D3DMULTISAMPLE_NONE,       D3DMULTISAMPLE_2_SAMPLES,  D3DMULTISAMPLE_3_SAMPLES,  D3DMULTISAMPLE_4_SAMPLES,
    D3DMULTISAMPLE_5_SAMPLES,  D3DMULTISAMPLE_6_SAMPLES,  D3DMULTISAMPLE_7_SAMPLES,  D3DMULTISAMPLE_8_SAMPLES,
    D3DMULTISAMPLE_9_SAMPLES,  D3DMULTISAMPLE_10_SAMPLES, D3DMULTISAMPLE_11_SAMPLES, D3DMULTISAMPLE_12_SAMPLES,
    D3DMULTISAMPLE_13_SAMPLES, D3DMULTISAMPLE_14_SAMPLES, D3DMULTISAMPLE_15_SAMPLES, D3DMULTISAMPLE_16_SAMPLES};

// 32 for the two 32-bit display formats, 16 for every other format.
inline uint32_t BitCountOfFormat(D3DFORMAT format) {
  return (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) ? 32u : 16u;
}

struct ModeRecord {
  uint32_t width;
  uint32_t height;
  D3DFORMAT format;
};

struct AdapterRecord {
  D3DADAPTER_IDENTIFIER8 identifier;
  D3DCAPS8 caps;
  const char* description;  // always "HAL"
  int32_t windowedCapable;  // always 0
  uint32_t modeCount;
  ModeRecord modes[kMaxAdapterModes];  // sorted by width, then height
  uint32_t currentMode;
  int32_t windowed;
  D3DMULTISAMPLE_TYPE multisampleType;
  int32_t multisampleSupported[kMultisampleTypeCount];
  D3DFORMAT depthFormat;
  int32_t d16Supported;
  int32_t d24x8Supported;
  int32_t d32Supported;
};

// The summary of the current choice.
struct DeviceSettings {
  int32_t changed;
  uint32_t width;
  uint32_t height;
  D3DFORMAT backBufferFormat;
  D3DFORMAT depthFormat;
  D3DMULTISAMPLE_TYPE multisampleType;
  int32_t windowed;
};

// The Direct3D 8 adapter catalog: adapters, display modes, depth formats and multisample types.
// The configurator builds the same catalog with HALDEN_CONFIGURATOR_CATALOG defined: it writes
// no log, queries the driver's WHQL level and has no dialog lists or settings files.
class DeviceEnumeration {
 public:
  DeviceEnumeration();

  int32_t CreateDirect3D();
  int32_t EnumerateAdapters();
  static int CompareModes(const void* a, const void* b);
  void UpdateDeviceSettings();
  void SelectDeviceSettings(uint32_t width, uint32_t height, uint32_t bitCount, uint32_t multisampleType);
  int32_t ShowDirect3DError(int32_t code, int32_t mode);
#ifndef HALDEN_CONFIGURATOR_CATALOG
  // Fills the antialiasing (1047) and display-mode (1011) combo boxes of a dialog.
  void FillDialogLists(HWND dialog);
  // A text store of the current choice: read from "game.ini", written to "game.txt".
  int32_t ReadSettingsFile();
  void ApplyDefaultSettings();
  int32_t WriteSettingsFile();
#endif

  DeviceSettings deviceSettings{};
  AdapterRecord adapters[kMaxAdapters]{};
  uint32_t adapterCount = 0;
  uint32_t currentAdapter = 0;
  IDirect3D8* direct3D = nullptr;
  LogFile* log = nullptr;  // borrowed; set by the owner

 private:
  void WriteLog(const char* text);
};
