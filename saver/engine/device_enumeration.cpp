// The Direct3D 8 adapter catalog. Built twice: for the saver (logs through the borrowed log,
// identifier without the WHQL level, dialog lists and settings files included) and, with
// HALDEN_CONFIGURATOR_CATALOG defined, for the configurator (no log, WHQL level queried).
#include "device_enumeration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "direct3d_errors.h"
#ifndef HALDEN_CONFIGURATOR_CATALOG
#include "log_file.h"
#endif

namespace {
// Depth formats tried on every usable format; DepthFlag maps each one to a flag in the record.
constexpr D3DFORMAT kDepthFormats[3] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};

#ifdef HALDEN_CONFIGURATOR_CATALOG
constexpr DWORD kIdentifierFlags = 0;
#else
constexpr DWORD kIdentifierFlags = D3DENUM_NO_WHQL_LEVEL;
#endif

// The distinct qualifying modes and formats of one adapter while it is enumerated.
struct CollectedModes {
  D3DDISPLAYMODE modes[kMaxEnumeratedModes];
  uint32_t modeCount = 0;
  D3DFORMAT formats[kMaxEnumeratedFormats];
  bool formatUsable[kMaxEnumeratedFormats];
  uint32_t formatCount = 0;

  int FormatIndex(D3DFORMAT format) const {
    for (uint32_t i = 0; i < formatCount; ++i) {
      if (formats[i] == format) return static_cast<int>(i);
    }
    return -1;
  }

  // Refresh rate is ignored, so modes that differ only in refresh rate count as one.
  bool HasMode(const D3DDISPLAYMODE& mode) const {
    for (uint32_t i = 0; i < modeCount; ++i) {
      if (modes[i].Width == mode.Width && modes[i].Height == mode.Height && modes[i].Format == mode.Format) return true;
    }
    return false;
  }

  // Appends a mode (refresh rate dropped) and its format. A mode beyond the capacities, or one
  // whose new format no longer fits, is left out.
  void Add(const D3DDISPLAYMODE& mode) {
    if (HasMode(mode) || modeCount >= static_cast<uint32_t>(kMaxEnumeratedModes)) return;
    if (FormatIndex(mode.Format) < 0) {
      if (formatCount >= static_cast<uint32_t>(kMaxEnumeratedFormats)) return;
      formats[formatCount] = mode.Format;
      // Marked unusable until EnumerateAdapters checks the format on the adapter.
      formatUsable[formatCount] = false;
      ++formatCount;
    }
    modes[modeCount] = mode;
    modes[modeCount].RefreshRate = 0;
    ++modeCount;
  }
};

// Any format other than D16 and D24X8 maps to the D32 flag.
int32_t* DepthFlag(AdapterRecord& record, D3DFORMAT format) {
  if (format == D3DFMT_D16) return &record.d16Supported;
  if (format == D3DFMT_D24X8) return &record.d24x8Supported;
  return &record.d32Supported;
}

// Chooses the record's current mode by size and bit count; false when no mode matches.
bool ChooseMode(AdapterRecord& record, uint32_t width, uint32_t height, uint32_t bitCount) {
  // Takes the first match in the record's sorted order; with no match, currentMode keeps its
  // value.
  for (uint32_t j = 0; j < record.modeCount; ++j) {
    const ModeRecord& mode = record.modes[j];
    if (mode.width == width && mode.height == height && BitCountOfFormat(mode.format) == bitCount) {
      record.currentMode = j;
      return true;
    }
  }
  return false;
}

// Chooses the record's multisample type when the list has it and the adapter supports it.
void ChooseMultisampleType(AdapterRecord& record, uint32_t type) {
  // With no match, or an unsupported type, the previous multisample type stays.
  for (int k = 0; k < kMultisampleTypeCount; ++k) {
    if (static_cast<uint32_t>(kMultisampleTypes[k]) == type && record.multisampleSupported[k] != 0) {
      record.multisampleType = kMultisampleTypes[k];
      return;
    }
  }
}
}  // namespace

DeviceEnumeration::DeviceEnumeration() = default;

void DeviceEnumeration::WriteLog(const char* text) {
#ifdef HALDEN_CONFIGURATOR_CATALOG
  (void)text;
#else
  if (log != nullptr) log->WriteLine(text);
#endif
}

int32_t DeviceEnumeration::CreateDirect3D() {
  using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
  CreateFunction create = nullptr;
  // The library is loaded at run time; a failed load or a missing export both end up as the
  // no-Direct3D error.
  HMODULE library = LoadLibraryA("d3d8.dll");
  if (library != nullptr) {
    create = reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate8")));
  }
  direct3D = create != nullptr ? create(kDirect3DSdkVersion) : nullptr;
  // ShowDirect3DError returns its code, so the failure is both shown and returned.
  if (direct3D == nullptr) return ShowDirect3DError(kErrorNoDirect3D, 1);
  WriteLog("\xD1reate D3D complete");

  const int32_t result = EnumerateAdapters();
  if (result != 0) {
    WriteLog("Cant Enumerate Device List");
    // On failure the interface is released and cleared, leaving no half-built catalog in use.
    direct3D->Release();
    direct3D = nullptr;
    return ShowDirect3DError(result, 1);
  }
  WriteLog("Enumerate Device List complete");
  return 0;
}

int32_t DeviceEnumeration::EnumerateAdapters() {
  // One scratch collection serves every adapter; its counts are reset for each ordinal.
  CollectedModes* collected = new CollectedModes();
  const UINT ordinals = direct3D->GetAdapterCount();
  // adapterCount advances only for an adapter that is kept, so a rejected adapter's slot is reused
  // by the next ordinal.
  for (UINT ordinal = 0; ordinal < ordinals && adapterCount < static_cast<uint32_t>(kMaxAdapters); ++ordinal) {
    AdapterRecord& record = adapters[adapterCount];
    direct3D->GetAdapterIdentifier(ordinal, kIdentifierFlags, &record.identifier);

    collected->modeCount = 0;
    collected->formatCount = 0;
    const UINT modeCount = direct3D->GetAdapterModeCount(ordinal);
    for (UINT m = 0; m < modeCount; ++m) {
      D3DDISPLAYMODE mode{};
      if (FAILED(direct3D->EnumAdapterModes(ordinal, m, &mode))) continue;
      // Modes smaller than 640 by 400 never reach the catalog.
      if (mode.Width < 640 || mode.Height < 400) continue;
      collected->Add(mode);
    }
    // Sorted by width, then height; modes of equal size but different formats keep no defined
    // order between them.
    std::qsort(collected->modes, collected->modeCount, sizeof(D3DDISPLAYMODE), CompareModes);

    direct3D->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &record.caps);
    record.description = "HAL";
    record.windowedCapable = 0;
    record.modeCount = 0;
    record.currentMode = 0;
    record.windowed = 0;
    record.multisampleType = D3DMULTISAMPLE_NONE;
    record.d16Supported = record.d24x8Supported = record.d32Supported = 0;
    std::memset(record.multisampleSupported, 0, sizeof(record.multisampleSupported));

    // Each format must work as both display and back-buffer format in full screen. The depth and
    // multisample flags are adapter-wide: set when any usable format supports them.
    for (uint32_t f = 0; f < collected->formatCount; ++f) {
      const D3DFORMAT format = collected->formats[f];
      collected->formatUsable[f] = false;
      if (FAILED(direct3D->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, format, format, FALSE))) continue;
      collected->formatUsable[f] = true;
      for (D3DFORMAT depth : kDepthFormats) {
        if (SUCCEEDED(direct3D->CheckDeviceFormat(ordinal, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL,
                                                  D3DRTYPE_SURFACE, depth)) &&
            SUCCEEDED(direct3D->CheckDepthStencilMatch(ordinal, D3DDEVTYPE_HAL, format, format, depth))) {
          *DepthFlag(record, depth) = 1;
        }
      }
      for (int k = 0; k < kMultisampleTypeCount; ++k) {
        if (SUCCEEDED(
                direct3D->CheckDeviceMultiSampleType(ordinal, D3DDEVTYPE_HAL, format, FALSE, kMultisampleTypes[k]))) {
          record.multisampleSupported[k] = 1;
        }
      }
    }

    // Only modes whose format passed CheckDeviceType are copied, in sorted order, up to
    // kMaxAdapterModes.
    for (uint32_t m = 0; m < collected->modeCount && record.modeCount < static_cast<uint32_t>(kMaxAdapterModes); ++m) {
      const D3DDISPLAYMODE& mode = collected->modes[m];
      const int formatIndex = collected->FormatIndex(mode.Format);
      if (formatIndex < 0 || !collected->formatUsable[formatIndex]) continue;
      record.modes[record.modeCount++] = {mode.Width, mode.Height, mode.Format};
    }
    // An adapter with no usable mode is not counted.
    if (record.modeCount > 0) ++adapterCount;
  }
  delete collected;

  if (adapterCount == 0) return kErrorNoCompatibleDevices;
  currentAdapter = 0;
  AdapterRecord& first = adapters[0];
  first.currentMode = 0;
  first.multisampleType = D3DMULTISAMPLE_NONE;
  first.windowed = 0;
  // Prefers D32, then D24X8, else D16.
  first.depthFormat = first.d32Supported != 0 ? D3DFMT_D32 : first.d24x8Supported != 0 ? D3DFMT_D24X8 : D3DFMT_D16;
  UpdateDeviceSettings();
  return 0;
}

// Compares only the size; the format never breaks a tie.
int DeviceEnumeration::CompareModes(const void* a, const void* b) {
  const D3DDISPLAYMODE& left = *static_cast<const D3DDISPLAYMODE*>(a);
  const D3DDISPLAYMODE& right = *static_cast<const D3DDISPLAYMODE*>(b);
  if (left.Width < right.Width) return -1;
  if (left.Width > right.Width) return 1;
  if (left.Height < right.Height) return -1;
  if (left.Height > right.Height) return 1;
  return 0;
}

// Copies the current adapter and mode into deviceSettings and sets changed only when some field
// actually differs; out-of-range indices fall back to entry 0.
void DeviceEnumeration::UpdateDeviceSettings() {
  deviceSettings.changed = 0;
  const AdapterRecord& record = adapters[currentAdapter < static_cast<uint32_t>(kMaxAdapters) ? currentAdapter : 0];
  const uint32_t modeIndex = record.currentMode < static_cast<uint32_t>(kMaxAdapterModes) ? record.currentMode : 0;
  const ModeRecord& mode = record.modes[modeIndex];
  // A generic lambda, so each field is compared and assigned with its own type.
  auto update = [this](auto& field, auto value) {
    if (field != value) {
      field = value;
      deviceSettings.changed = 1;
    }
  };
  update(deviceSettings.depthFormat, record.depthFormat);
  update(deviceSettings.multisampleType, record.multisampleType);
  update(deviceSettings.backBufferFormat, mode.format);
  update(deviceSettings.height, mode.height);
  update(deviceSettings.width, mode.width);
  update(deviceSettings.windowed, record.windowed);
}

// Multisample type and mode are chosen independently; either one keeps its previous value when
// nothing matches.
void DeviceEnumeration::SelectDeviceSettings(uint32_t width, uint32_t height, uint32_t bitCount,
                                             uint32_t multisampleType) {
  if (currentAdapter < static_cast<uint32_t>(kMaxAdapters)) {
    AdapterRecord& record = adapters[currentAdapter];
    ChooseMultisampleType(record, multisampleType);
    ChooseMode(record, width, height, bitCount);
  }
  UpdateDeviceSettings();
}

// The mode argument is ignored; the error is logged, shown in a message box and returned so
// callers can pass it on.
int32_t DeviceEnumeration::ShowDirect3DError(int32_t code, int32_t mode) {
  (void)mode;
  char text[kDirect3DErrorTextSize];
  FormatDirect3DError(code, text);
  WriteLog(text);
  MessageBoxA(nullptr, text, "Error!", MB_ICONERROR);
  return code;
}

#ifndef HALDEN_CONFIGURATOR_CATALOG
namespace {
// Identifiers of the two combo boxes that FillDialogLists fills.
constexpr int kAntialiasingList = 1047;
constexpr int kDisplayModeList = 1011;

// Gives a format only when code equals one of the three depth format values; otherwise
// D3DFMT_UNKNOWN, which leaves the record's depth format unchanged.
D3DFORMAT DepthFormatOfCode(int code) {
  if (code == D3DFMT_D16 || code == D3DFMT_D24X8 || code == D3DFMT_D32) return static_cast<D3DFORMAT>(code);
  return D3DFMT_UNKNOWN;
}
}  // namespace

void DeviceEnumeration::FillDialogLists(HWND dialog) {
  AdapterRecord& record = adapters[currentAdapter < static_cast<uint32_t>(kMaxAdapters) ? currentAdapter : 0];
  char text[64];

  SendDlgItemMessageA(dialog, kAntialiasingList, CB_RESETCONTENT, 0, 0);
  LPARAM position = 0;
  // Only supported types are listed; item data counts the listed entries, so it is a position in
  // the list and not k.
  for (int k = 0; k < kMultisampleTypeCount; ++k) {
    if (record.multisampleSupported[k] == 0) continue;
    if (k == 0) {
      std::snprintf(text, sizeof(text), "None");
    } else {
      std::snprintf(text, sizeof(text), "%i samples", k + 1);
    }
    const LRESULT item =
        SendDlgItemMessageA(dialog, kAntialiasingList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, kAntialiasingList, CB_SETITEMDATA, static_cast<WPARAM>(item), position++);
    if (kMultisampleTypes[k] == record.multisampleType) {
      SendDlgItemMessageA(dialog, kAntialiasingList, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    }
  }

  SendDlgItemMessageA(dialog, kDisplayModeList, CB_RESETCONTENT, 0, 0);
  // Item data is the mode's index in record.modes; every format that is not 32 bits is labelled as
  // 16 bits.
  for (uint32_t j = 0; j < record.modeCount; ++j) {
    const ModeRecord& mode = record.modes[j];
    std::snprintf(text, sizeof(text), "%ld x %ld %s", static_cast<long>(mode.width), static_cast<long>(mode.height),
                  BitCountOfFormat(mode.format) == 32 ? "32 bits" : "16 bits");
    const LRESULT item = SendDlgItemMessageA(dialog, kDisplayModeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, kDisplayModeList, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(j));
    if (j == record.currentMode)
      SendDlgItemMessageA(dialog, kDisplayModeList, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  }
  UpdateDeviceSettings();
}

int32_t DeviceEnumeration::WriteSettingsFile() {
  // Returns 1 when the file cannot be opened for writing; an existing file is overwritten.
  FILE* file = std::fopen("game.txt", "w");
  if (file == nullptr) return 1;
  const DeviceSettings& chosen = deviceSettings;
  // Any depth format other than D16 and D24X8 is written as 32.
  const int depthBits = chosen.depthFormat == D3DFMT_D16 ? 16 : chosen.depthFormat == D3DFMT_D24X8 ? 24 : 32;
  std::fprintf(file, "FullScreen=%s\n", chosen.windowed != 0 ? "0" : "1");
  std::fprintf(file, "Heigth=%i\n", static_cast<int>(chosen.height));
  std::fprintf(file, "Width=%i\n", static_cast<int>(chosen.width));
  std::fprintf(file, "BitCount=%i\n", static_cast<int>(BitCountOfFormat(chosen.backBufferFormat)));
  std::fprintf(file, "ZBuffer_Depth=%i\n", depthBits);
  // The multisample type is written as its numeric enum value.
  std::fprintf(file, "MultiSampleType=%i\n", static_cast<int>(chosen.multisampleType));
  std::fclose(file);
  return 0;
}

// Defaults: full screen, 2 samples and D24X8 when supported, 800 by 600 at 32 bits when listed;
// each unmet choice keeps the current one, and the result is written out.
void DeviceEnumeration::ApplyDefaultSettings() {
  if (currentAdapter < static_cast<uint32_t>(kMaxAdapters)) {
    AdapterRecord& record = adapters[currentAdapter];
    record.windowed = 0;
    ChooseMultisampleType(record, D3DMULTISAMPLE_2_SAMPLES);
    if (record.d24x8Supported != 0) record.depthFormat = D3DFMT_D24X8;
    ChooseMode(record, 800, 600, 32);
  }
  UpdateDeviceSettings();
  WriteSettingsFile();
}

int32_t DeviceEnumeration::ReadSettingsFile() {
  FILE* file = std::fopen("game.ini", "r");
  if (file == nullptr) {
    // A missing file is not an error: the defaults are applied and saved.
    ApplyDefaultSettings();
    return 0;
  }
  // Up to six whitespace-separated words are read in a fixed order; %79s bounds each to its
  // 80-byte slot, and words left unread stay empty.
  char words[6][80] = {};
  for (auto& word : words) {
    if (std::fscanf(file, "%79s", word) != 1) break;
  }
  std::fclose(file);

  // Each word is matched against its own key; a word that does not match leaves its default, and a
  // width or height of 0 matches no mode, keeping the current one.
  int fullScreen = 1;
  int height = 0, width = 0, bitCount = 0, depth = 0, multisample = 0;
  std::sscanf(words[0], "FullScreen=%i", &fullScreen);
  std::sscanf(words[1], "Heigth=%d", &height);
  std::sscanf(words[2], "Width=%d", &width);
  std::sscanf(words[3], "BitCount=%d", &bitCount);
  std::sscanf(words[4], "ZBuffer_Depth=%d", &depth);
  std::sscanf(words[5], "MultiSampleType=%d", &multisample);

  if (currentAdapter < static_cast<uint32_t>(kMaxAdapters)) {
    AdapterRecord& record = adapters[currentAdapter];
    // Values other than 0 and 1 leave the windowed flag unchanged.
    if (fullScreen == 1) record.windowed = 0;
    if (fullScreen == 0) record.windowed = 1;
    ChooseMultisampleType(record, static_cast<uint32_t>(multisample));
    const D3DFORMAT depthFormat = DepthFormatOfCode(depth);
    // A depth format is taken only when the adapter supports it.
    if (depthFormat != D3DFMT_UNKNOWN && *DepthFlag(record, depthFormat) != 0) record.depthFormat = depthFormat;
    ChooseMode(record, static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(bitCount));
  }
  UpdateDeviceSettings();
  return 0;
}
#endif
