// CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320). The byte table also keys the
// RAR 2.0 cipher.
#pragma once

#include <cstddef>
#include <cstdint>

struct Crc32Table {
  uint32_t entries[8][256];  // entries[0] is the classic byte table
};

// The table, built on first use (BuildCrcTable fills it; the built table never changes).
const Crc32Table& BuildCrcTable();

// Folds bytes into a running CRC without the start and final complement:
// crc = T[(crc ^ byte) & 0xFF] ^ (crc >> 8) for each byte.
uint32_t Crc32Update(uint32_t crc, const unsigned char* bytes, size_t count);

// Complete CRC-32 of a buffer (start 0xFFFFFFFF, result complemented).
uint32_t Crc32(const unsigned char* bytes, size_t count);
