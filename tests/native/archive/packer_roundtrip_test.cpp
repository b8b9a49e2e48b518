// Archives written by our packer, read back by the reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "rar20_packer.h"

using namespace archive_test;

namespace {

// Shared state of a 64-bit linear congruential generator; Compressible and Noise each reset it
// from their seed, so the same seed always gives the same bytes whatever ran before.
uint64_t g_seed = 7;
uint32_t NextRandom() {
  g_seed = g_seed * 6364136223846793005ull + 1442695040888963407ull;
  // Only bits 33..63 are returned, 31 bits in all, because the low bits of this kind of generator
  // repeat after short periods.
  return static_cast<uint32_t>(g_seed >> 33);
}

// Text-like bytes with repeats at every distance, and some noise.
std::vector<uint8_t> Compressible(size_t size, uint32_t seed) {
  g_seed = seed;
  static const char* const kWords[] = {"car ",     "lamp ",   "floor ",  "smoke ", "glossy ",
                                       "orvanta ", "halden ", "mirror ", "\n",     "texture "};
  std::vector<uint8_t> out;
  // Each pass adds a word (70 in 100), a back copy once there are more than 300 bytes (20 in 100),
  // or one random byte; until then the copy share falls through to random bytes.
  while (out.size() < size) {
    const uint32_t r = NextRandom() % 100;
    if (r < 70) {
      const std::string w = kWords[NextRandom() % 10];
      out.insert(out.end(), w.begin(), w.end());
    } else if (r < 90 && out.size() > 300) {
      // The distance back is 1 + r % m, with m the smaller of size - 1 and 900000, so copies reach
      // from the last byte to 900000 bytes back; with 1000 bytes, m is 999 and from lies in
      // 0..999.
      const size_t from = out.size() - 1 - NextRandom() % std::min<size_t>(out.size() - 1, 900000);
      const size_t length = 3 + NextRandom() % 300;
      // Copying byte by byte lets a copy overlap its own output, so a distance of 1 and a length
      // of 5 repeats the last byte five times; indexing rather than holding iterators stays valid
      // when push_back reallocates.
      for (size_t n = 0; n < length; ++n) out.push_back(out[from + n]);
    } else {
      out.push_back(static_cast<uint8_t>(NextRandom()));
    }
  }
  // The last word or copy can overshoot, so the vector is cut back to exactly `size`.
  out.resize(size);
  return out;
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  g_seed = seed;
  std::vector<uint8_t> out(size);
  // NextRandom gives 31 bits, the shift drops seven of them and the cast keeps the next eight.
  for (uint8_t& b : out) b = static_cast<uint8_t>(NextRandom() >> 7);
  return out;
}

PackEntry File(const std::string& name, std::vector<uint8_t> data) {
  PackEntry e;
  e.name = name;
  e.data = std::move(data);
  return e;
}

// The empty default password becomes no password at all in ExpectRoundTrip.
PackOptions Options(bool solid, const char* password = "") {
  PackOptions options;
  options.solid = solid;
  options.password = password;
  return options;
}

PackEntry Directory(const std::string& name) {
  PackEntry e;
  e.name = name;
  e.is_directory = true;
  return e;
}

struct Listed {
  std::string name;
  uint8_t method;
  uint32_t packed;
};

// The names are copied into std::string before FreeArchiveList, so nothing in the result points
// into the freed list.
std::vector<Listed> List(const std::vector<uint8_t>& archive) {
  MemoryArchive view{archive.data(), static_cast<uint32_t>(archive.size()), 0};
  ArchiveEntryInfo* list = nullptr;
  ListArchiveEntries(&view, &list);
  std::vector<Listed> out;
  for (const ArchiveEntryInfo* e = list; e != nullptr; e = e->next) {
    out.push_back({e->name, e->method, e->packed_size});
  }
  FreeArchiveList(list);
  return out;
}

// Every file of the set comes back, in any order of requests.
void ExpectRoundTrip(const std::vector<PackEntry>& entries, const PackOptions& options) {
  // The archive is packed once and each file is then read from it last to first, so in a solid
  // archive a later entry is always asked for before the earlier ones.
  const std::vector<uint8_t> archive = PackArchive(entries, options);
  const char* password = options.password.empty() ? nullptr : options.password.c_str();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // Directories carry no data and are not extracted.
    if (it->is_directory) continue;
    SCOPED_TRACE(it->name);
    const Extracted out = Extract(archive, it->name, password);
    // A failed ASSERT returns from ExpectRoundTrip, so the entries after it are not checked.
    ASSERT_EQ(out.result, 1);
    EXPECT_TRUE(out.bytes == it->data);
  }
}

std::vector<PackEntry> MixedSet() {
  // Seven entries in an order the listing test relies on: index 0 the directory, 1 the first
  // digit, 3 the noise, 4 the empty file.
  return {Directory("DIGITS"),
          File("DIGITS\\DIGIT_0.JPG", Compressible(20000, 1)),
          File("DIGITS\\DIGIT_1.JPG", Compressible(70000, 2)),
          File("NOISE.BIN", Noise(9000, 3)),
          File("EMPTY.TXT", {}),
          File("ONE", {42}),
          File("NOTES.TXT", Compressible(300000, 4))};
}

TEST(PackerRoundTrip, EveryModeGivesTheFilesBack) {
  struct Mode {
    const char* label;
    bool solid;
    const char* password;
  };
  // All four combinations of solid and encrypted packing, each on the same mixed set.
  for (const Mode& m : {Mode{"plain", false, ""}, Mode{"solid", true, ""}, Mode{"encrypted", false, "qrvlodex426"},
                        Mode{"solid encrypted", true, "61wxqt2hgnbd204513"}}) {
    SCOPED_TRACE(m.label);
    PackOptions options;
    options.solid = m.solid;
    options.password = m.password;
    ExpectRoundTrip(MixedSet(), options);
  }
}

TEST(PackerRoundTrip, MethodsAndFlagsAsIntended) {
  const std::vector<uint8_t> plain = PackArchive(MixedSet(), PackOptions{});
  const std::vector<Listed> listed = List(plain);
  ASSERT_EQ(listed.size(), 7u);
  EXPECT_EQ(listed[0].name, "DIGITS");
  // The directory gets the same method as the stored noise, as it has no data to pack.
  EXPECT_EQ(listed[0].method, 0x30);
  EXPECT_EQ(listed[1].method, 0x33);
  EXPECT_LT(listed[1].packed, 20000u / 2);  // the text-like data packs well
  EXPECT_EQ(listed[3].method, 0x30);        // noise is stored
  // Stored, the noise keeps its size: packed equals its 9000 unpacked bytes.
  EXPECT_EQ(listed[3].packed, 9000u);
  EXPECT_EQ(listed[4].packed, 0u);

  PackOptions encrypted;
  encrypted.password = "plunkor315";
  // With a password every entry that holds data, the noise and the one-byte file too, gets method
  // 0x33, and its packed size is a whole number of 16-byte cipher blocks.
  for (const Listed& e : List(PackArchive(MixedSet(), encrypted))) {
    if (e.name == "DIGITS" || e.name == "EMPTY.TXT") continue;
    EXPECT_EQ(e.method, 0x33) << e.name;
    EXPECT_EQ(e.packed % 16, 0u) << e.name;
  }
}

TEST(PackerRoundTrip, WrongAndMissingPasswords) {
  PackOptions options;
  options.solid = true;
  options.password = "mjoyrbtnqle592";
  const std::vector<uint8_t> archive = PackArchive(MixedSet(), options);
  // No password, an empty one, one changed character and a change of case all fail the same way.
  for (const char* password : {static_cast<const char*>(nullptr), "", "mjoyrbtnqle593", "MJOYRBTNQLE592"}) {
    EXPECT_EQ(Extract(archive, "DIGITS\\DIGIT_1.JPG", password).result, 0);
  }
  EXPECT_EQ(Extract(archive, "DIGITS\\DIGIT_1.JPG", "mjoyrbtnqle592").result, 1);
  // The empty file holds nothing to decrypt.
  EXPECT_EQ(Extract(archive, "EMPTY.TXT", nullptr).result, 1);
}

TEST(PackerRoundTrip, FirstOfTwoEqualNames) {
  for (bool solid : {false, true}) {
    // The names differ only in case and separator, so both match the request; the first entry must
    // win, with and without solid packing.
    const std::vector<uint8_t> archive = PackArchive(
        std::vector<PackEntry>{File("TEXTURE\\SMOKE.PNG", Text("first")), File("texture/smoke.png", Text("second"))},
        Options(solid));
    // The request uses '_' where the entries use '\\' and '/', which the reader also counts as
    // equal.
    EXPECT_EQ(Extract(archive, "Texture_Smoke.png").bytes, Text("first"));
  }
}

TEST(PackerRoundTrip, EntryAtTheVeryEndWithoutAnEndBlock) {
  for (bool solid : {false, true}) {
    PackOptions options;
    options.solid = solid;
    // Without the end block the last entry's data runs to the very end of the archive bytes.
    options.end_block = false;
    options.password = "pw";
    ExpectRoundTrip({File("A", Compressible(5000, 9)), File("LAST", Text("last bytes"))}, options);
  }
}

TEST(PackerRoundTrip, LongNames) {
  // 250 characters plus the nine of "\\file.bin" give 259, the longest name the packer accepts
  // here.
  const std::string name259 = std::string(250, 'd') + "\\file.bin";
  ASSERT_EQ(name259.size(), 259u);
  ExpectRoundTrip({File(name259, Compressible(1000, 5)), File("short", Text("s"))}, Options(true));
}

TEST(PackerRoundTrip, NamesThatCantBeStoredAreRefused) {
  // One character more, or no name at all, and PackArchive gives back an empty vector instead of
  // an archive.
  EXPECT_TRUE(PackArchive(std::vector<PackEntry>{File(std::string(260, 'n'), Text("x"))}, PackOptions{}).empty());
  EXPECT_TRUE(PackArchive(std::vector<PackEntry>{File("", Text("x"))}, PackOptions{}).empty());
}

TEST(PackerRoundTrip, EntriesLargerThanTheWindow) {
  // Matches reach back across the window's end and flushes wrap around it.
  std::vector<uint8_t> large = Compressible(2600000, 11);
  const std::vector<uint8_t> noise = Noise(700000, 12);
  // 700000 noise bytes go in at offset 1000000, making 3300000 bytes in all, with text before and
  // after that cannot match into the noise.
  large.insert(large.begin() + 1000000, noise.begin(), noise.end());
  ExpectRoundTrip({File("BIG.BIN", large)}, PackOptions{});
  // In the solid run BIG.BIN follows another entry and is followed by one, so its matches and
  // flushes start part way through the window.
  ExpectRoundTrip(
      {File("SMALL", Compressible(400000, 13)), File("BIG.BIN", large), File("AFTER", Compressible(100000, 14))},
      Options(true, "window"));
}

TEST(PackerRoundTrip, PackedSizesAroundTheReadSizes) {
  // Entries whose packed data ends near the decoder's first and second reads (8192, 8160).
  for (size_t size : {8192u - 64, 8192u, 8192u + 8160u}) {
    PackOptions options;
    options.solid = true;
    ExpectRoundTrip({File("N1", Noise(size, 21)), File("N2", Noise(size, 22)), File("T", Compressible(3000, 23))},
                    options);
    // The same files again, encrypted, where padding to 16 bytes moves each end a little.
    options.password = "boundary";
    ExpectRoundTrip({File("N1", Noise(size, 21)), File("N2", Noise(size, 22)), File("T", Compressible(3000, 23))},
                    options);
  }
}

TEST(PackerRoundTrip, UnpackVersion29InSolidAndNonSolidArchives) {
  for (bool solid : {false, true}) {
    std::vector<uint8_t> archive =
        PackArchive(std::vector<PackEntry>{File("V29", Compressible(500, 31)), File("OK", Text("ok"))}, Options(solid));
    // 7 marker bytes and the 13-byte main header put the first file header at 20; the version lies
    // 24 bytes into it.
    archive[7 + 13 + 24] = 29;  // the first file header's unpack version
    EXPECT_EQ(Extract(archive, "V29").result, 0);
    // Non-solid, the refused entry is passed over and OK still extracts; solid, the walk has to
    // decode V29 before OK and fails there.
    EXPECT_EQ(Extract(archive, "OK").result, solid ? 0 : 1) << solid;
  }
}

TEST(PackerRoundTrip, HeaderCrcsAreSet) {
  const std::vector<uint8_t> archive = PackArchive(MixedSet(), PackOptions{});
  // Main header at 7: CRC-32 of bytes 9..19, low 16 bits.
  const std::vector<uint8_t> main(archive.begin() + 9, archive.begin() + 20);
  const uint32_t crc = ZlibCrc(main) & 0xFFFF;
  // The CRC is stored low byte first, so byte 8 is shifted up eight bits.
  EXPECT_EQ(archive[7] | archive[8] << 8, static_cast<int>(crc));
  // First file header at 20: its header size at offset 5.
  const size_t size = archive[25] | archive[26] << 8;
  // The file header runs from 20 to 20 + size; its CRC covers everything after its first two
  // bytes, which hold that CRC.
  const std::vector<uint8_t> header(archive.begin() + 22, archive.begin() + 20 + size);
  EXPECT_EQ(archive[20] | archive[21] << 8, static_cast<int>(ZlibCrc(header) & 0xFFFF));
}

}  // namespace
