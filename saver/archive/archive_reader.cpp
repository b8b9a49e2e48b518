// The extraction walk over a RAR 2.x archive in memory: marker, blocks, name match, stored
// copy or RAR 2.0 decoding, decryption and the CRC-32 check.
#include "archive_reader.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "archive_crc32.h"
#include "archive_entry_cache.h"
#include "rar20_cipher.h"
#include "rar20_decoder.h"

using namespace rar20;

namespace {

constexpr uint32_t kMarkerSize = 7;
constexpr uint32_t kMainHeaderSize = 13;
constexpr uint32_t kFileHeaderSize = 32;
constexpr uint32_t kMaxNameLength = 259;
constexpr uint32_t kMaxPasswordLength = 255;
constexpr uint32_t kMaxCompareLength = 512;
constexpr uint8_t kMainBlock = 0x73;
constexpr uint8_t kFileBlock = 0x74;
constexpr uint8_t kSubBlock = 0x77;
constexpr uint8_t kMinUnpackVersion = 13;
constexpr uint8_t kMaxUnpackVersion = 20;
constexpr uint8_t kFirstDecryptedVersion = 20;

constexpr unsigned char kRarMarker[kMarkerSize] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr unsigned char kAltMarker[kMarkerSize] = {'T', 'o', 'l', 'v', 'e', 'x', '!'};

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

struct MainHeader {
  uint16_t flags = 0;
  uint16_t header_size = 0;
};

struct FileHeader {
  uint8_t block_type = 0;
  uint16_t flags = 0;
  uint16_t header_size = 0;
  uint32_t packed_size = 0;
  uint32_t unpacked_size = 0;
  uint8_t host_system = 0;
  uint32_t file_crc = 0;
  uint32_t file_time = 0;
  uint8_t unpack_version = 0;
  uint8_t method = 0;
  uint16_t name_size = 0;
  uint32_t attributes = 0;
  char name[kMaxNameLength + 1] = {};
};

// All working state of the reader: one extraction or listing at a time.
struct ArchiveReaderState : PackedByteSource {
  char wanted_name[kMaxNameLength + 1] = {};
  char password[kMaxPasswordLength + 1] = {};
  MemoryArchive* archive = nullptr;
  MainHeader main_header;
  FileHeader file_header;
  uint32_t block_start = 0;
  uint32_t next_block = 0;
  uint32_t data_start = 0;
  bool match = false;
  bool keeping = false;  // a passed entry of a solid archive is decoded for the cache
  unsigned char* output = nullptr;
  uint32_t* output_size = nullptr;
  uint8_t cipher_version = 0;
  uint32_t packed_left = 0;
  uint32_t unpacked_left = 0;
  unsigned char* window = nullptr;
  Rar20Cipher cipher;
  Rar20Decoder decoder;

  uint32_t ReadPackedBytes(unsigned char* destination, uint32_t count) override;
};

ArchiveReaderState g_reader;
KeptArchives g_kept;
ArchiveEntryCache* g_cache = nullptr;  // the cache the current walk fills
// One call of the reader at a time, whichever thread makes it.
std::mutex g_readerLock;

uint32_t ArchiveRead(MemoryArchive& view, unsigned char* destination, uint32_t count) {
  if (count == 0 || view.data == nullptr || view.offset > view.size || view.size - view.offset < count) {
    return 0;
  }
  std::memcpy(destination, view.data + view.offset, count);
  view.offset += count;
  return count;
}

uint32_t ParseBlockHeader(uint8_t type) {
  unsigned char bytes[kFileHeaderSize];
  if (type == kMainBlock) {
    if (ArchiveRead(*g_reader.archive, bytes, kMainHeaderSize) == 0) return 0;
    g_reader.main_header.flags = Read16(bytes + 3);
    g_reader.main_header.header_size = Read16(bytes + 5);
    return kMainHeaderSize;
  }
  if (ArchiveRead(*g_reader.archive, bytes, kFileHeaderSize) == 0) return 0;
  FileHeader& h = g_reader.file_header;
  h.block_type = bytes[2];
  h.flags = Read16(bytes + 3);
  h.header_size = Read16(bytes + 5);
  h.packed_size = Read32(bytes + 7);
  h.unpacked_size = Read32(bytes + 11);
  h.host_system = bytes[15];
  h.file_crc = Read32(bytes + 16);
  h.file_time = Read32(bytes + 20);
  h.unpack_version = bytes[24];
  h.method = bytes[25];
  h.name_size = Read16(bytes + 26);
  h.attributes = Read32(bytes + 28);
  return kFileHeaderSize;
}

// Checks the marker and reads the main header. Markers other than the two known ones are
// refused: the block layout of this reader does not apply to them.
bool CheckArchiveMarker() {
  MemoryArchive& view = *g_reader.archive;
  view.offset = 0;
  unsigned char marker[kMarkerSize];
  if (ArchiveRead(view, marker, kMarkerSize) == 0) return false;
  if (std::memcmp(marker, kRarMarker, kMarkerSize) != 0 && std::memcmp(marker, kAltMarker, kMarkerSize) != 0) {
    return false;
  }
  return ParseBlockHeader(kMainBlock) != 0;
}

uint32_t FirstBlockOffset() { return kMarkerSize + g_reader.main_header.header_size; }

// Walks from the offset to the next file block and reads its name. False when the walk ends.
bool SeekNextBlock() {
  MemoryArchive& view = *g_reader.archive;
  for (;;) {
    const FileHeader kept = g_reader.file_header;
    g_reader.block_start = view.offset;
    if (ParseBlockHeader(kFileBlock) == 0) {
      g_reader.file_header = kept;
      view.offset = g_reader.block_start;
      return false;
    }
    FileHeader& h = g_reader.file_header;
    if (h.header_size < 7) return false;
    uint32_t next = g_reader.block_start + h.header_size;
    if ((h.flags & kLongBlock) != 0) next += h.packed_size;
    if (static_cast<int32_t>(next) <= static_cast<int32_t>(g_reader.block_start)) return false;
    g_reader.next_block = next;

    if (h.block_type == kSubBlock) return false;
    if (h.block_type != kFileBlock) {
      view.offset = next;
      continue;
    }
    const uint32_t name_length = h.name_size > kMaxNameLength ? kMaxNameLength : h.name_size;
    if (name_length > 0 && ArchiveRead(view, reinterpret_cast<unsigned char*>(h.name), name_length) == 0) {
      return false;  // the name is cut short by the end of the data
    }
    h.name[name_length] = '\0';
    // The packed data follows the whole header, which may hold more than the name.
    g_reader.data_start = g_reader.block_start + h.header_size;
    view.offset = g_reader.data_start;
    return true;
  }
}

void UpperCaseInPlace(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

void NormaliseName(const char* name, char (&copy)[kMaxCompareLength + 1]) {
  size_t n = 0;
  for (; n < kMaxCompareLength && name[n] != '\0'; ++n) {
    copy[n] = (name[n] == '\\' || name[n] == '/') ? '_' : name[n];
  }
  copy[n] = '\0';
  UpperCaseInPlace(copy);
}

int CompareEntryNames(const char* a, const char* b) {
  char left[kMaxCompareLength + 1];
  char right[kMaxCompareLength + 1];
  NormaliseName(a, left);
  NormaliseName(b, right);
  return std::strcmp(left, right);
}

void CopyString(char* destination, const char* source, size_t capacity) {
  size_t n = 0;
  for (; n + 1 < capacity && source[n] != '\0'; ++n) destination[n] = source[n];
  destination[n] = '\0';
}

void ZeroPassword() {
  // volatile so that the clearing is not dropped as a dead store.
  volatile char* password = g_reader.password;
  for (uint32_t i = 0; i < kMaxPasswordLength; ++i) password[i] = 0;
}

// Stored entry: the wanted bytes straight from the packed data. Encrypted data is decrypted in
// whole blocks in a scratch buffer, so a final partial block never writes past the output.
void CopyStoredEntry() {
  const uint32_t wanted = g_reader.file_header.unpacked_size;
  if (g_reader.cipher_version < kFirstDecryptedVersion) {
    *g_reader.output_size = g_reader.ReadPackedBytes(g_reader.output, wanted);
    return;
  }
  unsigned char chunk[Rar20Decoder::kInputSize];
  uint32_t copied = 0;
  while (copied < wanted) {
    const uint32_t count = g_reader.ReadPackedBytes(chunk, sizeof(chunk));
    if (count == 0) break;
    const uint32_t used = count < wanted - copied ? count : wanted - copied;
    std::memcpy(g_reader.output + copied, chunk, used);
    copied += used;
  }
  *g_reader.output_size = copied;
}

bool ProcessEntry() {
  const FileHeader& h = g_reader.file_header;
  if (h.unpack_version < kMinUnpackVersion || h.unpack_version > kMaxUnpackVersion) return false;
  g_reader.cipher_version = 0;
  if (g_reader.password[0] != '\0' && (h.flags & kFileEncrypted) != 0) {
    g_reader.cipher_version = h.unpack_version;
    g_reader.cipher.CipherSetKeys(g_reader.password);
  }
  g_reader.packed_left = h.packed_size;
  g_reader.unpacked_left = h.unpacked_size;

  if (h.method == kMethodStored) {
    if (g_reader.match || g_reader.keeping) CopyStoredEntry();
  } else {
    DecodeOutput output;
    if (g_reader.match || g_reader.keeping) {
      output.buffer = g_reader.output;
      output.size = g_reader.output_size;
      output.capacity = h.unpacked_size;
    }
    g_reader.decoder.DecodeEntry(g_reader.window, g_reader, g_reader.unpacked_left, (h.flags & kFileSolid) != 0,
                                 output);
  }

  if (g_reader.match || g_reader.keeping) {
    const bool whole =
        *g_reader.output_size == h.unpacked_size && Crc32(g_reader.output, h.unpacked_size) == h.file_crc;
    // A passed entry that does not check is not kept; the walk goes on as it would without it.
    if (!whole && g_reader.match) return false;
    if (!whole) g_reader.keeping = false;
  }
  return true;
}

// Decodes a passed entry of a solid archive into a buffer of its own and keeps it in the cache.
// False when the walk must end (the entry's decoding failed, as it would without the cache).
bool KeepPassedEntry(bool& caching) {
  const uint32_t size = g_reader.file_header.unpacked_size;
  uint32_t written = 0;
  unsigned char* buffer =
      size <= ArchiveEntryCache::kBudget ? static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1)) : nullptr;
  g_reader.keeping = buffer != nullptr;
  if (!g_reader.keeping) caching = false;
  g_reader.output = buffer;
  g_reader.output_size = &written;
  const bool processed = ProcessEntry();
  if (g_reader.keeping && processed) {
    if (!g_cache->Keep(g_reader.file_header.name, buffer, written)) caching = false;
  } else if (processed) {
    caching = false;  // decoded, but not whole: the cache cannot answer for it
  }
  g_reader.keeping = false;
  g_reader.output = nullptr;
  g_reader.output_size = nullptr;
  std::free(buffer);
  return processed;
}

// Walks the archive to the wanted entry. In a solid archive, whose entries are all decoded on
// the way, the passed entries are kept in the cache, and once the wanted one is found the walk
// goes on to the end to keep the rest as well.
bool WalkAndExtract() {
  MemoryArchive& view = *g_reader.archive;
  view.offset = 0;
  g_reader.match = false;
  if (!CheckArchiveMarker()) return false;
  g_reader.window = static_cast<unsigned char*>(std::calloc(kWindowSize, 1));
  if (g_reader.window == nullptr) return false;
  g_reader.decoder.MarkWindowZeroed();
  view.offset = FirstBlockOffset();
  const bool solid = (g_reader.main_header.flags & kArchiveSolid) != 0;
  g_cache = solid ? &g_kept.ToFill() : nullptr;
  bool caching = solid && g_cache->Start(view.data, view.size, HashPassword(g_reader.password));

  unsigned char* found = nullptr;
  uint32_t foundSize = 0;
  uint32_t* const callerSize = g_reader.output_size;
  for (;;) {
    if (!SeekNextBlock()) {
      if (caching) g_cache->MarkComplete();
      break;
    }
    g_reader.match = found == nullptr && CompareEntryNames(g_reader.file_header.name, g_reader.wanted_name) == 0;
    if (g_reader.match) {
      const uint32_t size = g_reader.file_header.unpacked_size;
      // One byte at least, so that an empty entry still gets a buffer of its own.
      g_reader.output = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
      if (g_reader.output == nullptr) return false;
      g_reader.output_size = callerSize;
      *g_reader.output_size = 0;
      if (!ProcessEntry()) return false;
      found = g_reader.output;
      foundSize = *callerSize;
      g_reader.output = nullptr;
      g_reader.match = false;
      if (!caching) break;
      if (!g_cache->Keep(g_reader.file_header.name, found, foundSize)) break;
    } else if (caching) {
      if (!KeepPassedEntry(caching)) {
        if (found == nullptr) return false;
        break;
      }
    } else if (solid) {
      if (!ProcessEntry()) {
        if (found == nullptr) return false;
        break;
      }
    }
    view.offset = g_reader.next_block;
  }
  if (found == nullptr) return false;
  g_reader.output = found;
  g_reader.output_size = callerSize;
  *callerSize = foundSize;
  return true;
}

// The entry from the cache when it holds this archive: 1 with a copy, 0 when the archive was
// kept whole and has no such entry, -1 when the cache cannot tell.
int ExtractFromCache(unsigned char** data, uint32_t* size, const MemoryArchive& archive) {
  const ArchiveEntryCache* cache = g_kept.Holding(archive.data, archive.size, HashPassword(g_reader.password));
  if (cache == nullptr) return -1;
  const ArchiveEntryCache::Entry* entry = cache->Find(g_reader.wanted_name, CompareEntryNames);
  if (entry == nullptr) return cache->Complete() ? 0 : -1;
  unsigned char* copy = static_cast<unsigned char*>(std::malloc(entry->size > 0 ? entry->size : 1));
  if (copy == nullptr) return 0;
  if (entry->size > 0) std::memcpy(copy, entry->data, entry->size);
  *data = copy;
  *size = entry->size;
  return 1;
}

}  // namespace

uint32_t ArchiveReaderState::ReadPackedBytes(unsigned char* destination, uint32_t count) {
  if (count > packed_left) count = packed_left;
  if (archive->data == nullptr) return 0;
  if (ArchiveRead(*archive, destination, count) == 0) return 0;
  packed_left -= count;
  if (cipher_version >= kFirstDecryptedVersion) {
    for (uint32_t n = 0; n + Rar20Cipher::kBlockSize <= count; n += Rar20Cipher::kBlockSize) {
      cipher.CipherDecryptBlock(destination + n);
    }
  }
  return count;
}

namespace {

// One extraction, the reader's lock held by the caller. `kept`, when given, is set to the cache
// that keeps this archive afterwards (null when none does).
int ExtractHoldingLock(unsigned char** data, uint32_t* size, const char* entry_name, MemoryArchive* archive,
                       const char* password, const ArchiveEntryCache** kept) {
  BuildCrcTable();
  CopyString(g_reader.wanted_name, entry_name, sizeof(g_reader.wanted_name));
  g_reader.password[0] = '\0';
  if (password != nullptr) CopyString(g_reader.password, password, sizeof(g_reader.password));
  g_reader.archive = archive;
  g_reader.output = nullptr;
  uint32_t written = 0;
  g_reader.output_size = &written;

  const int cached = ExtractFromCache(data, size, *archive);
  const bool found = cached < 0 && WalkAndExtract();
  if (kept != nullptr) *kept = g_kept.Holding(archive->data, archive->size, HashPassword(g_reader.password));
  ZeroPassword();
  g_reader.output_size = nullptr;
  if (cached >= 0) {
    archive->offset = 0;
    return cached;
  }
  std::free(g_reader.window);
  g_reader.window = nullptr;
  if (!found) {
    std::free(g_reader.output);
  } else {
    *data = g_reader.output;
    *size = written;
  }
  g_reader.output = nullptr;
  return found ? 1 : 0;
}

}  // namespace

int ExtractArchiveEntry(unsigned char** data, uint32_t* size, const char* entry_name, MemoryArchive* archive,
                        const char* password) {
  if (data == nullptr || size == nullptr) return 0;
  *data = nullptr;
  *size = 0;
  if (archive == nullptr || entry_name == nullptr) return 0;
  const std::lock_guard<std::mutex> lock(g_readerLock);
  return ExtractHoldingLock(data, size, entry_name, archive, password, nullptr);
}

int PrepareArchiveEntries(MemoryArchive* archive, const char* password) {
  if (archive == nullptr || archive->data == nullptr) return 0;
  const std::lock_guard<std::mutex> lock(g_readerLock);
  // An extraction of no entry at all: a solid archive is decoded whole on the way, and kept.
  unsigned char* data = nullptr;
  uint32_t size = 0;
  const ArchiveEntryCache* kept = nullptr;
  ExtractHoldingLock(&data, &size, "", archive, password, &kept);
  std::free(data);  // an entry without a name
  archive->offset = 0;
  return kept != nullptr && kept->Complete() ? kept->EntryCount() : 0;
}

void ForgetPreparedArchives() {
  const std::lock_guard<std::mutex> lock(g_readerLock);
  g_kept.Clear();
}

int ListArchiveEntries(MemoryArchive* archive, ArchiveEntryInfo** list) {
  if (archive == nullptr || list == nullptr) return 0;
  const std::lock_guard<std::mutex> lock(g_readerLock);
  BuildCrcTable();
  g_reader.archive = archive;
  archive->offset = 0;
  if (!CheckArchiveMarker()) {
    ZeroPassword();
    return 0;
  }
  archive->offset = FirstBlockOffset();

  ArchiveEntryInfo* head = nullptr;
  ArchiveEntryInfo** tail = &head;
  int count = 0;
  while (SeekNextBlock()) {
    const FileHeader& h = g_reader.file_header;
    auto* node = static_cast<ArchiveEntryInfo*>(std::malloc(sizeof(ArchiveEntryInfo)));
    char* name = static_cast<char*>(std::malloc(static_cast<size_t>(h.name_size) + 1));
    if (node == nullptr || name == nullptr) {
      std::free(node);
      std::free(name);
      break;
    }
    // Names beyond 259 bytes were cut when read; the rest of the copy is zero.
    std::memset(name, 0, static_cast<size_t>(h.name_size) + 1);
    std::memcpy(name, h.name, std::strlen(h.name));
    *node = ArchiveEntryInfo{name,        h.name_size,      h.packed_size, h.unpacked_size, h.host_system, h.file_crc,
                             h.file_time, h.unpack_version, h.method,      h.attributes,    nullptr};
    *tail = node;
    tail = &node->next;
    ++count;
    archive->offset = g_reader.next_block;
  }
  *list = head;
  ZeroPassword();
  return count;
}

void FreeArchiveList(ArchiveEntryInfo* list) {
  while (list != nullptr) {
    ArchiveEntryInfo* next = list->next;
    std::free(list->name);
    std::free(list);
    list = next;
  }
}
