// Packed streams assembled bit by bit from the format's rules, decoded through the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"

using namespace archive_test;

namespace {

// The format's code tables, written out here from its rules.
const uint32_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                  24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
const uint32_t kLengthExtra[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

uint32_t DistanceExtra(int code) { return code < 4 ? 0 : code < 34 ? (code - 2) / 2 : 16; }
uint32_t DistanceBase(int code) {
  uint32_t base = 0;
  for (int c = 0; c < code; ++c) base += 1u << DistanceExtra(c);
  return base;
}

// An LZ stream whose tables give every main symbol 9 bits, every distance code 6 bits and
// every repeat-length code 5 bits, so that codes are the symbols' own numbers. Beside the bits
// it keeps the bytes the decoder must produce.
class LzStream {
 public:
  explicit LzStream(int main_bits = 9) : main_bits_(main_bits) {
    PutTableBlock(bits_, Lengths(main_bits), false, false);
  }

  static std::vector<uint8_t> Lengths(int main_bits) {
    std::vector<uint8_t> lengths(298, static_cast<uint8_t>(main_bits));
    lengths.insert(lengths.end(), 48, 6);
    lengths.insert(lengths.end(), 28, 5);
    return lengths;
  }

  void Literal(uint8_t byte) {
    bits_.Put(byte, main_bits_);
    expected_.push_back(byte);
  }
  void Literals(const std::string& text) {
    for (char c : text) Literal(static_cast<uint8_t>(c));
  }
  // Symbol 270 + length_code with its extra bits, distance_code with its extra bits; the test
  // states the length and distance the format gives for them.
  void FullMatch(int length_code, uint32_t length_extra, int distance_code, uint32_t distance_extra, uint32_t length,
                 uint32_t distance) {
    bits_.Put(270 + length_code, main_bits_);
    bits_.Put(length_extra, kLengthExtra[length_code]);
    bits_.Put(distance_code, 6);
    bits_.Put(distance_extra, DistanceExtra(distance_code));
    Copy(length, distance);
  }
  // A full match found by its length and distance, for building history.
  void Match(uint32_t coded_length, uint32_t distance) {
    int lc = 27;
    while (kLengthBase[lc] > coded_length - 3) --lc;
    int dc = 47;
    while (DistanceBase(dc) > distance - 1) --dc;
    uint32_t bonus = (distance >= 0x2000 ? 1 : 0) + (distance >= 0x40000 ? 1 : 0);
    FullMatch(lc, coded_length - 3 - kLengthBase[lc], dc, distance - 1 - DistanceBase(dc), coded_length + bonus,
              distance);
  }
  void Recent(int symbol, int length_code, uint32_t length_extra, uint32_t length, uint32_t distance) {
    bits_.Put(symbol, main_bits_);
    bits_.Put(length_code, 5);
    bits_.Put(length_extra, kLengthExtra[length_code]);
    Copy(length, distance);
  }
  void RepeatLast(uint32_t length, uint32_t distance) {
    bits_.Put(256, main_bits_);
    Copy(length, distance);
  }
  void Short(int symbol, uint32_t extra, uint32_t extra_bits, uint32_t distance) {
    bits_.Put(symbol, main_bits_);
    bits_.Put(extra, extra_bits);
    Copy(2, distance);
  }
  void SwitchTables(const std::vector<uint8_t>& deltas, bool keep, int new_main_bits) {
    bits_.Put(269, main_bits_);
    PutTableBlock(bits_, deltas, false, keep);
    main_bits_ = new_main_bits;
  }
  // 256 literals 0..255, then copies of them: a history of period 256 and the given length.
  void PeriodicHistory(uint32_t size) {
    for (int b = 0; b < 256; ++b) Literal(static_cast<uint8_t>(b));
    while (expected_.size() + 256 <= size) Match(256, 256);
  }

  std::vector<uint8_t> Archive() const {
    RawEntry e;
    e.name = "stream.bin";
    e.packed = bits_.Bytes();
    e.unpacked_size = static_cast<uint32_t>(expected_.size());
    e.crc = ZlibCrc(expected_);
    return BuildArchive({e}, false);
  }
  const std::vector<uint8_t>& Expected() const { return expected_; }

 private:
  void Copy(uint32_t length, uint32_t distance) {
    for (uint32_t n = 0; n < length; ++n) {
      const size_t from = expected_.size() - distance;
      expected_.push_back(from < expected_.size() ? expected_[from] : 0);
    }
  }
  int main_bits_;
  Bits bits_;
  std::vector<uint8_t> expected_;
};

void ExpectDecodes(const LzStream& stream) {
  const Extracted out = Extract(stream.Archive(), "stream.bin");
  ASSERT_EQ(out.result, 1);
  EXPECT_EQ(out.bytes, stream.Expected());
}

TEST(DecoderKnownAnswer, LiteralRun) {
  LzStream s;
  s.Literals("Halden screensaver");
  ExpectDecodes(s);
}

TEST(DecoderKnownAnswer, FullMatchOfDistanceOneRepeatsTheByteBefore) {
  LzStream s;
  s.Literal('x');
  s.FullMatch(7, 0, 0, 0, /*length*/ 10, /*distance*/ 1);
  s.Literal('y');
  ASSERT_EQ(std::string(s.Expected().begin(), s.Expected().end()), "xxxxxxxxxxxy");
  ExpectDecodes(s);
}

TEST(DecoderKnownAnswer, FullMatchLengthBonusesByDistance) {
  LzStream s;
  s.PeriodicHistory(0x40000 + 512);
  struct Case {
    uint32_t distance;
    uint32_t length;  // coded length 3 plus the bonus
  };
  for (const Case c : {Case{0x1FFF, 3}, Case{0x2000, 4}, Case{0x3FFFF, 4}, Case{0x40000, 5}}) {
    int dc = 47;
    while (DistanceBase(dc) > c.distance - 1) --dc;
    s.FullMatch(0, 0, dc, c.distance - 1 - DistanceBase(dc), c.length, c.distance);
    s.Literal(0xEE);  // a marker: a wrong length shifts it
  }
  ExpectDecodes(s);
}

TEST(DecoderKnownAnswer, RecentDistanceLengthBonus) {
  LzStream s;
  s.PeriodicHistory(0x2400);
  s.Literals("ab");
  s.Match(3, 0x101);
  s.Recent(257, 0, 0, /*length*/ 3, 0x101);  // 2 + 1 at 0x101
  s.Literal(0xEE);
  s.Match(3, 0x100);
  s.Recent(257, 0, 0, /*length*/ 2, 0x100);  // none at 0x100
  s.Literal(0xEE);
  s.Match(3, 0x2000);                         // full match: 3 + 1
  s.Recent(257, 0, 0, /*length*/ 4, 0x2000);  // 2 + 1 + 1
  s.Literal(0xEE);
  ExpectDecodes(s);
}

TEST(DecoderKnownAnswer, RepeatBeforeAnyMatchCopiesNothingAndPushesDistanceZero) {
  LzStream s;
  s.RepeatLast(0, 0);
  s.Literals("abc");
  s.Match(3, 3);
  s.Recent(258, 0, 0, /*length*/ 2, /*distance*/ 0);  // second latest: the 0 pushed first
  EXPECT_EQ(s.Expected(), (std::vector<uint8_t>{'a', 'b', 'c', 'a', 'b', 'c', 0, 0}));
  ExpectDecodes(s);
}

TEST(DecoderKnownAnswer, RecentDistancesLatestToFourthLatest) {
  LzStream s;
  s.Literals("0123456789abcdefghijklmnopqrstuvwxyz");
  s.Match(3, 10);
  s.Match(3, 11);
  s.Match(3, 12);
  s.Match(3, 13);
  // Ring slots 10 11 12 13, counter 4; symbol 257 + k takes slot (counter - 1 - k) mod 4 and
  // every match pushes its distance again.
  s.Recent(260, 0, 0, 2, 10);
  s.Literal('-');
  s.Recent(259, 1, 0, 3, 12);
  s.Literal('-');
  s.Recent(258, 2, 0, 4, 10);
  s.Literal('-');
  s.Recent(260, 3, 0, 5, 13);
  s.Literal('-');
  s.Recent(257, 0, 0, 2, 13);
  s.RepeatLast(2, 13);
  ExpectDecodes(s);
}

TEST(DecoderKnownAnswer, ShortMatches) {
  LzStream s;
  s.Literals("The quick brown fox jumps over the lazy dog, twice over.");
  s.Short(261, 2, 2, 3);     // base 0 + 1 + 2
  s.Short(263, 5, 3, 14);    // base 8 + 1 + 5
  s.Short(268, 63, 6, 256);  // base 192 + 1 + 63
  s.Literal('!');
  ExpectDecodes(s);
}

TEST(DecoderKnownAnswer, TableSwitchWithKeepFlagAddsDeltas) {
  LzStream s;
  s.Literals("before");
  // Keep flag: lengths are deltas modulo 16 to the previous block's: main 9 + 1 = 10, the
  // distance and repeat-length codes unchanged.
  std::vector<uint8_t> deltas(298, 1);
  deltas.insert(deltas.end(), 48 + 28, 0);
  s.SwitchTables(deltas, true, 10);
  s.Literals("after");
  s.Match(3, 5);
  // Without the keep flag the lengths are absolute again.
  s.SwitchTables(LzStream::Lengths(9), false, 9);
  s.Literals("again");
  ExpectDecodes(s);
}

TEST(DecoderKnownAnswer, AudioBlockWithTwoChannelsTakesTurns) {
  Bits bits;
  PutTableBlock(bits, std::vector<uint8_t>(2 * 257, 9), true, false, 2);
  // With all weights 0 each byte is the channel's previous byte minus the delta.
  for (uint32_t delta : {5u, 10u, 3u, 250u, 0u}) bits.Put(delta, 9);
  const std::vector<uint8_t> expected = {251, 246, 248, 252, 248};
  RawEntry e;
  e.name = "audio.raw";
  e.packed = bits.Bytes();
  e.unpacked_size = static_cast<uint32_t>(expected.size());
  e.crc = ZlibCrc(expected);
  const Extracted out = Extract(BuildArchive({e}, false), "audio.raw");
  ASSERT_EQ(out.result, 1);
  EXPECT_EQ(out.bytes, expected);
}

// Vectors computed from the predictor's rules by a separate transcription of them: 160 bytes
// on two channels, long enough for the weights to adapt (every 32 bytes of a channel).
TEST(DecoderKnownAnswer, AudioPredictorAdaptsItsWeights) {
  std::vector<uint32_t> deltas;
  for (uint32_t i = 0; i < 160; ++i) {
    deltas.push_back((i % 5 != 0 ? (7 * i * i + 3 * i) % 23 : 256 - (i * 13) % 17) % 256);
  }
  const std::vector<uint8_t> expected = {
      0,   246, 245, 243, 236, 1,   219, 238, 207, 219, 218, 213, 209, 210, 198, 218, 198, 214, 176, 206, 181, 184, 177,
      184, 167, 186, 164, 177, 158, 160, 174, 148, 155, 131, 149, 144, 146, 133, 136, 133, 146, 111, 138, 103, 116, 110,
      116, 100, 105, 97,  109, 91,  92,  72,  80,  73,  63,  67,  54,  64,  69,  54,  69,  50,  46,  61,  39,  40,  32,
      37,  40,  25,  35,  14,  27,  18,  8,   6,   243, 243, 243, 231, 238, 218, 226, 216, 221, 193, 210, 182, 222, 176,
      221, 165, 208, 174, 200, 169, 182, 149, 187, 127, 167, 118, 156, 121, 145, 111, 143, 105, 144, 96,  134, 72,  127,
      85,  118, 75,  113, 64,  124, 45,  102, 30,  81,  38,  76,  30,  71,  17,  74,  13,  69,  246, 55,  244, 32,  239,
      30,  227, 28,  221, 17,  213, 254, 226, 245, 210, 224, 200, 233, 194, 220, 182, 217, 188, 196, 181, 186, 157,
  };
  Bits bits;
  PutTableBlock(bits, std::vector<uint8_t>(2 * 257, 9), true, false, 2);
  for (uint32_t delta : deltas) bits.Put(delta, 9);
  RawEntry e;
  e.name = "adapt.raw";
  e.packed = bits.Bytes();
  e.unpacked_size = static_cast<uint32_t>(expected.size());
  e.crc = ZlibCrc(expected);
  const Extracted out = Extract(BuildArchive({e}, false), "adapt.raw");
  ASSERT_EQ(out.result, 1);
  EXPECT_EQ(out.bytes, expected);
}

TEST(DecoderKnownAnswer, FewerChannelsResetTheChannelInTurn) {
  Bits bits;
  PutTableBlock(bits, std::vector<uint8_t>(3 * 257, 9), true, false, 3);
  bits.Put(9, 9);    // channel 0: 0 - 9
  bits.Put(4, 9);    // channel 1: 0 - 4
  bits.Put(256, 9);  // channel 2's table: switch to two channels, so channel 0 is next
  PutTableBlock(bits, std::vector<uint8_t>(2 * 257, 9), true, false, 2);
  for (uint32_t delta : {1u, 2u, 3u}) bits.Put(delta, 9);
  const std::vector<uint8_t> expected = {247, 252, 246, 250, 243};
  RawEntry e;
  e.name = "channels.raw";
  e.packed = bits.Bytes();
  e.unpacked_size = static_cast<uint32_t>(expected.size());
  e.crc = ZlibCrc(expected);
  const Extracted out = Extract(BuildArchive({e}, false), "channels.raw");
  ASSERT_EQ(out.result, 1);
  EXPECT_EQ(out.bytes, expected);
}

TEST(DecoderKnownAnswer, AudioTableSwitchBackToLz) {
  Bits bits;
  PutTableBlock(bits, std::vector<uint8_t>(257, 9), true, false, 1);
  bits.Put(1, 9);    // 0 - 1 = 255
  bits.Put(256, 9);  // table switch
  PutTableBlock(bits, LzStream::Lengths(9), false, false);
  bits.Put('z', 9);
  const std::vector<uint8_t> expected = {255, 'z'};
  RawEntry e;
  e.name = "mixed";
  e.packed = bits.Bytes();
  e.unpacked_size = 2;
  e.crc = ZlibCrc(expected);
  const Extracted out = Extract(BuildArchive({e}, false), "mixed");
  ASSERT_EQ(out.result, 1);
  EXPECT_EQ(out.bytes, expected);
}

TEST(DecoderKnownAnswer, WrongLengthOrCrcFails) {
  LzStream s;
  s.Literals("short");
  std::vector<uint8_t> archive = s.Archive();
  // Claim one byte more than the stream holds: the decoder runs out and the entry fails.
  RawEntry e;
  e.name = "stream.bin";
  Bits bits;
  PutTableBlock(bits, LzStream::Lengths(9), false, false);
  for (char c : std::string("short")) bits.Put(static_cast<uint8_t>(c), 9);
  e.packed = bits.Bytes();
  e.unpacked_size = 6;
  e.crc = ZlibCrc(Text("short!"));
  EXPECT_EQ(Extract(BuildArchive({e}, false), "stream.bin").result, 0);
  e.unpacked_size = 5;
  e.crc = ZlibCrc(Text("shorT"));
  EXPECT_EQ(Extract(BuildArchive({e}, false), "stream.bin").result, 0);
  EXPECT_EQ(Extract(archive, "stream.bin").result, 1);
}

}  // namespace
