#pragma once
#include <windows.h>

#include <string>

// Small file and process helpers for the tests.
std::string ProgramFolder();                          // folder of the running test program
std::string MakeTempFolder(const std::string& name);  // a fresh, empty folder under %TEMP%
bool FileExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
bool WaitForFile(const std::string& path, DWORD timeoutMs);
void RemoveFile(const std::string& path);

// Starts a program and waits for it; returns its exit code, or -1 when it did not start or did
// not end in time (it is then ended).
int RunAndWait(const std::string& commandLine, const std::string& workingFolder, DWORD timeoutMs);
