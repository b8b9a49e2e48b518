// The extraction walk over a RAR 2.x archive in memory: marker, blocks, name match, stored
// copy or RAR 2.0 decoding, decryption and the CRC-32 check.
#include "archive_reader.h"

#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <new>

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

// All working state of one extraction, preparation or listing; each call has its own, so that
// calls on several threads run at once.
struct ArchiveReaderState final : PackedByteSource {
  char wanted_name[kMaxNameLength + 1] = {};
  char password[kMaxPasswordLength + 1] = {};
  MemoryArchive* archive = nullptr;
  MainHeader main_header;
  FileHeader file_header;
  uint32_t block_start = 0;
  uint32_t next_block = 0;
  uint32_t data_start = 0;
  bool wanting = true;  // an entry is looked for; a preparation only keeps the entries
  bool match = false;
  bool keeping = false;  // a passed entry of a solid archive is decoded for the cache
  unsigned char* output = nullptr;
  uint32_t* output_size = nullptr;
  uint8_t cipher_version = 0;
  uint32_t packed_left = 0;
  uint32_t unpacked_left = 0;
  unsigned char* window = nullptr;
  ArchiveEntryCache* cache = nullptr;  // the cache this walk fills, or null
  ArchiveWalkCheck proceed = nullptr;  // asked as the walk goes on; false stops it
  void* proceed_context = nullptr;
  bool stopped = false;
  Rar20Cipher cipher;
  Rar20Decoder decoder;

  // False once the walk is to stop: the entry being decoded then ends short and fails its check.
  bool GoOn() {
    if (!stopped && proceed != nullptr && !proceed(proceed_context, archive->offset)) stopped = true;
    return !stopped;
  }
  uint32_t ReadPackedBytes(unsigned char* destination, uint32_t count) override;
};

// The entries kept of the last solid archives read, shared by every thread. The lock guards
// them and is held only to look up, start, add to or end a kept archive, never while decoding.
KeptArchives g_kept;
std::mutex g_keptLock;
// Told when an entry is kept or a walk that fills a cache ends.
std::condition_variable g_keptChanged;

uint32_t ArchiveRead(MemoryArchive& view, unsigned char* destination, uint32_t count) {
  if (count == 0 || view.data == nullptr || view.offset > view.size || view.size - view.offset < count) {
    return 0;
  }
  std::memcpy(destination, view.data + view.offset, count);
  view.offset += count;
  return count;
}

uint32_t ParseBlockHeader(ArchiveReaderState& r, uint8_t type) {
  unsigned char bytes[kFileHeaderSize];
  if (type == kMainBlock) {
    if (ArchiveRead(*r.archive, bytes, kMainHeaderSize) == 0) return 0;
    r.main_header.flags = Read16(bytes + 3);
    r.main_header.header_size = Read16(bytes + 5);
    return kMainHeaderSize;
  }
  if (ArchiveRead(*r.archive, bytes, kFileHeaderSize) == 0) return 0;
  FileHeader& h = r.file_header;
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
bool CheckArchiveMarker(ArchiveReaderState& r) {
  MemoryArchive& view = *r.archive;
  view.offset = 0;
  unsigned char marker[kMarkerSize];
  if (ArchiveRead(view, marker, kMarkerSize) == 0) return false;
  if (std::memcmp(marker, kRarMarker, kMarkerSize) != 0 && std::memcmp(marker, kAltMarker, kMarkerSize) != 0) {
    return false;
  }
  return ParseBlockHeader(r, kMainBlock) != 0;
}

uint32_t FirstBlockOffset(const ArchiveReaderState& r) { return kMarkerSize + r.main_header.header_size; }

// Walks from the offset to the next file block and reads its name. False when the walk ends.
bool SeekNextBlock(ArchiveReaderState& r) {
  MemoryArchive& view = *r.archive;
  for (;;) {
    const FileHeader kept = r.file_header;
    r.block_start = view.offset;
    if (ParseBlockHeader(r, kFileBlock) == 0) {
      r.file_header = kept;
      view.offset = r.block_start;
      return false;
    }
    FileHeader& h = r.file_header;
    if (h.header_size < 7) return false;
    uint32_t next = r.block_start + h.header_size;
    if ((h.flags & kLongBlock) != 0) next += h.packed_size;
    if (static_cast<int32_t>(next) <= static_cast<int32_t>(r.block_start)) return false;
    r.next_block = next;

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
    r.data_start = r.block_start + h.header_size;
    view.offset = r.data_start;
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

void ZeroPassword(ArchiveReaderState& r) {
  // volatile so that the clearing is not dropped as a dead store.
  volatile char* password = r.password;
  for (uint32_t i = 0; i < kMaxPasswordLength; ++i) password[i] = 0;
}

// Stored entry: the wanted bytes straight from the packed data. Encrypted data is decrypted in
// whole blocks in a scratch buffer, so a final partial block never writes past the output.
void CopyStoredEntry(ArchiveReaderState& r) {
  const uint32_t wanted = r.file_header.unpacked_size;
  if (r.cipher_version < kFirstDecryptedVersion) {
    *r.output_size = r.ReadPackedBytes(r.output, wanted);
    return;
  }
  unsigned char chunk[Rar20Decoder::kInputSize];
  uint32_t copied = 0;
  while (copied < wanted) {
    const uint32_t count = r.ReadPackedBytes(chunk, sizeof(chunk));
    if (count == 0) break;
    const uint32_t used = count < wanted - copied ? count : wanted - copied;
    std::memcpy(r.output + copied, chunk, used);
    copied += used;
  }
  *r.output_size = copied;
}

bool ProcessEntry(ArchiveReaderState& r) {
  const FileHeader& h = r.file_header;
  if (h.unpack_version < kMinUnpackVersion || h.unpack_version > kMaxUnpackVersion) return false;
  r.cipher_version = 0;
  if (r.password[0] != '\0' && (h.flags & kFileEncrypted) != 0) {
    r.cipher_version = h.unpack_version;
    r.cipher.CipherSetKeys(r.password);
  }
  r.packed_left = h.packed_size;
  r.unpacked_left = h.unpacked_size;

  if (h.method == kMethodStored) {
    if (r.match || r.keeping) CopyStoredEntry(r);
  } else {
    DecodeOutput output;
    if (r.match || r.keeping) {
      output.buffer = r.output;
      output.size = r.output_size;
      output.capacity = h.unpacked_size;
    }
    r.decoder.DecodeEntry(r.window, r, r.unpacked_left, (h.flags & kFileSolid) != 0, output);
  }

  if (r.match || r.keeping) {
    const bool whole = *r.output_size == h.unpacked_size && Crc32(r.output, h.unpacked_size) == h.file_crc;
    // A passed entry that does not check is not kept; the walk goes on as it would without it.
    if (!whole && r.match) return false;
    if (!whole) r.keeping = false;
  }
  return true;
}

// Keeps an entry in the cache this walk fills; false when nothing more can be kept.
bool KeepInCache(ArchiveReaderState& r, const unsigned char* data, uint32_t size) {
  const std::lock_guard<std::mutex> lock(g_keptLock);
  const bool kept = r.cache->Keep(r.file_header.name, data, size);
  g_keptChanged.notify_all();
  return kept;
}

// Decodes a passed entry of a solid archive into a buffer of its own and keeps it in the cache.
// False when the walk must end (the entry's decoding failed, as it would without the cache).
bool KeepPassedEntry(ArchiveReaderState& r, bool& caching) {
  const uint32_t size = r.file_header.unpacked_size;
  uint32_t written = 0;
  unsigned char* buffer =
      size <= ArchiveEntryCache::kBudget ? static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1)) : nullptr;
  r.keeping = buffer != nullptr;
  if (!r.keeping) caching = false;
  r.output = buffer;
  r.output_size = &written;
  const bool processed = ProcessEntry(r);
  if (r.keeping && processed) {
    if (!KeepInCache(r, buffer, written)) caching = false;
  } else if (processed) {
    caching = false;  // decoded, but not whole: the cache cannot answer for it
  }
  r.keeping = false;
  r.output = nullptr;
  r.output_size = nullptr;
  std::free(buffer);
  return processed;
}

// Walks the archive to the wanted entry. In a solid archive, whose entries are all decoded on
// the way, the passed entries are kept in the walk's cache, and once the wanted one is found the
// walk goes on to the end to keep the rest as well. A walk that wants no entry ends as soon as
// nothing more can be kept, and any walk ends when its check says stop.
bool WalkAndExtract(ArchiveReaderState& r, bool solid) {
  MemoryArchive& view = *r.archive;
  r.match = false;
  r.window = static_cast<unsigned char*>(std::calloc(kWindowSize, 1));
  if (r.window == nullptr) return false;
  r.decoder.MarkWindowZeroed();
  view.offset = FirstBlockOffset(r);
  bool caching = r.cache != nullptr;

  unsigned char* found = nullptr;
  uint32_t foundSize = 0;
  uint32_t* const callerSize = r.output_size;
  for (;;) {
    if ((!r.wanting && !caching) || !r.GoOn()) break;
    if (!SeekNextBlock(r)) {
      if (caching) {
        const std::lock_guard<std::mutex> lock(g_keptLock);
        r.cache->MarkComplete();
      }
      break;
    }
    r.match = r.wanting && found == nullptr && CompareEntryNames(r.file_header.name, r.wanted_name) == 0;
    if (r.match) {
      const uint32_t size = r.file_header.unpacked_size;
      // One byte at least, so that an empty entry still gets a buffer of its own.
      r.output = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
      if (r.output == nullptr) return false;
      r.output_size = callerSize;
      *r.output_size = 0;
      if (!ProcessEntry(r)) return false;
      found = r.output;
      foundSize = *callerSize;
      r.output = nullptr;
      r.match = false;
      if (!caching) break;
      if (!KeepInCache(r, found, foundSize)) break;
    } else if (caching) {
      if (!KeepPassedEntry(r, caching)) {
        if (found == nullptr) return false;
        break;
      }
    } else if (solid) {
      if (!ProcessEntry(r)) {
        if (found == nullptr) return false;
        break;
      }
    }
    view.offset = r.next_block;
  }
  if (found == nullptr) return false;
  r.output = found;
  r.output_size = callerSize;
  *callerSize = foundSize;
  return true;
}

// What the kept archives say of the wanted entry.
enum class KeptAnswer { kFound, kNotInArchive, kComing, kUnknown };

// The entry from the kept archives, the lock held: found (with a copy in *data), not in the
// archive (kept whole without it, or no memory for the copy), coming (a walk that fills the
// cache of this archive may keep it yet) or unknown (the archive must be walked).
KeptAnswer LookUpKept(const ArchiveReaderState& r, unsigned char** data, uint32_t* size) {
  const ArchiveEntryCache* cache = g_kept.Holding(r.archive->data, r.archive->size, HashPassword(r.password));
  if (cache == nullptr) return KeptAnswer::kUnknown;
  const ArchiveEntryCache::Entry* entry = r.wanting ? cache->Find(r.wanted_name, CompareEntryNames) : nullptr;
  if (entry == nullptr) {
    if (g_kept.Filling(cache)) return KeptAnswer::kComing;
    return cache->Complete() ? KeptAnswer::kNotInArchive : KeptAnswer::kUnknown;
  }
  unsigned char* copy = static_cast<unsigned char*>(std::malloc(entry->size > 0 ? entry->size : 1));
  if (copy == nullptr) return KeptAnswer::kNotInArchive;
  if (entry->size > 0) std::memcpy(copy, entry->data, entry->size);
  *data = copy;
  *size = entry->size;
  return KeptAnswer::kFound;
}

}  // namespace

uint32_t ArchiveReaderState::ReadPackedBytes(unsigned char* destination, uint32_t count) {
  if (count > packed_left) count = packed_left;
  if (archive->data == nullptr || !GoOn()) return 0;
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

// One extraction (or, wanting no entry, one preparation) with its own state. `keptCount`, when
// given, is set to the number of entries kept of this archive afterwards when it is kept whole,
// else 0.
int ExtractWithState(ArchiveReaderState& r, unsigned char** data, uint32_t* size, const char* entry_name,
                     MemoryArchive* archive, const char* password, int* keptCount) {
  BuildCrcTable();
  r.wanting = entry_name != nullptr;
  if (r.wanting) CopyString(r.wanted_name, entry_name, sizeof(r.wanted_name));
  if (password != nullptr) CopyString(r.password, password, sizeof(r.password));
  r.archive = archive;
  archive->offset = 0;
  uint32_t written = 0;
  r.output_size = &written;
  const uint64_t passwordHash = HashPassword(r.password);

  bool found = false;
  KeptAnswer kept = KeptAnswer::kUnknown;
  const bool marked = CheckArchiveMarker(r);
  const bool solid = marked && (r.main_header.flags & kArchiveSolid) != 0;
  {
    // A walk that fills this archive's cache is waited for while it may still keep the entry;
    // the cache to fill is taken at once, so that no two walks decode the same archive.
    std::unique_lock<std::mutex> lock(g_keptLock);
    if (marked) {
      for (;;) {
        kept = LookUpKept(r, data, size);
        if (kept != KeptAnswer::kComing) break;
        g_keptChanged.wait(lock);
      }
    }
    if (kept == KeptAnswer::kUnknown && solid) {
      r.cache = g_kept.ToFill(archive->data, archive->size, passwordHash);
      if (r.cache != nullptr && !r.cache->Start(archive->data, archive->size, passwordHash)) {
        g_kept.EndFilling(r.cache);
        r.cache = nullptr;
      }
    }
  }
  if (marked && kept == KeptAnswer::kUnknown) {
    found = WalkAndExtract(r, solid);
    std::free(r.window);
    r.window = nullptr;
  }
  {
    const std::lock_guard<std::mutex> lock(g_keptLock);
    if (r.cache != nullptr) {
      g_kept.EndFilling(r.cache);
      g_keptChanged.notify_all();
    }
    if (keptCount != nullptr) {
      const ArchiveEntryCache* holder = g_kept.Holding(archive->data, archive->size, passwordHash);
      *keptCount = holder != nullptr && holder->Complete() ? holder->EntryCount() : 0;
    }
  }
  ZeroPassword(r);
  r.output_size = nullptr;
  if (kept != KeptAnswer::kUnknown) {
    archive->offset = 0;
    return kept == KeptAnswer::kFound ? 1 : 0;
  }
  if (!found) {
    std::free(r.output);
  } else {
    *data = r.output;
    *size = written;
  }
  r.output = nullptr;
  return found ? 1 : 0;
}

// One call with a state of its own, from the heap (it holds the decoder's tables and input).
int Extract(unsigned char** data, uint32_t* size, const char* entry_name, MemoryArchive* archive, const char* password,
            ArchiveWalkCheck proceed, void* context, int* keptCount) {
  ArchiveReaderState* state = new (std::nothrow) ArchiveReaderState;
  if (state == nullptr) return 0;
  state->proceed = proceed;
  state->proceed_context = context;
  const int result = ExtractWithState(*state, data, size, entry_name, archive, password, keptCount);
  delete state;
  return result;
}

}  // namespace

int ExtractArchiveEntry(unsigned char** data, uint32_t* size, const char* entry_name, MemoryArchive* archive,
                        const char* password) {
  if (data == nullptr || size == nullptr) return 0;
  *data = nullptr;
  *size = 0;
  if (archive == nullptr || entry_name == nullptr) return 0;
  return Extract(data, size, entry_name, archive, password, nullptr, nullptr, nullptr);
}

int PrepareArchiveEntries(MemoryArchive* archive, const char* password, ArchiveWalkCheck proceed, void* context) {
  if (archive == nullptr || archive->data == nullptr) return 0;
  // A walk that wants no entry: a solid archive is decoded and kept on the way.
  unsigned char* data = nullptr;
  uint32_t size = 0;
  int kept = 0;
  Extract(&data, &size, nullptr, archive, password, proceed, context, &kept);
  std::free(data);
  archive->offset = 0;
  return kept;
}

void ForgetPreparedArchives() {
  const std::lock_guard<std::mutex> lock(g_keptLock);
  g_kept.Clear();
}

int ListArchiveEntries(MemoryArchive* archive, ArchiveEntryInfo** list) {
  if (archive == nullptr || list == nullptr) return 0;
  ArchiveReaderState* state = new (std::nothrow) ArchiveReaderState;
  if (state == nullptr) return 0;
  ArchiveReaderState& r = *state;
  BuildCrcTable();
  r.archive = archive;
  archive->offset = 0;
  if (!CheckArchiveMarker(r)) {
    delete state;
    return 0;
  }
  archive->offset = FirstBlockOffset(r);

  ArchiveEntryInfo* head = nullptr;
  ArchiveEntryInfo** tail = &head;
  int count = 0;
  while (SeekNextBlock(r)) {
    const FileHeader& h = r.file_header;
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
    archive->offset = r.next_block;
  }
  *list = head;
  delete state;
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
