#include "whole_file.h"

#include <windows.h>

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes) {
  bytes.clear();
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD length = GetFileSize(file, nullptr);
  bool read = length != INVALID_FILE_SIZE;
  if (read && length > 0) {
    bytes.resize(length);
    DWORD got = 0;
    read = ReadFile(file, bytes.data(), length, &got, nullptr) && got == length;
  }
  CloseHandle(file);
  if (!read) bytes.clear();
  return read;
}
