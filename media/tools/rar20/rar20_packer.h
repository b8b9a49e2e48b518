// A packer of RAR 2.x archives: stored and RAR 2.0 packed entries, directory entries, solid
// streams and the RAR 2.0 entry cipher. Portable C++.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct PackEntry {
  std::string name;  // stored as given: the caller chooses separators ('\') and case
  std::vector<uint8_t> data;
  bool is_directory = false;
  uint32_t dos_time = 0x30210000;  // 2004-01-01 00:00 unless the caller sets one
};

struct PackOptions {
  bool solid = false;
  std::string password;      // empty: nothing is encrypted
  bool allow_stored = true;  // store a non-solid, unencrypted entry that packing can't shrink
  bool end_block = true;     // close the archive with an end-of-archive block
  int search_depth = 64;     // match candidates tried per position
};

// Builds the whole archive in memory. Entries with data are packed (method 0x33, unpack
// version 20); with a password they are all packed and encrypted. Empty files and directories
// are stored entries without data. Returns an empty vector when an entry can't be written: a
// name that is empty or longer than 259 bytes, or data of 4 GB or more.
std::vector<uint8_t> PackArchive(std::span<const PackEntry> entries, const PackOptions& options);
