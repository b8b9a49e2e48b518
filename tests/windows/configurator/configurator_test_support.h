// Shared helpers of the configurator's tests: a clean registry for each test, values written
// and read the way an installer and a user would see them, a scripted Direct3D adapter, and a
// form made fresh for each case.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config.h"
#include "fake_direct3d.h"

namespace config_test {

// The settings and cars keys, per user and per machine, removed.
void ClearRegistry();
void SetUserDword(const char* name, uint32_t value);
void SetUserText(const char* name, const std::string& text);
std::optional<uint32_t> UserDword(const char* name);
std::optional<std::string> UserText(const char* name);
void SetMachineFolder(const std::string& folder);
// A per-machine car key as an installer writes it.
void SetMachineCar(const char* car, const std::string& path, std::optional<uint32_t> colour = {},
                   std::optional<uint32_t> windowColour = {}, std::optional<uint32_t> transp = {});
void SetUserCarDword(const char* car, const char* name, uint32_t value);
std::optional<uint32_t> UserCarDword(const char* car, const char* name);
bool UserCarKeyExists(const char* car);
// Number of subkeys of the per-user cars key (0 when it is missing).
int UserCarKeyCount();

// A folder of the temp folder made empty, and files in it.
std::string MakeTempFolder(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
std::string ProgramFolder();
// Puts the saver's stand-in into `folder` as "Orvanta 3D Halden.exe"; it leaves "preview.txt".
bool PlaceSaverStandin(const std::string& folder);
// Waits up to `milliseconds` for a file to exist.
bool WaitForFile(const std::string& path, int milliseconds);

// Runs `action` while a timer closes the first window with `caption` that shows up (pressing
// the button `buttonId`), recording the text of its static label. Returns that text, or
// nothing when no such window appeared.
std::optional<std::string> AnswerWindow(const char* caption, int buttonId, const std::function<void()>& action,
                                        const std::function<void(HWND)>& before = {});

// Fixture: a clean registry, the store at its program-start state, a scripted adapter with
// one 800 x 600 and one 1024 x 768 mode (32 bits) and the multisample types 0, 2 and 4, and
// OK/Cancel recorded instead of ending the test program.
class ConfiguratorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes the form and runs its start-up.
  TZentraApp& Open();
  // Closes the form with its window's close, as the title bar's button does.
  void CloseForm();
  // Back to a program start with a clean registry, for the next case of a table.
  void Restart();
  // The car names of the built-in list.
  static const char* Car(int index) { return BuiltInCarName(index); }

  ScriptedDirect3D direct3D;
  ScriptedAdapter adapter;
  std::unique_ptr<TZentraApp> form;

 public:
  static int endings;  // OK and Cancel count here instead of ending the program
};

}  // namespace config_test
