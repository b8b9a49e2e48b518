// Files read whole: every byte of a file that fits, and a refusal, with no bytes and without
// ending the process, for a file that is missing or too long to hold (the length is checked
// whole, so a file of 4 GB and more is not taken for its low 32 bits).
#include "whole_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace {

TEST(WholeFile, FilesThatFitAreReadAndOthersRefused) {
  const std::vector<uint8_t> head = {'R', 'a', 'r', '!', 0x1A, 7, 0, 0x55};
  constexpr uint64_t kLimit = FileBytes::kMaxSize;
  const struct {
    const char* name;
    uint64_t size;  // 0 with an empty head: an empty file
    bool read;
  } cases[] = {
      {"halden-whole-empty.bin", 0, true},
      {"halden-whole-small.bin", 8, true},
      {"halden-whole-limit.bin", kLimit, true},
      {"halden-whole-limit1.bin", kLimit + 1, false},
      {"halden-whole-2g.bin", 0x80000000ull, false},                 // beyond what a 32-bit vector may hold
      {"halden-whole-4g.bin", 0x100000000ull + head.size(), false},  // its low 32 bits alone would fit
  };
  FileBytes bytes;
  ASSERT_TRUE(ReadWholeFile("C:\\no such folder\\no such car.car", bytes) == false);
  EXPECT_EQ(bytes.size(), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeTempFile(c.name, c.size, c.size == 0 ? std::vector<uint8_t>{} : head);
    ASSERT_FALSE(path.empty()) << "cannot make the test file";
    // What a read before left is never kept.
    ASSERT_TRUE(ReadWholeFile(path.c_str(), bytes) == c.read);
    if (c.read) {
      ASSERT_EQ(bytes.size(), c.size);
      if (c.size > 0) {
        ASSERT_NE(bytes.data(), nullptr);
        EXPECT_EQ(std::memcmp(bytes.data(), head.data(), head.size()), 0);
        EXPECT_EQ(bytes.data()[c.size - 1], c.size == head.size() ? head.back() : 0);
      }
    } else {
      EXPECT_EQ(bytes.size(), 0u);
      EXPECT_EQ(bytes.data(), nullptr);
    }
    DeleteFileA(path.c_str());
  }
  ASSERT_TRUE(ReadWholeFile("C:\\no such folder\\no such car.car", bytes) == false);
  EXPECT_EQ(bytes.data(), nullptr);
}

}  // namespace
