// The programs as the setup program installed them, in the prefix of the installation test
// (tests/e2e/install/install_test.sh runs this program between the installation and the
// uninstallation): the installed saver in /t and /s, the screensaver copy in the system folder
// with /c, and a car file that went missing after the installation.
#include <gtest/gtest.h>
#include <windows.h>

#include <car_list.h>

#include <algorithm>
#include <string>

#include "e2e_support.h"

using namespace e2e;

namespace {
constexpr char kScreensaverFile[] = "Orvanta 3D Halden.scr";
// The caption of the configurator's form.
constexpr char kConfiguratorTitle[] = "Orvanta 3D Halden Configurator v2.30";

std::string InstallFolder() { return ReadText(HKEY_LOCAL_MACHINE, kSettingsKey, "Path"); }

// The system folder where this Windows keeps programs of this build: for the shipped 32-bit
// build SysWOW64 on 64-bit Windows (as the system's screen saver settings start a 32-bit
// screensaver) and System32 on 32-bit Windows; System32 for the x86-64 test build.
std::string SystemFolderOfThisBuild() {
  char folder[MAX_PATH] = {};
#ifdef _WIN64
  GetSystemDirectoryA(folder, sizeof(folder));
#else
  if (GetSystemWow64DirectoryA(folder, sizeof(folder)) == 0) GetSystemDirectoryA(folder, sizeof(folder));
#endif
  return folder;
}

// The configurator's car list: the combo box whose items are the built-in cars.
struct CarListSearch {
  std::string firstCar;
  HWND found;
};

// The text of a combo box's first item, read with the wide message: Wine hands the text of an
// owner-drawn list of another process to the narrow message as it holds it (wide), so that only
// its first letter would arrive.
std::string FirstItem(HWND comboBox) {
  wchar_t item[128] = {};
  if (SendMessageW(comboBox, CB_GETLBTEXTLEN, 0, 0) >= LRESULT(std::size(item)) ||
      SendMessageW(comboBox, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item)) == CB_ERR) {
    return {};
  }
  char text[256] = {};
  WideCharToMultiByte(CP_ACP, 0, item, -1, text, sizeof(text), nullptr, nullptr);
  return text;
}

BOOL CALLBACK FindCarList(HWND child, LPARAM parameter) {
  auto* search = reinterpret_cast<CarListSearch*>(parameter);
  char className[64] = {};
  GetClassNameA(child, className, sizeof(className));
  if (lstrcmpiA(className, "ComboBox") == 0 && SendMessageA(child, CB_GETCOUNT, 0, 0) == kBuiltInCarCount &&
      FirstItem(child) == search->firstCar) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK DescribeChild(HWND child, LPARAM parameter) {
  auto* text = reinterpret_cast<std::string*>(parameter);
  char className[64] = {};
  GetClassNameA(child, className, sizeof(className));
  *text += className;
  if (lstrcmpiA(className, "ComboBox") == 0) {
    const LRESULT count = SendMessageA(child, CB_GETCOUNT, 0, 0);
    *text += "(" + std::to_string(count) + " items, the first '" + FirstItem(child) + "')";
  }
  *text += ' ';
  return TRUE;
}

std::string DescribeChildren(HWND window) {
  std::string text;
  EnumChildWindows(window, DescribeChild, reinterpret_cast<LPARAM>(&text));
  return text;
}

std::string CarKey(const BuiltInCar& car) { return std::string(kCarsKey) + "\\" + car.name; }

class InstalledPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(InstallFolder().empty()) << "no installation: the per-machine \"Path\" is missing";
  }

  int Start(const std::string& program, const std::string& arguments) {
    const std::string commandLine = Quoted(program) + " " + arguments;
    const int index = processes_.Start(commandLine, ProgramFolder());
    EXPECT_GE(index, 0) << "cannot start " << commandLine;
    return index;
  }

  int StartSaver(const std::string& arguments) { return Start(InstallFolder() + "\\" + kSaverFile, arguments); }

  bool Ended(int index, int seconds) { return index >= 0 && processes_.Ended(index, seconds); }
  DWORD ExitCode(int index) const { return processes_.ExitCode(index); }

  // The saver's visible window of process `index`, once it is there.
  HWND WaitForSaverWindow(int index) {
    HWND window = nullptr;
    WaitFor(WindowShown(window, kSaverClass, nullptr, processes_.Id(index)), 60);
    return window;
  }

  // The configurator from the install folder has been started: its form shows (and is closed).
  static void ExpectConfiguratorStarted() {
    HWND form = nullptr;
    ASSERT_TRUE(WaitFor(WindowAppeared(form, nullptr, kConfiguratorTitle), 60)) << "the configurator was not started";
    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([] { return TopLevelWindows(nullptr, kConfiguratorTitle).empty(); }, 30));
  }

 private:
  Processes processes_;
};
}  // namespace

TEST_F(InstalledPrograms, SaverInTestModeEndsOnKeySAndStartsTheConfigurator) {
  const int saver = StartSaver("/t");
  HWND window = WaitForSaverWindow(saver);
  ASSERT_NE(window, nullptr) << "no saver window appeared";
  EXPECT_FALSE(Ended(saver, 3)) << "the saver ended by itself, exit code " << ExitCode(saver);
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, 'S', 0));
  ASSERT_TRUE(Ended(saver, 60)) << "key S did not end the saver";
  EXPECT_EQ(ExitCode(saver), 0u);
  ExpectConfiguratorStarted();
}

TEST_F(InstalledPrograms, SaverFullScreenEndsOnAKey) {
  const int saver = StartSaver("/s");
  HWND window = WaitForSaverWindow(saver);
  ASSERT_NE(window, nullptr) << "no saver window appeared";
  EXPECT_FALSE(Ended(saver, 3)) << "the saver ended by itself, exit code " << ExitCode(saver);
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0));
  ASSERT_TRUE(Ended(saver, 60)) << "a key did not end the saver";
  EXPECT_EQ(ExitCode(saver), 0u);
  EXPECT_FALSE(WaitFor([] { return !TopLevelWindows(nullptr, kConfiguratorTitle).empty(); }, 3))
      << "the configurator was started";
}

TEST_F(InstalledPrograms, ScreensaverInTheSystemFolderStartsTheConfiguratorWithC) {
  const std::string screensaver = SystemFolderOfThisBuild() + "\\" + kScreensaverFile;
  ASSERT_TRUE(FileExists(screensaver)) << screensaver;
  // The screen saver settings of Windows ask for the settings with /c and their window.
  const int saver = Start(screensaver, "/c:1234");
  ASSERT_TRUE(Ended(saver, 60));
  EXPECT_EQ(ExitCode(saver), 0u);
  ExpectConfiguratorStarted();
  EXPECT_TRUE(SaverWindows().empty());
}

// The screensaver in the system folder starts the installed saver with its own command line:
// the saver's window appears full screen, a key ends it, and the screensaver ends with it.
TEST_F(InstalledPrograms, ScreensaverInTheSystemFolderRunsTheSaverFullScreen) {
  const std::string screensaver = SystemFolderOfThisBuild() + "\\" + kScreensaverFile;
  ASSERT_TRUE(FileExists(screensaver)) << screensaver;
  const int saver = Start(screensaver, "/s");
  HWND window = nullptr;  // the window of the saver that the screensaver started
  ASSERT_TRUE(WaitFor(WindowShown(window, kSaverClass, nullptr), 60)) << "no saver window appeared";
  EXPECT_FALSE(Ended(saver, 3)) << "the screensaver ended by itself, exit code " << ExitCode(saver);
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0));
  ASSERT_TRUE(Ended(saver, 60)) << "a key did not end the screensaver";
  EXPECT_EQ(ExitCode(saver), 0u);
  EXPECT_TRUE(SaverWindows().empty());
}

TEST_F(InstalledPrograms, CarFileRemovedAfterTheInstallation) {
  const BuiltInCar& car = kBuiltInCars[0];  // the default car, the saver's car with no settings
  const std::string carFile = ReadText(HKEY_LOCAL_MACHINE, CarKey(car), "Path");
  ASSERT_TRUE(FileExists(carFile)) << carFile;
  const std::string aside = carFile + ".aside";
  ASSERT_TRUE(MoveFileA(carFile.c_str(), aside.c_str()));
  DeleteRegistryTree(HKEY_CURRENT_USER, kSettingsKey);
  struct PutBack {
    std::string from, to;
    ~PutBack() { MoveFileA(from.c_str(), to.c_str()); }
  } putBack{aside, carFile};

  // The saver tells the user to reinstall and ends, before it opens any window of its own.
  const int saver = StartSaver("/t");
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor(WindowAppeared(box, nullptr, "Error!!"), 60)) << "no \"Error!!\" box appeared";
  const auto texts = ChildTexts(box);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Please reinstall the program!"), texts.end());
  EXPECT_TRUE(SaverWindows().empty());
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Ended(saver, 30)) << "the saver did not end after the box";
  EXPECT_EQ(ExitCode(saver), 0u);
  EXPECT_EQ(RegistryValueCount(HKEY_CURRENT_USER, kSettingsKey), 0u) << "the saver wrote settings";

  // The configurator lists the car and, chosen, says it is not enabled.
  const int configurator = Start(InstallFolder() + "\\" + kConfiguratorFile, "");
  HWND form = nullptr;
  ASSERT_TRUE(WaitFor(WindowShown(form, nullptr, kConfiguratorTitle), 60));
  CarListSearch search{car.name, nullptr};
  EnumChildWindows(form, FindCarList, reinterpret_cast<LPARAM>(&search));
  ASSERT_NE(search.found, nullptr) << "no car list in the configurator; its child windows: " << DescribeChildren(form);
  // The removed car is the one shown at start, and choosing the car already shown changes
  // nothing: another car is chosen first, then the removed one, as a user picks from the list.
  const auto choose = [&](int index) {
    SendMessageA(search.found, CB_SETCURSEL, index, 0);
    PostMessageA(GetParent(search.found), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(search.found), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(search.found));
  };
  choose(1);
  EXPECT_FALSE(WaitFor([] { return !TopLevelWindows(nullptr, "Not enabled").empty(); }, 2))
      << "an installed car was called not enabled";
  choose(0);
  HWND warning = nullptr;
  ASSERT_TRUE(WaitFor(WindowAppeared(warning, nullptr, "Not enabled"), 30))
      << "the configurator did not call the car not enabled";
  const auto warningTexts = ChildTexts(warning);
  EXPECT_NE(std::find(warningTexts.begin(), warningTexts.end(), std::string(car.name)), warningTexts.end());
  PostMessageA(warning, WM_COMMAND, IDOK, 0);
  PostMessageA(form, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Ended(configurator, 30));
}
