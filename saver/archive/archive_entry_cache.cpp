/*
 * Keeps a copy of a solid archive and the entries decoded from it, so a later read of the same
 * bytes with the same password can be answered without decoding again. Start copies the archive,
 * Keep appends entries until the byte budget or the entry limit is reached, Find looks names up
 * with the caller's comparison, and Clear frees everything. KeptArchives rotates four such caches:
 * Holding serves lookups, and ToFill and EndFilling bracket each walk, with a counter as the
 * last-use clock.
 */
#include "archive_entry_cache.h"

#include <cstdlib>
#include <cstring>

bool ArchiveEntryCache::Holds(const unsigned char* archive, uint32_t size, uint64_t passwordHash) const {
  // The whole archive is compared byte for byte, so two archives of equal size but different
  // contents never match.
  return holding_ && passwordHash == passwordHash_ && archive != nullptr && size == archiveSize_ &&
         std::memcmp(archive, archive_, size) == 0;
}

bool ArchiveEntryCache::Start(const unsigned char* archive, uint32_t size, uint64_t passwordHash) {
  Clear();
  // Clear runs first, so a refused start leaves the cache empty.
  if (archive == nullptr || size == 0 || size > kBudget) return false;
  archive_ = static_cast<unsigned char*>(std::malloc(size));
  if (archive_ == nullptr) return false;
  std::memcpy(archive_, archive, size);
  archiveSize_ = size;
  passwordHash_ = passwordHash;
  // The archive copy counts against the budget: with 10 MiB of archive kept, entries may add at
  // most 6 MiB.
  bytes_ = size;
  holding_ = true;
  return true;
}

bool ArchiveEntryCache::Keep(const char* name, const unsigned char* data, uint32_t size) {
  // Testing against kBudget - bytes_ cannot overflow, because bytes_ never exceeds kBudget.
  if (!holding_ || entryCount_ == kMaxEntries || size > kBudget - bytes_) return false;
  const size_t nameLength = std::strlen(name);
  char* nameCopy = static_cast<char*>(std::malloc(nameLength + 1));
  // A zero-size entry still gets a one-byte block, so its data pointer is non-null.
  unsigned char* dataCopy = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
  if (nameCopy == nullptr || dataCopy == nullptr) {
    std::free(nameCopy);
    std::free(dataCopy);
    return false;
  }
  std::memcpy(nameCopy, name, nameLength + 1);
  if (size > 0) std::memcpy(dataCopy, data, size);
  entries_[entryCount_++] = {nameCopy, dataCopy, size};
  bytes_ += size;
  return true;
}

const ArchiveEntryCache::Entry* ArchiveEntryCache::Find(const char* name,
                                                        int (*compare)(const char*, const char*)) const {
  for (int i = 0; i < entryCount_; ++i) {
    // The first match in keeping order wins.
    if (compare(entries_[i].name, name) == 0) return &entries_[i];
  }
  return nullptr;
}

void ArchiveEntryCache::Clear() {
  for (int i = 0; i < entryCount_; ++i) {
    std::free(entries_[i].name);
    std::free(entries_[i].data);
    entries_[i] = {};
  }
  entryCount_ = 0;
  std::free(archive_);
  archive_ = nullptr;
  archiveSize_ = 0;
  bytes_ = 0;
  holding_ = false;
  complete_ = false;
  passwordHash_ = 0;
}

ArchiveEntryCache* KeptArchives::Holding(const unsigned char* archive, uint32_t size, uint64_t passwordHash) {
  for (int i = 0; i < kArchives; ++i) {
    if (caches_[i].Holds(archive, size, passwordHash)) {
      lastUse_[i] = ++clock_;
      return &caches_[i];
    }
  }
  return nullptr;
}

ArchiveEntryCache* KeptArchives::ToFill(const unsigned char* archive, uint32_t size, uint64_t passwordHash) {
  // A second cache of the same archive would hide the new one behind the part kept before.
  int chosen = -1;
  for (int i = 0; i < kArchives && chosen < 0; ++i) {
    if (!filling_[i] && caches_[i].Holds(archive, size, passwordHash)) chosen = i;
  }
  // Second choice: an empty cache that no walk is filling.
  for (int i = 0; i < kArchives && chosen < 0; ++i) {
    if (!filling_[i] && !caches_[i].Holding()) chosen = i;
  }
  if (chosen < 0) {
    for (int i = 0; i < kArchives; ++i) {
      // Last resort: the idle cache with the oldest stamp; a slot never used still has stamp 0.
      if (!filling_[i] && (chosen < 0 || lastUse_[i] < lastUse_[chosen])) chosen = i;
    }
  }
  if (chosen < 0) return nullptr;
  // The fresh stamp keeps this cache from being picked for eviction again right away.
  lastUse_[chosen] = ++clock_;
  filling_[chosen] = true;
  return &caches_[chosen];
}

bool KeptArchives::Filling(const ArchiveEntryCache* cache) const {
  for (int i = 0; i < kArchives; ++i) {
    if (cache == &caches_[i]) return filling_[i];
  }
  return false;
}

void KeptArchives::EndFilling(const ArchiveEntryCache* cache) {
  for (int i = 0; i < kArchives; ++i) {
    if (cache == &caches_[i]) filling_[i] = false;
  }
}

void KeptArchives::Clear() {
  // filling_ is untouched, so a walk in progress keeps its claim on its cache.
  for (ArchiveEntryCache& cache : caches_) cache.Clear();
}

uint64_t HashPassword(const char* password) {
  uint64_t hash = 0xCBF29CE484222325ull;
  // A null password hashes like an empty one and returns the starting value.
  for (const char* c = password; c != nullptr && *c != '\0'; ++c) {
    hash ^= static_cast<unsigned char>(*c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}
