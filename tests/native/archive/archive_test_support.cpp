/*
 * Implements the archive test helpers. Bits keeps bits in write order and packs them into bytes
 * high bit first. CanonicalCodes numbers symbols by length and then by index. PutTableBlock emits
 * a table block with fixed pre-code lengths. BuildArchive wraps RawEntry records after a marker
 * and a main header, with all fields little-endian. Extract calls the reader's public extraction
 * and turns a failure that leaves output behind into result -1.
 */
#include "archive_test_support.h"

#include <zlib.h>

#include <cstdlib>

namespace archive_test {

void Bits::Put(uint32_t value, uint32_t count) {
  // Writes the low `count` bits of value, top bit first; for example, Put(5, 4) appends 0, 1, 0,
  // 1.
  for (uint32_t i = count; i-- > 0;) bits_.push_back(((value >> i) & 1) != 0);
}

std::vector<uint8_t> Bits::Bytes() const {
  std::vector<uint8_t> bytes((bits_.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits_.size(); ++i) {
    // Bit i goes to byte i / 8 under mask 0x80 >> (i % 8), so a partial last byte is padded with
    // zero low bits.
    if (bits_[i]) bytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  return bytes;
}

std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  std::vector<uint32_t> codes(lengths.size(), 0);
  uint32_t code = 0;
  // Length 0 gets no code. Shifting after each length starts the longer codes; for example,
  // lengths {2, 1, 2} give binary codes 10, 0, 11.
  for (uint32_t length = 1; length <= 15; ++length) {
    for (size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] == length) codes[s] = code++;
    }
    code <<= 1;
  }
  return codes;
}

void PutTableBlock(Bits& bits, const std::vector<uint8_t>& deltas, bool audio, bool keep, int channels) {
  bits.Put(audio ? 1 : 0, 1);
  bits.Put(keep ? 1 : 0, 1);
  if (audio) bits.Put(static_cast<uint32_t>(channels - 1), 2);
  for (int i = 0; i < 19; ++i) bits.Put(5, 4);
  for (uint8_t d : deltas) bits.Put(d, 5);
}

uint32_t ZlibCrc(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

RawEntry StoredEntry(const std::string& name, const std::vector<uint8_t>& bytes) {
  RawEntry e;
  e.name = name;
  e.packed = bytes;
  e.unpacked_size = static_cast<uint32_t>(bytes.size());
  e.crc = ZlibCrc(bytes);
  e.method = 0x30;
  return e;
}

namespace {
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
}  // namespace

std::vector<uint8_t> BuildArchive(const std::vector<RawEntry>& entries, bool solid) {
  // The seven marker bytes are followed by a 13-byte main header: CRC 0, type 0x73, flags (0x0008
  // when solid), size 13 and six zero bytes.
  std::vector<uint8_t> out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  Put16(out, 0);
  out.push_back(0x73);
  Put16(out, solid ? 0x0008 : 0);
  Put16(out, 13);
  Put16(out, 0);
  Put32(out, 0);
  for (const RawEntry& e : entries) {
    Put16(out, 0);  // the reader does not check header CRCs
    out.push_back(0x74);
    Put16(out, e.flags);
    // The header size counts the 32 fixed bytes plus the name and header_extra, so packed data
    // follows header_extra directly.
    Put16(out, static_cast<uint32_t>(32 + e.name.size() + e.header_extra.size()));
    Put32(out, static_cast<uint32_t>(e.packed.size()));
    Put32(out, e.unpacked_size);
    out.push_back(2);
    Put32(out, e.crc);
    Put32(out, 0);
    out.push_back(e.version);
    out.push_back(e.method);
    Put16(out, static_cast<uint32_t>(e.name.size()));
    Put32(out, 0x20);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), e.header_extra.begin(), e.header_extra.end());
    out.insert(out.end(), e.packed.begin(), e.packed.end());
  }
  return out;
}

Extracted Extract(const std::vector<uint8_t>& archive, const std::string& name, const char* password) {
  MemoryArchive view{archive.data(), static_cast<uint32_t>(archive.size()), 0};
  // Sentinel values: a failing call that leaves them as they are is reported as -1.
  unsigned char* data = reinterpret_cast<unsigned char*>(1);
  uint32_t size = 12345;
  Extracted out;
  out.result = ExtractArchiveEntry(&data, &size, name.c_str(), &view, password);
  if (out.result == 1) {
    out.bytes.assign(data, data + size);
    std::free(data);
  } else if (data != nullptr || size != 0) {
    out.result = -1;  // a failure must leave null and 0
  }
  return out;
}

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace archive_test
