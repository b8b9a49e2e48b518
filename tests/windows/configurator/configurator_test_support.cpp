/*
 * Implements the shared helpers of the configurator tests: registry values under the per-user and
 * per-machine settings and cars keys, temp-folder and file helpers, a timer that answers a window
 * that pops up, and the fixture's set-up. SetUp points a file-level pointer at the fixture's
 * scripted Direct3D and swaps CreateCatalogDirect3D and EndProgram for local hooks. The device
 * catalog therefore enumerates the scripted adapter, and OK or Cancel only count in endings.
 * TearDown and Restart free the audio library and clear the registry, so each test and each table
 * case starts from the same state.
 */
#include "configurator_test_support.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <bass_audio.h>

#include "message_pump.h"
#include "saver_settings.h"

namespace config_test {
namespace {
// Set by SetUp and read by ScriptedCatalog each time a catalog enumerates adapters.
ScriptedDirect3D* scriptedDirect3D = nullptr;

// Installed as CreateCatalogDirect3D: gives the catalog the scripted object, then returns whatever
// its own enumeration returns.
int32_t ScriptedCatalog(DeviceEnumeration& catalog) {
  catalog.direct3D = scriptedDirect3D;
  return catalog.EnumerateAdapters();
}

void RecordEnding(int) { ++ConfiguratorTest::endings; }

std::string CarKey(const char* car) { return std::string(kCarsKey) + "\\" + car; }

// Creates the key when it is missing. A failed create ends only this helper, through the ASSERT,
// and marks the test failed. The value write's result is not checked.
void SetValue(HKEY root, const std::string& key, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
  RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(handle);
}

// Nothing when the key or value is missing, when the type is not REG_DWORD, or when the value is
// not exactly 4 bytes.
std::optional<uint32_t> GetDword(HKEY root, const std::string& key, const char* name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, value = 0, size = sizeof(value);
  const LONG result = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || type != REG_DWORD || size != 4) return std::nullopt;
  return value;
}
}  // namespace

int ConfiguratorTest::endings = 0;

void ClearRegistry() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    SHDeleteKeyA(root, kSettingsKey);
    SHDeleteKeyA(root, kCarsKey);
  }
}

void SetUserDword(const char* name, uint32_t value) {
  const DWORD data = value;
  SetValue(HKEY_CURRENT_USER, kSettingsKey, name, REG_DWORD, &data, 4);
}

void SetUserText(const char* name, const std::string& text) {
  // The size counts the closing zero, so "abc" is stored as 4 bytes.
  SetValue(HKEY_CURRENT_USER, kSettingsKey, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

std::optional<uint32_t> UserDword(const char* name) { return GetDword(HKEY_CURRENT_USER, kSettingsKey, name); }

std::optional<std::string> UserText(const char* name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
  char text[1024] = {};
  // One byte is held back from the zeroed buffer, so text[1023] stays zero and the text always
  // ends, even for a value stored without its zero.
  DWORD type = 0, size = sizeof(text) - 1;
  const LONG result = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::string(text, strnlen(text, size));  // the text, whether stored with its zero or not
}

void SetMachineFolder(const std::string& folder) {
  SetValue(HKEY_LOCAL_MACHINE, kSettingsKey, "Path", REG_SZ, folder.c_str(), static_cast<DWORD>(folder.size() + 1));
}

void SetMachineCar(const char* car, const std::string& path, std::optional<uint32_t> colour,
                   std::optional<uint32_t> windowColour, std::optional<uint32_t> transp) {
  const std::string key = CarKey(car);
  SetValue(HKEY_LOCAL_MACHINE, key, "Path", REG_SZ, path.c_str(), static_cast<DWORD>(path.size() + 1));
  if (colour) SetValue(HKEY_LOCAL_MACHINE, key, "Color", REG_DWORD, &*colour, 4);
  if (windowColour) SetValue(HKEY_LOCAL_MACHINE, key, "WColor", REG_DWORD, &*windowColour, 4);
  if (transp) SetValue(HKEY_LOCAL_MACHINE, key, "Transp", REG_DWORD, &*transp, 4);
}

void SetUserCarDword(const char* car, const char* name, uint32_t value) {
  SetValue(HKEY_CURRENT_USER, CarKey(car), name, REG_DWORD, &value, 4);
}

std::optional<uint32_t> UserCarDword(const char* car, const char* name) {
  return GetDword(HKEY_CURRENT_USER, CarKey(car), name);
}

bool UserCarKeyExists(const char* car) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, CarKey(car).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

int UserCarKeyCount() {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kCarsKey, 0, KEY_READ, &handle) != ERROR_SUCCESS) return 0;
  DWORD subkeys = 0;
  RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(handle);
  return static_cast<int>(subkeys);
}

// Any earlier folder of that name is deleted with its contents, so the folder is always empty. The
// pushed zero gives pFrom the double zero ending that SHFileOperationA needs.
std::string MakeTempFolder(const std::string& name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + name;
  SHFILEOPSTRUCTA remove{};
  std::string from = folder;
  from.push_back('\0');
  remove.wFunc = FO_DELETE;
  remove.pFrom = from.c_str();
  remove.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  SHFileOperationA(&remove);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  // Cuts at the last backslash, so "C:\bin\tests.exe" gives "C:\bin".
  return folder.substr(0, folder.find_last_of('\\'));
}

bool PlaceSaverStandin(const std::string& folder) {
  return CopyFileA((ProgramFolder() + "\\standins\\configurator_saver_standin.exe").c_str(),
                   (folder + "\\Orvanta 3D Halden.exe").c_str(), FALSE) != 0;
}

bool WaitForFile(const std::string& path, int milliseconds) {
  // Polls every 50 ms, so 1000 ms means at most 20 checks.
  for (int waited = 0; waited < milliseconds; waited += 50) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      Sleep(100);  // let the writer finish
      return true;
    }
    Sleep(50);
  }
  return false;
}

namespace {
struct Answer {
  const char* caption;
  int buttonId;
  std::function<void(HWND)> before;
  std::optional<std::string> text;
};
// The Answer of the running AnswerWindow call, or nullptr between calls; AnswerTimer and
// CollectText go through it.
Answer* pendingAnswer = nullptr;

BOOL CALLBACK CollectText(HWND child, LPARAM) {
  char className[32];
  GetClassNameA(child, className, sizeof(className));
  char text[512];
  // Every non-empty Static label overwrites text, so the last one enumerated is what is returned.
  if (lstrcmpiA(className, "Static") == 0 && GetWindowTextA(child, text, sizeof(text)) > 0 && pendingAnswer) {
    pendingAnswer->text = text;
  }
  return TRUE;
}

void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR, DWORD) {
  // A set text marks the window as handled, so the button is posted at most once per AnswerWindow
  // call.
  if (pendingAnswer == nullptr || pendingAnswer->text) return;
  HWND window = FindWindowA(nullptr, pendingAnswer->caption);
  if (window == nullptr || !IsWindowVisible(window)) return;
  // Set to an empty string before the walk, so a window without any label still counts as answered
  // and returns "".
  pendingAnswer->text = std::string();
  EnumChildWindows(window, CollectText, 0);
  if (pendingAnswer->before) pendingAnswer->before(window);
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(pendingAnswer->buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, pendingAnswer->buttonId)));
}
}  // namespace

std::optional<std::string> AnswerWindow(const char* caption, int buttonId, const std::function<void()>& action,
                                        const std::function<void(HWND)>& before) {
  Answer answer{caption, buttonId, before, std::nullopt};
  pendingAnswer = &answer;
  // A thread timer with no window fires only while `action` pumps messages on this thread, for
  // example in a modal loop.
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerTimer);
  action();
  KillTimer(nullptr, timer);
  pendingAnswer = nullptr;
  // Nothing when no visible window with the caption appeared before `action` returned.
  return answer.text;
}

void ConfiguratorTest::SetUp() {
  ClearRegistry();
  ResetConfiguratorStore();
  // Fresh globals, so nothing found by one test carries over to the next.
  deviceCatalog = DeviceEnumeration();
  soundManager = SoundManager();
  endings = 0;
  adapter.modes = {ScriptedDirect3D::Mode(800, 600, D3DFMT_X8R8G8B8),
                   ScriptedDirect3D::Mode(1024, 768, D3DFMT_X8R8G8B8)};
  adapter.usableFormats = {D3DFMT_X8R8G8B8};
  ScriptedDirect3D::SupportDepth(adapter, D3DFMT_X8R8G8B8, D3DFMT_D24X8);
  adapter.multisampleTypes[D3DFMT_X8R8G8B8] = {0, 2, 4};
  scriptedDirect3D = &direct3D;
  // From here on, catalogs use the scripted adapter and a program end only increments endings.
  CreateCatalogDirect3D = ScriptedCatalog;
  EndProgram = RecordEnding;
}

void ConfiguratorTest::TearDown() {
  form.reset();
  // The program never closes the audio library; a test hands it over closed to the next one.
  BASS_Free();
  ClearRegistry();
}

void ConfiguratorTest::CloseForm() {
  form->Close();
  DropQuitMessages();
}

void ConfiguratorTest::Restart() {
  form.reset();
  BASS_Free();
  ClearRegistry();
  ResetConfiguratorStore();
  deviceCatalog = DeviceEnumeration();
  soundManager = SoundManager();
}

TZentraApp& ConfiguratorTest::Open() {
  // Copied here and not in SetUp, so changes a test makes to `adapter` before Open still reach the
  // form.
  direct3D.adapters = {adapter};
  form = std::make_unique<TZentraApp>();
  form->CreateForm();
  return *form;
}

}  // namespace config_test
