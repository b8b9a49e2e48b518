// The Windows 9x password path. The program asks Wine to report Windows 98 for itself (an
// AppDefaults entry for its own file name) and starts itself again when it does not yet.
#include <gtest/gtest.h>

#include <string>

#include "fgexec.h"
#include "host_test_support.h"

namespace {
bool ReportsWindows98() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExA(&version);
  return version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

void SetScreenSavePassword(DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExA(key, "ScreenSaveUsePassword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

template <typename Function>
Function StandIn(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

class Windows98Password : public ::testing::Test {
 protected:
  void TearDown() override { SetScreenSavePassword(0); }
};
}  // namespace

TEST_F(Windows98Password, RefusedOnceThenAccepted) {
  ASSERT_TRUE(ReportsWindows98());
  SetScreenSavePassword(1);
  RecordingSaver saver;
  saver.OpenWindowAs(Full);
  saver.settings.ExitOnMouseMove = 1;
  saver.SetUpPasswordHook();
  ASSERT_EQ(saver.isWindows9x, 1);
  ASSERT_NE(saver.passwordLibrary, nullptr);
  ASSERT_NE(saver.verifyPassword, nullptr);
  // The test holds a reference of its own, so that it can still ask the stand-in after the
  // saver has freed the library.
  HMODULE pinned = LoadLibraryA("PASSWORD.CPL");
  ASSERT_EQ(pinned, saver.passwordLibrary);
  auto calls = StandIn<int (*)()>(saver.passwordLibrary, "StandInCalls");
  auto owner = StandIn<HWND (*)()>(saver.passwordLibrary, "StandInLastOwner");
  auto nested = StandIn<LRESULT (*)()>(saver.passwordLibrary, "StandInNestedResult");
  ASSERT_NE(calls, nullptr);

  // Power suspend does not end a saver that has a password function.
  PostMessageA(saver.mainWindow, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  PumpMessages();
  EXPECT_EQ(calls(), 0);
  EXPECT_EQ(saver.shutdowns, 0);

  saver.frameParity = 0;
  saver.mouseCountdown = 12;
  PostMessageA(saver.mainWindow, WM_KEYDOWN, VK_SPACE, 0);
  PumpMessages();
  EXPECT_EQ(calls(), 1);
  EXPECT_EQ(owner(), saver.mainWindow);
  EXPECT_EQ(nested(), 0);  // the click during the dialog did nothing
  EXPECT_EQ(saver.shutdowns, 0);
  EXPECT_EQ(saver.mouseCountdown, 0);
  EXPECT_EQ(saver.frameParity, 1);
  EXPECT_GT(saver.lastFrameTime, 0.0f);

  // After a refusal the next mouse move asks again; now the password is accepted.
  PostMessageA(saver.mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  PumpMessages();
  EXPECT_EQ(calls(), 2);
  EXPECT_EQ(saver.shutdowns, 1);
  EXPECT_EQ(saver.passwordLibrary, nullptr);
  EXPECT_EQ(saver.verifyPassword, nullptr);
  FreeLibrary(pinned);
  EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
}

TEST_F(Windows98Password, OnlyInFullModeWithThePasswordOptionOn) {
  ASSERT_TRUE(ReportsWindows98());
  struct HookCase {
    const char* label;
    SaverMode mode;
    DWORD usePassword;
    bool loaded;
  };
  const HookCase cases[] = {
      {"Full, option on", Full, 1, true},
      {"Full, option off", Full, 0, false},
      {"Test, option on", SaverMode::Test, 1, false},
  };
  for (const HookCase& c : cases) {
    SetScreenSavePassword(c.usePassword);
    RecordingSaver saver;
    saver.mode = c.mode;
    saver.SetUpPasswordHook();
    EXPECT_EQ(saver.isWindows9x, 1) << c.label;
    EXPECT_EQ(saver.passwordLibrary != nullptr, c.loaded) << c.label;
    EXPECT_EQ(saver.verifyPassword != nullptr, c.loaded) << c.label;
    if (saver.passwordLibrary != nullptr) FreeLibrary(saver.passwordLibrary);
    saver.passwordLibrary = nullptr;
  }
}

// Runs the tests as Windows 98; starts this program again when Wine does not report it yet.
int main(int argc, char** argv) {
  if (!ReportsWindows98()) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    const std::string key = "Software\\Wine\\AppDefaults\\" + name;
    HKEY appKey = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &appKey, nullptr);
    RegSetValueExA(appKey, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win98"), 6);
    RegCloseKey(appKey);

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::string commandLine = GetCommandLineA();
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
      std::fprintf(stderr, "cannot start the Windows 98 run\n");
      return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// On Windows 98 and Me the launch library is not used: a link opens through the system even
// when "fgexec.dll" lies beside the program.
TEST(Windows98Links, OpenThroughTheSystemEvenBesideTheLaunchLibrary) {
  ASSERT_TRUE(ReportsWindows98());
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string programFolder(program);
  programFolder.resize(programFolder.find_last_of('\\'));
  const std::string library = programFolder + "\\fgexec.dll";
  ASSERT_TRUE(CopyFileA((programFolder + "\\standins\\fgexec_standin.dll").c_str(), library.c_str(), FALSE));
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "win98 link";
  CreateDirectoryA(folder.c_str(), nullptr);
  DeleteFileA((folder + "\\marker.txt").c_str());
  DeleteFileA((folder + "\\fgexec_calls.txt").c_str());
  const std::string target = folder + "\\link target.exe";
  ASSERT_TRUE(CopyFileA((programFolder + "\\marker_program.exe").c_str(), target.c_str(), FALSE));
  SetCurrentDirectoryA(folder.c_str());  // where the stand-in would note a call
  {
    FGEXEC launcher;
    EXPECT_EQ(launcher.useLibrary, 0);
    EXPECT_EQ(launcher.launchLibrary, nullptr);
    EXPECT_EQ(launcher.OpenLink(target.c_str()), 1);
  }
  SetCurrentDirectoryA(programFolder.c_str());
  bool started = false;
  for (int i = 0; i < 200 && !started; ++i) {
    started = GetFileAttributesA((folder + "\\marker.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!started) Sleep(50);
  }
  EXPECT_TRUE(started) << "the link did not open";
  EXPECT_EQ(GetFileAttributesA((folder + "\\fgexec_calls.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(library.c_str());
}
