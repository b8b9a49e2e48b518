// The saver's settings: read from and written to the per-user settings key, and the install
// folder from the per-machine key.
#include <cstring>

#include "registry_values.h"
#include "saver_application.h"

void SaverApplication::ReadSettings(SaverSettings& target) {
  HKEY key = nullptr;
  // RegCreateKeyExA creates the key when it is absent. When it fails, the target keeps its values
  // and only the install folder is read.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    ApplySwitch(ReadRegistryDword(key, "ShowFPS"), target.ShowFPS);
    // Any stored value but 1 shows the help and starts its slide; ShowTime below works the same
    // way with the clock.
    const bool helpShown = ReadRegistryDword(key, "ShowHelp") != 1;
    target.ShowHelp = helpShown ? 1 : 0;
    helpAnimating = helpShown;
    ApplySwitch(ReadRegistryDword(key, "DigClock_24H"), target.DigClock_24H);
    const uint32_t gamma = ReadRegistryDword(key, "GmCntrl");
    // A 0 keeps the default of 100; otherwise only the low byte is kept, so 0x164 becomes 0x64
    // (100).
    if (gamma != 0) target.GmCntrl = static_cast<uint8_t>(gamma & 0xFF);
    const bool clockShown = ReadRegistryDword(key, "ShowTime") != 1;
    target.ShowTime = clockShown ? 1 : 0;
    clockAnimating = clockShown;
    ApplySwitch(ReadRegistryDword(key, "ExitOnMouseMove"), target.ExitOnMouseMove);
    ApplySwitch(ReadRegistryDword(key, "CCar"), target.CCar);
    ApplySwitch(ReadRegistryDword(key, "SFX"), target.SFX);
    ApplySwitch(ReadRegistryDword(key, "Music"), target.Music);
    ApplyNumber(ReadRegistryDword(key, "MusicVolume"), target.MusicVolume);
    ApplySwitch(ReadRegistryDword(key, "UseDesktopSettings"), target.UseDesktopSettings);
    ApplyNumber(ReadRegistryDword(key, "Height"), target.Height);
    ApplyNumber(ReadRegistryDword(key, "Width"), target.Width);
    ApplyNumber(ReadRegistryDword(key, "BitCount"), target.BitCount);
    ApplyNumber(ReadRegistryDword(key, "FSAA"), target.FSAA);
    ApplySwitch(ReadRegistryDword(key, "VSYNC"), target.VSYNC);
    // MusRand is taken as stored, without the Apply helpers, and is written back unchanged by
    // WriteSettings.
    musicRandom = static_cast<int32_t>(ReadRegistryDword(key, "MusRand"));
    RegCloseKey(key);
  }

  HKEY machineKey = nullptr;
  // The machine key is opened, not created; when it is absent, installFolder keeps whatever it
  // held.
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kSettingsKey, &machineKey) != ERROR_SUCCESS) return;
  // An unreadable Path leaves an empty folder for the configurator command line.
  if (!ReadRegistryText(machineKey, "Path", installFolder)) std::memset(installFolder, 0, sizeof(installFolder));
  RegCloseKey(machineKey);
}

void SaverApplication::WriteSettings(const SaverSettings& source) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    // Nothing is written when the key cannot be opened, so the registry keeps its earlier values.
    return;
  }
  // Every value ReadSettings reads is written back except CCar.
  WriteRegistryDword(key, "ShowFPS", SwitchValue(source.ShowFPS));
  WriteRegistryDword(key, "ShowHelp", SwitchValue(source.ShowHelp));
  WriteRegistryDword(key, "DigClock_24H", SwitchValue(source.DigClock_24H));
  WriteRegistryDword(key, "ShowTime", SwitchValue(source.ShowTime));
  WriteRegistryDword(key, "VSYNC", SwitchValue(source.VSYNC));
  WriteRegistryDword(key, "ExitOnMouseMove", SwitchValue(source.ExitOnMouseMove));
  WriteRegistryDword(key, "SFX", SwitchValue(source.SFX));
  WriteRegistryDword(key, "Music", SwitchValue(source.Music));
  WriteRegistryDword(key, "UseDesktopSettings", SwitchValue(source.UseDesktopSettings));
  // GmCntrl goes out as its byte, not through SwitchValue.
  WriteRegistryDword(key, "GmCntrl", source.GmCntrl);
  WriteRegistryDword(key, "Height", static_cast<uint32_t>(source.Height));
  WriteRegistryDword(key, "Width", static_cast<uint32_t>(source.Width));
  WriteRegistryDword(key, "BitCount", static_cast<uint32_t>(source.BitCount));
  WriteRegistryDword(key, "FSAA", static_cast<uint32_t>(source.FSAA));
  WriteRegistryDword(key, "MusicVolume", static_cast<uint32_t>(source.MusicVolume));
  WriteRegistryDword(key, "MusRand", static_cast<uint32_t>(musicRandom));
  // The flush commits the values before the key is closed, so the configurator started next reads
  // them.
  RegFlushKey(key);
  RegCloseKey(key);
}
