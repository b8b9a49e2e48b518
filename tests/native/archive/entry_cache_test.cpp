// The entries of a solid archive kept after one walk: later calls get the same bytes as a walk
// would give, and never the bytes of another archive, another password or older contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "rar20_packer.h"

using namespace archive_test;

namespace {

std::vector<uint8_t> Numbered(const std::string& prefix, int count) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    const std::string line = prefix + std::to_string(i) + "\n";
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  return bytes;
}

std::vector<PackEntry> Files(const std::string& prefix) {
  std::vector<PackEntry> files;
  for (const char* name : {"Digits\\digit_0.JPG", "Digits\\digit_1.JPG", "Notif\\help.JPG", "LAST.BIN"}) {
    PackEntry entry;
    entry.name = name;
    entry.data = Numbered(prefix + name, 500);
    files.push_back(entry);
  }
  return files;
}

std::vector<uint8_t> Pack(const std::vector<PackEntry>& files, const char* password) {
  PackOptions options;
  options.solid = true;
  options.password = password;
  return PackArchive(files, options);
}

TEST(ArchiveEntryCache, EveryOrderOfCallsGivesTheEntries) {
  const std::vector<PackEntry> files = Files("a:");
  const std::vector<uint8_t> archive = Pack(files, "secret1");
  for (int round = 0; round < 2; ++round) {
    for (int i : {2, 0, 3, 1, 2}) {
      SCOPED_TRACE(files[i].name);
      const Extracted got = Extract(archive, files[i].name, "secret1");
      EXPECT_EQ(got.result, 1);
      EXPECT_EQ(got.bytes, files[i].data);
    }
  }
  // Names compare as the walk compares them; a name that is not there is not found.
  EXPECT_EQ(Extract(archive, "digits/DIGIT_1.jpg", "secret1").bytes, files[1].data);
  EXPECT_EQ(Extract(archive, "Notif\\missing.JPG", "secret1").result, 0);
}

TEST(ArchiveEntryCache, AnotherArchivePasswordOrContentIsReadAgain) {
  const std::vector<PackEntry> first = Files("first:");
  std::vector<PackEntry> second = first;
  second[1].data[700] ^= 0x01;  // one character of one entry
  std::vector<uint8_t> archive = Pack(first, "secret1");
  ASSERT_EQ(Extract(archive, first[1].name, "secret1").bytes, first[1].data);

  // A wrong password, or none, does not reach the kept entries.
  EXPECT_EQ(Extract(archive, first[1].name, "secret2").result, 0);
  EXPECT_EQ(Extract(archive, first[1].name, nullptr).result, 0);
  EXPECT_EQ(Extract(archive, first[1].name, "secret1").bytes, first[1].data);

  // Other bytes in the same place, as a car file read into a buffer freed before.
  const std::vector<uint8_t> other = Pack(second, "secret1");
  archive.assign(other.begin(), other.end());
  EXPECT_EQ(Extract(archive, first[1].name, "secret1").bytes, second[1].data);

  // A damaged copy of the same archive is read, and fails, as without the cache.
  std::vector<uint8_t> damaged = archive;
  damaged[damaged.size() - 20] ^= 0x55;  // inside the last entry's packed data
  EXPECT_EQ(Extract(damaged, first[3].name, "secret1").result, 0);
  EXPECT_EQ(Extract(archive, first[3].name, "secret1").bytes, second[3].data);
  EXPECT_EQ(Extract(archive, first[1].name, "secret1").bytes, second[1].data);
}

TEST(ArchiveEntryCache, ADamagedLaterEntryLeavesTheEarlierOnesReadable) {
  const std::vector<PackEntry> files = Files("d:");
  std::vector<uint8_t> archive = Pack(files, "secret1");
  archive[archive.size() - 20] ^= 0x55;  // inside the last entry's packed data (before the end block)
  EXPECT_EQ(Extract(archive, files[0].name, "secret1").bytes, files[0].data);
  EXPECT_EQ(Extract(archive, files[2].name, "secret1").bytes, files[2].data);
  EXPECT_EQ(Extract(archive, files[3].name, "secret1").result, 0);
  EXPECT_EQ(Extract(archive, files[1].name, "secret1").bytes, files[1].data);
}

}  // namespace
