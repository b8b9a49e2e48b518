// The registry schema on the real registry of the test prefix: reading with every encoding,
// writing the 16 values, bounded text values and the per-car record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "host_test_support.h"
#include "registry_values.h"

namespace {
// Creates the key if it is missing and opens it with full access. A failure is only recorded by
// EXPECT, so the test goes on with a null key. The caller closes the key.
HKEY OpenKey(HKEY root, const char* path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  return key;
}

// Stores the bytes exactly as given, with any type and length, so tests can store text without a
// terminating zero or a value of the wrong type or size. ASSERT_EQ here leaves only this helper,
// not the calling test.
void SetRaw(HKEY root, const char* path, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = OpenKey(root, path);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

// Stores a 4-byte REG_DWORD.
void SetDword(HKEY root, const char* path, const char* name, DWORD value) {
  SetRaw(root, path, name, REG_DWORD, &value, sizeof(value));
}

// What QueryStored found; number is the first four bytes of the data, whatever the type.
struct StoredValue {
  bool present = false;
  DWORD type = 0;
  DWORD size = 0;
  DWORD number = 0;
};

// Returns present = false when the key cannot be opened. The buffer starts zeroed, so a value
// shorter than four bytes leaves the unused high bytes of number at 0. size goes in as the buffer
// size and comes back as the stored length.
StoredValue QueryStored(HKEY root, const char* path, const char* name) {
  StoredValue stored;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return stored;
  BYTE data[512] = {};
  stored.size = sizeof(data);
  stored.present = RegQueryValueExA(key, name, nullptr, &stored.type, data, &stored.size) == ERROR_SUCCESS;
  std::memcpy(&stored.number, data, sizeof(stored.number));
  RegCloseKey(key);
  return stored;
}

// Joins a parent key and a car name with one backslash, e.g. (kCarsKey, "Vestra") gives kCarsKey
// followed by "\Vestra".
std::string CarKey(const char* root, const char* car) { return std::string(root) + "\\" + car; }

// The CleanRegistry member lives for the whole test; cases looped inside one test reset the
// registry themselves with CleanRegistry::Clear.
class SettingsStoreTest : public ::testing::Test {
 protected:
  CleanRegistry registry;
};
}  // namespace

// A field of the saver's settings record, read as a number.
using SettingsField = std::function<int64_t(const SaverSettings&)>;

TEST_F(SettingsStoreTest, EmptyKeyGivesExactlyTheDefaults) {
  struct DefaultCase {
    const char* field;
    SettingsField read;
    int64_t expected;
  };
  // The defaults, written out: a wrong initialiser in the record shows here.
  const DefaultCase defaults[] = {
      {"ShowHelp", [](const SaverSettings& s) { return int64_t{s.ShowHelp}; }, 1},
      {"ShowFPS", [](const SaverSettings& s) { return int64_t{s.ShowFPS}; }, 0},
      {"VSYNC", [](const SaverSettings& s) { return int64_t{s.VSYNC}; }, 0},
      {"ExitOnMouseMove", [](const SaverSettings& s) { return int64_t{s.ExitOnMouseMove}; }, 0},
      {"ShowTime", [](const SaverSettings& s) { return int64_t{s.ShowTime}; }, 1},
      {"Music", [](const SaverSettings& s) { return int64_t{s.Music}; }, 1},
      {"SFX", [](const SaverSettings& s) { return int64_t{s.SFX}; }, 1},
      {"MusicVolume", [](const SaverSettings& s) { return int64_t{s.MusicVolume}; }, 100},
      {"Width", [](const SaverSettings& s) { return int64_t{s.Width}; }, 800},
      {"Height", [](const SaverSettings& s) { return int64_t{s.Height}; }, 600},
      {"BitCount", [](const SaverSettings& s) { return int64_t{s.BitCount}; }, 32},
      {"FSAA", [](const SaverSettings& s) { return int64_t{s.FSAA}; }, 0},
      {"UseDesktopSettings", [](const SaverSettings& s) { return int64_t{s.UseDesktopSettings}; }, 1},
      {"DigClock_24H", [](const SaverSettings& s) { return int64_t{s.DigClock_24H}; }, 1},
      {"GmCntrl", [](const SaverSettings& s) { return int64_t{s.GmCntrl}; }, 100},
      {"CCar", [](const SaverSettings& s) { return int64_t{s.CCar}; }, 0},
  };
  // Nothing is stored under the settings key, so every field must come from the record's own
  // initial value.
  RecordingSaver saver;
  saver.ReadSettings(saver.settings);
  // The field name goes with each failure, so a wrong default names itself.
  for (const DefaultCase& c : defaults) EXPECT_EQ(c.read(saver.settings), c.expected) << c.field;
  // ShowHelp and ShowTime default to 1, so both animation flags are set as well.
  EXPECT_TRUE(saver.helpAnimating);
  EXPECT_TRUE(saver.clockAnimating);
  EXPECT_EQ(saver.musicRandom, 0);
  // No per-machine Path is stored, so the install folder stays empty.
  EXPECT_STREQ(saver.installFolder, "");
  // The per-user key is created by the reader.
  HKEY key = nullptr;
  // Opening with KEY_READ only succeeds if ReadSettings created the key rather than merely trying
  // to open it.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

// One stored DWORD and one field to check; the same stored value appears in several rows when it
// drives more than one field.
struct DwordCase {
  const char* name;
  DWORD stored;
  const char* field;
  std::function<int64_t(const RecordingSaver&)> read;
  int64_t expected;
};

// The reading rules: a switch is on at 2 and off at 1, and any other number keeps its default;
// "ShowHelp" and "ShowTime" are off only at 1, and their animations go with them; a number is
// taken when it is not 0, "GmCntrl" by its low 8 bits; "MusRand" is kept as it was read.
TEST_F(SettingsStoreTest, SwitchesOnAtTwoOffAtOneNumbersTakenWhenNonZero) {
  // Each accessor widens its field to int64_t, so one row type covers flags, bytes and signed
  // numbers.
  auto showHelp = [](const RecordingSaver& s) { return int64_t{s.settings.ShowHelp}; };
  auto helpAnimating = [](const RecordingSaver& s) { return int64_t{s.helpAnimating}; };
  auto showTime = [](const RecordingSaver& s) { return int64_t{s.settings.ShowTime}; };
  auto clockAnimating = [](const RecordingSaver& s) { return int64_t{s.clockAnimating}; };
  auto showFps = [](const RecordingSaver& s) { return int64_t{s.settings.ShowFPS}; };
  auto gamma = [](const RecordingSaver& s) { return int64_t{s.settings.GmCntrl}; };
  auto random = [](const RecordingSaver& s) { return int64_t{s.musicRandom}; };
  auto music = [](const RecordingSaver& s) { return int64_t{s.settings.Music}; };
  auto width = [](const RecordingSaver& s) { return int64_t{s.settings.Width}; };
  auto volume = [](const RecordingSaver& s) { return int64_t{s.settings.MusicVolume}; };
  auto clock24 = [](const RecordingSaver& s) { return int64_t{s.settings.DigClock_24H}; };
  auto carCycle = [](const RecordingSaver& s) { return int64_t{s.settings.CCar}; };
  auto desktop = [](const RecordingSaver& s) { return int64_t{s.settings.UseDesktopSettings}; };
  auto vsync = [](const RecordingSaver& s) { return int64_t{s.settings.VSYNC}; };
  auto fsaa = [](const RecordingSaver& s) { return int64_t{s.settings.FSAA}; };
  // Traced examples: GmCntrl 256 is 0x100, not 0, so it is taken and its low 8 bits give 0; 0x1C8
  // gives 0xC8. ShowFPS 3 is neither 1 nor 2, so the default 0 stays. Width 0xFFFFFFFF is taken as
  // non-zero and reads as -1 in the signed field.
  const DwordCase cases[] = {
      {"ShowHelp", 0, "ShowHelp", showHelp, 1},
      {"ShowHelp", 0, "helpAnimating", helpAnimating, 1},
      {"ShowHelp", 1, "ShowHelp", showHelp, 0},
      {"ShowHelp", 1, "helpAnimating", helpAnimating, 0},
      {"ShowHelp", 2, "ShowHelp", showHelp, 1},
      {"ShowTime", 0, "ShowTime", showTime, 1},
      {"ShowTime", 1, "ShowTime", showTime, 0},
      {"ShowTime", 1, "clockAnimating", clockAnimating, 0},
      {"ShowTime", 2, "ShowTime", showTime, 1},
      {"ShowTime", 2, "clockAnimating", clockAnimating, 1},
      {"ShowFPS", 3, "ShowFPS", showFps, 0},
      {"ShowFPS", 2, "ShowFPS", showFps, 1},
      {"GmCntrl", 256, "GmCntrl", gamma, 0},
      {"GmCntrl", 0, "GmCntrl", gamma, 100},
      {"GmCntrl", 0x1C8, "GmCntrl", gamma, 0xC8},
      {"MusRand", 5, "musicRandom", random, 5},
      {"Music", 1, "Music", music, 0},
      {"Music", 7, "Music", music, 1},
      {"DigClock_24H", 1, "DigClock_24H", clock24, 0},
      {"CCar", 2, "CCar", carCycle, 1},
      {"UseDesktopSettings", 1, "UseDesktopSettings", desktop, 0},
      {"VSYNC", 2, "VSYNC", vsync, 1},
      {"Width", 1024, "Width", width, 1024},
      {"Width", 0, "Width", width, 800},
      {"Width", 0xFFFFFFFF, "Width", width, -1},
      {"MusicVolume", 55, "MusicVolume", volume, 55},
      {"FSAA", 4, "FSAA", fsaa, 4},
  };
  for (const DwordCase& c : cases) {
    // Clearing before each row keeps a value stored by the previous row from deciding this one.
    CleanRegistry::Clear();
    SetDword(HKEY_CURRENT_USER, kSettingsKey, c.name, c.stored);
    RecordingSaver saver;
    saver.ReadSettings(saver.settings);
    // The message shows the value name, the stored number and the field, because one name is
    // tested under several fields.
    EXPECT_EQ(c.read(saver), c.expected) << c.name << " = " << c.stored << " -> " << c.field;
  }
}

TEST_F(SettingsStoreTest, OtherTypesAndSizesFollowTheDwordRule) {
  struct RawCase {
    const char* name;
    DWORD type;
    const char* data;
    DWORD size;
    int32_t expectedFps;
  };
  // "2" as text is the number 50 (0x32): the default stays. Longer than 4 bytes reads as 0.
  const RawCase cases[] = {
      {"text digit 2", REG_SZ, "2", 2, 0},
      {"two-byte binary 2", REG_BINARY, "\x02\x00", 2, 1},
      {"eight-byte binary 2", REG_BINARY, "\x02\x00\x00\x00\x00\x00\x00\x00", 8, 0},
  };
  for (const RawCase& c : cases) {
    CleanRegistry::Clear();
    // The same value name is stored each time with a different registry type and byte length.
    SetRaw(HKEY_CURRENT_USER, kSettingsKey, "ShowFPS", c.type, c.data, c.size);
    RecordingSaver saver;
    // Setting ShowFPS to 0 first means a value that is ignored shows as 0, whatever the record's
    // initialiser is. The two-byte binary 2 reads as 2, so the switch turns on.
    saver.settings.ShowFPS = 0;
    saver.ReadSettings(saver.settings);
    EXPECT_EQ(saver.settings.ShowFPS, c.expectedFps) << c.name;
  }
  // A value that does not exist reads as 0.
  EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, "no such value"), 0u);
}

TEST_F(SettingsStoreTest, WritesTheSixteenValues) {
  RecordingSaver saver;
  // The values are chosen so that every switch is written in its on or off form and every number
  // is easy to recognise in the stored data.
  saver.settings.ShowFPS = 1;
  saver.settings.ShowHelp = 0;
  saver.settings.DigClock_24H = 0;
  saver.settings.ShowTime = 1;
  // VSYNC 5 is not 0, so it is stored as 2 like any other switch that is on; a switch at 0 is
  // stored as 1.
  saver.settings.VSYNC = 5;
  saver.settings.ExitOnMouseMove = 0;
  saver.settings.SFX = 1;
  saver.settings.Music = 0;
  saver.settings.UseDesktopSettings = 1;
  saver.settings.GmCntrl = 250;
  saver.settings.Height = 768;
  saver.settings.Width = 1024;
  saver.settings.BitCount = 16;
  saver.settings.FSAA = 4;
  saver.settings.MusicVolume = 42;
  saver.settings.CCar = 1;
  // musicRandom is not a record field; it is written under "MusRand" with the rest.
  saver.musicRandom = 5;
  saver.WriteSettings(saver.settings);

  // Switches are expected as 2 or 1; the number fields are expected exactly as set.
  const std::pair<const char*, DWORD> expected[] = {
      {"ShowFPS", 2},   {"ShowHelp", 1}, {"DigClock_24H", 1},
      {"ShowTime", 2},  {"VSYNC", 2},    {"ExitOnMouseMove", 1},
      {"SFX", 2},       {"Music", 1},    {"UseDesktopSettings", 2},
      {"GmCntrl", 250}, {"Height", 768}, {"Width", 1024},
      {"BitCount", 16}, {"FSAA", 4},     {"MusicVolume", 42},
      {"MusRand", 5},
  };
  // Every value must be a REG_DWORD of exactly four bytes, whatever the field's width in the
  // record.
  for (const auto& [name, value] : expected) {
    const StoredValue stored = QueryStored(HKEY_CURRENT_USER, kSettingsKey, name);
    EXPECT_TRUE(stored.present) << name;
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD)) << name;
    EXPECT_EQ(stored.size, 4u) << name;
    EXPECT_EQ(stored.number, value) << name;
  }
  // Nothing else: no "CCar", no camera values, no car.
  EXPECT_EQ(RegistryValueCount(HKEY_CURRENT_USER, kSettingsKey), 16u);

  // Read back, the record is the same.
  RecordingSaver reader;
  // A fresh saver reads the values just written.
  reader.ReadSettings(reader.settings);
  SaverSettings written = saver.settings;
  written.VSYNC = 1;  // switches are stored 2/1
  written.CCar = 0;   // never written
  // The records are compared byte for byte, so every field must match after the two adjustments
  // above.
  EXPECT_EQ(std::memcmp(&reader.settings, &written, sizeof(SaverSettings)), 0);
  EXPECT_EQ(reader.musicRandom, 5);
}

TEST_F(SettingsStoreTest, MusicRandomFiveIsWrittenBackAsFive) {
  // MusRand 5 must come back unchanged after a read followed by a write.
  SetDword(HKEY_CURRENT_USER, kSettingsKey, "MusRand", 5);
  RecordingSaver saver;
  saver.ReadSettings(saver.settings);
  saver.WriteSettings(saver.settings);
  EXPECT_EQ(QueryStored(HKEY_CURRENT_USER, kSettingsKey, "MusRand").number, 5u);
}

TEST_F(SettingsStoreTest, InstallFolderIsBoundedAndClearedOnFailure) {
  {
    const char folder[] = "C:\\Program Files\\Halden";
    // The folder is stored without its terminating zero and must still read back in full.
    SetRaw(HKEY_LOCAL_MACHINE, kSettingsKey, "Path", REG_SZ, folder, sizeof(folder) - 1);
    RecordingSaver saver;
    saver.ReadSettings(saver.settings);
    EXPECT_STREQ(saver.installFolder, folder);
  }
  {
    // 300 characters will not fit the install folder buffer.
    const std::string tooLong(300, 'x');
    SetRaw(HKEY_LOCAL_MACHINE, kSettingsKey, "Path", REG_SZ, tooLong.c_str(), 300);
    RecordingSaver saver;
    // Filling the buffer with 'q' makes any byte the reader leaves untouched show up.
    std::memset(saver.installFolder, 'q', sizeof(saver.installFolder));
    saver.ReadSettings(saver.settings);
    // A refused read clears every byte of the buffer, not only the first one.
    for (char c : saver.installFolder) ASSERT_EQ(c, '\0');
  }
  {
    // Without the per-machine key the folder keeps what it held.
    CleanRegistry::Clear();
    // The registry was cleared just before this, so there is no per-machine key and the reader
    // does not touch the folder.
    RecordingSaver saver;
    std::strcpy(saver.installFolder, "kept");
    saver.ReadSettings(saver.settings);
    EXPECT_STREQ(saver.installFolder, "kept");
  }
}

TEST_F(SettingsStoreTest, TextValuesReadWithOrWithoutTerminatorAndBounded) {
  struct TextCase {
    const char* label;
    std::string data;  // the bytes stored
    bool expectRead;
    std::string expected;
  };
  // 259 characters plus a zero is the longest text the cases expect to read whole.
  const std::string name259(259, 'a');
  const TextCase cases[] = {
      {"without zero", "Ferrano GT", true, "Ferrano GT"},
      {"with zero", std::string("Ferrano GT") + '\0', true, "Ferrano GT"},
      {"stored zero inside", std::string("abc\0def", 7), true, "abc"},
      {"259 bytes", name259, true, name259},
      {"259 characters and a zero", name259 + '\0', true, name259},
      // Some systems refuse a text that leaves no room for the zero; read or not, it stays bounded.
      {"260 bytes without zero", std::string(260, 'b'), false, std::string(259, 'b')},
      {"300 bytes", std::string(300, 'c'), false, "unchanged"},
      {"empty", "", true, ""},
  };
  for (const TextCase& c : cases) {
    // The same value "Car" is overwritten by each case, so no clear is needed between them.
    SetRaw(HKEY_CURRENT_USER, kSettingsKey, "Car", REG_SZ, c.data.data(), static_cast<DWORD>(c.data.size()));
    HKEY key = OpenKey(HKEY_CURRENT_USER, kSettingsKey);
    char text[kPathSize];
    // The buffer is filled with 'z' and then holds "unchanged" plus its zero. A reader that wrote
    // past the data without ending it would leave no zero for the check that follows.
    std::memset(text, 'z', sizeof(text));
    std::strcpy(text, "unchanged");
    const bool read = ReadRegistryText(key, "Car", text);
    RegCloseKey(key);
    // Whatever the outcome, the buffer must still hold a zero somewhere.
    ASSERT_NE(std::memchr(text, 0, sizeof(text)), nullptr) << c.label;
    // The 260-byte case is allowed to fail. When it fails, the text must still be "unchanged".
    if (c.data.size() == 260 && !read) {
      EXPECT_STREQ(text, "unchanged") << c.label;
      continue;
    }
    // A 260-byte text that is read counts as a success and is cut to 259 'b'. In the other cases a
    // stored zero ends the text early, so "abc\0def" gives "abc", and a refused read such as the
    // 300-byte case leaves "unchanged".
    EXPECT_EQ(read, c.expectRead || c.data.size() == 260) << c.label;
    EXPECT_EQ(std::string(text), read ? c.expected : std::string("unchanged")) << c.label;
  }
}

TEST_F(SettingsStoreTest, TextValuesAreWrittenWithoutTerminator) {
  HKEY key = OpenKey(HKEY_CURRENT_USER, kSettingsKey);
  // "Halden R" is 8 characters, 16 bytes in UTF-16.
  WriteRegistryText(key, "Car", "Halden R");
  // The empty text must be stored as a value of length 0.
  WriteRegistryText(key, "Empty", "");
  const std::string tooLong(400, 'L');
  // 400 characters are cut: 518 bytes is 259 UTF-16 characters.
  WriteRegistryText(key, "Long", tooLong.c_str());
  RegCloseKey(key);
  // The stored data, as the registry keeps it (UTF-16): no terminating zero.
  auto storedBytes = [](const wchar_t* name, DWORD& type) {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key);
    BYTE data[2048];
    DWORD size = sizeof(data);
    // The wide query reports the size in UTF-16 bytes as the registry holds the data.
    const LONG result = RegQueryValueExW(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    // 0xFFFFFFFF marks a failed query, so a result of 0 means a value that exists and is empty.
    return result == ERROR_SUCCESS ? size : DWORD{0xFFFFFFFF};
  };
  // (The registry itself adds a zero when the byte after the data is one, so a short text in
  // memory may be stored with it; the cut text shows the length that was passed.)
  DWORD type = 0;
  const DWORD carBytes = storedBytes(L"Car", type);
  // 18 bytes is the same 16 plus a zero the registry may add by itself.
  EXPECT_TRUE(carBytes == 16u || carBytes == 18u) << carBytes;
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(storedBytes(L"Empty", type), 0u);
  EXPECT_EQ(storedBytes(L"Long", type), 518u);
}

TEST_F(SettingsStoreTest, CarRecordTakesPerUserColoursOverPerMachine) {
  char existing[MAX_PATH];
  // The test program's own file is a path that surely exists, so the car should come out enabled.
  GetModuleFileNameA(nullptr, existing, sizeof(existing));
  const std::string machine = CarKey(kCarsKey, "Halden R");
  SetRaw(HKEY_LOCAL_MACHINE, machine.c_str(), "Path", REG_SZ, existing, static_cast<DWORD>(std::strlen(existing)));
  // The per-machine colours, which per-user values override.
  SetDword(HKEY_LOCAL_MACHINE, machine.c_str(), "Color", 0x00112233);
  SetDword(HKEY_LOCAL_MACHINE, machine.c_str(), "WColor", 0x00445566);
  // 0x1FF reads back as 0xFF in the record.
  SetDword(HKEY_LOCAL_MACHINE, machine.c_str(), "Transp", 0x1FF);
  // Only Color is given per user, so WColor must still come from the per-machine key.
  SetDword(HKEY_CURRENT_USER, machine.c_str(), "Color", 0x00778899);
  // A per-user value that cannot be read as a DWORD falls back to the per-machine one.
  SetRaw(HKEY_CURRENT_USER, machine.c_str(), "Transp", REG_BINARY, "\x01\x02\x03\x04\x05\x06", 6);

  CarRecord record;
  ReadCarRecord("Halden R", record);
  EXPECT_STREQ(record.Path, existing);
  EXPECT_EQ(record.Enabled, 1);
  EXPECT_EQ(record.Color, 0x00778899u);
  EXPECT_EQ(record.WColor, 0x00445566u);
  // The 6-byte per-user Transp cannot be read as a DWORD, so the per-machine 0x1FF applies and
  // gives 0xFF.
  EXPECT_EQ(record.Transp, 0xFF);
  // Name is not read from the registry and stays empty.
  EXPECT_STREQ(record.Name, "");
}

TEST_F(SettingsStoreTest, CarRecordEdgeCases) {
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof(folder), folder);
  const std::string missingFile = std::string(folder) + "\\no such car.car";
  // A 300-character name cannot match the "Vestra" key built below.
  const std::string longName(300, 'n');
  struct CarCase {
    const char* label;
    const char* name;
    bool machineKey;
    const char* machinePath;
    bool userColour;
    uint8_t expectedEnabled;
    uint32_t expectedColour;
  };
  // Per-user values are read only when the per-machine key exists: the first case stores a
  // per-user Color yet gets the colour used when no Color is read. A missing Path or a missing
  // file leaves the car disabled, while any existing path, even a folder, enables it.
  const CarCase cases[] = {
      {"per-user colour, no per-machine key", "Vestra", false, nullptr, true, 0, 0xFF00145A},
      {"missing car file", "Vestra", true, missingFile.c_str(), false, 0, 0xFF00145A},
      {"a folder counts as existing", "Vestra", true, folder, true, 1, 0x00ABCDEF},
      {"per-machine key without Path", "Vestra", true, nullptr, true, 0, 0x00ABCDEF},
      {"name too long for the key", longName.c_str(), true, folder, true, 0, 0xFF00145A},
  };
  for (const CarCase& c : cases) {
    CleanRegistry::Clear();
    // The keys are always made for "Vestra", whatever name the case reads.
    const std::string key = CarKey(kCarsKey, "Vestra");
    if (c.machineKey) {
      HKEY created = OpenKey(HKEY_LOCAL_MACHINE, key.c_str());
      RegCloseKey(created);
      if (c.machinePath != nullptr) {
        SetRaw(HKEY_LOCAL_MACHINE, key.c_str(), "Path", REG_SZ, c.machinePath,
               static_cast<DWORD>(std::strlen(c.machinePath)));
      }
    }
    if (c.userColour) SetDword(HKEY_CURRENT_USER, key.c_str(), "Color", 0x00ABCDEF);
    CarRecord record;
    // Filling the record with 0x5A makes a field that ReadCarRecord does not set show up.
    std::memset(&record, 0x5A, sizeof(record));
    ReadCarRecord(c.name, record);
    EXPECT_EQ(record.Enabled, c.expectedEnabled) << c.label;
    EXPECT_EQ(record.Color, c.expectedColour) << c.label;
    // No case stores WColor or Transp, so both must be the same fixed values every time.
    EXPECT_EQ(record.WColor, 0x50000000u) << c.label;
    EXPECT_EQ(record.Transp, 40) << c.label;
    // Path must end with a zero even when nothing was read into it.
    EXPECT_NE(std::memchr(record.Path, 0, sizeof(record.Path)), nullptr) << c.label;
  }
}
