// The extraction walk: marker, blocks, names, stored entries, solid walks, failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "rar20_cipher.h"

using namespace archive_test;

namespace {

TEST(ArchiveReader, StoredEntryAndNameMatching) {
  // Four stored entries without the solid flag; "A\\B" and "a_b" compare equal, so the order
  // decides which is found.
  const std::vector<uint8_t> archive =
      BuildArchive({StoredEntry("DIGITS\\DIGIT_0.JPG", Text("zero")), StoredEntry("TEXTURE\\SMOKE.PNG", Text("smoke")),
                    StoredEntry("A\\B", Text("first a_b")), StoredEntry("a_b", Text("second a_b"))},
                   false);
  struct Case {
    const char* request;
    const char* expected;
  };
  // Each request differs from its entry only in case or in using '\\', '/' or '_' as separator,
  // and the later "a_b" entry is never reached.
  const Case cases[] = {
      {"DIGITS\\DIGIT_0.JPG", "zero"},
      {"Digits\\digit_0.JPG", "zero"},
      {"digits/digit_0.jpg", "zero"},
      {"Texture/smoke.png", "smoke"},
      {"TEXTURE_SMOKE.PNG", "smoke"},
      {"a_b", "first a_b"},
      {"a/b", "first a_b"},
      {"A\\B", "first a_b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const Extracted out = Extract(archive, c.request);
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(out.bytes, Text(c.expected));
  }
  // An absent name, a directory part alone, an empty name and a name one character too long all
  // fail.
  for (const char* missing : {"DIGITS\\DIGIT_1.JPG", "DIGITS", "", "digits\\digit_0.jpgx"}) {
    EXPECT_EQ(Extract(archive, missing).result, 0) << missing;
  }
}

TEST(ArchiveReader, TwoExtractionsFromOneViewGiveTheSameResult) {
  const std::vector<uint8_t> archive =
      BuildArchive({StoredEntry("one", Text("1")), StoredEntry("two", Text("22"))}, false);
  // One view serves three calls in the order two, one, two, so each call gives the same result
  // whatever the previous call left in the view.
  MemoryArchive view{archive.data(), static_cast<uint32_t>(archive.size()), 0};
  for (const char* name : {"two", "one", "two"}) {
    unsigned char* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ExtractArchiveEntry(&data, &size, name, &view, nullptr), 1);
    EXPECT_EQ(size, std::string(name) == "one" ? 1u : 2u);
    // The caller owns each returned buffer and frees it with std::free.
    std::free(data);
  }
}

TEST(ArchiveReader, DataAfterALongerHeaderIsFound) {
  // A header that holds more than the name (here 8 bytes of salt and 5 of extended time):
  // the data follows the whole header.
  RawEntry e = StoredEntry("DATA.BIN", Text("payload"));
  // Thirteen extra header bytes, flagged by 0x0400 and 0x1000: the data of DATA.BIN starts after
  // all of them, and NEXT is found only if the walk also skips them.
  e.header_extra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  e.flags |= 0x0400 | 0x1000;
  const std::vector<uint8_t> archive = BuildArchive({e, StoredEntry("NEXT", Text("next"))}, false);
  EXPECT_EQ(Extract(archive, "data.bin").bytes, Text("payload"));
  EXPECT_EQ(Extract(archive, "next").bytes, Text("next"));
}

TEST(ArchiveReader, ZeroSizeEntryGivesABufferOfItsOwn) {
  const std::vector<uint8_t> archive = BuildArchive({StoredEntry("EMPTY", {})}, false);
  MemoryArchive view{archive.data(), static_cast<uint32_t>(archive.size()), 0};
  unsigned char* data = nullptr;
  // size starts at 99 so the check below shows the call wrote 0; data must still be a buffer the
  // caller can free.
  uint32_t size = 99;
  ASSERT_EQ(ExtractArchiveEntry(&data, &size, "empty", &view, nullptr), 1);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  std::free(data);
}

TEST(ArchiveReader, EncryptedStoredEntryWithPartialLastBlock) {
  const std::vector<uint8_t> plain = Text("twenty-one bytes long");
  std::vector<uint8_t> packed = plain;
  // 21 bytes padded with zeros to two 16-byte blocks, both encrypted with one cipher in order; the
  // reader decrypts 32 bytes and keeps only the entry's 21.
  packed.resize(32, 0);
  Rar20Cipher cipher;
  cipher.CipherSetKeys("secret");
  cipher.CipherEncryptBlock(packed.data());
  cipher.CipherEncryptBlock(packed.data() + 16);
  RawEntry e = StoredEntry("S", plain);
  e.packed = packed;
  e.flags |= 0x0004;
  const std::vector<uint8_t> archive = BuildArchive({e}, false);
  EXPECT_EQ(Extract(archive, "S", "secret").bytes, plain);
  EXPECT_EQ(Extract(archive, "S", "wrong").result, 0);
  EXPECT_EQ(Extract(archive, "S", nullptr).result, 0);
  // A wrong, missing or empty password gives failure, never wrong bytes.
  EXPECT_EQ(Extract(archive, "S", "").result, 0);
}

TEST(ArchiveReader, PasswordIsIgnoredForAnEntryWithoutTheEncryptedFlag) {
  const std::vector<uint8_t> archive = BuildArchive({StoredEntry("P", Text("plain"))}, false);
  // Without the 0x0004 flag the entry is read as plain whatever password is given.
  EXPECT_EQ(Extract(archive, "P", "any").bytes, Text("plain"));
}

TEST(ArchiveReader, UnpackVersionsOutsideTheRange) {
  RawEntry v29 = StoredEntry("NEW", Text("new"));
  // Versions 29 and 12 both lie outside what the reader accepts, one above and one below.
  v29.version = 29;
  RawEntry v12 = StoredEntry("OLD", Text("old"));
  v12.version = 12;
  const RawEntry after = StoredEntry("AFTER", Text("after"));
  // Without the solid flag the entries before the wanted one are passed over.
  EXPECT_EQ(Extract(BuildArchive({v29, after}, false), "AFTER").bytes, Text("after"));
  EXPECT_EQ(Extract(BuildArchive({v29, after}, false), "NEW").result, 0);
  EXPECT_EQ(Extract(BuildArchive({v12, after}, false), "OLD").result, 0);
  // In a solid archive every entry before the wanted one is processed.
  EXPECT_EQ(Extract(BuildArchive({v29, after}, true), "AFTER").result, 0);
  EXPECT_EQ(Extract(BuildArchive({after, v29}, true), "AFTER").bytes, Text("after"));
}

TEST(ArchiveReader, RefusedAndDamagedArchives) {
  const std::vector<uint8_t> good = BuildArchive({StoredEntry("F", Text("file"))}, false);
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> copy = good;
    copy[at] = value;
    return copy;
  };
  std::vector<uint8_t> tolvex = good;
  // Another seven-byte marker in place of the first is accepted.
  std::copy_n("Tolvex!", 7, tolvex.begin());
  EXPECT_EQ(Extract(tolvex, "F").bytes, Text("file"));

  std::vector<uint8_t> re_marker = good;
  // This four-byte marker at the start is refused, as the list below checks.
  std::copy_n("RE~^", 4, re_marker.begin());
  // The file block starts after the 7-byte marker and the 13-byte main header, at 20.
  const size_t file_block = 7 + 13;
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(good.begin(), good.begin() + 6),   // shorter than the marker
      std::vector<uint8_t>(good.begin(), good.begin() + 19),  // main header cut short
      std::vector<uint8_t>(good.begin(), good.end() - 1),     // data cut short
      with(0, 'X'),                                           // unknown marker
      re_marker,
      with(file_block + 2, 0x77),  // a sub-block ends the walk
      with(file_block + 5, 6),     // header size below 7
      with(file_block + 16, 0),    // CRC changed
      with(good.size() - 1, '!'),  // data changed
  };
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(Extract(bad[i], "F").result, 0) << i;

  MemoryArchive empty;
  unsigned char* data = nullptr;
  uint32_t size = 0;
  // An empty view fails and leaves data null, so nothing needs to be freed.
  EXPECT_EQ(ExtractArchiveEntry(&data, &size, "F", &empty, nullptr), 0);
  EXPECT_EQ(data, nullptr);
}

TEST(ArchiveReader, DamagedPackedStreamsComeToAnEnd) {
  // Packed data that is not a valid stream, claiming far more bytes than it could hold: the
  // decoder runs out of input and ends the entry; the walk goes on or fails cleanly.
  for (uint8_t fill : {0x00, 0xFF, 0x5A}) {
    SCOPED_TRACE(static_cast<int>(fill));
    RawEntry damaged;
    damaged.name = "DAMAGED";
    // 20000 bytes of one value are not a valid packed stream, whichever value is used.
    damaged.packed.assign(20000, fill);
    damaged.unpacked_size = 0xFFFFFFF0u;  // never allocated: the entry is not the wanted one
    const RawEntry after = StoredEntry("AFTER", Text("after"));
    // Solid, the damaged entry lies before AFTER and is decoded, yet the walk still reaches AFTER.
    EXPECT_EQ(Extract(BuildArchive({damaged, after}, true), "AFTER").bytes, Text("after"));
    damaged.unpacked_size = 3u << 20;
    // Asked for itself, with 3 MiB (3145728 bytes) claimed, the damaged entry fails instead of
    // giving a buffer.
    EXPECT_EQ(Extract(BuildArchive({damaged, after}, false), "DAMAGED").result, 0);
  }
}

TEST(ArchiveReader, OtherBlocksArePassedOverByTheirSizes) {
  std::vector<uint8_t> archive = BuildArchive({StoredEntry("F", Text("file"))}, false);
  // A comment-like block of type 0x75 with 0x8000 and 5 bytes of data before the file block.
  const std::vector<uint8_t> block = {0, 0, 0x75, 0x00, 0x80, 11, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
  archive.insert(archive.begin() + 20, block.begin(), block.end());
  EXPECT_EQ(Extract(archive, "f").bytes, Text("file"));
}

TEST(ArchiveReader, ListingGivesEveryFileBlock) {
  RawEntry packed = StoredEntry("B\\packed", Text("xyz"));
  packed.method = 0x33;
  packed.version = 15;
  // The second entry claims method 0x33 but holds stored bytes; a listing never decodes, so this
  // does no harm.
  const std::vector<uint8_t> archive =
      BuildArchive({StoredEntry("A", Text("a")), packed, StoredEntry(std::string(300, 'n'), {})}, false);
  MemoryArchive view{archive.data(), static_cast<uint32_t>(archive.size()), 0};
  ArchiveEntryInfo* list = nullptr;
  ASSERT_EQ(ListArchiveEntries(&view, &list), 3);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->name, "A");
  EXPECT_EQ(list->unpacked_size, 1u);
  const ArchiveEntryInfo* second = list->next;
  EXPECT_STREQ(second->name, "B\\packed");
  EXPECT_EQ(second->method, 0x33);
  EXPECT_EQ(second->unpack_version, 15);
  EXPECT_EQ(second->packed_size, 3u);
  const ArchiveEntryInfo* third = second->next;
  // The third name is 300 bytes in the header but only its first 259 are given back.
  EXPECT_EQ(third->name_size, 300);
  EXPECT_EQ(std::string(third->name), std::string(259, 'n'));
  EXPECT_EQ(third->next, nullptr);
  FreeArchiveList(list);

  std::vector<uint8_t> not_archive = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  MemoryArchive bad{not_archive.data(), 20, 0};
  // A pointer that is not null is passed in, so the check below shows that a failed listing leaves
  // it as it was.
  ArchiveEntryInfo* untouched = reinterpret_cast<ArchiveEntryInfo*>(&bad);
  EXPECT_EQ(ListArchiveEntries(&bad, &untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<ArchiveEntryInfo*>(&bad));
}

TEST(ArchiveReader, NamesOf259CharactersAreComparedWhole) {
  const std::string long_name(258, 'q');
  const std::vector<uint8_t> archive =
      BuildArchive({StoredEntry(long_name + "a", Text("a")), StoredEntry(long_name + "b", Text("b"))}, false);
  // Two 259-character names that differ only in their last character: the whole name is compared,
  // case-insensitively at that last character too.
  EXPECT_EQ(Extract(archive, long_name + "b").bytes, Text("b"));
  EXPECT_EQ(Extract(archive, long_name + "A").bytes, Text("a"));
  // The 258-character prefix alone matches neither entry.
  EXPECT_EQ(Extract(archive, long_name).result, 0);
}

}  // namespace
