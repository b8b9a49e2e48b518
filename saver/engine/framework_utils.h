#pragma once
#include <windows.h>
#include <cstdint>

// The framework's general routines: typed registry values with defaults, the samples media
// folder and a media file in it, text conversions and a trace to the debugger. The program's
// own text type is ANSI. A count of -1 in the text routines means the source's length plus one.

HRESULT RegistryReadText(HKEY key, const char* valueName, char* out, DWORD outSize, const char* defaultText);
HRESULT RegistryWriteText(HKEY key, const char* valueName, const char* text);
HRESULT RegistryReadDword(HKEY key, const char* valueName, DWORD* out, DWORD defaultValue);
HRESULT RegistryWriteDword(HKEY key, const char* valueName, DWORD value);
HRESULT RegistryReadFlag(HKEY key, const char* valueName, BOOL* out, BOOL defaultValue);
HRESULT RegistryWriteFlag(HKEY key, const char* valueName, BOOL value);
HRESULT RegistryReadGuid(HKEY key, const char* valueName, GUID* out, const GUID& defaultValue);
HRESULT RegistryWriteGuid(HKEY key, const char* valueName, GUID value);

// "<DX8SDK Samples Path>\Media\", or "" when the value cannot be read. The text lives in a
// buffer of the module and changes with the next call.
const char* GetSamplesMediaFolder();
// Finds a file under its own name, else in the samples media folder. out receives the path
// that opens (S_OK) or, when none does, the bare name (E_FAIL); it is cut to outSize.
HRESULT LocateMediaFile(char* out, size_t outSize, const char* fileName);

void AnsiToWideText(wchar_t* out, const char* text, int count);
void WideToAnsiText(char* out, const wchar_t* text, int count);
void CopyTextToAnsi(char* out, const char* text, int count);
void CopyTextToWide(wchar_t* out, const char* text, int count);
void CopyAnsiToText(char* out, const char* text, int count);
void CopyWideToText(char* out, const wchar_t* text, int count);

// Sends "file(line): message" and, for a non-zero status, "(hr=xxxxxxxx)" to the debugger, and
// returns the status unchanged.
HRESULT TraceToDebugger(const char* sourceFile, DWORD line, HRESULT status, const char* message);

void EmptyRoutine();
