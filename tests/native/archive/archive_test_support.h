// Helpers of the archive tests: a bit writer in the decoder's bit order, canonical codes, and
// an archive builder that wraps raw packed data in file headers, independent of the packer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_reader.h"

namespace archive_test {

class Bits {
 public:
  void Put(uint32_t value, uint32_t count);
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<bool> bits_;
};

// Canonical codes by length, then by symbol: the order the decoder builds.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths);

// Writes a table block: header (audio flag, keep flag, channel count for audio), the 19
// pre-code lengths all 5 (so each pre-code symbol is its own 5-bit number) and one pre-code
// symbol per length: deltas[i] is written as is.
void PutTableBlock(Bits& bits, const std::vector<uint8_t>& deltas, bool audio, bool keep, int channels = 1);

struct RawEntry {
  std::string name;
  std::vector<uint8_t> packed;  // bytes after the header
  uint32_t unpacked_size = 0;
  uint32_t crc = 0;  // CRC-32 of the unpacked bytes
  uint16_t flags = 0x8000;
  uint8_t version = 20;
  uint8_t method = 0x33;
  std::vector<uint8_t> header_extra;  // bytes after the name, inside the header
};

uint32_t ZlibCrc(const std::vector<uint8_t>& bytes);
RawEntry StoredEntry(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> BuildArchive(const std::vector<RawEntry>& entries, bool solid);

// Extracts through the public interface; empty optional-like result on failure.
struct Extracted {
  int result = 0;
  std::vector<uint8_t> bytes;
};
Extracted Extract(const std::vector<uint8_t>& archive, const std::string& name, const char* password = nullptr);

std::vector<uint8_t> Text(const std::string& text);

}  // namespace archive_test
