/*
 * Registry reads that fall back to a default and writes that report only S_OK or E_FAIL, lookup of
 * a media file first as given and then in the Media folder under the DirectX SDK samples path from
 * the registry, bounded copies and code-page conversions of strings, and a trace line for the
 * debugger. Every registry read returns S_OK, whether it found the value or used the default.
 */
#include "framework_utils.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {
constexpr DWORD kSamplesPathSize = 260;
constexpr char kMediaSuffix[] = "\\Media\\";

HRESULT WriteValue(HKEY key, const char* valueName, DWORD type, const void* data, DWORD size) {
  // Any registry error code becomes E_FAIL.
  const LONG result = RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
  return result == ERROR_SUCCESS ? S_OK : E_FAIL;
}

// Reads at most size bytes of a value; false when the value is missing or longer. A shorter
// value fills only its own bytes and leaves the rest of out as it was.
bool ReadFixedValue(HKEY key, const char* valueName, void* out, DWORD size) {
  DWORD length = size;
  return RegQueryValueExA(key, valueName, nullptr, nullptr, static_cast<BYTE*>(out), &length) == ERROR_SUCCESS;
}

bool FileOpens(const char* path) {
  // Opening the file for reading is the whole test; the handle is closed at once.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

void CopyBounded(char* out, const char* text, int count) {
  // A count of -1 copies the whole text with its zero and no bound; otherwise at most count bytes
  // go out and the last is forced to zero, e.g. count 4 with "abcdef" gives "abc".
  if (count == -1) {
    std::memcpy(out, text, std::strlen(text) + 1);
    return;
  }
  if (count <= 0) return;
  std::strncpy(out, text, static_cast<size_t>(count));
  out[count - 1] = '\0';
}
}  // namespace

HRESULT RegistryReadText(HKEY key, const char* valueName, char* out, DWORD outSize, const char* defaultText) {
  if (out == nullptr || outSize == 0) return S_OK;
  DWORD length = outSize;
  // A missing value, or one too long for out, gives the default text, cut to outSize - 1
  // characters.
  if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(out), &length) != ERROR_SUCCESS) {
    std::snprintf(out, outSize, "%s", defaultText != nullptr ? defaultText : "");
    return S_OK;
  }
  // A value stored without its terminating zero still ends inside the buffer.
  if (length >= outSize || length == 0 || out[length - 1] != '\0') out[length < outSize ? length : outSize - 1] = '\0';
  return S_OK;
}

HRESULT RegistryWriteText(HKEY key, const char* valueName, const char* text) {
  // The size counts the terminating zero, as REG_SZ data keeps it.
  return WriteValue(key, valueName, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

HRESULT RegistryReadDword(HKEY key, const char* valueName, DWORD* out, DWORD defaultValue) {
  if (!ReadFixedValue(key, valueName, out, sizeof(DWORD))) *out = defaultValue;
  return S_OK;
}

HRESULT RegistryWriteDword(HKEY key, const char* valueName, DWORD value) {
  return WriteValue(key, valueName, REG_DWORD, &value, sizeof value);
}

HRESULT RegistryReadFlag(HKEY key, const char* valueName, BOOL* out, BOOL defaultValue) {
  if (!ReadFixedValue(key, valueName, out, sizeof(BOOL))) *out = defaultValue;
  return S_OK;
}

HRESULT RegistryWriteFlag(HKEY key, const char* valueName, BOOL value) {
  return WriteValue(key, valueName, REG_DWORD, &value, sizeof value);
}

HRESULT RegistryReadGuid(HKEY key, const char* valueName, GUID* out, const GUID& defaultValue) {
  if (!ReadFixedValue(key, valueName, out, sizeof(GUID))) *out = defaultValue;
  return S_OK;
}

HRESULT RegistryWriteGuid(HKEY key, const char* valueName, GUID value) {
  return WriteValue(key, valueName, REG_BINARY, &value, sizeof value);
}

const char* GetSamplesMediaFolder() {
  // One buffer shared by all calls: each call overwrites the folder an earlier call returned, and
  // failures return a separate empty literal. Its 268 bytes hold a 260-byte path, the 7-character
  // suffix and a zero.
  static char folder[kSamplesPathSize + sizeof kMediaSuffix];
  folder[0] = '\0';
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\DirectX", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return "";
  }
  // One byte more than the read may fill and zeroed, so a value stored without its zero still ends
  // in one.
  char path[kSamplesPathSize + 1] = {};
  DWORD length = kSamplesPathSize;
  const LONG read =
      RegQueryValueExA(key, "DX8SDK Samples Path", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &length);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return "";
  std::snprintf(folder, sizeof folder, "%s%s", path, kMediaSuffix);
  return folder;
}

HRESULT LocateMediaFile(char* out, size_t outSize, const char* fileName) {
  if (out == nullptr || fileName == nullptr || outSize == 0) return E_INVALIDARG;
  // A path cut to fit the buffer is not the file asked for, so it is never opened.
  const bool nameFits = std::snprintf(out, outSize, "%s", fileName) < static_cast<int>(outSize);
  if (nameFits && FileOpens(out)) return S_OK;
  // Second try: the samples Media folder, empty when the registry has no path, so the name is then
  // tried again as given.
  const int written = std::snprintf(out, outSize, "%s%s", GetSamplesMediaFolder(), fileName);
  if (written >= 0 && written < static_cast<int>(outSize) && FileOpens(out)) return S_OK;
  // On failure out is left holding the name as given, cut to fit.
  std::snprintf(out, outSize, "%s", fileName);
  return E_FAIL;
}

void AnsiToWideText(wchar_t* out, const char* text, int count) {
  if (out == nullptr || text == nullptr) return;
  // count is out's size in characters, terminator included; -1 takes it from the text's length.
  if (count == -1) count = static_cast<int>(std::strlen(text)) + 1;
  if (count <= 0) return;
  MultiByteToWideChar(CP_ACP, 0, text, -1, out, count - 1);
  // The last place is set to zero after the conversion, so out ends within count characters.
  out[count - 1] = L'\0';
}

void WideToAnsiText(char* out, const wchar_t* text, int count) {
  if (out == nullptr || text == nullptr) return;
  if (count == -1) count = static_cast<int>(std::wcslen(text)) + 1;
  if (count <= 0) return;
  WideCharToMultiByte(CP_ACP, 0, text, -1, out, count - 1, nullptr, nullptr);
  out[count - 1] = '\0';
}

void CopyTextToAnsi(char* out, const char* text, int count) {
  if (out == nullptr || text == nullptr) return;
  CopyBounded(out, text, count);
}

void CopyTextToWide(wchar_t* out, const char* text, int count) {
  if (out == nullptr || text == nullptr) return;
  AnsiToWideText(out, text, count);
}

void CopyAnsiToText(char* out, const char* text, int count) { CopyTextToAnsi(out, text, count); }

void CopyWideToText(char* out, const wchar_t* text, int count) {
  if (out == nullptr || text == nullptr) return;
  WideToAnsiText(out, text, count);
}

HRESULT TraceToDebugger(const char* sourceFile, DWORD line, HRESULT status, const char* message) {
  char buffer[256];
  // The line reads file(line): message, then (hr=00000005) for status 5, then a line feed; the
  // status comes back unchanged so a caller can return it directly.
  std::snprintf(buffer, sizeof buffer, "%s(%lu): ", sourceFile != nullptr ? sourceFile : "",
                static_cast<unsigned long>(line));
  OutputDebugStringA(buffer);
  OutputDebugStringA(message != nullptr ? message : "");
  if (status != 0) {
    std::snprintf(buffer, sizeof buffer, "(hr=%08lx)\n", static_cast<unsigned long>(status));
    OutputDebugStringA(buffer);
  }
  OutputDebugStringA("\n");
  return status;
}

void EmptyRoutine() {}
