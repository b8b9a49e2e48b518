// Decoder of the RAR 2.0 compression format: LZ77 over a 1 MB window with canonical Huffman
// codes, and the audio mode with its per-channel adaptive predictor. The state carries over
// from one entry to the next of a solid stream.
#pragma once

#include <cstdint>

#include "rar20_format.h"

// Supplies an entry's packed bytes, already decrypted; returns the count read, 0 at the end.
class PackedByteSource {
 public:
  virtual uint32_t ReadPackedBytes(unsigned char* destination, uint32_t count) = 0;

 protected:
  ~PackedByteSource() = default;
};

// Where the wanted entry's bytes go. A null buffer decodes the entry for its history only.
struct DecodeOutput {
  unsigned char* buffer = nullptr;
  uint32_t* size = nullptr;  // bytes appended so far; never grows beyond capacity
  uint32_t capacity = 0;     // the entry's unpacked size
};

struct DecodeTable {
  static constexpr int kQuickBits = 10;
  uint32_t count = 0;
  uint32_t limit[16] = {};
  uint32_t first_index[16] = {};
  uint16_t symbols[rar20::kMainSymbols] = {};
  // Codes of up to kQuickBits bits, resolved by their leading bits: (length << 12) | symbol,
  // 0 when the code is longer.
  uint16_t quick[1 << kQuickBits] = {};
};

struct AudioChannelState {
  int32_t w1, w2, w3, w4, w5;
  int32_t d1, d2, d3, d4;
  int32_t last_delta;
  uint32_t error_sums[11];
  uint32_t byte_count;
  int32_t last_byte;
};

// Reads the input buffer's bits from the top bit of each byte down. It works on positions held
// by the caller, so that the decoder's main loop can keep them in locals.
struct BitReader {
  const unsigned char* bytes;
  uint32_t& position;
  uint32_t& bit;

  uint32_t Peek() const {
    const uint32_t bits = static_cast<uint32_t>(bytes[position]) << 16 |
                          static_cast<uint32_t>(bytes[position + 1]) << 8 | bytes[position + 2];
    return (bits >> (8 - bit)) & 0xFFFF;
  }
  void Skip(uint32_t count) {
    bit += count;
    position += bit >> 3;
    bit &= 7;
  }
  uint32_t Take(uint32_t count) {
    if (count == 0) return 0;
    const uint32_t value = Peek() >> (16 - count);
    Skip(count);
    return value;
  }
  uint32_t Decode(const DecodeTable& table);
};

class Rar20Decoder {
 public:
  static constexpr uint32_t kInputSize = 8192;

  // Decodes one entry of unpacked_size bytes into window (kWindowSize bytes), appending its
  // bytes to output when output.buffer is set. continues_stream: the entry carries flag 0x0010.
  void DecodeEntry(unsigned char* window, PackedByteSource& input, uint32_t unpacked_size, bool continues_stream,
                   const DecodeOutput& output);

  // The window passed next is known to hold only zeros (fresh from calloc): the first reset
  // need not clear it again.
  void MarkWindowZeroed() { window_zeroed_ = true; }

  static void BuildDecodeTable(const uint8_t* lengths, DecodeTable& table, uint32_t count);

 private:
  static constexpr uint32_t kInputKeep = 32;
  static constexpr uint32_t kInputPadding = 8;

  void ResetDecoder(bool continues_stream);
  void RefillInput(bool first);
  void ReadCodeLengths();
  uint32_t DecodeSymbol(const DecodeTable& table);
  unsigned char PredictAudioByte(uint32_t delta);
  void PeekTableSwitch();
  void Flush();

  uint32_t PeekBits() { return BitReader{input_, read_pos_, bit_pos_}.Peek(); }
  uint32_t TakeBits(uint32_t count) { return BitReader{input_, read_pos_, bit_pos_}.Take(count); }
  void SkipBits(uint32_t count) { BitReader{input_, read_pos_, bit_pos_}.Skip(count); }
  bool InputOverrun() const { return read_pos_ > input_end_; }

  // Input.
  PackedByteSource* source_ = nullptr;
  unsigned char input_[kInputSize + kInputPadding] = {};
  uint32_t read_pos_ = 0;
  uint32_t bit_pos_ = 0;
  uint32_t input_end_ = 0;  // bytes of the buffer that hold packed data

  // Output.
  unsigned char* window_ = nullptr;
  bool window_zeroed_ = false;
  DecodeOutput output_;
  uint32_t write_pos_ = 0;
  uint32_t flush_pos_ = 0;
  int64_t bytes_left_ = 0;

  // Tables.
  DecodeTable main_table_;
  DecodeTable distance_table_;
  DecodeTable repeat_length_table_;
  DecodeTable pre_code_table_;
  DecodeTable audio_tables_[rar20::kMaxAudioChannels];
  uint8_t previous_lengths_[rar20::kMaxTableSize] = {};

  // LZ history.
  uint32_t recent_distances_[4] = {};
  uint32_t recent_counter_ = 0;
  uint32_t last_distance_ = 0;
  uint32_t last_length_ = 0;

  // Audio mode.
  bool audio_mode_ = false;
  uint32_t channel_count_ = 1;
  uint32_t current_channel_ = 0;
  int32_t channel_delta_ = 0;
  AudioChannelState channels_[rar20::kMaxAudioChannels] = {};
};
