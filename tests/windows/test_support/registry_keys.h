// Registry keys as the tests set them up and look at them.
#pragma once
#include <windows.h>

#include <string>

// Removes a key with all its subkeys; a missing key is fine.
void DeleteRegistryTree(HKEY root, const std::string& path);

// The number of values of a key; 0 when the key does not exist.
DWORD RegistryValueCount(HKEY root, const std::string& path);
