/*
 * Helpers shared by the tests for files, folders and child processes. ProgramFolder derives the
 * test program's folder from its module path. MakeTempFolder rebuilds an empty folder under
 * %TEMP%\halden_tests, using the recursive DeleteTree. ReadWholeFile reads in binary, so CRLF line
 * ends survive for comparison. WaitForFile polls for another process's output, and RunAndWait
 * starts a child, waits for it, and ends it on timeout.
 */
#include "test_files.h"

#include <cstdio>
#include <vector>

std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder(path, length);
  // Cuts off the final backslash and the file name, so C:\t\a.exe gives C:\t.
  return folder.substr(0, folder.find_last_of('\\'));
}

namespace {
void DeleteTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // Skipping "." and ".." keeps the recursion from entering the folder itself or its parent.
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(path);
      } else {
        // The read-only attribute is cleared so DeleteFileA can remove the file.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // Runs after the contents are gone, and fails silently if anything is left.
  RemoveDirectoryA(folder.c_str());
}
}  // namespace

std::string MakeTempFolder(const std::string& name) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof(temp), temp);
  // GetTempPathA's result ends in a backslash, so the name is appended directly. Creating the
  // shared parent fails harmlessly when it already exists.
  std::string folder = std::string(temp) + "halden_tests\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  folder += name;
  // Deleting and recreating yields an empty folder on every call, so files from earlier runs
  // cannot satisfy later checks.
  DeleteTree(folder);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadWholeFile(const std::string& path) {
  std::string contents;
  FILE* file = std::fopen(path.c_str(), "rb");
  // A missing file yields "", the same as an empty file.
  if (file == nullptr) return contents;
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) contents.append(buffer, count);
  std::fclose(file);
  return contents;
}

bool WaitForFile(const std::string& path, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!FileExists(path)) {
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  // The file exists as soon as it is created, before its writer is done. The fixed 100 ms pause
  // gives the writer time to finish.
  Sleep(100);  // let the writer finish
  return true;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

int RunAndWait(const std::string& commandLine, const std::string& workingFolder, DWORD timeoutMs) {
  // CreateProcessA may write into its command-line buffer, so a writable, terminated copy is
  // passed.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process)) {
    return -1;
  }
  int result = -1;
  if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result = static_cast<int>(code);
  } else {
    // On a timeout or a failed wait, the child is ended with code 1 and the result stays -1.
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}
