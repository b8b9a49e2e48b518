/*
 * Computes CRC-32 with eight lookup tables that are built once: the first is the per-byte table,
 * and each further one folds in one more zero byte, so Crc32Update consumes eight bytes per step
 * and handles the tail one byte at a time. Crc32 wraps the update with the all-ones start and the
 * final complement; callers that checksum in pieces call Crc32Update and apply those themselves.
 */
#include "archive_crc32.h"

namespace {

Crc32Table MakeTable() {
  Crc32Table table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table.entries[0][n] = c;
  }
  // Extra tables let the update fold eight bytes per step; the result is the same.
  for (uint32_t n = 0; n < 256; ++n) {
    for (int t = 1; t < 8; ++t) {
      const uint32_t prev = table.entries[t - 1][n];
      // entries[t][n] is entries[t-1][n] with one more zero byte folded in by the per-byte rule.
      table.entries[t][n] = table.entries[0][prev & 0xFF] ^ (prev >> 8);
    }
  }
  return table;
}

}  // namespace

const Crc32Table& BuildCrcTable() {
  // C++ runs a local static's initialiser once, on the first call, even if threads reach it
  // together.
  static const Crc32Table table = MakeTable();
  return table;
}

uint32_t Crc32Update(uint32_t crc, const unsigned char* bytes, size_t count) {
  const Crc32Table& table = BuildCrcTable();
  const auto& t = table.entries;
  while (count >= 8) {
    // The eight bytes as two little-endian words, folded in order.
    uint32_t low = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    const uint32_t high = static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
                          static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 24;
    // Only the first four bytes meet the running CRC; byte 0 has seven bytes after it and so goes
    // through t[7], while byte 7 goes through t[0].
    low ^= crc;
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][high & 0xFF] ^
          t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    bytes += 8;
    count -= 8;
  }
  while (count-- > 0) crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  return crc;
}

// For zero bytes this gives ~0xFFFFFFFF, which is 0.
uint32_t Crc32(const unsigned char* bytes, size_t count) { return ~Crc32Update(0xFFFFFFFFu, bytes, count); }
