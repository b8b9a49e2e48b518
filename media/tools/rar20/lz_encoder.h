// RAR 2.0 LZ encoder: a hash-chain match finder over the 1 MB window, the recent-distance and
// repeat symbols, lazy parsing by estimated bit costs, and fresh Huffman tables per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rar20_format.h"

// One coded step: a main-table symbol and what follows it in the stream.
struct LzToken {
  uint16_t main = 0;        // main-table symbol
  uint16_t aux = 0;         // distance code (full match) or repeat-length code (recent distance)
  uint8_t extra1_bits = 0;  // length extra bits (full), short-distance or repeat-length extra bits
  uint8_t extra2_bits = 0;  // distance extra bits (full match)
  uint16_t extra1 = 0;
  uint32_t extra2 = 0;
};

// Code lengths and canonical codes of one table block (main, distance, repeat-length).
struct LzCodeSet {
  uint8_t lengths[rar20::kLzTableSize] = {};
  uint16_t codes[rar20::kLzTableSize] = {};
};

struct LzBlock {
  std::vector<LzToken> tokens;
  LzCodeSet codes;
};

class Rar20Encoder {
 public:
  // stream: all bytes of one stream (a solid archive's entries one after another).
  Rar20Encoder(const uint8_t* stream, size_t stream_size, int search_depth);
  Rar20Encoder(const Rar20Encoder&) = delete;
  Rar20Encoder& operator=(const Rar20Encoder&) = delete;

  // Encodes stream[begin, end); the bytes before begin are history. Segments must follow
  // one another: the recent distances and the last match carry over, as in the decoder.
  std::vector<LzBlock> EncodeSegment(size_t begin, size_t end);

 private:
  struct Candidate;

  void Insert(uint32_t position);
  uint32_t MatchLength(uint32_t position, uint32_t distance, uint32_t limit) const;
  Candidate FindBest(uint32_t position, uint32_t end) const;
  void Emit(const Candidate& candidate, std::vector<LzToken>& tokens);
  void EmitLiteral(uint8_t byte, std::vector<LzToken>& tokens);
  void FinishBlock(std::vector<LzToken>& tokens, std::vector<LzBlock>& blocks);
  float FullMatchCost(uint32_t length, uint32_t distance) const;
  float RecentMatchCost(int index, uint32_t coded_length) const;
  float ShortMatchCost(uint32_t distance) const;

  const uint8_t* stream_;
  size_t stream_size_;
  int search_depth_;
  std::vector<uint32_t> head_;
  std::vector<uint32_t> chain_;
  std::vector<uint32_t> last_pair_;
  std::vector<uint32_t> last_triple_;
  uint32_t inserted_ = 0;

  uint32_t recent_[4] = {};
  uint32_t recent_counter_ = 0;
  uint32_t last_distance_ = 0;
  uint32_t last_length_ = 0;

  // Estimated bits per symbol, from the last block's code lengths.
  float main_cost_[rar20::kMainSymbols];
  float distance_cost_[rar20::kDistanceSymbols];
  float repeat_length_cost_[rar20::kRepeatLengthSymbols];
  float literal_average_ = 8.0f;
};

// Writes one entry's packed data. first_table: the entry starts a stream, so its first block's
// tables lead. next: the first tables of the following entry of the stream, switched to at the
// end so that the decoder reads them before that entry; null when none follows.
std::vector<uint8_t> WriteEntryStream(const std::vector<LzBlock>& blocks, bool first_table, const LzCodeSet* next);

// Finishes a block's tables from its tokens.
void BuildBlockCodes(LzBlock& block);
