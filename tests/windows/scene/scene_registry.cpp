/*
 * Set-up and read-back of the saver's registry for the scene tests. Keys are created on demand,
 * each write opens, sets one value and closes its key, and the clear step deletes whole key trees
 * both per user and per machine. Reads return marker strings instead of failing, so a test's
 * failure message shows whether the key or the value was missing.
 */
#include "scene_registry.h"

#include <shlwapi.h>

#include "saver_settings.h"

void ClearSceneRegistry() {
  SHDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
  SHDeleteKeyA(HKEY_CURRENT_USER, kCarsKey);
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, kCarsKey);
}

namespace {
// Opens the subkey, creating it and any missing parents if needed, with full access.
HKEY CreateKey(HKEY root, const std::string& subKey) {
  HKEY key = nullptr;
  RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}
}  // namespace

void SetDword(HKEY root, const std::string& subKey, const char* name, uint32_t value) {
  HKEY key = CreateKey(root, subKey);
  // 4 bytes is the size of a REG_DWORD.
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
}

void SetText(HKEY root, const std::string& subKey, const char* name, const std::string& text) {
  HKEY key = CreateKey(root, subKey);
  // The +1 stores the terminating null along with the text.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

std::string GetText(HKEY root, const std::string& subKey, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char buffer[512] = {};
  // One byte less than the zeroed buffer, so the last byte is always a terminator even if the
  // stored string has none.
  DWORD size = sizeof(buffer) - 1;
  const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "<no value>";
  return std::string(buffer);
}

std::string CarKey(const std::string& car) { return std::string(kCarsKey) + "\\" + car; }

void InstallCar(const std::string& car, const std::string& path) {
  SetText(HKEY_LOCAL_MACHINE, CarKey(car), "Path", path);
}

// The running test program's own path, which exists for as long as the test runs.
std::string ExistingFile() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}
