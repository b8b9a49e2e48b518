/*
 * Turns a byte stream into RAR 2.0 LZ tokens grouped in blocks, and writes those blocks out as
 * bits. EncodeSegment walks the segment and enters each position into the hash tables through
 * Insert. It asks FindBest for the candidate with the largest estimated gain, weighs it against
 * the best one a byte later, and records literals or matches. Emit also updates the
 * recent-distance ring and the last match, which later FindBest calls reuse. Every kBlockTokens
 * tokens, FinishBlock builds the block's Huffman tables and reprices symbols from them;
 * WriteEntryStream then writes the blocks with their tables and table-switch symbols.
 */
#include "lz_encoder.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "bit_writer.h"
#include "huffman_builder.h"

using namespace rar20;

namespace {

constexpr uint32_t kHashBits = 18;
constexpr uint32_t kHash3Bits = 16;
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kMaxLength = 257;
constexpr uint32_t kNiceLength = 128;
constexpr uint32_t kMaxDistance = kWindowSize - 1 - kMaxMatchLength;
constexpr uint32_t kMaxShortDistance = 256;
// A block closes once it holds 32768 tokens, so the code tables follow the data at that
// granularity.
constexpr size_t kBlockTokens = 1 << 15;
// After this many positions in a row without a match, the search steps over more and more
// positions (up to kMaxStep), so that data that doesn't pack costs little time.
constexpr uint32_t kStepAfter = 128;
constexpr uint32_t kMaxStep = 8;

// memcpy allows unaligned reads. The byte order is the machine's, which is enough for hashing and
// for comparing two loads made the same way.
uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Chains link positions with the same first four bytes; a small table keeps the latest
// position of each three-byte start for the short matches.
uint32_t Hash4(const uint8_t* p) { return (Load32(p) * 2654435761u) >> (32 - kHashBits); }
// The top kHash3Bits bits of the product index last_triple_; different triples may share a slot,
// so MatchLength confirms every hit.
uint32_t Hash3(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHash3Bits);
}

// Two bytes index last_pair_ directly (65536 slots), so a hit is exact.
uint32_t Pair(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// Code index for a value of a base table (bases ascending).
template <size_t N, typename T>
int CodeFor(const T (&bases)[N], uint32_t value) {
  // A linear scan for the last base not above value. For example, bases {0, 4, 8} and value 5 give
  // code 1.
  int code = 0;
  while (code + 1 < static_cast<int>(N) && bases[code + 1] <= value) ++code;
  return code;
}

int DistanceCode(uint32_t value) {
  const uint32_t* bases = kDistanceBases.base;
  // upper_bound finds the first base above value, and one less is the last base at or below it.
  // Callers pass distance - 1.
  return static_cast<int>(std::upper_bound(bases, bases + kDistanceSymbols, value) - bases) - 1;
}

// Gives 0, 1 or 2. Callers subtract it from the length, so a far match must be at least 3 + bonus
// bytes long.
uint32_t FullBonus(uint32_t distance) {
  return (distance >= kBonusDistance1 ? 1u : 0u) + (distance >= kBonusDistance2 ? 1u : 0u);
}

// Recent-distance matches get one more threshold than full matches.
uint32_t RecentBonus(uint32_t distance) { return FullBonus(distance) + (distance >= kRecentBonusDistance ? 1u : 0u); }

// A symbol with no code in the last block is priced at 14 bits, so the search avoids it unless the
// gain is large.
float CostOf(uint8_t length) { return length == 0 ? 14.0f : static_cast<float>(length); }

}  // namespace

struct Rar20Encoder::Candidate {
  enum Kind { kNoMatch, kFull, kRecent, kShort, kRepeatLast };
  Kind kind = kNoMatch;
  uint32_t length = 0;
  uint32_t distance = 0;
  int recent_index = 0;
  // The default kNoMatch has gain 0, so a candidate replaces it only with a positive gain.
  float gain = 0.0f;  // estimated bits saved against literals
};

// chain_ is indexed by position modulo the window. Before the first block, literals cost 8 bits
// and the other main symbols 7.
Rar20Encoder::Rar20Encoder(const uint8_t* stream, size_t stream_size, int search_depth)
    : stream_(stream),
      stream_size_(stream_size),
      search_depth_(search_depth < 1 ? 1 : search_depth),
      head_(size_t{1} << kHashBits, kNone),
      chain_(kWindowSize, kNone),
      last_pair_(size_t{1} << 16, kNone),
      last_triple_(size_t{1} << kHash3Bits, kNone) {
  for (int s = 0; s < kMainSymbols; ++s) main_cost_[s] = s < 256 ? 8.0f : 7.0f;
  for (float& c : distance_cost_) c = 5.5f;
  for (float& c : repeat_length_cost_) c = 4.0f;
}

// Must run for every position in order (EncodeSegment tracks this with inserted_). Positions too
// near the end skip the tables whose key would read past the stream. A chain_ slot is overwritten
// every kWindowSize positions.
void Rar20Encoder::Insert(uint32_t position) {
  if (position + 4 <= stream_size_) {
    const uint32_t h = Hash4(stream_ + position);
    chain_[position & kWindowMask] = head_[h];
    head_[h] = position;
  }
  if (position + 3 <= stream_size_) last_triple_[Hash3(stream_ + position)] = position;
  if (position + 2 <= stream_size_) last_pair_[Pair(stream_ + position)] = position;
}

// Compares up to limit bytes at position and at position - distance, eight at a time, then byte by
// byte. Callers keep distance ≤ position and limit ≤ end - position.
uint32_t Rar20Encoder::MatchLength(uint32_t position, uint32_t distance, uint32_t limit) const {
  const uint8_t* a = stream_ + position;
  const uint8_t* b = a - distance;
  uint32_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) break;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

float Rar20Encoder::FullMatchCost(uint32_t length, uint32_t distance) const {
  // For example, length 10 below kBonusDistance1 gives coded 7. The cost is the main symbol, the
  // length extra bits, the distance symbol and the distance extra bits.
  const uint32_t coded = length - FullBonus(distance) - 3;
  const int length_code = CodeFor(kLengthBases, coded);
  const int distance_code = DistanceCode(distance - 1);
  return main_cost_[kFirstFullMatch + length_code] + kLengthBits[length_code] + distance_cost_[distance_code] +
         kDistanceBits[distance_code];
}

float Rar20Encoder::RecentMatchCost(int index, uint32_t coded_length) const {
  // coded_length already has the recent bonus removed; the length codes here count from 2.
  const int code = CodeFor(kLengthBases, coded_length - 2);
  return main_cost_[kFirstRecentDistance + index] + repeat_length_cost_[code] + kLengthBits[code];
}

float Rar20Encoder::ShortMatchCost(uint32_t distance) const {
  const int code = CodeFor(kShortDistanceBases, distance - 1);
  return main_cost_[kFirstShortMatch + code] + kShortDistanceBits[code];
}

// Tries, in order: a repeat of the last match, the four recent distances, the three-byte table for
// near distances, the hash chain, and, when nothing of 3 or more bytes won, a two-byte short
// match. consider keeps the candidate with the largest gain.
Rar20Encoder::Candidate Rar20Encoder::FindBest(uint32_t position, uint32_t end) const {
  Candidate best;
  const uint32_t limit = std::min<uint32_t>(kMaxLength, end - position);
  if (limit < 2) return best;
  // Gain: the bits the covered bytes would cost as literals, less the match's bits.
  float literal_bits[kMaxLength + 1];
  // literal_bits holds prefix sums of literal costs, extended lazily up to the longest candidate
  // considered so far; summed marks how far it reaches.
  literal_bits[0] = 0.0f;
  uint32_t summed = 0;
  auto consider = [&](Candidate c, float cost) {
    for (; summed < c.length; ++summed) {
      literal_bits[summed + 1] = literal_bits[summed] + main_cost_[stream_[position + summed]];
    }
    c.gain = literal_bits[c.length] - cost;
    if (c.gain > best.gain) best = c;
  };

  // A repeat is taken only when the whole last length matches again at the same distance.
  if (last_length_ > 0 && last_length_ <= limit && last_distance_ > 0 && last_distance_ <= position &&
      MatchLength(position, last_distance_, last_length_) == last_length_) {
    consider({Candidate::kRepeatLast, last_length_, last_distance_, 0, 0.0f}, main_cost_[kRepeatLastMatch]);
  }
  for (int k = 0; k < 4; ++k) {
    // k = 0 is the newest distance. With recent_counter_ = 5, k = 0..3 reads slots 0, 3, 2, 1.
    const uint32_t distance = recent_[(recent_counter_ - 1 - k) & 3];
    if (distance == 0 || distance > position) continue;
    const uint32_t length = MatchLength(position, distance, limit);
    const uint32_t bonus = RecentBonus(distance);
    if (length < 2 + bonus) continue;
    consider({Candidate::kRecent, length, distance, k, 0.0f}, RecentMatchCost(k, length - bonus));
  }

  // Starting at 2 means the chain accepts only matches longer than any the triple table gave.
  uint32_t best_length = 2;
  if (limit >= 3) {
    const uint32_t candidate = last_triple_[Hash3(stream_ + position)];
    // Only distances below kBonusDistance1 are taken here, where no bonus applies and a 3-byte
    // match can be coded.
    if (candidate != kNone && candidate < position && position - candidate < kBonusDistance1) {
      const uint32_t length = MatchLength(position, position - candidate, limit);
      if (length >= 3) {
        best_length = length;
        consider({Candidate::kFull, length, position - candidate, 0, 0.0f},
                 FullMatchCost(length, position - candidate));
      }
    }
  }
  if (limit >= 4 && position + 4 <= stream_size_ && best_length < std::min(limit, kNiceLength)) {
    uint32_t candidate = head_[Hash4(stream_ + position)];
    for (int steps = search_depth_; steps > 0 && candidate != kNone && candidate < position; --steps) {
      const uint32_t distance = position - candidate;
      if (distance > kMaxDistance) break;
      // A longer match must agree on the four bytes that end at the best length so far.
      const uint32_t probe = best_length >= 3 ? best_length - 3 : 0;
      if (Load32(stream_ + candidate + probe) == Load32(stream_ + position + probe)) {
        const uint32_t length = MatchLength(position, distance, limit);
        if (length > best_length && length >= 3 + FullBonus(distance)) {
          best_length = length;
          consider({Candidate::kFull, length, distance, 0, 0.0f}, FullMatchCost(length, distance));
          if (length >= std::min(limit, kNiceLength)) break;
        }
      }
      const uint32_t next = chain_[candidate & kWindowMask];
      // Slots are reused every kWindowSize positions, so a link that does not point backwards is
      // stale and ends the walk.
      if (next >= candidate) break;  // the slot was reused by a newer position
      candidate = next;
    }
  }

  // A short match is only considered when no longer match won.
  if (best.length < 3) {
    const uint32_t candidate = last_pair_[Pair(stream_ + position)];
    if (candidate != kNone && candidate < position && position - candidate <= kMaxShortDistance) {
      const uint32_t distance = position - candidate;
      consider({Candidate::kShort, 2, distance, 0, 0.0f}, ShortMatchCost(distance));
    }
  }
  return best;
}

void Rar20Encoder::EmitLiteral(uint8_t byte, std::vector<LzToken>& tokens) {
  LzToken token;
  token.main = byte;
  tokens.push_back(token);
}

// Every match kind, repeat-last included, pushes its distance into the recent ring and becomes the
// last match; literals leave both unchanged.
void Rar20Encoder::Emit(const Candidate& c, std::vector<LzToken>& tokens) {
  LzToken token;
  switch (c.kind) {
    case Candidate::kRepeatLast:
      token.main = kRepeatLastMatch;
      break;
    case Candidate::kRecent: {
      const int code = CodeFor(kLengthBases, c.length - RecentBonus(c.distance) - 2);
      token.main = static_cast<uint16_t>(kFirstRecentDistance + c.recent_index);
      token.aux = static_cast<uint16_t>(code);
      token.extra1_bits = kLengthBits[code];
      token.extra1 = static_cast<uint16_t>(c.length - RecentBonus(c.distance) - 2 - kLengthBases[code]);
      break;
    }
    case Candidate::kShort: {
      const int code = CodeFor(kShortDistanceBases, c.distance - 1);
      token.main = static_cast<uint16_t>(kFirstShortMatch + code);
      token.extra1_bits = kShortDistanceBits[code];
      token.extra1 = static_cast<uint16_t>(c.distance - 1 - kShortDistanceBases[code]);
      break;
    }
    case Candidate::kFull: {
      const uint32_t coded = c.length - FullBonus(c.distance) - 3;
      const int length_code = CodeFor(kLengthBases, coded);
      const int distance_code = DistanceCode(c.distance - 1);
      token.main = static_cast<uint16_t>(kFirstFullMatch + length_code);
      token.extra1_bits = kLengthBits[length_code];
      token.extra1 = static_cast<uint16_t>(coded - kLengthBases[length_code]);
      token.aux = static_cast<uint16_t>(distance_code);
      token.extra2_bits = kDistanceBits[distance_code];
      token.extra2 = c.distance - 1 - kDistanceBases.base[distance_code];
      break;
    }
    case Candidate::kNoMatch:
      return;
  }
  tokens.push_back(token);
  // Written at counter & 3 and then advanced, so FindBest finds the newest entry at counter - 1.
  recent_[recent_counter_ & 3] = c.distance;
  ++recent_counter_;
  last_distance_ = c.distance;
  last_length_ = c.length;
}

void BuildBlockCodes(LzBlock& block) {
  // A single array laid out as main, distance, repeat-length, the same order as LzCodeSet, so one
  // offset serves both.
  uint32_t frequencies[kLzTableSize] = {};
  uint32_t* main = frequencies;
  uint32_t* distance = frequencies + kMainSymbols;
  uint32_t* repeat_length = distance + kDistanceSymbols;
  for (const LzToken& t : block.tokens) {
    ++main[t.main];
    // Only full matches carry a distance symbol, and only recent-distance symbols carry a
    // repeat-length symbol.
    if (t.main >= kFirstFullMatch) {
      ++distance[t.aux];
    } else if (t.main >= kFirstRecentDistance && t.main < kFirstShortMatch) {
      ++repeat_length[t.aux];
    }
  }
  // The table switch always has a code: the next block or entry may start with it.
  ++main[kTableSwitch];
  LzCodeSet& codes = block.codes;
  const size_t sizes[3] = {kMainSymbols, kDistanceSymbols, kRepeatLengthSymbols};
  size_t start = 0;
  // Each of the three tables gets its own lengths (capped at kMaxCodeLength) and canonical codes.
  for (size_t size : sizes) {
    BuildCodeLengths(std::span<const uint32_t>(frequencies + start, size), kMaxCodeLength,
                     std::span<uint8_t>(codes.lengths + start, size));
    BuildCanonicalCodes(std::span<const uint8_t>(codes.lengths + start, size),
                        std::span<uint16_t>(codes.codes + start, size));
    start += size;
  }
}

void Rar20Encoder::FinishBlock(std::vector<LzToken>& tokens, std::vector<LzBlock>& blocks) {
  // An empty token list adds no block, so the final call after an exact multiple of kBlockTokens
  // adds nothing.
  if (tokens.empty()) return;
  LzBlock& block = blocks.emplace_back();
  // The tokens move into the block, and the caller's vector is replaced by a fresh one reserved
  // for the next block.
  block.tokens = std::move(tokens);
  tokens = std::vector<LzToken>();
  tokens.reserve(kBlockTokens + kMaxStep);
  BuildBlockCodes(block);
  // The next block's choices are priced by this block's codes.
  const uint8_t* lengths = block.codes.lengths;
  float literal_sum = 0.0f;
  for (int s = 0; s < kMainSymbols; ++s) {
    main_cost_[s] = CostOf(lengths[s]);
    if (s < 256) literal_sum += main_cost_[s];
  }
  // Clamped to 4 to 9 bits. It sets the margin that the lazy step in EncodeSegment asks for.
  literal_average_ = std::clamp(literal_sum / 256.0f, 4.0f, 9.0f);
  for (int s = 0; s < kDistanceSymbols; ++s) distance_cost_[s] = CostOf(lengths[kMainSymbols + s]);
  for (int s = 0; s < kRepeatLengthSymbols; ++s) {
    repeat_length_cost_[s] = CostOf(lengths[kMainSymbols + kDistanceSymbols + s]);
  }
}

// inserted_ carries over between segments, so history already entered is not entered again;
// insert_up_to(position) adds any history before begin.
std::vector<LzBlock> Rar20Encoder::EncodeSegment(size_t begin, size_t end) {
  std::vector<LzBlock> blocks;
  std::vector<LzToken> tokens;
  tokens.reserve(kBlockTokens);
  uint32_t position = static_cast<uint32_t>(begin);
  const uint32_t stop = static_cast<uint32_t>(end);
  auto insert_up_to = [&](uint32_t limit) {
    for (; inserted_ < limit; ++inserted_) Insert(inserted_);
  };
  insert_up_to(position);

  Candidate current = FindBest(position, stop);
  uint32_t miss_run = 0;
  while (position < stop) {
    if (tokens.size() >= kBlockTokens) FinishBlock(tokens, blocks);
    if (current.kind == Candidate::kNoMatch) {
      ++miss_run;
      // miss_run 1 to 127 gives step 1, 128 gives 2, and from 896 on the step stays at kMaxStep
      // (8).
      const uint32_t step = std::min(1 + miss_run / kStepAfter, kMaxStep);
      for (uint32_t k = 0; k < step && position < stop; ++k) EmitLiteral(stream_[position++], tokens);
      // Positions stepped over are not entered in the match finder either.
      if (step > 1) inserted_ = std::max(inserted_, position - 1);
      insert_up_to(position);
      if (position < stop) current = FindBest(position, stop);
      continue;
    }
    miss_run = 0;
    // Matches of kNiceLength or more are emitted at once, without looking one byte ahead.
    if (current.length < kNiceLength && position + 1 < stop) {
      // Lazy step: a literal now and a better match next may pay more.
      insert_up_to(position + 1);
      const Candidate next = FindBest(position + 1, stop);
      // The next match must beat the current one by half an average literal, the rough price of
      // the literal emitted instead.
      if (next.gain > current.gain + literal_average_ * 0.5f) {
        EmitLiteral(stream_[position], tokens);
        ++position;
        current = next;
        continue;
      }
    }
    Emit(current, tokens);
    position += current.length;
    insert_up_to(position);
    if (position < stop) current = FindBest(position, stop);
  }
  // Closes the last partial block.
  FinishBlock(tokens, blocks);
  return blocks;
}

namespace {

// BitWriter sends bits most significant first, matching canonical code order.
void WriteSymbol(BitWriter& out, const LzCodeSet& codes, int index) {
  out.Put(codes.codes[index], codes.lengths[index]);
}

// A table block: LZ mode, keep flag clear, the pre-code, then the 374 lengths run-length coded.
void WriteTables(BitWriter& out, const LzCodeSet& codes) {
  struct PreSymbol {
    uint8_t symbol;
    uint8_t extra_bits;
    uint8_t extra;
  };
  std::vector<PreSymbol> symbols;
  const uint8_t* lengths = codes.lengths;
  int i = 0;
  while (i < kLzTableSize) {
    const uint8_t value = lengths[i];
    int run = 1;
    while (i + run < kLzTableSize && lengths[i + run] == value) ++run;
    // Zero runs of 3 to 10 become symbol 17 with 3 bits (n - 3), and 11 to 138 become symbol 18
    // with 7 bits. A run of 140 gives 18 with 127, then two single 0 symbols.
    if (value == 0 && run >= 3) {
      int left = run;
      while (left >= 3) {
        if (left >= 11) {
          const int n = std::min(left, 138);
          symbols.push_back({18, 7, static_cast<uint8_t>(n - 11)});
          left -= n;
        } else {
          const int n = std::min(left, 10);
          symbols.push_back({17, 3, static_cast<uint8_t>(n - 3)});
          left -= n;
        }
      }
      for (; left > 0; --left) symbols.push_back({0, 0, 0});
    } else {
      // Other values are sent once, then symbol 16 repeats it 3 to 6 times with 2 bits. A run of 8
      // fives gives 5, then 16 with 3 (six copies), then 5.
      symbols.push_back({value, 0, 0});
      int left = run - 1;
      while (left >= 3) {
        const int n = std::min(left, 6);
        symbols.push_back({16, 2, static_cast<uint8_t>(n - 3)});
        left -= n;
      }
      for (; left > 0; --left) symbols.push_back({value, 0, 0});
    }
    i += run;
  }

  uint32_t frequencies[kPreCodeSymbols] = {};
  for (const PreSymbol& s : symbols) ++frequencies[s.symbol];
  uint8_t pre_lengths[kPreCodeSymbols];
  uint16_t pre_codes[kPreCodeSymbols];
  BuildCodeLengths(frequencies, kMaxCodeLength, pre_lengths);
  BuildCanonicalCodes(pre_lengths, pre_codes);

  out.Put(0, 2);
  // Each pre-code length takes 4 bits, which holds values up to 15.
  for (uint8_t length : pre_lengths) out.Put(length, 4);
  for (const PreSymbol& s : symbols) {
    out.Put(pre_codes[s.symbol], pre_lengths[s.symbol]);
    out.Put(s.extra, s.extra_bits);
  }
}

// Full match: length extra, distance symbol, distance extra. Recent distance: repeat-length
// symbol, then its extra. Others: extra1, which is empty for literals and repeat-last, since Put
// returns at zero bits.
void WriteToken(BitWriter& out, const LzCodeSet& codes, const LzToken& t) {
  WriteSymbol(out, codes, t.main);
  if (t.main >= kFirstFullMatch) {
    out.Put(t.extra1, t.extra1_bits);
    WriteSymbol(out, codes, kMainSymbols + t.aux);
    out.Put(t.extra2, t.extra2_bits);
  } else if (t.main >= kFirstRecentDistance && t.main < kFirstShortMatch) {
    WriteSymbol(out, codes, kMainSymbols + kDistanceSymbols + t.aux);
    out.Put(t.extra1, t.extra1_bits);
  } else {
    out.Put(t.extra1, t.extra1_bits);
  }
}

}  // namespace

// Each block after the first is preceded by a table switch, coded with the previous block's codes,
// and then the new tables.
std::vector<uint8_t> WriteEntryStream(const std::vector<LzBlock>& blocks, bool first_table, const LzCodeSet* next) {
  BitWriter out;
  if (blocks.empty()) return out.Finish();
  if (first_table) WriteTables(out, blocks.front().codes);
  const LzCodeSet* current = &blocks.front().codes;
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (b > 0) {
      WriteSymbol(out, *current, kTableSwitch);
      current = &blocks[b].codes;
      WriteTables(out, *current);
    }
    for (const LzToken& t : blocks[b].tokens) WriteToken(out, *current, t);
  }
  if (next != nullptr) {
    // The decoder looks for a table switch after the entry's last byte.
    WriteSymbol(out, *current, kTableSwitch);
    WriteTables(out, *next);
  } else {
    // Anything but a table switch, so that padding is never taken for one.
    int filler = 0;
    while (filler == kTableSwitch || current->lengths[filler] == 0) ++filler;
    WriteSymbol(out, *current, filler);
  }
  return out.Finish();
}
