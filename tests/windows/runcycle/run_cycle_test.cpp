/*
 * Runs recorder_saver.exe as a child process in a fresh temp folder with a given switch, reads its
 * events.txt, and compares the recorded hook order. Environment variables set here with
 * EnvironmentValue are inherited by the child, because RunAndWait passes no environment block. The
 * tests cover the full test-mode cycle with two shutdowns, frame parity, a failed scene load,
 * modes that create no device, the forced-windowed flag, and blocking by another saver window or
 * the old configurator window.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "saver_application.h"
#include "test_files.h"

namespace {
// 90 seconds. On timeout RunAndWait ends the child and returns -1, so the exit-code assertions
// fail instead of the test hanging.
constexpr DWORD kRunTimeoutMs = 90000;

struct RecorderRun {
  int exitCode;
  std::vector<std::string> events;  // consecutive frame events are folded into one "frame"
  std::string folder;
};

// exitCode is -1 when the child did not start or timed out. A missing events.txt gives an empty
// event list.
RecorderRun RunRecorder(const std::string& name, const std::string& arguments) {
  RecorderRun run;
  run.folder = MakeTempFolder(name);
  run.exitCode = RunAndWait("\"" + ProgramFolder() + "\\recorder_saver.exe\" " + arguments, run.folder, kRunTimeoutMs);
  std::istringstream lines(ReadWholeFile(run.folder + "\\events.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    // events.txt is written in text mode, so lines end in CRLF and getline leaves the '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // rfind(prefix, 0) == 0 is a prefix test. Three frames of UpdateMusic, UpdateFrame and
    // RenderFrame fold into one "frame", because the Shutdown lines recorded inside the third
    // RenderFrame come after it.
    const bool frameEvent =
        line.rfind("UpdateMusic", 0) == 0 || line.rfind("UpdateFrame", 0) == 0 || line.rfind("RenderFrame", 0) == 0;
    if (frameEvent) {
      if (run.events.empty() || run.events.back() != "frame") run.events.push_back("frame");
      continue;
    }
    run.events.push_back(line);
  }
  return run;
}

std::string Joined(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& e : events) text += e + "\n";
  return text;
}

class EnvironmentValue {
 public:
  // The variable is set on this process and inherited by children started later. The destructor
  // deletes it by passing nullptr. name_ is not copied, so it must outlive the object.
  EnvironmentValue(const char* name, const char* value) : name_(name) { SetEnvironmentVariableA(name, value); }
  ~EnvironmentValue() { SetEnvironmentVariableA(name_, nullptr); }

 private:
  const char* name_;
};

TEST(RunCycle, TestModeRunsTheHooksInOrderAndShutsDownTwiceSafely) {
  const RecorderRun run = RunRecorder("runcycle_test_mode", "/t");
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<std::string> expected = {
      "SetDefaults",
      "ReadSceneSettings",
      "QueryVertexShaderCaps mode=3",
      "CreateSaver ready=1 mode=3 window=1",
  };
  ASSERT_GE(run.events.size(), expected.size()) << Joined(run.events);
  // The first four events must match exactly: the start-up hooks, then CreateSaver's own record.
  EXPECT_EQ(std::vector<std::string>(run.events.begin(), run.events.begin() + 4), expected) << Joined(run.events);

  // After the device: fixed states first, the scene, music, then frames, then two shutdowns.
  const std::string text = Joined(run.events);
  // The first shutdown stops the music and calls OnExit while the device still exists. The second
  // still calls both hooks, but with no device. After each round every resource is null and quit
  // is set.
  const std::string tail =
      "LoadScene device=1\n"
      "OnSceneLoaded\n"
      "StartMusic\n"
      "frame\n"
      "StopMusic\n"
      "OnExit device=1\n"
      "Shutdown 1 device=0 direct3d=0 password=0 verify=0 quit=1\n"
      "StopMusic\n"
      "OnExit device=0\n"
      "Shutdown 2 device=0 direct3d=0 password=0 verify=0 quit=1\n"
      "RunSaver done\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  // The fixed render states must be set before the scene loads.
  const size_t states = text.find("SetFixedRenderStates");
  EXPECT_NE(states, std::string::npos) << text;
  EXPECT_LT(states, text.find("LoadScene")) << text;
  // Logging is off: no log file appears.
  EXPECT_FALSE(FileExists(run.folder + "\\Saver_Log.txt"));
}

TEST(RunCycle, FramesAlternateParity) {
  const RecorderRun run = RunRecorder("runcycle_parity", "/t");
  const std::string raw = ReadWholeFile(run.folder + "\\events.txt");
  std::vector<int> parities;
  for (size_t at = raw.find("RenderFrame parity="); at != std::string::npos;
       at = raw.find("RenderFrame parity=", at + 1)) {
    // 19 is the length of "RenderFrame parity=", so this reads the digit right after it. Exactly
    // three are expected, because the saver shuts down on its third frame.
    parities.push_back(raw[at + 19] - '0');
  }
  ASSERT_EQ(parities.size(), 3u) << raw;
  EXPECT_NE(parities[0], parities[1]);
  EXPECT_NE(parities[1], parities[2]);
}

TEST(RunCycle, FailedSceneLoadEndsTheRunBeforeTheLoop) {
  // LoadScene returns 5 in the child. The test expects "RunSaver done" to follow it directly, with
  // no music and no frames.
  EnvironmentValue loadResult("RECORDER_LOADSCENE", "5");
  const RecorderRun run = RunRecorder("runcycle_load_failure", "/t");
  ASSERT_EQ(run.exitCode, 0);
  const std::string text = Joined(run.events);
  EXPECT_NE(text.find("LoadScene device=1\nRunSaver done\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("StartMusic"), std::string::npos) << text;
  EXPECT_EQ(text.find("frame"), std::string::npos) << text;
}

// Modes without a device: the hooks of start-up run, the scene never loads.
TEST(RunCycle, ModesWithoutADevice) {
  struct ModeCase {
    const char* arguments;
    const char* created;
  };
  // Every case reuses one folder name. RunRecorder recreates it empty, so one case's events cannot
  // leak into the next.
  const ModeCase cases[] = {
      {"/c", "CreateSaver ready=1 mode=0 window=0"},
      {"/a 0", "CreateSaver ready=1 mode=4 window=0"},
      // A preview without a parent window cannot open its window; the saver must still end.
      {"/p 0", "CreateSaver ready=1 mode=1 window=0"},
  };
  for (const ModeCase& c : cases) {
    const RecorderRun run = RunRecorder("runcycle_nodevice", c.arguments);
    ASSERT_EQ(run.exitCode, 0) << c.arguments;
    const std::string text = Joined(run.events);
    EXPECT_NE(text.find(c.created), std::string::npos) << c.arguments << "\n" << text;
    EXPECT_EQ(text.find("LoadScene"), std::string::npos) << c.arguments << "\n" << text;
    EXPECT_NE(text.find("RunSaver done"), std::string::npos) << c.arguments << "\n" << text;
  }
}

TEST(RunCycle, ForcedWindowedFlagMakesEveryCommandLineFull) {
  EnvironmentValue keepForced("RECORDER_KEEP_FORCED", "1");
  const RecorderRun run = RunRecorder("runcycle_forced", "/c");
  ASSERT_EQ(run.exitCode, 0);
  // Keeping forceWindowed as the base class sets it turns /c into mode=2.
  EXPECT_NE(Joined(run.events).find("QueryVertexShaderCaps mode=2"), std::string::npos) << Joined(run.events);
}

// A running saver (its window class) or the old configurator (its title) stops a new start,
// whatever the mode: only the hooks before the single-instance tests run.
TEST(RunCycle, SingleInstanceTestsStopEveryMode) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kSaverWindowClass;
  // Both classes are registered in the test process. The windows created below belong to it, and
  // the child is expected to find them by class or by title.
  RegisterClassA(&windowClass);
  windowClass.lpszClassName = "HaldenOtherClass";
  RegisterClassA(&windowClass);

  struct Blocker {
    const char* className;
    const char* title;
  };
  const Blocker blockers[] = {{kSaverWindowClass, "another saver"}, {"HaldenOtherClass", kOldConfiguratorTitle}};
  for (const Blocker& blocker : blockers) {
    // The window is never shown (no WS_VISIBLE). The test expects it to block a start anyway.
    HWND window = CreateWindowA(blocker.className, blocker.title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    for (const char* arguments : {"/t", "/c"}) {
      const RecorderRun run = RunRecorder("runcycle_single", arguments);
      EXPECT_EQ(run.exitCode, 0);
      const std::string text = Joined(run.events);
      EXPECT_EQ(text.find("QueryVertexShaderCaps"), std::string::npos) << arguments << "\n" << text;
      // Blocked starts report ready=0, and no hook after the single-instance tests runs.
      EXPECT_NE(text.find("CreateSaver ready=0"), std::string::npos) << arguments << "\n" << text;
      EXPECT_EQ(text.find("LoadScene"), std::string::npos) << arguments << "\n" << text;
    }
    // Each window is destroyed before the next blocker, so each pass is stopped by one condition
    // only.
    DestroyWindow(window);
  }
}
}  // namespace
