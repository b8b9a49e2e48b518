// Writes bits most significant first, as the RAR 2.0 decoder reads them.
#pragma once

#include <cstdint>
#include <vector>

class BitWriter {
 public:
  void Put(uint32_t value, uint32_t bits) {
    if (bits == 0) return;
    accumulator_ = (accumulator_ << bits) | (value & ((1u << bits) - 1));
    pending_ += bits;
    while (pending_ >= 8) {
      pending_ -= 8;
      bytes_.push_back(static_cast<uint8_t>(accumulator_ >> pending_));
    }
  }
  // Pads the last byte with zero bits and hands the bytes over.
  std::vector<uint8_t> Finish() {
    if (pending_ > 0) Put(0, 8 - pending_);
    return std::move(bytes_);
  }
  uint64_t BitCount() const { return bytes_.size() * 8 + pending_; }

 private:
  uint64_t accumulator_ = 0;
  uint32_t pending_ = 0;
  std::vector<uint8_t> bytes_;
};
