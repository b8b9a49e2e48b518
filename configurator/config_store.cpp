// The settings store: ConfigSettings and the car table, read when the form is created and
// written on OK, Preview and close.
#include "config_store.h"

#include <car_list.h>

#include <cstdio>
#include <cstring>

#include "config.h"
#include "registry_values.h"

// The settings being edited. They start at the struct's defaults, which remain for any value
// LoadSettings does not take.
TConfigSettings ConfigSettings;
uint8_t FormReady = 0;
// One record per built-in car, indexed like the car combo box.
CarRecord carRecords[kCarCount] = {};
// The order SaveSettings walks the car table in; LoadCarList sets it to 0..10 in turn.
int32_t carOrder[kCarCount] = {};
bool carListLoaded = false;
char installFolder[kPathSize] = {};
// Copied in FormCreate step 5 and restored by FormClose when OK was not pressed.
TConfigSettings settingsSnapshot;
CarRecord carSnapshot[kCarCount] = {};

static_assert(kBuiltInCarCount == kCarCount, "the car table holds one record for each built-in car");

namespace {
// A camera value taken only within its range (unsigned comparison).
void ApplyRange(uint32_t stored, uint32_t low, uint32_t high, int32_t& field) {
  // An out-of-range value leaves the field as it was; a CamSpeed of 80 keeps the default 30. The
  // comparison is unsigned, so a negative stored value reads as a huge number and is rejected too.
  if (stored >= low && stored <= high) field = static_cast<int32_t>(stored);
}
}  // namespace

// An out-of-range index gives an empty name.
const char* BuiltInCarName(int index) { return index >= 0 && index < kBuiltInCarCount ? kBuiltInCars[index].name : ""; }

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void ResetConfiguratorStore() {
  ConfigSettings = TConfigSettings{};
  settingsSnapshot = TConfigSettings{};
  FormReady = 0;
  std::memset(carRecords, 0, sizeof(carRecords));
  std::memset(carSnapshot, 0, sizeof(carSnapshot));
  std::memset(carOrder, 0, sizeof(carOrder));
  carListLoaded = false;
  std::memset(installFolder, 0, sizeof(installFolder));
}

// Reads the per-user key, created if absent, value by value into ConfigSettings; a value that
// fails its check keeps the current field. It then reads the install folder from the per-machine
// key.
void TZentraApp::LoadSettings() {
  TConfigSettings& s = ConfigSettings;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    ApplySwitch(ReadRegistryDword(key, "ShowFPS"), s.ShowFPS);
    // ShowHelp and ShowTime are inverted here: a stored 1 gives 0, and anything else gives 1.
    s.ShowHelp = ReadRegistryDword(key, "ShowHelp") == 1 ? 0 : 1;
    ApplySwitch(ReadRegistryDword(key, "DigClock_24H"), s.DigClock_24H);
    const uint32_t gamma = ReadRegistryDword(key, "GmCntrl");
    // A stored 0 keeps the current gamma. Otherwise only the low byte counts, so 0x1C8 becomes
    // 0xC8, which is 200.
    if (gamma != 0) s.GmCntrl = static_cast<int32_t>(gamma & 0xFF);
    s.ShowTime = ReadRegistryDword(key, "ShowTime") == 1 ? 0 : 1;
    ApplySwitch(ReadRegistryDword(key, "ExitOnMouseMove"), s.ExitOnMouseMove);
    ApplySwitch(ReadRegistryDword(key, "SFX"), s.SFX);
    ApplySwitch(ReadRegistryDword(key, "Music"), s.Music);
    ApplyNumber(ReadRegistryDword(key, "MusicVolume"), s.MusicVolume);
    ApplySwitch(ReadRegistryDword(key, "UseDesktopSettings"), s.UseDesktopSettings);
    ApplyNumber(ReadRegistryDword(key, "Height"), s.Height);
    ApplyNumber(ReadRegistryDword(key, "Width"), s.Width);
    ApplyNumber(ReadRegistryDword(key, "BitCount"), s.BitCount);
    ApplyNumber(ReadRegistryDword(key, "FSAA"), s.FSAA);
    ApplySwitch(ReadRegistryDword(key, "VSYNC"), s.VSYNC);
    s.MusRand = ReadRegistryDword(key, "MusRand") != 0 ? 1 : 0;
    ApplyRange(ReadRegistryDword(key, "CamSpeed"), 5, 70, s.CamSpeed);
    ApplyRange(ReadRegistryDword(key, "CamHeight"), 17, 32, s.CamHeight);
    ApplyRange(ReadRegistryDword(key, "CamDistance"), 50, 75, s.CamDistance);
    s.CamType = ReadRegistryDword(key, "CamType");
    // Values above 3 fall back to 0, shown as Changeable.
    if (s.CamType > 3) s.CamType = 0;
    ReadRegistryText(key, "Car", s.Car);
    RegCloseKey(key);
  }

  HKEY machineKey = nullptr;
  // Without the per-machine key, installFolder keeps its contents.
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kSettingsKey, &machineKey) != ERROR_SUCCESS) return;
  // A failed read clears the folder, so no partial text remains.
  if (!ReadRegistryText(machineKey, "Path", installFolder)) std::memset(installFolder, 0, sizeof(installFolder));
  RegCloseKey(machineKey);
}

// Fills the records and the combo box only when the per-machine cars key opens. Either way it
// selects selectedCar, which stays 0 unless a car's name equals the stored Car, and shows that
// car's transparency.
void TZentraApp::LoadCarList() {
  selectedCar = 0;
  HKEY carsKey = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kCarsKey, &carsKey) == ERROR_SUCCESS) {
    for (int i = 0; i < kCarCount; ++i) {
      CarRecord& record = carRecords[i];
      // The template, then the car's file, installed flag and colours (per user over per machine).
      ReadCarRecord(BuiltInCarName(i), record);
      std::snprintf(record.Name, sizeof(record.Name), "%s", BuiltInCarName(i));
      spSkinComboBox1.AddItem(record.Name);
      // With duplicate names, the last match wins.
      if (std::strcmp(record.Name, ConfigSettings.Car) == 0) selectedCar = i;
      carOrder[i] = i;
    }
    RegCloseKey(carsKey);
    carListLoaded = true;
  }
  spSkinComboBox1.SetItemIndex(selectedCar);
  const CarRecord& car = carRecords[selectedCar];
  Label2.SetCaption(TransparencyText(car.Transp));
  TrackBar1.SetValue(255 - car.Transp);
}

// Writes every setting to the per-user key and flushes it. It then writes one per-user key per car
// in carOrder order; a car whose key name cannot be formed or created is skipped, and the rest are
// still written.
void SaveSettings() {
  const TConfigSettings& s = ConfigSettings;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    WriteRegistryDword(key, "ShowFPS", SwitchValue(s.ShowFPS));
    WriteRegistryDword(key, "ShowHelp", SwitchValue(s.ShowHelp));
    WriteRegistryDword(key, "DigClock_24H", SwitchValue(s.DigClock_24H));
    WriteRegistryDword(key, "ShowTime", SwitchValue(s.ShowTime));
    WriteRegistryDword(key, "VSYNC", SwitchValue(s.VSYNC));
    WriteRegistryDword(key, "ExitOnMouseMove", SwitchValue(s.ExitOnMouseMove));
    WriteRegistryDword(key, "SFX", SwitchValue(s.SFX));
    WriteRegistryDword(key, "Music", SwitchValue(s.Music));
    WriteRegistryDword(key, "UseDesktopSettings", SwitchValue(s.UseDesktopSettings));
    // Numbers go out as raw DWORDs; a negative value becomes a large unsigned one.
    WriteRegistryDword(key, "GmCntrl", static_cast<uint32_t>(s.GmCntrl));
    WriteRegistryDword(key, "Height", static_cast<uint32_t>(s.Height));
    WriteRegistryDword(key, "Width", static_cast<uint32_t>(s.Width));
    WriteRegistryDword(key, "BitCount", static_cast<uint32_t>(s.BitCount));
    WriteRegistryDword(key, "FSAA", static_cast<uint32_t>(s.FSAA));
    WriteRegistryDword(key, "MusicVolume", static_cast<uint32_t>(s.MusicVolume));
    WriteRegistryDword(key, "MusRand", s.MusRand != 0 ? 1u : 0u);
    WriteRegistryDword(key, "CamSpeed", static_cast<uint32_t>(s.CamSpeed));
    WriteRegistryDword(key, "CamHeight", static_cast<uint32_t>(s.CamHeight));
    WriteRegistryDword(key, "CamDistance", static_cast<uint32_t>(s.CamDistance));
    WriteRegistryDword(key, "CamType", s.CamType);
    WriteRegistryText(key, "Car", s.Car);
    RegFlushKey(key);
    RegCloseKey(key);
  }

  // Without the per-machine cars key no car was loaded: no car key is written then.
  if (!carListLoaded) return;
  for (int i = 0; i < kCarCount; ++i) {
    const int index = carOrder[i];
    if (index < 0 || index >= kCarCount) continue;
    const CarRecord& record = carRecords[index];
    char keyName[kPathSize];
    if (!FormatCarKeyName(record.Name, keyName)) continue;
    HKEY carKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_WRITE, nullptr, &carKey, nullptr) !=
        ERROR_SUCCESS) {
      continue;
    }
    WriteRegistryText(carKey, "Path", record.Path);
    WriteRegistryDword(carKey, "Color", record.Color);
    WriteRegistryDword(carKey, "WColor", record.WColor);
    WriteRegistryDword(carKey, "Transp", record.Transp);
    RegFlushKey(carKey);
    RegCloseKey(carKey);
  }
}
