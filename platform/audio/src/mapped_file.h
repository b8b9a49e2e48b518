// The bytes of a file, mapped read-only into memory for as long as the object lives.
#pragma once

#include <cstdint>
#include <span>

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

private:
  void* mapping_ = nullptr;
  const uint8_t* view_ = nullptr;
  size_t size_ = 0;
};

}  // namespace audio
