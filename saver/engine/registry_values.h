#pragma once
#include <windows.h>
#include <cstdint>

#include "saver_settings.h"

// The registry encodings that the saver and the configurator share: DWORD reading, the 2/1
// switches, bounded text values and the per-car record. No dependency on the application class,
// so that the configurator can use the same code.

// Reads a DWORD: a 4-byte buffer cleared just before the query, a size of 4, the bytes taken as
// a little-endian number whatever the stored type. Returns false (and value 0) when the value is
// missing, the query fails or the value is longer than 4 bytes.
bool QueryRegistryDword(HKEY key, const char* name, uint32_t& value);

// The same, giving 0 for a value that cannot be read.
uint32_t ReadRegistryDword(HKEY key, const char* name);

// Reads a text value into a 260-byte buffer. The text ends at the end of the data returned or at
// a stored zero, whichever comes first, and is always terminated: a stored text of 260 or more
// characters without a zero keeps its first 259. Returns false and leaves `text` unchanged when
// the query fails (missing value, or data longer than 260 bytes).
bool ReadRegistryText(HKEY key, const char* name, char (&text)[kPathSize]);

// A switch stored 2/1: 2 sets it on, 1 off, anything else keeps the current value.
template <typename Field>
void ApplySwitch(uint32_t stored, Field& field) {
  if (stored == 2) field = 1;
  if (stored == 1) field = 0;
}

// A number taken when non-zero.
inline void ApplyNumber(uint32_t stored, int32_t& field) {
  if (stored != 0) field = static_cast<int32_t>(stored);
}

// A switch as it is stored: 2 for on, 1 for off.
inline uint32_t SwitchValue(int32_t field) { return field != 0 ? 2u : 1u; }

// Writes a REG_DWORD of length 4; the result is not reported.
void WriteRegistryDword(HKEY key, const char* name, uint32_t value);

// Writes a REG_SZ whose data length counts the text only (at most 259 characters), without the
// terminating zero.
void WriteRegistryText(HKEY key, const char* name, const char* text);

// "%s\%s" of the cars key and a car name. False (and an empty name) when it would not fit.
bool FormatCarKeyName(const char* carName, char (&keyName)[kPathSize]);

// Fills `record` for the named car: the template, then the per-machine "Path" and the installed
// flag (the path exists, a folder included), then "Color", "WColor" and "Transp" from the
// per-user car key, else from the per-machine one; the colours are looked at only when the
// per-machine car key exists. `Name` stays as the template's (empty).
void ReadCarRecord(const char* carName, CarRecord& record);
