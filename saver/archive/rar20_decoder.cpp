/*
 * Decodes one compressed entry at a time into a circular window shared with the caller.
 * ReadCodeLengths reads a block's code lengths through a pre-code and turns them into canonical
 * Huffman tables with BuildDecodeTable. DecodeEntry's main loop then decodes literals, matches,
 * table switches or audio deltas from an input buffer that RefillInput slides forward. Flush
 * copies the span from flush_pos_ to write_pos_ into the caller's output. When continues_stream is
 * set, the window, tables, match history and audio state survive into the next entry, so it can
 * copy from earlier entries; DecodeEntry sets window_, source_ and output_, which every other
 * method relies on.
 */
#include "rar20_decoder.h"

#include <cstdlib>
#include <cstring>

using namespace rar20;

namespace {

// Refill thresholds: the main loop, the start of a table block, each code-length symbol.
constexpr uint32_t kRefillMainLoop = 8162;
// A refill keeps the last kInputKeep (32) bytes and moves them to the front, so any read_pos_
// above kInputSize - kInputKeep (8160) becomes read_pos_ - 8160. Each threshold leaves enough
// unread bytes in the 8192-byte buffer for the reads that follow before the next check.
constexpr uint32_t kRefillTableStart = 8167;
constexpr uint32_t kRefillCodeLength = 8187;
// PeekTableSwitch decodes only when at least this many bytes lie between read_pos_ and input_end_,
// covering a 15-bit code plus Peek's three-byte read.
constexpr uint32_t kPeekSwitchMinBytes = 5;

}  // namespace

// Canonical Huffman: lengths are masked to 0..15 and length 0 means unused. limit[L] is the
// exclusive upper bound, left-justified to 16 bits, of all codes up to length L; first_index[L] is
// where length-L symbols start in symbols. Example: lengths {1,2,2} give limit[1] = 0x8000,
// limit[2] = 0x10000 clamped to 0xFFFF, first_index {0,0,1} and symbols {0,1,2}.
void Rar20Decoder::BuildDecodeTable(const uint8_t* lengths, DecodeTable& table, uint32_t count) {
  uint32_t length_count[16] = {};
  for (uint32_t i = 0; i < count; ++i) ++length_count[lengths[i] & 15];
  length_count[0] = 0;

  table.limit[0] = 0;
  table.first_index[0] = 0;
  uint32_t next = 0;
  for (int length = 1; length < 16; ++length) {
    // next counts the codes of length up to L in units of a length-(L+1) code, so shifting it by
    // 15 - L left-justifies the bound; an oversubscribed set is clamped to 0xFFFF.
    next = 2 * (next + length_count[length]);
    const uint32_t limit = next << (15 - length);
    table.limit[length] = limit > 0xFFFF ? 0xFFFF : limit;
    table.first_index[length] = table.first_index[length - 1] + length_count[length - 1];
  }

  // A copy of first_index serves as fill cursors, leaving first_index intact; symbols end up
  // ordered by length, then by symbol number, as canonical codes require.
  uint32_t position[16];
  std::memcpy(position, table.first_index, sizeof(position));
  std::memset(table.symbols, 0, sizeof(table.symbols));
  for (uint32_t symbol = 0; symbol < count; ++symbol) {
    const uint32_t length = lengths[symbol] & 15;
    if (length != 0) table.symbols[position[length]++] = static_cast<uint16_t>(symbol);
  }
  table.count = count;

  // Codes short enough to be told apart by their leading bits resolve in one look-up.
  constexpr uint32_t kShift = 16 - DecodeTable::kQuickBits;
  for (uint32_t prefix = 0; prefix < (1u << DecodeTable::kQuickBits); ++prefix) {
    const uint32_t value = prefix << kShift;
    uint16_t entry = 0;
    for (uint32_t length = 1; length <= DecodeTable::kQuickBits; ++length) {
      if (value < table.limit[length]) {
        // The value's offset inside its length's range, counted in codes of that length, picks the
        // symbol. Example {1,2,2}: value 0xC000 gives 1 + (0x4000 >> 14) = 2.
        uint32_t n = table.first_index[length] + ((value - table.limit[length - 1]) >> (16 - length));
        // An index at or past count falls back to slot 0 instead of reading beyond the filled
        // part.
        if (n >= count) n = 0;
        // The length in the top four bits keeps an entry for symbol 0 nonzero, so 0 can mean
        // "longer code".
        entry = static_cast<uint16_t>(length << 12 | table.symbols[n]);
        break;
      }
    }
    table.quick[prefix] = entry;
  }
}

inline uint32_t BitReader::Decode(const DecodeTable& table) {
  // Clearing the lowest bit caps value at 0xFFFE, below a limit clamped to 0xFFFF, so a full code
  // set still resolves at its longest length.
  const uint32_t value = Peek() & 0xFFFE;
  const uint16_t quick = table.quick[value >> (16 - DecodeTable::kQuickBits)];
  if (quick != 0) {
    Skip(quick >> 12);
    return quick & 0xFFF;
  }
  // Quick entries already cover every code of kQuickBits bits or fewer; the search stops at length
  // 15, the longest code.
  uint32_t length = DecodeTable::kQuickBits + 1;
  while (length < 15 && value >= table.limit[length]) ++length;
  Skip(length);
  uint32_t n = table.first_index[length] + ((value - table.limit[length - 1]) >> (16 - length));
  if (n >= table.count) n = 0;
  return table.symbols[n];
}

uint32_t Rar20Decoder::DecodeSymbol(const DecodeTable& table) {
  // A temporary reader over the member positions, for use outside DecodeEntry's loop, where the
  // locals are not live.
  return BitReader{input_, read_pos_, bit_pos_}.Decode(table);
}

// Bit positions always restart, since each entry's packed input is read from its start.
void Rar20Decoder::ResetDecoder(bool continues_stream) {
  read_pos_ = 0;
  bit_pos_ = 0;
  if (continues_stream) return;
  current_channel_ = 0;
  channel_delta_ = 0;
  std::memset(channels_, 0, sizeof(channels_));
  std::memset(recent_distances_, 0, sizeof(recent_distances_));
  recent_counter_ = 0;
  last_distance_ = 0;
  last_length_ = 0;
  // DecodeEntry clears window_zeroed_ right after this reset, so only the first window after
  // MarkWindowZeroed skips the clearing.
  if (!window_zeroed_) std::memset(window_, 0, kWindowSize);
  std::memset(previous_lengths_, 0, sizeof(previous_lengths_));
  write_pos_ = 0;
  flush_pos_ = 0;
}

// read_pos_ must exceed kInputSize - kInputKeep on a non-first refill; each caller checks a
// threshold above that first. Example: read_pos_ 8163 becomes 3.
void Rar20Decoder::RefillInput(bool first) {
  if (first) {
    read_pos_ = 0;
    input_end_ = source_->ReadPackedBytes(input_, kInputSize);
    return;
  }
  constexpr uint32_t kMoved = kInputSize - kInputKeep;
  std::memmove(input_, input_ + kMoved, kInputKeep);
  read_pos_ -= kMoved;
  const uint32_t count = source_->ReadPackedBytes(input_ + kInputKeep, kMoved);
  // The end of the data moves down with the kept bytes; a read adds behind them.
  if (count > 0) {
    input_end_ = kInputKeep + count;
  } else {
    // With no new bytes, the end moves down with the kept bytes so InputOverrun keeps comparing in
    // the same coordinates. Example: 8192 becomes 32.
    input_end_ = input_end_ > kMoved ? input_end_ - kMoved : 0;
  }
}

void Rar20Decoder::ReadCodeLengths() {
  if (read_pos_ > kRefillTableStart) RefillInput(false);
  // Header bit 15 selects audio mode; a clear bit 14 discards the previous lengths, so this
  // block's deltas start from zero.
  const uint32_t header = PeekBits();
  const bool audio = (header & 0x8000) != 0;
  if ((header & 0x4000) == 0) std::memset(previous_lengths_, 0, sizeof(previous_lengths_));
  SkipBits(2);

  uint32_t table_size = kLzTableSize;
  if (audio) {
    // Two bits give 1 to 4 channels; a current channel beyond a smaller new count wraps to 0.
    channel_count_ = ((header >> 12) & 3) + 1;
    if (current_channel_ >= channel_count_) current_channel_ = 0;
    SkipBits(2);
    table_size = channel_count_ * kAudioSymbols;
  }
  audio_mode_ = audio;

  uint8_t pre_lengths[kPreCodeSymbols];
  // Nineteen 4-bit lengths form the pre-code that codes the real lengths.
  for (uint8_t& length : pre_lengths) length = static_cast<uint8_t>(TakeBits(4));
  BuildDecodeTable(pre_lengths, pre_code_table_, kPreCodeSymbols);

  // Zero-filled, so lengths left unread after an overrun or a short run stay 0.
  uint8_t lengths[kMaxTableSize] = {};
  uint32_t i = 0;
  while (i < table_size) {
    if (read_pos_ > kRefillCodeLength) RefillInput(false);
    if (InputOverrun()) break;
    const uint32_t symbol = DecodeSymbol(pre_code_table_);
    if (symbol < 16) {
      // Symbols 0 to 15 add to the previous block's length modulo 16. Example: previous 5, symbol
      // 13 gives 18 & 15 = 2.
      lengths[i] = static_cast<uint8_t>((symbol + previous_lengths_[i]) & 15);
      ++i;
      continue;
    }
    uint32_t run;
    uint8_t value = 0;
    if (symbol == 16) {
      run = 3 + TakeBits(2);
      // A repeat at the very start has nothing before it; it repeats zeros.
      value = i > 0 ? lengths[i - 1] : 0;
    } else if (symbol == 17) {
      // Symbols 17 and 18 write zeros, 3 to 10 or 11 to 138 of them; runs are cut off at
      // table_size.
      run = 3 + TakeBits(3);
    } else {
      run = 11 + TakeBits(7);
    }
    for (; run > 0 && i < table_size; --run) lengths[i++] = value;
  }

  // Audio lays out one 257-symbol table per channel; LZ lays out the main, distance and
  // repeat-length tables in that order.
  if (audio) {
    for (uint32_t c = 0; c < channel_count_; ++c) {
      BuildDecodeTable(lengths + c * kAudioSymbols, audio_tables_[c], kAudioSymbols);
    }
  } else {
    BuildDecodeTable(lengths, main_table_, kMainSymbols);
    BuildDecodeTable(lengths + kMainSymbols, distance_table_, kDistanceSymbols);
    BuildDecodeTable(lengths + kMainSymbols + kDistanceSymbols, repeat_length_table_, kRepeatLengthSymbols);
  }
  // Positions beyond this block's table hold 0.
  std::memcpy(previous_lengths_, lengths, sizeof(previous_lengths_));
}

// An adaptive linear predictor: the prediction combines the channel's last byte, its last four
// delta differences and the previous channel's delta, each weighted; the coded value is subtracted
// from it. Every 32 bytes the weight whose sign flip would have given the least error is moved one
// step.
unsigned char Rar20Decoder::PredictAudioByte(uint32_t delta) {
  AudioChannelState& v = channels_[current_channel_];
  ++v.byte_count;
  v.d4 = v.d3;
  v.d3 = v.d2;
  v.d2 = v.last_delta - v.d1;
  v.d1 = v.last_delta;
  const int32_t predicted =
      ((8 * v.last_byte + v.w1 * v.d1 + v.w2 * v.d2 + v.w3 * v.d3 + v.w4 * v.d4 + v.w5 * channel_delta_) >> 3) & 0xFF;
  const int32_t value = predicted - static_cast<int32_t>(delta);

  // error_sums[0] tracks the error with weights unchanged; pair t tracks it with term t subtracted
  // (odd slot) or added (even slot).
  const int32_t e = static_cast<int8_t>(delta) * 8;
  const int32_t terms[5] = {v.d1, v.d2, v.d3, v.d4, channel_delta_};
  v.error_sums[0] += static_cast<uint32_t>(std::abs(e));
  for (int t = 0; t < 5; ++t) {
    v.error_sums[1 + 2 * t] += static_cast<uint32_t>(std::abs(e - terms[t]));
    v.error_sums[2 + 2 * t] += static_cast<uint32_t>(std::abs(e + terms[t]));
  }

  // channel_delta_ is shared: the next byte, of whatever channel, uses it as its fifth term. The
  // int8_t cast wraps the difference into -128..127.
  v.last_delta = channel_delta_ = static_cast<int8_t>(value - v.last_byte);
  v.last_byte = value;

  if (v.byte_count % 32 == 0) {
    int best = 0;
    for (int k = 1; k < 11; ++k) {
      if (v.error_sums[k] < v.error_sums[best]) best = k;
    }
    std::memset(v.error_sums, 0, sizeof(v.error_sums));
    int32_t* weights[5] = {&v.w1, &v.w2, &v.w3, &v.w4, &v.w5};
    if (best > 0) {
      // Example: best 3 selects w2 and, being odd, lowers it. A weight goes down only while at or
      // above -16 and up only while below 16; best 0 leaves all weights.
      int32_t& w = *weights[(best - 1) / 2];
      if (best % 2 == 1) {
        if (w >= -16) --w;
      } else if (w < 16) {
        ++w;
      }
    }
  }
  return static_cast<unsigned char>(value);
}

void Rar20Decoder::Flush() {
  // Pending bytes, modulo the window. Example: flush_pos_ 0xFFF00 and write_pos_ 0x00100 give
  // 0x200, copied as 0x100 from the top and 0x100 from the start.
  const uint32_t count = (write_pos_ - flush_pos_) & kWindowMask;
  if (output_.buffer != nullptr && count > 0) {
    // An entry that would outgrow its capacity sets bytes_left_ to -1, which ends DecodeEntry's
    // loop, and its pending bytes are dropped.
    if (static_cast<uint64_t>(*output_.size) + count > output_.capacity) {
      bytes_left_ = -1;
      flush_pos_ = write_pos_;
      return;
    }
    unsigned char* out = output_.buffer + *output_.size;
    const uint32_t tail = kWindowSize - flush_pos_;
    if (count <= tail) {
      std::memcpy(out, window_ + flush_pos_, count);
    } else {
      std::memcpy(out, window_ + flush_pos_, tail);
      std::memcpy(out + tail, window_, count - tail);
    }
    *output_.size += count;
  }
  // With a null buffer the bytes are still marked as flushed, keeping them only as history.
  flush_pos_ = write_pos_;
}

// Reads the following block's tables when the next symbol is a table switch, so the next solid
// entry starts with them; the next entry's ResetDecoder discards the positions this advances.
void Rar20Decoder::PeekTableSwitch() {
  if (input_end_ < read_pos_ + kPeekSwitchMinBytes) return;
  if (audio_mode_) {
    if (DecodeSymbol(audio_tables_[current_channel_]) == kAudioTableSwitch) ReadCodeLengths();
  } else if (DecodeSymbol(main_table_) == kTableSwitch) {
    ReadCodeLengths();
  }
}

void Rar20Decoder::DecodeEntry(unsigned char* window, PackedByteSource& input, uint32_t unpacked_size,
                               bool continues_stream, const DecodeOutput& output) {
  window_ = window;
  source_ = &input;
  output_ = output;
  write_pos_ &= kWindowMask;
  flush_pos_ &= kWindowMask;

  ResetDecoder(continues_stream);
  // The zero-window hint applies only to the reset just made.
  window_zeroed_ = false;
  RefillInput(true);
  // A continued entry keeps decoding with the tables left by the previous one.
  if (!continues_stream) ReadCodeLengths();

  // One less than the size so the loop runs while bytes_left >= 0. Example: size 10 stops after
  // ten literals at -1; a match may overshoot further.
  bytes_left_ = static_cast<int64_t>(unpacked_size) - 1;
  // The hot state lives in locals: stores into the window could otherwise alias the members.
  // Members are brought up to date around every call that uses them.
  uint32_t read_pos = read_pos_;
  uint32_t bit_pos = bit_pos_;
  uint32_t write_pos = write_pos_;
  int64_t bytes_left = bytes_left_;
  BitReader bits{input_, read_pos, bit_pos};
  auto store = [&] {
    read_pos_ = read_pos;
    bit_pos_ = bit_pos;
    write_pos_ = write_pos;
    bytes_left_ = bytes_left;
  };
  auto load = [&] {
    read_pos = read_pos_;
    bit_pos = bit_pos_;
    write_pos = write_pos_;
    bytes_left = bytes_left_;
  };
  // Each match enters the four-slot ring of recent distances, including repeats of earlier ones.
  // The byte loop handles overlap: distance 1 and length 5 repeat the last byte five times.
  auto match = [&](uint32_t length, uint32_t distance) {
    recent_distances_[recent_counter_ & 3] = distance;
    ++recent_counter_;
    last_distance_ = distance;
    last_length_ = length;
    bytes_left -= length;
    const uint32_t source = (write_pos - distance) & kWindowMask;
    if (distance >= length && write_pos + length <= kWindowSize && source + length <= kWindowSize) {
      // The source lies wholly before the bytes written (or far enough after them).
      std::memmove(window + write_pos, window + source, length);
      write_pos = (write_pos + length) & kWindowMask;
      return;
    }
    for (uint32_t n = 0; n < length; ++n) {
      window[write_pos] = window[(write_pos - distance) & kWindowMask];
      write_pos = (write_pos + 1) & kWindowMask;
    }
  };

  while (bytes_left >= 0) {
    if (read_pos > kRefillMainLoop) {
      store();
      RefillInput(false);
      load();
    }
    // A damaged stream that reads past its data ends here.
    if (read_pos > input_end_) break;
    // (flush_pos_ - write_pos) & kWindowMask is the room left before unflushed bytes would be
    // overwritten. Example: flush_pos_ 0x100, write_pos 0x50 leave 176, below 270, so it flushes;
    // equal positions mean nothing is pending.
    if (((flush_pos_ - write_pos) & kWindowMask) < kFlushMargin && flush_pos_ != write_pos) {
      store();
      Flush();
      load();
      // Flush signals a full output through bytes_left_, which load brought back.
      if (bytes_left < 0) break;
    }

    if (audio_mode_) {
      // In audio mode symbol 256 switches tables, every other symbol is a delta for the current
      // channel, and channels take bytes in turn.
      const uint32_t symbol = bits.Decode(audio_tables_[current_channel_]);
      if (symbol == kAudioTableSwitch) {
        store();
        ReadCodeLengths();
        load();
        continue;
      }
      window[write_pos] = PredictAudioByte(symbol);
      write_pos = (write_pos + 1) & kWindowMask;
      if (++current_channel_ >= channel_count_) current_channel_ = 0;
      --bytes_left;
      continue;
    }

    const uint32_t symbol = bits.Decode(main_table_);
    if (symbol < 256) {
      window[write_pos] = static_cast<unsigned char>(symbol);
      write_pos = (write_pos + 1) & kWindowMask;
      --bytes_left;
    } else if (symbol >= kFirstFullMatch) {
      const uint32_t code = symbol - kFirstFullMatch;
      // Example: length code 8 has base 8 and one extra bit, giving 11 or 12; distance code 4 has
      // base 4 and one extra bit, giving 5 or 6.
      uint32_t length = kLengthBases[code] + 3 + bits.Take(kLengthBits[code]);
      const uint32_t distance_code = bits.Decode(distance_table_);
      const uint32_t distance = kDistanceBases.base[distance_code] + 1 + bits.Take(kDistanceBits[distance_code]);
      // Distances of 0x2000 and more add one to the length, 0x40000 and more add two.
      if (distance >= kBonusDistance2) ++length;
      if (distance >= kBonusDistance1) ++length;
      match(length, distance);
    } else if (symbol == kTableSwitch) {
      store();
      ReadCodeLengths();
      load();
    } else if (symbol == kRepeatLastMatch) {
      match(last_length_, last_distance_);
    } else if (symbol < kFirstShortMatch) {
      // Symbols 257 to 260 pick the newest to fourth-newest ring entry: 257 reads slot
      // (recent_counter_ - 1) & 3.
      const uint32_t distance = recent_distances_[(recent_counter_ - (symbol - 256)) & 3];
      const uint32_t code = bits.Decode(repeat_length_table_);
      uint32_t length = kLengthBases[code] + 2 + bits.Take(kLengthBits[code]);
      if (distance >= kBonusDistance2) ++length;
      if (distance >= kBonusDistance1) ++length;
      if (distance >= kRecentBonusDistance) ++length;
      match(length, distance);
    } else {
      // Symbols 261 to 268 copy two bytes. Example: code 0 has base 0 and two extra bits, giving
      // distance 1 to 4.
      const uint32_t code = symbol - kFirstShortMatch;
      const uint32_t distance = kShortDistanceBases[code] + 1 + bits.Take(kShortDistanceBits[code]);
      match(2, distance);
    }
  }
  store();

  PeekTableSwitch();
  Flush();
  flush_pos_ = write_pos_;
}
