// The programs as the setup program installed them, in the prefix of the installation test
// (tests/e2e/install/install_test.sh runs this program between the installation and the
// uninstallation): the installed saver in /t and /s, the screensaver copy in the system folder
// with /c and /s, the saver's end with the screensaver's, an install folder too long for the
// saver's path, and a car file that went missing after the installation.
#include <gtest/gtest.h>
#include <windows.h>

#include <car_list.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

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

std::string ScreensaverFile() { return SystemFolderOfThisBuild() + "\\" + kScreensaverFile; }

DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

// A path as the wide functions take it beyond MAX_PATH characters.
std::wstring LongPath(const std::string& path) {
  std::wstring wide(L"\\\\?\\");
  wide.append(path.begin(), path.end());
  return wide;
}

// A folder of exactly `length` characters (without a trailing backslash) under C:\, made of
// nested folders, with a copy of the installed saver and its audio library in it; removed
// again at the end.
class LongInstallFolder {
 public:
  LongInstallFolder(const std::string& installed, size_t length) {
    std::string folder = "C:\\halden long folder";
    while (true) {
      if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return;
      folders_.push_back(folder);
      if (folder.size() + 2 > length) break;
      // A backslash and a name of up to 60 characters, never leaving room for a backslash alone.
      size_t name = std::min<size_t>(length - folder.size() - 1, 60);
      if (length - folder.size() - 1 - name == 1) --name;
      folder += '\\';
      folder.append(name, 'x');
    }
    for (const char* file : {kSaverFile, "BASS.dll"}) {
      const std::wstring copy = LongPath(folder + "\\" + file);
      const std::wstring original = LongPath(installed + "\\" + file);
      if (!CopyFileW(original.c_str(), copy.c_str(), FALSE)) return;
      files_.push_back(copy);
    }
    path_ = folder;
  }
  LongInstallFolder(const LongInstallFolder&) = delete;
  LongInstallFolder& operator=(const LongInstallFolder&) = delete;
  ~LongInstallFolder() {
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) RemoveDirectoryA(folder->c_str());
  }

  // The folder, or an empty text when it could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::vector<std::string> folders_;
  std::vector<std::wstring> files_;
  std::string path_;
};

// The per-machine "Path" names another folder for as long as this lives.
class InstallFolderNamed {
 public:
  explicit InstallFolderNamed(const std::string& folder) { SetText(HKEY_LOCAL_MACHINE, kSettingsKey, "Path", folder); }
  InstallFolderNamed(const InstallFolderNamed&) = delete;
  InstallFolderNamed& operator=(const InstallFolderNamed&) = delete;
  ~InstallFolderNamed() { SetText(HKEY_LOCAL_MACHINE, kSettingsKey, "Path", installed_); }

 private:
  const std::string installed_ = InstallFolder();
};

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
  DWORD Id(int index) const { return processes_.Id(index); }
  // A process that another one started, as a window of it shows it.
  int Watch(HWND window) { return processes_.Watch(ProcessOf(window)); }
  void Stop(int index) { processes_.Stop(index); }

  // The saver's visible window of process `index`, once it is there.
  HWND WaitForSaverWindow(int index) {
    HWND window = nullptr;
    WaitFor(WindowShown(window, kSaverClass, nullptr, Id(index)), 60);
    return window;
  }

  // The configurator from the install folder has been started: its form shows, and it runs on for
  // `seconds` (when the program that started it has ended); then it is closed.
  void ExpectConfiguratorStarted(int seconds = 0) {
    HWND form = nullptr;
    ASSERT_TRUE(WaitFor(WindowAppeared(form, nullptr, kConfiguratorTitle), 60)) << "the configurator was not started";
    if (seconds > 0) {
      const int configurator = Watch(form);
      ASSERT_GE(configurator, 0);
      EXPECT_FALSE(Ended(configurator, seconds)) << "the configurator ended with the program that started it";
    }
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

// The screensaver in the system folder starts the configurator through the saver, with /c (as
// the screen saver settings ask for the settings, with their window) and with key S in full
// screen; the configurator outlives the screensaver, which ends with the saver.
struct ConfiguratorCase {
  const char* name;
  const char* arguments;
  WPARAM key;  // the key that asks the saver's window for the settings, or 0
};

void PrintTo(const ConfiguratorCase& c, std::ostream* out) { *out << c.arguments; }

class ScreensaverInTheSystemFolderStartsTheConfigurator : public InstalledPrograms,
                                                          public ::testing::WithParamInterface<ConfiguratorCase> {};

TEST_P(ScreensaverInTheSystemFolderStartsTheConfigurator, WhichOutlivesIt) {
  const ConfiguratorCase& c = GetParam();
  ASSERT_TRUE(FileExists(ScreensaverFile())) << ScreensaverFile();
  const int saver = Start(ScreensaverFile(), c.arguments);
  if (c.key != 0) {
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(WindowShown(window, kSaverClass, nullptr), 60)) << "no saver window appeared";
    ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, c.key, 0));
  }
  ASSERT_TRUE(Ended(saver, 60));
  EXPECT_EQ(ExitCode(saver), 0u);
  ExpectConfiguratorStarted(3);
  EXPECT_TRUE(SaverWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(ConfigureModeAndKeyS, ScreensaverInTheSystemFolderStartsTheConfigurator,
                         ::testing::Values(ConfiguratorCase{"ConfigureMode", "/c:1234", 0},
                                           ConfiguratorCase{"KeySInFullScreen", "/s", 'S'}),
                         [](const ::testing::TestParamInfo<ConfiguratorCase>& info) {
                           return std::string(info.param.name);
                         });

// The screensaver in the system folder starts the installed saver with its own command line:
// the saver's window appears full screen, a key ends it, and the screensaver ends with it.
TEST_F(InstalledPrograms, ScreensaverInTheSystemFolderRunsTheSaverFullScreen) {
  ASSERT_TRUE(FileExists(ScreensaverFile())) << ScreensaverFile();
  const int saver = Start(ScreensaverFile(), "/s");
  HWND window = nullptr;  // the window of the saver that the screensaver started
  ASSERT_TRUE(WaitFor(WindowShown(window, kSaverClass, nullptr), 60)) << "no saver window appeared";
  EXPECT_FALSE(Ended(saver, 3)) << "the screensaver ended by itself, exit code " << ExitCode(saver);
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0));
  ASSERT_TRUE(Ended(saver, 60)) << "a key did not end the screensaver";
  EXPECT_EQ(ExitCode(saver), 0u);
  EXPECT_TRUE(SaverWindows().empty());
}

// Windows ends a screensaver by ending the program it started, the .scr (the screen saver
// settings closing or replacing their preview, the end of a screensaver): the saver that the
// screensaver started ends with it, in full screen and in preview.
class SaverEndsWithTheScreensaver : public InstalledPrograms, public ::testing::WithParamInterface<bool> {};

TEST_P(SaverEndsWithTheScreensaver, WhenTheScreensaverIsEnded) {
  const bool preview = GetParam();
  ASSERT_TRUE(FileExists(ScreensaverFile())) << ScreensaverFile();
  HWND parent = preview ? CreatePreviewParent() : nullptr;
  ASSERT_TRUE(!preview || parent != nullptr);
  struct DestroyAtEnd {
    HWND window;
    ~DestroyAtEnd() {
      if (window != nullptr) DestroyWindow(window);
    }
  } destroyParent{parent};
  const int screensaver = Start(ScreensaverFile(), preview ? PreviewArguments(parent) : "/s");
  HWND window = nullptr;  // the saver's window, in the parent for a preview
  ASSERT_TRUE(preview ? WaitFor([&] { return (window = PreviewWindow(parent)) != nullptr; }, 60)
                      : WaitFor(WindowShown(window, kSaverClass, nullptr), 60))
      << "no saver window appeared";
  const int saver = Watch(window);
  ASSERT_GE(saver, 0);
  EXPECT_NE(Id(screensaver), Id(saver)) << "the screensaver drew the saver itself";
  ASSERT_FALSE(Ended(saver, 0)) << "the saver ended before the screensaver was ended";
  Stop(screensaver);
  ASSERT_TRUE(Ended(screensaver, 30));
  EXPECT_TRUE(Ended(saver, 60)) << "the saver runs on after the screensaver was ended";
}

INSTANTIATE_TEST_SUITE_P(FullScreenAndPreview, SaverEndsWithTheScreensaver, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Preview" : "FullScreen");
                         });

// The screensaver says that the program must be reinstalled where the saver's path and its end
// do not fit into MAX_PATH characters, and starts the saver where they just do: a folder that
// holds the saver, named by the per-machine "Path".
struct InstallFolderCase {
  size_t length;
  bool started;
};

void PrintTo(const InstallFolderCase& c, std::ostream* out) {
  *out << "a folder of " << c.length << " characters, the saver " << (c.started ? "started" : "not started");
}

class ScreensaverWithALongInstallFolder : public InstalledPrograms,
                                          public ::testing::WithParamInterface<InstallFolderCase> {};

TEST_P(ScreensaverWithALongInstallFolder, StartsTheSaverOnlyWhereItsPathFits) {
  const InstallFolderCase& c = GetParam();
  ASSERT_TRUE(FileExists(ScreensaverFile())) << ScreensaverFile();
  const LongInstallFolder folder(InstallFolder(), c.length);
  ASSERT_EQ(folder.Path().size(), c.length) << "the folder and the saver in it could not be made";
  const InstallFolderNamed named(folder.Path());
  const int screensaver = Start(ScreensaverFile(), "/s");
  if (c.started) {
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(WindowShown(window, kSaverClass, nullptr), 60)) << "the saver was not started";
    ASSERT_GE(Watch(window), 0);
    ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0));
    ASSERT_TRUE(Ended(screensaver, 60)) << "a key did not end the screensaver";
    EXPECT_EQ(ExitCode(screensaver), 0u);
  } else {
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor(WindowAppeared(box, nullptr, "Orvanta 3D Halden"), 60)) << "no message box appeared";
    const auto texts = ChildTexts(box);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Please reinstall the program!"), texts.end());
    EXPECT_TRUE(SaverWindows().empty()) << "a saver was started";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(Ended(screensaver, 30)) << "the screensaver did not end after the box";
    EXPECT_EQ(ExitCode(screensaver), 1u);
  }
}

// "\Orvanta 3D Halden.exe" after the folder: 22 characters. A folder of 237 characters gives a
// saver's path of 259, which fills MAX_PATH with its end; one of 238 fills it without its end;
// one of 240 does not fit.
constexpr size_t kSaverPathPart = 1 + (sizeof(kSaverFile) - 1);
INSTANTIATE_TEST_SUITE_P(Lengths, ScreensaverWithALongInstallFolder,
                         ::testing::Values(InstallFolderCase{MAX_PATH - 1 - kSaverPathPart, true},
                                           InstallFolderCase{MAX_PATH - kSaverPathPart, false},
                                           InstallFolderCase{240, false}),
                         [](const ::testing::TestParamInfo<InstallFolderCase>& info) {
                           return "Folder" + std::to_string(info.param.length);
                         });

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
