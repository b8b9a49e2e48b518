// Registry keys as the tests set them up and look at them.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

// Removes a key with all its subkeys; a missing key is fine.
void DeleteRegistryTree(HKEY root, const std::string& path);

// The number of values of a key; 0 when the key does not exist.
DWORD RegistryValueCount(HKEY root, const std::string& path);

// Writes a REG_DWORD value, making the key where it is missing; false when it cannot.
bool SetRegistryDword(HKEY root, const std::string& path, const char* name, DWORD value);

// A REG_DWORD value, or nothing when there is none (no key, no value, another type).
std::optional<DWORD> ReadRegistryDword(HKEY root, const std::string& path, const char* name);
