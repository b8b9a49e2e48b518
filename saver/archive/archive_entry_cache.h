// The entries of one solid archive read. In a solid archive every entry is decoded from
// the start of the archive, so reading its entries one call at a time decodes the first ones
// over and over. The reader keeps every entry it decodes on its walk through a solid archive,
// walks on to the end once it has the wanted one, and answers later calls for the same archive
// (the same bytes and password) from here. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

class ArchiveEntryCache {
 public:
  // At most this many bytes of archive and entries, and this many entries, are kept.
  static constexpr size_t kBudget = 16u << 20;
  static constexpr int kMaxEntries = 256;

  ArchiveEntryCache() = default;
  ~ArchiveEntryCache() { Clear(); }
  ArchiveEntryCache(const ArchiveEntryCache&) = delete;
  ArchiveEntryCache& operator=(const ArchiveEntryCache&) = delete;

  // True when it keeps the entries of some archive.
  bool Holding() const { return holding_; }
  // True when the entries kept are those of this archive read with this password.
  bool Holds(const unsigned char* archive, uint32_t size, uint64_t passwordHash) const;
  // Forgets what is kept and starts keeping the entries of this archive; false (and nothing
  // kept) when the archive alone is beyond the budget.
  bool Start(const unsigned char* archive, uint32_t size, uint64_t passwordHash);
  // Keeps an entry, read whole and checked; false when it is beyond the budget or no memory is
  // left, which ends the keeping (the entries kept so far stay).
  bool Keep(const char* name, const unsigned char* data, uint32_t size);
  // Every entry of the archive is kept: a name not kept is not in the archive.
  void MarkComplete() { complete_ = true; }
  bool Complete() const { return complete_; }
  int EntryCount() const { return entryCount_; }
  struct Entry {
    char* name;
    unsigned char* data;
    uint32_t size;
  };
  // The kept entry of this name (the reader's name comparison), or null.
  const Entry* Find(const char* name, int (*compare)(const char*, const char*)) const;
  void Clear();

 private:
  unsigned char* archive_ = nullptr;
  uint32_t archiveSize_ = 0;
  uint64_t passwordHash_ = 0;
  bool holding_ = false;
  bool complete_ = false;
  size_t bytes_ = 0;
  Entry entries_[kMaxEntries] = {};
  int entryCount_ = 0;
};

// The entries of the last few solid archives read, so that a program reading from several
// archives by turns (pictures from one, models from another) decodes each of them once. Walks on
// several threads fill caches of their own at once; the caller guards the calls with one lock.
class KeptArchives {
 public:
  static constexpr int kArchives = 4;

  // The cache that keeps this archive read with this password, or null.
  ArchiveEntryCache* Holding(const unsigned char* archive, uint32_t size, uint64_t passwordHash);
  // The cache to fill with this archive read anew, marked as being filled until EndFilling: the
  // one that keeps part of it already, else an empty one, else the one used longest ago, among
  // those no walk is filling; null when walks fill every one.
  ArchiveEntryCache* ToFill(const unsigned char* archive, uint32_t size, uint64_t passwordHash);
  // True while a walk fills the cache (more of its entries may come).
  bool Filling(const ArchiveEntryCache* cache) const;
  void EndFilling(const ArchiveEntryCache* cache);
  // Forgets every archive kept. A cache being filled stays marked until its walk ends, and keeps
  // nothing more from it.
  void Clear();

 private:
  ArchiveEntryCache caches_[kArchives];
  uint64_t lastUse_[kArchives] = {};
  bool filling_[kArchives] = {};
  uint64_t clock_ = 0;
};

// FNV-1a of a password, so that the cache need not keep the password itself.
uint64_t HashPassword(const char* password);
