/*
 * Opens a file, maps its whole contents read-only, and keeps the file, mapping and view handles
 * until destruction, which releases them in the reverse order. Open stores its handles only after
 * all three steps succeed, so a failed Open leaves the object empty and Read returns no bytes.
 */
#include "mapped_file.h"

#include <windows.h>

#include <algorithm>

namespace audio {

MappedFile::~MappedFile() {
  if (view_) UnmapViewOfFile(view_);
  if (mapping_) CloseHandle(mapping_);
  if (file_) CloseHandle(file_);
}

std::vector<uint8_t> MappedFile::Read(uint64_t offset, size_t length) const {
  std::vector<uint8_t> bytes;
  if (!file_ || offset >= size_) return bytes;
  // The length is clamped to the file's end: for a 100-byte file, offset 90 and length 16 give 10
  // bytes.
  bytes.resize(size_t(std::min<uint64_t>(length, size_ - offset)));
  OVERLAPPED at{};
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  DWORD read = 0;
  // The OVERLAPPED offset makes this a positioned read; a failed read leaves an empty vector.
  if (!ReadFile(file_, bytes.data(), DWORD(bytes.size()), &read, &at)) read = 0;
  bytes.resize(read);
  return bytes;
}

bool MappedFile::Open(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  const bool sized = GetFileSizeEx(file, &size) && size.QuadPart > 0 && uint64_t(size.QuadPart) <= SIZE_MAX;
  HANDLE mapping = sized ? CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
  if (!mapping) {
    CloseHandle(file);
    return false;
  }
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (!view) {
    CloseHandle(mapping);
    CloseHandle(file);
    return false;
  }
  file_ = file;
  mapping_ = mapping;
  view_ = static_cast<const uint8_t*>(view);
  size_ = size_t(size.QuadPart);
  return true;
}

}  // namespace audio
