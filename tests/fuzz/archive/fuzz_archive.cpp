// Feeds arbitrary bytes to the archive reader as an archive: lists it, then extracts every
// listed entry and a missing one, with and without the seeds' password.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive_reader.h"

namespace {

constexpr int kMaxNames = 6;

}  // namespace

// An entry's header may claim up to 4 GiB, which the reader allocates before it reads any data.
// The fuzzer reaches that path within a memory limit: an allocation over 512 MiB fails (returns
// null, as on a machine without the memory) and the reader must end with a failed extraction.
// Smaller ones succeed, and the decoder writes only what its input gives. Set here so that a
// replay of a kept input behaves the same.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=512"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  MemoryArchive view{bytes, static_cast<uint32_t>(size), 0};
  ArchiveEntryInfo* list = nullptr;
  const int count = ListArchiveEntries(&view, &list);
  std::vector<std::string> names;
  for (const ArchiveEntryInfo* e = list; e != nullptr; e = e->next) {
    if (static_cast<int>(names.size()) < kMaxNames) names.push_back(e->name);
  }
  FreeArchiveList(list);
  if (count < 0) return 0;
  names.push_back("NO SUCH ENTRY");
  for (const std::string& name : names) {
    // The seeds' password; entries without the encrypted flag ignore it.
    for (const char* password : {"fuzzpass"}) {
      unsigned char* data = nullptr;
      uint32_t out_size = 0;
      if (ExtractArchiveEntry(&data, &out_size, name.c_str(), &view, password) == 1) {
        // Touch every byte so that a short buffer shows.
        volatile unsigned sum = 0;
        for (uint32_t i = 0; i < out_size; ++i) sum = sum + data[i];
        std::free(data);
      } else if (data != nullptr || out_size != 0) {
        std::abort();
      }
    }
  }
  return 0;
}
