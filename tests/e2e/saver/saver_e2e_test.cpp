// The whole saver program under Wine, installed with the setup program and started the way
// Windows starts it: the test window and its class, key S, a second saver while one runs, the
// preview inside a parent window, and full screen with the stored settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <optional>
#include <string>

#include "e2e_support.h"

using namespace e2e;

namespace {
std::string InstallFolder() { return ProgramFolder() + "\\e2e install"; }

// The configurator's place in the install folder is taken by a stand-in that notes how it was
// started.
std::string ConfiguratorStandIn() { return ProgramFolder() + "\\e2e standin\\" + kConfiguratorFile; }

// The texts of the message boxes a process shows.
std::string MessageBoxTexts(DWORD process) {
  std::string texts;
  for (HWND box : TopLevelWindows("#32770", nullptr, process)) {
    texts += WindowText(box) + ":";
    for (const std::string& text : ChildTexts(box)) texts += " " + text;
    texts += "\n";
  }
  return texts;
}

class SaverProgram : public ::testing::Test {
 protected:
  // One installation for the suite, with the setup program; it is removed again at the end.
  static void SetUpTestSuite() {
    RemoveDirectoryA(InstallFolder().c_str());
    installed_ = InstallWithSetup(ProgramFolder() + "\\" + kSetupFile, InstallFolder()) &&
                 CopyFileA(ConfiguratorStandIn().c_str(), (InstallFolder() + "\\" + kConfiguratorFile).c_str(), FALSE);
  }

  static void TearDownTestSuite() {
    if (installed_) {
      EXPECT_TRUE(UninstallAndWait(InstallFolder()));
    }
  }

  void SetUp() override {
    ASSERT_TRUE(installed_) << "the setup program did not install into " << InstallFolder();
    ASSERT_EQ(ReadText(HKEY_LOCAL_MACHINE, kSettingsKey, "Path"), InstallFolder());
    ClearUserSettings();
    DeleteFileA(MarkerFile().c_str());
  }

  void TearDown() override {
    ClearUserSettings();
    DeleteFileA(MarkerFile().c_str());
  }

  static void ClearUserSettings() {
    DeleteRegistryTree(HKEY_CURRENT_USER, kSettingsKey);
    DeleteRegistryTree(HKEY_CURRENT_USER, kCarsKey);
  }

  static DWORD SettingsValueCount() { return RegistryValueCount(HKEY_CURRENT_USER, kSettingsKey); }

  static std::string MarkerFile() { return InstallFolder() + "\\configurator_started.txt"; }

  // Starts the installed saver with `arguments`; the index of the process in this test.
  int StartSaver(const std::string& arguments) {
    const std::string commandLine = Quoted(InstallFolder() + "\\" + kSaverFile) + " " + arguments;
    const int index = processes_.Start(commandLine, ProgramFolder());
    EXPECT_GE(index, 0) << commandLine;
    return index;
  }

  bool Ended(int index, int seconds) { return index >= 0 && processes_.Ended(index, seconds); }
  DWORD ExitCode(int index) const { return processes_.ExitCode(index); }
  DWORD ProcessId(int index) const { return processes_.Id(index); }

  static bool installed_;

 private:
  Processes processes_;
};

bool SaverProgram::installed_ = false;
}  // namespace

TEST_F(SaverProgram, TestModeWindowSecondSaverAndKeyS) {
  const int first = StartSaver("/t");
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor(WindowShown(window, kSaverClass, nullptr, ProcessId(first)), 60)) << "no saver window appeared";
  char title[64] = {};
  GetWindowTextA(window, title, sizeof(title));
  EXPECT_STREQ(title, "Orvanta 3D");
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 400);

  // Let the scene load; the saver keeps running.
  EXPECT_FALSE(Ended(first, 5)) << "the saver ended by itself, exit code " << ExitCode(first);

  // A second saver does nothing while one runs.
  const int second = StartSaver("/t");
  ASSERT_TRUE(Ended(second, 60));
  EXPECT_EQ(ExitCode(second), 0u);
  EXPECT_EQ(SaverWindows().size(), 1u);
  EXPECT_EQ(SaverWindows(ProcessId(second)).size(), 0u);

  // Key S writes the settings, starts the configurator from the install folder and ends.
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, 'S', 0));
  ASSERT_TRUE(Ended(first, 60)) << "key S did not end the saver";
  EXPECT_EQ(ExitCode(first), 0u);
  EXPECT_EQ(SettingsValueCount(), 16u);
  ASSERT_TRUE(WaitFor([] { return GetFileAttributesA(MarkerFile().c_str()) != INVALID_FILE_ATTRIBUTES; }, 30))
      << "the configurator was not started";
  std::ifstream marker(MarkerFile());
  std::string commandLine;
  std::getline(marker, commandLine);
  EXPECT_EQ(commandLine, Quoted(InstallFolder() + "\\Configure Orvanta 3D Halden.exe"));
}

TEST_F(SaverProgram, PreviewInsideAParentWindow) {
  HWND parent = CreatePreviewParent();
  ASSERT_NE(parent, nullptr);
  const int saver = StartSaver(PreviewArguments(parent));
  HWND child = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (child = PreviewWindow(parent)) != nullptr; }, 60)) << "no preview window appeared";
  RECT parentClient{}, childRect{};
  GetClientRect(parent, &parentClient);
  GetWindowRect(child, &childRect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&childRect), 2);
  EXPECT_EQ(childRect.left, 0);
  EXPECT_EQ(childRect.top, 0);
  EXPECT_EQ(childRect.right, parentClient.right);
  EXPECT_EQ(childRect.bottom, parentClient.bottom);

  // Keys and clicks do not end a preview.
  PostMessageA(child, WM_KEYDOWN, VK_SPACE, 0);
  PostMessageA(child, WM_LBUTTONDOWN, 0, 0);
  EXPECT_FALSE(Ended(saver, 2));

  // Closing the parent ends it, without writing the settings.
  DestroyWindow(parent);
  ASSERT_TRUE(Ended(saver, 60)) << "the preview did not end with its parent";
  EXPECT_EQ(ExitCode(saver), 0u);
  EXPECT_EQ(SettingsValueCount(), 0u);
}

// Full screen with the default settings, and with "VSYNC" on as an earlier version or a registry
// edit leaves it (2; the configurator carries it unchanged): the scene runs without a message
// box, any key that is not one of the saver's own ends it, and the settings are written on the
// way out, "VSYNC" as it was.
TEST_F(SaverProgram, FullScreenEndsOnAKeyAndWritesTheSettings) {
  struct Case {
    const char* name;
    std::optional<DWORD> vsync;  // the stored value; none: not stored
    DWORD vsyncWritten;
  };
  for (const Case& c : {Case{"default settings", std::nullopt, 1}, Case{"VSYNC on", 2, 2}}) {
    SCOPED_TRACE(c.name);
    ClearUserSettings();
    if (c.vsync) {
      ASSERT_TRUE(SetRegistryDword(HKEY_CURRENT_USER, kSettingsKey, "VSYNC", *c.vsync));
    }
    const int saver = StartSaver("/s");
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(WindowShown(window, kSaverClass, nullptr, ProcessId(saver)), 60)) << "no saver window appeared";
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP, 0);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_FALSE(Ended(saver, 5)) << "the saver ended by itself, exit code " << ExitCode(saver);
    ASSERT_EQ(MessageBoxTexts(ProcessId(saver)), "") << "the saver shows a message box";

    ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0));
    ASSERT_TRUE(Ended(saver, 60)) << "a key did not end the saver";
    EXPECT_EQ(ExitCode(saver), 0u);
    EXPECT_EQ(SettingsValueCount(), 16u);
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, kSettingsKey, "VSYNC"), c.vsyncWritten);
    EXPECT_EQ(GetFileAttributesA(MarkerFile().c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(SaverProgram, ConfigureModeStartsTheConfiguratorOnly) {
  const int saver = StartSaver("/c");
  ASSERT_TRUE(Ended(saver, 60));
  EXPECT_EQ(ExitCode(saver), 0u);
  ASSERT_TRUE(WaitFor([] { return GetFileAttributesA(MarkerFile().c_str()) != INVALID_FILE_ATTRIBUTES; }, 30))
      << "the configurator was not started";
  EXPECT_EQ(SettingsValueCount(), 0u);
}

TEST_F(SaverProgram, PasswordChangeModeCallsTheSystemPasswordChange) {
  // The stand-in "MPR.DLL" of the host tests is put beside the installed saver and Wine is told
  // to prefer it for this program, for the length of the test. It notes the call in the
  // saver's current folder, this program's.
  const std::string record = ProgramFolder() + "\\mpr_standin_record.txt";
  const std::string standIn = InstallFolder() + "\\MPR.DLL";
  DeleteFileA(record.c_str());
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\MPR.DLL").c_str(), standIn.c_str(), FALSE));
  const std::string overrides = "Software\\Wine\\AppDefaults\\Orvanta 3D Halden.exe\\DllOverrides";
  SetText(HKEY_CURRENT_USER, overrides, "mpr", "native,builtin");
  const int saver = StartSaver("/a 99");
  const bool ended = Ended(saver, 60);
  DeleteRegistryTree(HKEY_CURRENT_USER, overrides);
  DeleteFileA(standIn.c_str());
  ASSERT_TRUE(ended);
  EXPECT_EQ(ExitCode(saver), 0u);
  std::ifstream file(record);
  ASSERT_TRUE(file.is_open()) << "PwdChangePasswordA was not called";
  std::string text;
  std::getline(file, text);
  EXPECT_EQ(text, "SCRSAVE 99 0 0");
  file.close();
  DeleteFileA(record.c_str());
  EXPECT_EQ(SaverWindows().size(), 0u);
  EXPECT_EQ(SettingsValueCount(), 0u);
}
