// The settings store on the real registry: what the form reads at start, and what OK and closing
// the window write.
#include "configurator_test_support.h"

#include <cstring>
#include <functional>

namespace config_test {
namespace {

// Fixture for the store tests. InstallCars fills in the per-machine side. The per-user values,
// Open() and the registry helpers come from ConfiguratorTest.
class StoreTest : public ConfiguratorTest {
 protected:
  // Every built-in car installed per machine, with files that exist.
  void InstallCars() {
    // A new temporary folder is made on each call, and every car file is written into it, so each
    // installed car points at a file that exists.
    folder = MakeTempFolder("halden_store_cars");
    for (int i = 0; i < kCarCount; ++i) {
      const std::string file = folder + "\\car" + std::to_string(i) + ".car";
      WriteFile(file, "car");
      // Each car gets its own colour, 0x00102030 plus its index, so a later check can tell whose
      // colour a key holds. All cars share the transparency 150.
      SetMachineCar(Car(i), file, 0x00102030u + static_cast<uint32_t>(i), 0x00010101u, 150);
    }
    SetMachineFolder(folder);
  }
  std::string folder;
};

// Nothing is stored per user, so every value read at start comes from the form's own defaults.
TEST_F(StoreTest, FirstRunWithAnEmptyKeyKeepsTheDefaultsAndOkWritesAnEmptyCar) {
  InstallCars();
  TZentraApp& app = Open();
  struct DefaultCase {
    const char* field;
    std::function<int64_t(const TConfigSettings&)> read;
    int64_t expected;
  };
  // The defaults, written out: a wrong initialiser in the block shows here.
  const DefaultCase defaults[] = {
      {"ShowHelp", [](const TConfigSettings& s) { return int64_t{s.ShowHelp}; }, 1},
      {"ShowFPS", [](const TConfigSettings& s) { return int64_t{s.ShowFPS}; }, 0},
      {"VSYNC", [](const TConfigSettings& s) { return int64_t{s.VSYNC}; }, 0},
      {"MusRand", [](const TConfigSettings& s) { return int64_t{s.MusRand}; }, 0},
      {"ExitOnMouseMove", [](const TConfigSettings& s) { return int64_t{s.ExitOnMouseMove}; }, 0},
      {"ShowTime", [](const TConfigSettings& s) { return int64_t{s.ShowTime}; }, 1},
      {"Music", [](const TConfigSettings& s) { return int64_t{s.Music}; }, 1},
      {"SFX", [](const TConfigSettings& s) { return int64_t{s.SFX}; }, 1},
      {"MusicVolume", [](const TConfigSettings& s) { return int64_t{s.MusicVolume}; }, 100},
      {"Width", [](const TConfigSettings& s) { return int64_t{s.Width}; }, 800},
      {"Height", [](const TConfigSettings& s) { return int64_t{s.Height}; }, 600},
      {"BitCount", [](const TConfigSettings& s) { return int64_t{s.BitCount}; }, 32},
      {"FSAA", [](const TConfigSettings& s) { return int64_t{s.FSAA}; }, 0},
      {"UseDesktopSettings", [](const TConfigSettings& s) { return int64_t{s.UseDesktopSettings}; }, 1},
      {"DigClock_24H", [](const TConfigSettings& s) { return int64_t{s.DigClock_24H}; }, 1},
      {"GmCntrl", [](const TConfigSettings& s) { return int64_t{s.GmCntrl}; }, 100},
      {"CamHeight", [](const TConfigSettings& s) { return int64_t{s.CamHeight}; }, 20},
      {"CamDistance", [](const TConfigSettings& s) { return int64_t{s.CamDistance}; }, 70},
      {"CamType", [](const TConfigSettings& s) { return int64_t{s.CamType}; }, 0},
      {"CamSpeed", [](const TConfigSettings& s) { return int64_t{s.CamSpeed}; }, 30},
  };
  // The field name streamed after each check names the row that failed.
  for (const DefaultCase& c : defaults) EXPECT_EQ(c.read(settingsSnapshot), c.expected) << c.field;
  EXPECT_STREQ(settingsSnapshot.Car, "");
  EXPECT_STREQ(ConfigSettings.Car, "");
  // The stored car name is empty, so car 0 is selected and shown in the combo box.
  EXPECT_EQ(app.selectedCar, 0);
  EXPECT_EQ(app.spSkinComboBox1.Text(), Car(0));
  EXPECT_EQ(std::string(installFolder), folder);

  // OK ends the form once and writes the settings.
  app.Button1.Click();
  EXPECT_EQ(endings, 1);
  EXPECT_EQ(UserText("Car"), std::string());
  // Switches are written as 2 for on and 1 for off. ShowHelp defaults to 1 (on) and is written as
  // 2; ShowFPS defaults to 0 (off) and is written as 1.
  EXPECT_EQ(UserDword("ShowHelp"), 2u);
  EXPECT_EQ(UserDword("ShowFPS"), 1u);
  EXPECT_EQ(UserDword("MusRand"), 0u);
  EXPECT_EQ(UserDword("CamSpeed"), 30u);
  EXPECT_EQ(UserDword("CamHeight"), 20u);
  EXPECT_EQ(UserDword("CamDistance"), 70u);
  EXPECT_EQ(UserDword("CamType"), 0u);
  EXPECT_EQ(UserDword("Width"), 800u);
  EXPECT_EQ(UserDword("Height"), 600u);
  EXPECT_EQ(UserDword("BitCount"), 32u);
  // OK writes a per-user key for every installed car, not only the selected one.
  EXPECT_EQ(UserCarKeyCount(), kCarCount);
}

// One row of the table below: the per-user values to store first, a member pointer to the setting
// to read back, and the value it must hold.
struct StoredValueCase {
  const char* what;
  std::vector<std::pair<const char*, uint32_t>> stored;
  int32_t TConfigSettings::*field;
  int32_t expected;
};

TEST_F(StoreTest, StoredValuesAreReadByTheirRules) {
  // Out-of-range camera values fall back to the same values as missing ones (30, 20, 70). Gamma
  // keeps only its low byte, 300 & 0xFF = 44, and a stored 0 keeps 100.
  const StoredValueCase cases[] = {
      {"missing camera speed", {}, &TConfigSettings::CamSpeed, 30},
      {"missing camera height", {}, &TConfigSettings::CamHeight, 20},
      {"missing camera distance", {}, &TConfigSettings::CamDistance, 70},
      {"height 40 out of range", {{"CamHeight", 40}}, &TConfigSettings::CamHeight, 20},
      {"height 17 in range", {{"CamHeight", 17}}, &TConfigSettings::CamHeight, 17},
      {"distance 76 out of range", {{"CamDistance", 76}}, &TConfigSettings::CamDistance, 70},
      {"speed 4 out of range", {{"CamSpeed", 4}}, &TConfigSettings::CamSpeed, 30},
      {"speed 70 in range", {{"CamSpeed", 70}}, &TConfigSettings::CamSpeed, 70},
      {"gamma 300 keeps its low byte", {{"GmCntrl", 300}}, &TConfigSettings::GmCntrl, 44},
      {"gamma 0 keeps the default", {{"GmCntrl", 0}}, &TConfigSettings::GmCntrl, 100},
      {"volume taken whole", {{"MusicVolume", 150}}, &TConfigSettings::MusicVolume, 150},
  };
  // Each row runs on its own: Restart(), its writes, then Open(). SCOPED_TRACE puts the row's name
  // into any failure.
  for (const StoredValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    SetUserDword("ShowFPS", 1);  // the key exists
    for (const auto& [name, value] : c.stored) SetUserDword(name, value);
    Open();
    EXPECT_EQ(settingsSnapshot.*c.field, c.expected);
  }
}

// 7 is above three, so the type reads as 0 and the first camera radio button is checked.
TEST_F(StoreTest, CameraTypeAboveThreeBecomesZero) {
  SetUserDword("CamType", 7);
  Open();
  EXPECT_EQ(settingsSnapshot.CamType, 0u);
  EXPECT_TRUE(form->RadioButton1.Checked());
}

// Traced by the expectations: ShowFPS and ExitOnMouseMove at 2 read as on, Music and ShowTime at 1
// read as off, and VSYNC at 7 keeps 0. ShowHelp at 3 stays on, and MusRand at 5 reads as 1.
TEST_F(StoreTest, SwitchesReadTwoAsOnOneAsOffAndShowHelpOffOnlyOnOne) {
  SetUserDword("ShowFPS", 2);
  SetUserDword("ExitOnMouseMove", 2);
  SetUserDword("Music", 1);
  SetUserDword("ShowHelp", 3);  // anything but 1 shows the help
  SetUserDword("ShowTime", 1);
  SetUserDword("VSYNC", 7);  // neither 2 nor 1: the default stays
  SetUserDword("MusRand", 5);
  Open();
  EXPECT_EQ(settingsSnapshot.ShowFPS, 1);
  EXPECT_EQ(settingsSnapshot.ExitOnMouseMove, 1);
  EXPECT_EQ(settingsSnapshot.Music, 0);
  EXPECT_EQ(settingsSnapshot.ShowHelp, 1);
  EXPECT_EQ(settingsSnapshot.ShowTime, 0);
  EXPECT_EQ(settingsSnapshot.VSYNC, 0);
  EXPECT_EQ(settingsSnapshot.MusRand, 1);
}

// The machine record of Car(3) is rewritten with transparency 200, and the per-user Transp of 100
// then takes precedence over it.
TEST_F(StoreTest, PerUserTranspWinsOverPerMachine) {
  InstallCars();
  SetUserText("Car", Car(3));
  SetMachineCar(Car(3), folder + "\\car3.car", 0x00112233u, 0x00010203u, 200);
  SetUserCarDword(Car(3), "Transp", 100);
  TZentraApp& app = Open();
  EXPECT_EQ(app.selectedCar, 3);
  EXPECT_EQ(carRecords[3].Transp, 100);
  EXPECT_EQ(carRecords[3].Color, 0x00112233u);  // per machine, no per-user value
  EXPECT_EQ(carRecords[3].Enabled, 1);
  // The expectations pair Transp 100 with a track bar of 255 - 100 = 155, and a caption of 155 *
  // 100 / 255 = 60.8, shown as 60%.
  EXPECT_EQ(app.TrackBar1.Value(), 155);
  EXPECT_EQ(app.Label2.Caption(), "Windows transparency: 60%");
}

TEST_F(StoreTest, CarNameInAnotherLetterCaseSelectsTheFirstCar) {
  InstallCars();
  std::string name = Car(4);
  // toupper gets the char as unsigned char because a negative value would be undefined for it.
  for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  SetUserText("Car", name);
  TZentraApp& app = Open();
  // The upper-case name matches no installed car, so the selection falls back to car 0.
  EXPECT_EQ(app.selectedCar, 0);
  EXPECT_EQ(app.spSkinComboBox1.ItemIndex(), 0);
  EXPECT_EQ(std::string(ConfigSettings.Car), name);  // kept as read until a car is chosen
}

TEST_F(StoreTest, ClosingAfterEditingEveryCarRestoresAllElevenInTheRegistry) {
  InstallCars();
  TZentraApp& app = Open();
  // Only the in-memory records are changed here; nothing reaches the registry until Preview.
  for (int i = 0; i < kCarCount; ++i) {
    carRecords[i].Color = 0x00ABCDEFu;
    carRecords[i].Transp = 33;
  }
  app.TrackBar5.SetValue(5);
  ASSERT_TRUE(PlaceSaverStandin(folder));
  app.Button9.Click();  // Preview writes the edits
  EXPECT_EQ(UserCarDword(Car(7), "Color"), 0x00ABCDEFu);
  // Closing the window, unlike OK, puts every car's per-user Color and Transp back to the
  // installed values (0x00102030 + i and 150), undoing what Preview wrote.
  CloseForm();
  for (int i = 0; i < kCarCount; ++i) {
    SCOPED_TRACE(Car(i));
    EXPECT_EQ(UserCarDword(Car(i), "Color"), 0x00102030u + static_cast<uint32_t>(i));
    EXPECT_EQ(UserCarDword(Car(i), "Transp"), 150u);
  }
  EXPECT_EQ(UserDword("MusicVolume"), 100u);
  // Closing the window is not counted as an ending.
  EXPECT_EQ(endings, 0);
}

TEST_F(StoreTest, PreviewWritesTheSettingsAndStartsTheSaverInTheInstallFolder) {
  InstallCars();
  // A folder name with spaces checks that the saver is still found and started there.
  folder = MakeTempFolder("halden preview install");
  SetMachineFolder(folder);
  ASSERT_TRUE(PlaceSaverStandin(folder));
  const std::string elsewhere = MakeTempFolder("halden_elsewhere");
  TZentraApp& app = Open();
  app.CheckBox7.SetChecked(true);
  // The configurator's current folder is moved elsewhere, so the working folder the saver reports
  // can only be the install folder if Preview sets it.
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
  app.Button9.Click();
  // Restored straight after the click, before any ASSERT below could end the test with the current
  // folder still changed.
  SetCurrentDirectoryA(ProgramFolder().c_str());
  // Preview wrote the checked CheckBox7 as ShowFPS on, stored as 2.
  EXPECT_EQ(UserDword("ShowFPS"), 2u);
  ASSERT_TRUE(WaitForFile(folder + "\\preview.txt", 20000)) << "the saver did not start";
  const std::string started = ReadFile(folder + "\\preview.txt");
  const std::string commandLine = started.substr(0, started.find('\n'));
  EXPECT_NE(commandLine.find("Orvanta 3D Halden.exe"), std::string::npos) << commandLine;
  // The saver must be started with " -s" as the last argument.
  EXPECT_EQ(commandLine.substr(commandLine.size() - 3), " -s") << commandLine;
  EXPECT_EQ(started.substr(started.find('\n') + 1), folder);  // the install folder is its working folder
  EXPECT_EQ(endings, 0);                                      // the configurator stays open

  // Cancel afterwards: what Preview wrote stays.
  app.Button8.Click();
  // Button8 is Cancel. It writes nothing, so the value Preview stored stays.
  EXPECT_EQ(UserDword("ShowFPS"), 2u);
}

// The expectations pair a track bar at 215 with Transp 255 - 215 = 40, and a caption of 215 * 100
// / 255 = 84.3, shown as 84%.
TEST_F(StoreTest, TranspFortyIsWrittenAsTheDwordForty) {
  InstallCars();
  SetUserText("Car", Car(2));
  TZentraApp& app = Open();
  app.TrackBar1.SetValue(215);
  EXPECT_EQ(carRecords[2].Transp, 40);
  EXPECT_EQ(app.Label2.Caption(), "Windows transparency: 84%");
  app.Button1.Click();
  EXPECT_EQ(UserCarDword(Car(2), "Transp"), 40u);
  // OK also stores the selected car's name as text.
  EXPECT_EQ(UserText("Car"), std::string(Car(2)));
}

// Without InstallCars there is no car list, so the combo box starts empty.
TEST_F(StoreTest, WithoutTheCarsKeyNoCarKeyIsWritten) {
  TZentraApp& app = Open();
  EXPECT_EQ(app.spSkinComboBox1.Count(), 0);
  app.Button1.Click();
  EXPECT_EQ(UserCarKeyCount(), 0);
  // No key is made even under an empty name for the missing selection.
  EXPECT_FALSE(UserCarKeyExists(""));
  EXPECT_EQ(UserDword("ShowHelp"), 2u);  // the settings themselves are written
}

// Cancel ends the form once, and ShowFPS has no stored value at all, even though CheckBox7 was
// changed.
TEST_F(StoreTest, CancelWritesNothing) {
  InstallCars();
  TZentraApp& app = Open();
  app.CheckBox7.SetChecked(true);
  app.Button8.Click();
  EXPECT_EQ(endings, 1);
  EXPECT_FALSE(UserDword("ShowFPS").has_value());
  EXPECT_EQ(UserCarKeyCount(), 0);
}

// gone.car is never written, so car 5 points at a missing file.
TEST_F(StoreTest, ACarWithoutAFileIsListedNotEnabledAndKeepsItsColours) {
  InstallCars();
  SetMachineCar(Car(5), folder + "\\gone.car", 0x00445566u);
  Open();
  EXPECT_EQ(carRecords[5].Enabled, 0);
  EXPECT_EQ(carRecords[5].Color, 0x00445566u);
  EXPECT_EQ(carRecords[4].Enabled, 1);
  // FileExists counts a folder as existing and a missing file as not.
  EXPECT_TRUE(FileExists(folder.c_str()));  // a folder counts as existing
  EXPECT_FALSE(FileExists((folder + "\\gone.car").c_str()));
}

}  // namespace
}  // namespace config_test
