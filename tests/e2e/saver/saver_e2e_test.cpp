// The whole saver program under Wine, started the way Windows starts it: the test window and its
// class, key S, a second saver while one runs, and the preview inside a parent window.
#include <gtest/gtest.h>
#include <windows.h>

#include <car_list.h>

#include "message_pump.h"
#include "registry_keys.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr char kSettingsKey[] = "Software\\Quillmark\\Orvanta 3D\\Savers\\Halden";
constexpr char kCarsKey[] = "Software\\Quillmark\\Orvanta 3D\\Cars";
constexpr char kSaverClass[] = "QMK Orvanta 3D";

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

// A path in double quotation marks.
std::string Quoted(const std::string& path) {
  std::string quoted = "\"";
  quoted += path;
  quoted += '"';
  return quoted;
}

std::string InstallFolder() { return ProgramFolder() + "\\e2e install"; }

// The generated content as a path of the Wine prefix.
std::string MediaFolder() {
  std::string folder = std::string("Z:") + HALDEN_E2E_MEDIA_DIR;
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  return folder;
}

void SetText(HKEY root, const std::string& path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size()));
  RegCloseKey(key);
}

DWORD SettingsValueCount() { return RegistryValueCount(HKEY_CURRENT_USER, kSettingsKey); }

// Polls `done` for up to `seconds`, dispatching this thread's messages meanwhile.
template <typename Condition>
bool WaitFor(Condition done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    PumpMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

struct WindowSearch {
  DWORD process;  // 0: any process
  std::vector<HWND> found;
};

BOOL CALLBACK CollectSaverWindows(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (std::string(className) == kSaverClass && (search->process == 0 || search->process == process)) {
    search->found.push_back(window);
  }
  return TRUE;
}

std::vector<HWND> SaverWindows(DWORD process = 0) {
  WindowSearch search{process, {}};
  EnumWindows(CollectSaverWindows, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class SaverProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string media = MediaFolder();
    // Missing content is a fault of the build, never a reason to pass over these tests.
    for (const BuiltInCar& car : kBuiltInCars) {
      const std::string carFile = media + "\\cars\\" + car.fileName;
      ASSERT_NE(GetFileAttributesA(carFile.c_str()), INVALID_FILE_ATTRIBUTES)
          << "the generated content is missing: " << carFile;
    }
    ClearRegistry();
    SetText(HKEY_LOCAL_MACHINE, kSettingsKey, "Path", InstallFolder());
    for (const BuiltInCar& car : kBuiltInCars) {
      SetText(HKEY_LOCAL_MACHINE, std::string(kCarsKey) + "\\" + car.name, "Path",
              media + "\\cars\\" + car.fileName);
    }
    DeleteFileA(MarkerFile().c_str());
  }

  void TearDown() override {
    for (PROCESS_INFORMATION& process : processes_) {
      if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, 5000);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
    ClearRegistry();
    DeleteFileA(MarkerFile().c_str());
  }

  static void ClearRegistry() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      DeleteRegistryTree(root, kSettingsKey);
      DeleteRegistryTree(root, kCarsKey);
    }
  }

  static std::string MarkerFile() { return InstallFolder() + "\\configurator_started.txt"; }

  // Starts the saver with `arguments`; the index of the process in this test.
  size_t StartSaver(const std::string& arguments) {
    std::string commandLine = Quoted(ProgramFolder() + "\\Orvanta 3D Halden.exe");
    commandLine += ' ';
    commandLine += arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               ProgramFolder().c_str(), &startup, &process))
        << commandLine;
    processes_.push_back(process);
    return processes_.size() - 1;
  }

  bool Ended(size_t index, int seconds) {
    HANDLE process = processes_[index].hProcess;
    return WaitFor([process] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, seconds);
  }

  DWORD ExitCode(size_t index) {
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(processes_[index].hProcess, &code);
    return code;
  }

  DWORD ProcessId(size_t index) const { return processes_[index].dwProcessId; }

 private:
  std::vector<PROCESS_INFORMATION> processes_;
};
}  // namespace

TEST_F(SaverProgram, TestModeWindowSecondSaverAndKeyS) {
  const size_t first = StartSaver("/t");
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto windows = SaverWindows(ProcessId(first));
        window = windows.empty() ? nullptr : windows.front();
        return window != nullptr && IsWindowVisible(window);
      },
      60))
      << "no saver window appeared";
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
  const size_t second = StartSaver("/t");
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
  HWND parent = CreateWindowExA(0, "STATIC", "preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 200,
                                150, 180, 150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  PumpMessages();
  std::string arguments = "/p ";
  arguments += std::to_string(reinterpret_cast<INT_PTR>(parent));
  const size_t saver = StartSaver(arguments);
  HWND child = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        child = FindWindowExA(parent, nullptr, kSaverClass, nullptr);
        return child != nullptr;
      },
      60))
      << "no preview window appeared";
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

TEST_F(SaverProgram, FullScreenEndsOnAKeyAndWritesTheSettings) {
  const size_t saver = StartSaver("/s");
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto windows = SaverWindows(ProcessId(saver));
        window = windows.empty() ? nullptr : windows.front();
        return window != nullptr && IsWindowVisible(window);
      },
      60))
      << "no saver window appeared";
  EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP, 0);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_FALSE(Ended(saver, 5)) << "the saver ended by itself, exit code " << ExitCode(saver);

  // Any key that is not one of the saver's own ends it; the settings are written on the way out.
  ASSERT_TRUE(PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0));
  ASSERT_TRUE(Ended(saver, 60)) << "a key did not end the saver";
  EXPECT_EQ(ExitCode(saver), 0u);
  EXPECT_EQ(SettingsValueCount(), 16u);
  EXPECT_EQ(GetFileAttributesA(MarkerFile().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SaverProgram, ConfigureModeStartsTheConfiguratorOnly) {
  const size_t saver = StartSaver("/c");
  ASSERT_TRUE(Ended(saver, 60));
  EXPECT_EQ(ExitCode(saver), 0u);
  ASSERT_TRUE(WaitFor([] { return GetFileAttributesA(MarkerFile().c_str()) != INVALID_FILE_ATTRIBUTES; }, 30))
      << "the configurator was not started";
  EXPECT_EQ(SettingsValueCount(), 0u);
}

TEST_F(SaverProgram, PasswordChangeModeCallsTheSystemPasswordChange) {
  // The stand-in "MPR.DLL" of the host tests lies beside the saver; Wine is told to prefer it
  // for this program, for the length of the test.
  const std::string record = ProgramFolder() + "\\mpr_standin_record.txt";
  DeleteFileA(record.c_str());
  const std::string overrides = "Software\\Wine\\AppDefaults\\Orvanta 3D Halden.exe\\DllOverrides";
  SetText(HKEY_CURRENT_USER, overrides, "mpr", "native,builtin");
  const size_t saver = StartSaver("/a 99");
  const bool ended = Ended(saver, 60);
  DeleteRegistryTree(HKEY_CURRENT_USER, overrides);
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
