// Lays out a RAR 2.x archive: marker, main header, file headers with their CRCs, packed or
// stored data (encrypted when a password is given) and the end block.
#include <cstring>

#include "archive_crc32.h"
#include "lz_encoder.h"
#include "rar20_cipher.h"
#include "rar20_packer.h"

using namespace rar20;

namespace {

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint8_t kMainBlock = 0x73;
constexpr uint8_t kFileBlock = 0x74;
constexpr uint8_t kEndBlock = 0x7B;
constexpr uint8_t kHostWin32 = 2;
constexpr uint8_t kUnpackVersion = 20;
constexpr uint8_t kMethodBest = 0x33;
constexpr uint16_t kDictionary1024K = 0x0080;
constexpr uint16_t kDirectoryFlags = 0x00E0;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kFirstRead = 8192;
constexpr uint32_t kLaterRead = 8160;
constexpr size_t kMaxNameLength = 259;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Sets the header CRC: the low 16 bits of the CRC-32 of the header after its CRC field.
void SealHeader(std::vector<uint8_t>& out, size_t start) {
  const uint32_t crc = Crc32(out.data() + start + 2, out.size() - start - 2);
  out[start] = static_cast<uint8_t>(crc);
  out[start + 1] = static_cast<uint8_t>(crc >> 8);
}

struct FileRecord {
  uint16_t flags;
  uint32_t unpacked_size;
  uint32_t crc;
  uint32_t time;
  uint8_t method;
  uint32_t attributes;
};

void WriteFileBlock(std::vector<uint8_t>& out, const std::string& name, const FileRecord& r,
                    const std::vector<uint8_t>& data) {
  const size_t start = out.size();
  Put16(out, 0);
  out.push_back(kFileBlock);
  Put16(out, r.flags | kLongBlock);
  Put16(out, static_cast<uint32_t>(32 + name.size()));
  Put32(out, static_cast<uint32_t>(data.size()));
  Put32(out, r.unpacked_size);
  out.push_back(kHostWin32);
  Put32(out, r.crc);
  Put32(out, r.time);
  out.push_back(kUnpackVersion);
  out.push_back(r.method);
  Put16(out, static_cast<uint32_t>(name.size()));
  Put32(out, r.attributes);
  out.insert(out.end(), name.begin(), name.end());
  SealHeader(out, start);
  out.insert(out.end(), data.begin(), data.end());
}

// data: a whole number of cipher blocks.
void Encrypt(std::vector<uint8_t>& data, const std::string& password) {
  Rar20Cipher cipher;
  cipher.CipherSetKeys(password.c_str());
  for (size_t n = 0; n < data.size(); n += Rar20Cipher::kBlockSize) cipher.CipherEncryptBlock(&data[n]);
}

// A decoder may take the data as used up once a refill comes back empty, even with bytes of the
// last read still unread; when the data ends exactly on a read, one more padding unit avoids that.
void PadForReads(std::vector<uint8_t>& data, size_t unit) {
  if (data.size() >= kFirstRead && (data.size() - kFirstRead) % kLaterRead == 0) {
    data.resize(data.size() + unit, 0);
  }
}

bool HasData(const PackEntry& e) { return !e.is_directory && !e.data.empty(); }

}  // namespace

std::vector<uint8_t> PackArchive(std::span<const PackEntry> entries, const PackOptions& options) {
  for (const PackEntry& e : entries) {
    if (e.name.empty() || e.name.size() > kMaxNameLength || e.data.size() >= 0xFFFFFFFFull) return {};
  }
  const bool encrypt = !options.password.empty();
  const size_t pad_unit = encrypt ? Rar20Cipher::kBlockSize : 1;
  std::vector<uint8_t> out(kMarker, kMarker + sizeof(kMarker));
  const size_t main_start = out.size();
  Put16(out, 0);
  out.push_back(kMainBlock);
  Put16(out, options.solid ? kArchiveSolid : 0);
  Put16(out, 13);
  Put16(out, 0);
  Put32(out, 0);
  SealHeader(out, main_start);

  // A solid archive's packed entries form one stream; each non-solid entry is a stream alone.
  std::vector<uint8_t> solid_stream;
  std::vector<size_t> stream_offsets(entries.size(), 0);
  std::vector<size_t> stream_entries;
  if (options.solid) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!HasData(entries[i])) continue;
      stream_offsets[i] = solid_stream.size();
      solid_stream.insert(solid_stream.end(), entries[i].data.begin(), entries[i].data.end());
      stream_entries.push_back(i);
    }
  }
  Rar20Encoder solid_encoder(solid_stream.data(), solid_stream.size(), options.search_depth);

  // The solid stream's entries are encoded one ahead: an entry's data ends with the switch to
  // the next entry's first tables.
  std::vector<LzBlock> pending;
  size_t stream_index = 0;
  auto encode_solid = [&](size_t i) {
    return solid_encoder.EncodeSegment(stream_offsets[i], stream_offsets[i] + entries[i].data.size());
  };
  if (!stream_entries.empty()) pending = encode_solid(stream_entries[0]);

  for (size_t i = 0; i < entries.size(); ++i) {
    const PackEntry& e = entries[i];
    FileRecord record{};
    record.time = e.dos_time;
    record.method = kMethodStored;
    record.attributes = kAttributeArchive;
    if (e.is_directory) {
      record.flags = kDirectoryFlags;
      record.attributes = kAttributeDirectory;
      WriteFileBlock(out, e.name, record, {});
      continue;
    }
    record.flags = kDictionary1024K;
    record.unpacked_size = static_cast<uint32_t>(e.data.size());
    record.crc = Crc32(e.data.data(), e.data.size());
    if (e.data.empty()) {
      WriteFileBlock(out, e.name, record, {});
      continue;
    }

    std::vector<uint8_t> packed;
    if (options.solid) {
      std::vector<LzBlock> blocks = std::move(pending);
      const bool first = stream_index == 0;
      ++stream_index;
      const bool more = stream_index < stream_entries.size();
      if (more) pending = encode_solid(stream_entries[stream_index]);
      packed = WriteEntryStream(blocks, first, more ? &pending.front().codes : nullptr);
      if (!first) record.flags |= kFileSolid;
    } else {
      Rar20Encoder encoder(e.data.data(), e.data.size(), options.search_depth);
      packed = WriteEntryStream(encoder.EncodeSegment(0, e.data.size()), true, nullptr);
    }
    record.method = kMethodBest;
    if (!options.solid && !encrypt && options.allow_stored && packed.size() >= e.data.size()) {
      packed = e.data;
      record.method = kMethodStored;
    } else {
      packed.resize((packed.size() + pad_unit - 1) / pad_unit * pad_unit, 0);
      PadForReads(packed, pad_unit);
      if (encrypt) {
        Encrypt(packed, options.password);
        record.flags |= kFileEncrypted;
      }
    }
    WriteFileBlock(out, e.name, record, packed);
  }

  if (options.end_block) {
    const size_t start = out.size();
    Put16(out, 0);
    out.push_back(kEndBlock);
    Put16(out, 0x4000);
    Put16(out, 7);
    SealHeader(out, start);
  }
  return out;
}
