/*
 * Reads and writes the registry values the saver keeps. DWORDs are read as four little-endian
 * bytes, text values are bounded to kPathSize and always terminated, and each car's record is
 * built from its per-machine key, with the colours taken from the per-user key first.
 * ReadRegistryDword, QueryCarDword and ReadCarRecord all go through QueryRegistryDword.
 */
#include "registry_values.h"

#include <cstdio>
#include <cstring>

bool QueryRegistryDword(HKEY key, const char* name, uint32_t& value) {
  // The buffer is cleared so a shorter value keeps zero high bytes: two stored bytes 0x34 0x12
  // give 0x1234.
  BYTE buffer[4] = {0, 0, 0, 0};
  DWORD size = sizeof(buffer);
  const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, buffer, &size);
  if (result != ERROR_SUCCESS) {
    // value is reset on failure, so callers such as QueryCarDword never see a half-read number.
    value = 0;
    return false;
  }
  value = static_cast<uint32_t>(buffer[0]) | (static_cast<uint32_t>(buffer[1]) << 8) |
          (static_cast<uint32_t>(buffer[2]) << 16) | (static_cast<uint32_t>(buffer[3]) << 24);
  return true;
}

uint32_t ReadRegistryDword(HKEY key, const char* name) {
  uint32_t value = 0;
  QueryRegistryDword(key, name, value);
  return value;
}

bool ReadRegistryText(HKEY key, const char* name, char (&text)[kPathSize]) {
  char buffer[kPathSize];
  DWORD size = sizeof(buffer);
  const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  if (result != ERROR_SUCCESS) return false;
  // size is capped at 259 so that text[length] stays in range: 260 bytes returned keep 259, and
  // "abc\0" returned as 4 bytes is then cut at the zero to length 3.
  size_t length = size < static_cast<DWORD>(kPathSize) ? size : static_cast<size_t>(kPathSize - 1);
  const void* zero = std::memchr(buffer, 0, length);
  if (zero != nullptr) length = static_cast<size_t>(static_cast<const char*>(zero) - buffer);
  std::memcpy(text, buffer, length);
  text[length] = '\0';
  return true;
}

void WriteRegistryDword(HKEY key, const char* name, uint32_t value) {
  // The value is copied into a DWORD so its address can be passed as the data.
  const DWORD data = value;
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
}

void WriteRegistryText(HKEY key, const char* name, const char* text) {
  // The length stops at 259 characters and leaves out the terminating zero.
  const size_t length = strnlen(text, kPathSize - 1);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(length));
}

bool FormatCarKeyName(const char* carName, char (&keyName)[kPathSize]) {
  // snprintf reports the length it needed, so 260 or more means the key name was cut short.
  const int written = std::snprintf(keyName, sizeof(keyName), "%s\\%s", kCarsKey, carName);
  if (written < 0 || written >= static_cast<int>(sizeof(keyName))) {
    keyName[0] = '\0';
    return false;
  }
  return true;
}

namespace {
// Per user when the query there succeeds, else per machine when it succeeds there.
bool QueryCarDword(HKEY userKey, HKEY machineKey, const char* name, uint32_t& value) {
  // A failed per-user query sets value to 0 before the per-machine query is tried.
  if (userKey != nullptr && QueryRegistryDword(userKey, name, value)) return true;
  return QueryRegistryDword(machineKey, name, value);
}
}  // namespace

void ReadCarRecord(const char* carName, CarRecord& record) {
  // The template is applied first, so every early return leaves the defaults in place.
  record = kCarRecordTemplate;
  char keyName[kPathSize];
  if (!FormatCarKeyName(carName, keyName)) return;

  HKEY machineKey = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, keyName, &machineKey) != ERROR_SUCCESS) return;
  // Enabled is set only when Path reads and names something that exists.
  if (ReadRegistryText(machineKey, "Path", record.Path) && GetFileAttributesA(record.Path) != INVALID_FILE_ATTRIBUTES) {
    record.Enabled = 1;
  }

  HKEY userKey = nullptr;
  // Without a per-user car key, the colours come from the per-machine key alone.
  if (RegOpenKeyA(HKEY_CURRENT_USER, keyName, &userKey) != ERROR_SUCCESS) userKey = nullptr;
  uint32_t value = 0;
  if (QueryCarDword(userKey, machineKey, "Color", value)) record.Color = value;
  if (QueryCarDword(userKey, machineKey, "WColor", value)) record.WColor = value;
  // Only the low byte is kept: a stored 0x1FF gives 0xFF.
  if (QueryCarDword(userKey, machineKey, "Transp", value)) record.Transp = static_cast<uint8_t>(value & 0xFF);
  if (userKey != nullptr) RegCloseKey(userKey);
  RegCloseKey(machineKey);
}
