/*
 * Reads a file into one malloc'd block owned by FileBytes. A length above kMaxSize is refused
 * before anything is allocated, and every failure leaves bytes empty.
 */
#include "whole_file.h"

#include <windows.h>

#include <cstdlib>

void FileBytes::Clear() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

bool ReadWholeFile(const char* path, FileBytes& bytes) {
  bytes.Clear();
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The whole 64-bit length: a file of 4 GB and more must not pass for its low 32 bits.
  LARGE_INTEGER length{};
  bool read = GetFileSizeEx(file, &length) != 0 && length.QuadPart >= 0 && length.QuadPart <= FileBytes::kMaxSize;
  // A zero-length file succeeds without any allocation.
  if (read && length.QuadPart > 0) {
    // Fits a DWORD because the length is at most kMaxSize.
    const DWORD size = static_cast<DWORD>(length.QuadPart);
    bytes.data_ = static_cast<unsigned char*>(std::malloc(size));
    DWORD got = 0;
    read = bytes.data_ != nullptr && ReadFile(file, bytes.data_, size, &got, nullptr) && got == size;
    if (read) bytes.size_ = size;
  }
  CloseHandle(file);
  // Frees a block that was only partly read.
  if (!read) bytes.Clear();
  return read;
}
