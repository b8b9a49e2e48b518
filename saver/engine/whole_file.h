// A file read whole into memory.
#pragma once

#include <cstdint>

// The bytes of a file, on the C heap, freed with the object.
class FileBytes {
 public:
  // The longest file read whole. Car files are archives of a few megabytes; this leaves them
  // ample room while staying far inside what a 32-bit process can get in one piece (its 2 GB of
  // address space also hold the program, its DLLs, the device and the decoded media). A longer
  // file is refused before anything is allocated.
  static constexpr uint32_t kMaxSize = 256u << 20;

  FileBytes() = default;
  ~FileBytes() { Clear(); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  const unsigned char* data() const { return data_; }
  uint32_t size() const { return size_; }
  void Clear();

 private:
  friend bool ReadWholeFile(const char* path, FileBytes& bytes);
  unsigned char* data_ = nullptr;
  uint32_t size_ = 0;
};

// True with every byte of the file in `bytes` (an empty file gives no bytes); false, with no
// bytes, when the file cannot be opened or read whole, is longer than FileBytes::kMaxSize, or
// no memory is left for it. Other programs may read it meanwhile.
bool ReadWholeFile(const char* path, FileBytes& bytes);
