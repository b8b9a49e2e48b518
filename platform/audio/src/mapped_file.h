// The bytes of a file, mapped read-only into memory for as long as the object lives, and read
// apart from the mapping where only a few of them are needed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace audio {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False when the file cannot be opened or mapped (an empty file cannot be mapped either).
  bool Open(const char* path);
  std::span<const uint8_t> Bytes() const { return {view_, size_}; }
  // Copies up to `length` bytes from `offset` by reading the file, not the mapping: a page of
  // the mapping that is touched brings the pages around it in as well.
  std::vector<uint8_t> Read(uint64_t offset, size_t length) const;

 private:
  void* file_ = nullptr;
  void* mapping_ = nullptr;
  const uint8_t* view_ = nullptr;
  size_t size_ = 0;
};

}  // namespace audio
