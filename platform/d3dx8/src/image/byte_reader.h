// Little-endian reads that never pass the end of the data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace d3dx8 {

// Borrows the buffer without owning it; the pointer must outlive the reader.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Written as count <= size - offset after offset <= size, so a huge offset or count cannot
  // overflow a sum.
  bool Has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }
  // Reads past the end give 0 instead of failing; where a zero would be misread, callers check Has
  // first.
  std::uint8_t U8(std::size_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
  std::uint16_t U16(std::size_t offset) const {
    return Has(offset, 2) ? static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8) : 0;
  }
  std::uint32_t U32(std::size_t offset) const {
    if (!Has(offset, 4)) return 0;
    return std::uint32_t{data_[offset]} | std::uint32_t{data_[offset + 1]} << 8 |
           std::uint32_t{data_[offset + 2]} << 16 | std::uint32_t{data_[offset + 3]} << 24;
  }
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  // Not bounds-checked: callers check Has for the whole range before using it.
  const std::uint8_t* At(std::size_t offset) const { return data_ + offset; }
  std::size_t Size() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Scales a value of `bits` bits to 8 bits (bits 1..8).
inline std::uint8_t ExpandBits(std::uint32_t value, unsigned bits) {
  if (bits == 0) return 0;
  // Wider fields keep their top 8 bits.
  if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
  const std::uint32_t maximum = (1u << bits) - 1;
  // Rounded scaling to 0..255: with 5 bits, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
  return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
}

}  // namespace d3dx8
