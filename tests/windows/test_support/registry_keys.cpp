/*
 * Registry helpers for the tests: each call opens its key, acts and closes the handle before
 * returning. A missing key counts as no error: the delete treats it as done, the count gives 0,
 * the read gives nothing, and the write creates the key.
 */
#include "registry_keys.h"

namespace {
// True when the key is gone afterwards.
bool DeleteKeyAndSubkeys(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  // Any failure to open, not only a missing key, is taken as the key already being gone.
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return true;
  char child[256];
  for (;;) {
    DWORD size = sizeof(child);
    // Index 0 is read every time because each delete moves the remaining subkeys down; for A
    // holding B, which holds C, C goes first, then B, then A.
    if (RegEnumKeyExA(key, 0, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // A subkey that stays would come first again: stop rather than loop.
    if (!DeleteKeyAndSubkeys(root, path + "\\" + child)) break;
  }
  RegCloseKey(key);
  return RegDeleteKeyA(root, path.c_str()) == ERROR_SUCCESS;
}
}  // namespace

void DeleteRegistryTree(HKEY root, const std::string& path) { DeleteKeyAndSubkeys(root, path); }

DWORD RegistryValueCount(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD count = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return count;
}

bool SetRegistryDword(HKEY root, const std::string& path, const char* name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

std::optional<DWORD> ReadRegistryDword(HKEY root, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD value = 0, type = 0, size = sizeof(value);
  // size is a DWORD's size, so a longer value fails the read, and the type test turns away a
  // four-byte value of another type.
  const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}
