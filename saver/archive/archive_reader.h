// Read access to RAR 2.x archives held in memory: extraction of one named entry into a heap
// buffer, and a listing of the entries. Portable: no Windows headers.
#pragma once

#include <cstdint>

// A read view over an archive in memory. The view does not own the bytes.
struct MemoryArchive {
  const unsigned char* data = nullptr;  // first byte of the archive; null for an empty view
  uint32_t size = 0;                    // archive length in bytes; 0 for an empty view
  uint32_t offset = 0;                  // read position; every call sets it to 0 first
};

// One node of the list made by ListArchiveEntries.
struct ArchiveEntryInfo {
  char* name;  // own heap string of name size + 1 bytes
  uint16_t name_size;
  uint32_t packed_size;
  uint32_t unpacked_size;
  uint8_t host_system;
  uint32_t file_crc;
  uint32_t file_time;
  uint8_t unpack_version;
  uint8_t method;
  uint32_t attributes;
  ArchiveEntryInfo* next;  // null at the end
};

// Extracts the entry called entry_name (at most 259 characters; the comparison folds a-z to
// upper case and treats '\', '/' and '_' alike), decrypting it with password when the entry is
// encrypted (null or "" decrypts nothing). Returns 1 with *data a buffer from the C heap of the
// entry's unpacked size (release it with free) and *size the bytes written, or 0 with *data
// null and *size 0. The entries of the last few solid archives read are kept, so a later call
// for the same archive bytes and password is answered from memory. Calls from several threads
// run at once, each on a view of its own: a call waits only for a walk that decodes the same
// archive and may keep the entry it wants, never for the decoding of another archive.
int ExtractArchiveEntry(unsigned char** data, uint32_t* size, const char* entry_name, MemoryArchive* archive,
                        const char* password);

// Asked as a preparation's walk goes on (before each entry and each read of packed data), with
// the archive offset reached; false stops the walk there.
using ArchiveWalkCheck = bool (*)(void* context, uint32_t offset);

// Decodes every entry of a solid archive now and keeps them, so that later extractions from
// the same bytes with the same password (on any thread) are answered from memory. The walk ends
// as soon as nothing more can be kept (the archive and its entries are beyond what is kept), or
// when `proceed` (if given) says stop. Returns the number of entries kept, 0 when the archive is
// not solid or is not kept whole (the entries kept before the walk ended stay).
int PrepareArchiveEntries(MemoryArchive* archive, const char* password, ArchiveWalkCheck proceed = nullptr,
                          void* context = nullptr);
// Forgets every archive kept.
void ForgetPreparedArchives();

// Lists the file entries in archive order. Returns their count and sets *list (0 and *list
// untouched when the data is no archive). Release the list with FreeArchiveList.
int ListArchiveEntries(MemoryArchive* archive, ArchiveEntryInfo** list);
void FreeArchiveList(ArchiveEntryInfo* list);
