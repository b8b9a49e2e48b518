// The scene settings on the real registry: camera values, car record, reinstall message, and
// the next car at exit.
#include <gtest/gtest.h>

#include <car_list.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine_test_support.h"
#include "scene_app.h"
#include "scene_registry.h"

namespace {

// The first built-in car; SetUp installs it, and the defaults test expects it when the registry
// names no car.
const std::string kDefaultCar = kBuiltInCars[0].name;

// SetDefaults runs first so any value the registry lacks or rejects keeps its default; a speed of
// 4 leaves 30.
std::unique_ptr<SceneApp> ReadSettings() {
  auto app = std::make_unique<SceneApp>();
  app->SetDefaults();
  app->ReadSceneSettings();
  return app;
}

class SceneSettingsTest : public ::testing::Test {
 protected:
  // The default car is installed with a file that exists, so reading the settings avoids the
  // missing-file path that ends in the reinstall box and the process end.
  void SetUp() override {
    ClearSceneRegistry();
    InstallCar(kDefaultCar, ExistingFile());
  }
  // Clearing again leaves no test values behind in the real registry.
  void TearDown() override { ClearSceneRegistry(); }
};

TEST_F(SceneSettingsTest, DefaultsWithOnlyTheInstalledDefaultCar) {
  const auto app = ReadSettings();
  EXPECT_STREQ(app->sceneSettings.Car, kDefaultCar.c_str());
  EXPECT_EQ(app->sceneSettings.CamType, 0);
  EXPECT_EQ(app->sceneSettings.CamSpeed, 30);
  EXPECT_EQ(app->sceneSettings.CamHeight, 20);
  EXPECT_EQ(app->sceneSettings.CamDistance, 70);
  EXPECT_EQ(app->carRecord.Enabled, 1);
  EXPECT_EQ(app->carRecord.Path, ExistingFile());
  EXPECT_EQ(app->carRecord.Color, 0xFF00145Au);  // the template's colours
  EXPECT_EQ(app->fadeState, -1);
  EXPECT_EQ(app->fadeLevel, 255);
  // The scene's overlay layout: glyph height and width, advance factor, clock x and y,
  // frame-counter x and y; the clock and counter are yellow.
  const float sceneLayout[kHudLayoutCount] = {0.06375f, 0.047f, 0.79f, 0.69f, 0.92f, 0.01f, 0.01f};
  for (int i = 0; i < kHudLayoutCount; ++i) EXPECT_FLOAT_EQ(app->hudLayout[i], sceneLayout[i]) << "layout " << i;
  EXPECT_EQ(app->hudColour[0], 200);
  EXPECT_EQ(app->hudColour[1], 200);
  EXPECT_EQ(app->hudColour[2], 0);
  EXPECT_FALSE(app->forceWindowed);
}

TEST_F(SceneSettingsTest, CameraValuesAreTakenOnlyInsideTheirRanges) {
  struct Case {
    uint32_t speed, height, distance, type;
    int32_t expectSpeed, expectHeight, expectDistance, expectType;
  };
  // Each row sits on a boundary: speed 5 to 70, height 17 to 32 and distance 50 to 75 are taken,
  // one step outside gives 30, 20 and 70 back; a type of 4 or 0xFFFFFFFF gives 0 while 2 and 3
  // stand. Every row writes all four values, so none leans on the row before.
  const Case cases[] = {
      {4, 16, 49, 4, 30, 20, 70, 0},
      {5, 17, 50, 3, 5, 17, 50, 3},
      {70, 32, 75, 0xFFFFFFFF, 70, 32, 75, 0},
      {71, 33, 76, 2, 30, 20, 70, 2},
  };
  for (const Case& c : cases) {
    SetDword(HKEY_CURRENT_USER, kSettingsKey, "CamSpeed", c.speed);
    SetDword(HKEY_CURRENT_USER, kSettingsKey, "CamHeight", c.height);
    SetDword(HKEY_CURRENT_USER, kSettingsKey, "CamDistance", c.distance);
    SetDword(HKEY_CURRENT_USER, kSettingsKey, "CamType", c.type);
    const auto app = ReadSettings();
    EXPECT_EQ(app->sceneSettings.CamSpeed, c.expectSpeed) << c.speed;
    EXPECT_EQ(app->sceneSettings.CamHeight, c.expectHeight) << c.height;
    EXPECT_EQ(app->sceneSettings.CamDistance, c.expectDistance) << c.distance;
    EXPECT_EQ(app->sceneSettings.CamType, c.expectType) << c.type;
  }
  // A speed without a height: the height stays at its default.
  ClearSceneRegistry();
  // ClearSceneRegistry also removed the car SetUp installed, so it is installed again.
  InstallCar(kDefaultCar, ExistingFile());
  SetDword(HKEY_CURRENT_USER, kSettingsKey, "CamSpeed", 40);
  const auto app = ReadSettings();
  EXPECT_EQ(app->sceneSettings.CamSpeed, 40);
  EXPECT_EQ(app->sceneSettings.CamHeight, 20);
}

TEST_F(SceneSettingsTest, PerUserColoursWinOverPerMachineOnes) {
  const std::string car = kBuiltInCars[2].name;
  SetText(HKEY_CURRENT_USER, kSettingsKey, "Car", car);
  InstallCar(car, ExistingFile());
  // Color exists only per machine and is taken from there; WColor exists in both and the per-user
  // value wins; Transp comes back as its low byte only, 0x1234 giving 0x34.
  SetDword(HKEY_LOCAL_MACHINE, CarKey(car), "Color", 0x00112233);
  SetDword(HKEY_LOCAL_MACHINE, CarKey(car), "WColor", 0x00445566);
  SetDword(HKEY_LOCAL_MACHINE, CarKey(car), "Transp", 0x1234);
  SetDword(HKEY_CURRENT_USER, CarKey(car), "WColor", 0x00778899);
  const auto app = ReadSettings();
  EXPECT_STREQ(app->sceneSettings.Car, car.c_str());
  EXPECT_EQ(app->carRecord.Color, 0x00112233u);
  EXPECT_EQ(app->carRecord.WColor, 0x00778899u);
  EXPECT_EQ(app->carRecord.Transp, 0x34);
}

TEST_F(SceneSettingsTest, AnEmptyCarNameKeepsTheDefaultCar) {
  // An empty name counts as no name, so the default car stays.
  SetText(HKEY_CURRENT_USER, kSettingsKey, "Car", "");
  const auto app = ReadSettings();
  EXPECT_STREQ(app->sceneSettings.Car, kDefaultCar.c_str());
}

TEST_F(SceneSettingsTest, OnExitStoresTheNextCarOnlyWithCCar) {
  struct Case {
    std::string current;
    uint8_t ccar;
    std::string expected;
  };
  // The rows cover a step to the next car, the wrap from the last built-in car to the first, an
  // unknown name falling back to the first, and CCar 0, where nothing is stored and GetText gives
  // "<no key>".
  const Case cases[] = {
      {kBuiltInCars[0].name, 1, kBuiltInCars[1].name},
      {kBuiltInCars[kBuiltInCarCount - 1].name, 1, kBuiltInCars[0].name},
      {"Not A Car", 1, kBuiltInCars[0].name},
      {kBuiltInCars[4].name, 0, "<no key>"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty registry, so the Car value read back can only come from this
    // OnExit.
    ClearSceneRegistry();
    auto app = std::make_unique<SceneApp>();
    app->SetDefaults();
    std::snprintf(app->sceneSettings.Car, sizeof(app->sceneSettings.Car), "%s", c.current.c_str());
    app->settings.CCar = c.ccar;
    EXPECT_EQ(app->OnExit(), 0);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, kSettingsKey, "Car"), c.expected) << c.current;
    // The next car goes only to the registry; the app's own car name is left as it was.
    EXPECT_STREQ(app->sceneSettings.Car, c.current.c_str());
  }
}

// A car whose file is missing: the reinstall box, then the process ends with exit code 0. The
// test program runs itself as the saver's start-up with the argument below.
constexpr char kChildArgument[] = "--read-scene-settings=";

// Runs at static construction in every start of the test program, but does work only in the child
// started with kChildArgument.
struct ChildStart {
  ChildStart() {
    const char* line = GetCommandLineA();
    const char* at = std::strstr(line, kChildArgument);
    if (at == nullptr) return;
    // Both are static so the captureless atexit lambda can reach them; the watcher is never
    // deleted, so it still holds the boxes when the handler runs.
    static std::string report = at + std::strlen(kChildArgument);
    static MessageBoxWatcher* watcher = new MessageBoxWatcher();
    std::atexit([] {
      std::ofstream out(report);
      for (const auto& box : watcher->boxes()) out << box.caption << "|" << box.text << "\n";
      out << "exited\n";
    });
    SceneApp app;
    app.SetDefaults();
    app.ReadSceneSettings();
    // Reached only if ReadSceneSettings returns: the report then reads "returned" and the exit
    // code is 7, both rejected by the parent test.
    std::ofstream(report) << "returned\n";
    ExitProcess(7);
  }
} childStart;

TEST_F(SceneSettingsTest, MissingCarFileShowsTheReinstallMessageAndEnds) {
  const std::string car = kBuiltInCars[3].name;
  SetText(HKEY_CURRENT_USER, kSettingsKey, "Car", car);
  InstallCar(car, "C:\\no\\such\\folder\\car.car");
  char report[MAX_PATH];
  GetTempPathA(MAX_PATH, report);
  std::strcat(report, "scene_child_report.txt");
  // A report from an earlier run is deleted first so it cannot pass for this child's.
  DeleteFileA(report);
  std::string command;
  // The program path is quoted so spaces keep it one argument; the report path follows
  // kChildArgument directly, and ChildStart takes everything after it.
  command.append(1, '"').append(ExistingFile()).append("\" ").append(kChildArgument).append(report);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessA may write to its command line, so it gets the string's writable buffer.
  ASSERT_TRUE(
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  // The 30-second limit turns a child that never ends into a failed assertion instead of a hung
  // test.
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  // Starting at 99 keeps a failed GetExitCodeProcess from reading as the expected 0.
  DWORD exitCode = 99;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ(exitCode, 0u);
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  // One box, then "exited" from the atexit handler, shows the child ended through a path that runs
  // atexit handlers after the reinstall message.
  EXPECT_EQ(text.str(), "Error!!|Please reinstall the program!\nexited\n");
  DeleteFileA(report);
}

}  // namespace
