// The entries of a solid archive kept after one walk: later calls get the same bytes as a walk
// would give, and never the bytes of another archive, another password or older contents.
#include <gtest/gtest.h>

#include <string>
#include <thread>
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

TEST(ArchiveEntryCache, ArchivesReadByTurnsGiveTheirOwnEntries) {
  // One archive more than are kept, read by turns: each call gives the bytes of its archive.
  std::vector<std::vector<PackEntry>> files;
  std::vector<std::vector<uint8_t>> archives;
  for (int a = 0; a < 5; ++a) {
    files.push_back(Files("turn" + std::to_string(a) + ":"));
    archives.push_back(Pack(files.back(), "secret1"));
  }
  for (int round = 0; round < 3; ++round) {
    for (int a : {0, 1, 2, 3, 4, 2, 0}) {
      for (int i : {3, 1}) {
        SCOPED_TRACE(std::to_string(round) + " " + std::to_string(a) + " " + files[a][i].name);
        EXPECT_EQ(Extract(archives[a], files[a][i].name, "secret1").bytes, files[a][i].data);
      }
    }
  }
}

TEST(ArchiveEntryCache, APreparedArchiveKeepsEveryEntry) {
  const std::vector<PackEntry> files = Files("p:");
  std::vector<uint8_t> solid = Pack(files, "secret1");
  MemoryArchive view{solid.data(), static_cast<uint32_t>(solid.size()), 0};
  EXPECT_EQ(PrepareArchiveEntries(&view, "secret1"), 4);
  EXPECT_EQ(PrepareArchiveEntries(&view, "secret1"), 4);  // kept already
  for (int i : {3, 0, 2, 1}) EXPECT_EQ(Extract(solid, files[i].name, "secret1").bytes, files[i].data);

  // Nothing kept for a wrong password, a damaged archive, an archive that is not solid, or no
  // archive at all; their entries read as they would without.
  EXPECT_EQ(PrepareArchiveEntries(&view, "secret2"), 0);
  std::vector<uint8_t> damaged = solid;
  damaged[damaged.size() - 20] ^= 0x55;
  MemoryArchive damagedView{damaged.data(), static_cast<uint32_t>(damaged.size()), 0};
  EXPECT_EQ(PrepareArchiveEntries(&damagedView, "secret1"), 0);
  EXPECT_EQ(Extract(damaged, files[0].name, "secret1").bytes, files[0].data);
  EXPECT_EQ(Extract(damaged, files[3].name, "secret1").result, 0);
  PackOptions plain;
  plain.password = "secret1";
  std::vector<uint8_t> notSolid = PackArchive(files, plain);
  MemoryArchive notSolidView{notSolid.data(), static_cast<uint32_t>(notSolid.size()), 0};
  EXPECT_EQ(PrepareArchiveEntries(&notSolidView, "secret1"), 0);
  EXPECT_EQ(Extract(notSolid, files[2].name, "secret1").bytes, files[2].data);
  EXPECT_EQ(PrepareArchiveEntries(nullptr, "secret1"), 0);
  MemoryArchive empty;
  EXPECT_EQ(PrepareArchiveEntries(&empty, "secret1"), 0);

  // Forgotten archives are read again, with the same result.
  ForgetPreparedArchives();
  EXPECT_EQ(Extract(solid, files[1].name, "secret1").bytes, files[1].data);
}

TEST(ArchiveEntryCache, ThreadsReadingAtOnceGetTheirOwnEntries) {
  // A thread prepares each archive while the others extract from all of them.
  constexpr int kThreads = 4;
  std::vector<std::vector<PackEntry>> files;
  std::vector<std::vector<uint8_t>> archives;
  for (int a = 0; a < kThreads; ++a) {
    files.push_back(Files("thread" + std::to_string(a) + ":"));
    archives.push_back(Pack(files.back(), "secret1"));
  }
  ForgetPreparedArchives();
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      MemoryArchive view{archives[t].data(), static_cast<uint32_t>(archives[t].size()), 0};
      if (PrepareArchiveEntries(&view, "secret1") != 4) ++wrong[t];
      for (int round = 0; round < 5; ++round) {
        for (int a = 0; a < kThreads; ++a) {
          const int i = (t + round + a) % 4;
          if (Extract(archives[a], files[a][i].name, "secret1").bytes != files[a][i].data) ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

}  // namespace
