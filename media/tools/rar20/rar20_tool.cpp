// rar20: packs, lists and extracts RAR 2.x archives, and measures the packer and the reader.
//   rar20 pack [-s] [-p PASSWORD] ARCHIVE FILE...
//   rar20 list ARCHIVE
//   rar20 extract [-p PASSWORD] ARCHIVE ENTRY OUTFILE
//   rar20 bench
//   rar20 bench-prepare
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "rar20_bench.h"
#include "rar20_packer.h"

namespace {

// Exit code for malformed command lines, kept apart from 1, which every file, entry or extraction
// failure returns.
constexpr int kUsageError = 2;

// Returns kUsageError so that each caller can end with `return Usage();`.
int Usage() {
  std::fprintf(stderr,
               "usage: rar20 pack [-s] [-p PASSWORD] ARCHIVE FILE...\n"
               "       rar20 list ARCHIVE\n"
               "       rar20 extract [-p PASSWORD] ARCHIVE ENTRY OUTFILE\n"
               "       rar20 bench\n"
               "       rar20 bench-prepare\n");
  return kUsageError;
}

// Reading to the end sets failbit and eofbit, so only bad() marks a failed read; an empty file
// yields an empty vector and true.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Truncates any existing file; the result is the stream state after the write, so a short write
// reports false.
bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// The name an argument is stored under: as given, with '\' separators, no trailing separator.
std::string StoredName(std::string name) {
  // Example: "dir/sub/" becomes "dir\sub\" and then "dir\sub"; a lone "/" stays "\" because the
  // trim keeps one character.
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  while (name.size() > 1 && name.back() == '\\') name.pop_back();
  return name;
}

// Reads the options -s and -p; returns the index of the first other argument, or -1.
int ParseOptions(int argc, char** argv, int first, bool allow_solid, bool& solid, std::string& password) {
  int i = first;
  // Options end at the first argument that does not start with '-', or that is "-" alone. A later
  // -p replaces an earlier one. For "pack -s -p pw a.rar f", i stops at 5.
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    // Only pack passes allow_solid, so -s given to extract, or -p with no following argument,
    // falls to the else branch and returns -1.
    if (allow_solid && std::strcmp(argv[i], "-s") == 0) {
      solid = true;
    } else if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
      password = argv[++i];
    } else {
      return -1;
    }
  }
  return i;
}

int Pack(int argc, char** argv) {
  bool solid = false;
  std::string password;
  const int first = ParseOptions(argc, argv, 2, true, solid, password);
  // After the options there must be an archive path and at least one input.
  if (first < 0 || argc - first < 2) return Usage();
  if (password.size() > 255) {
    std::fprintf(stderr, "rar20: the password is longer than 255 characters\n");
    return kUsageError;
  }
  std::vector<PackEntry> entries;
  for (int i = first + 1; i < argc; ++i) {
    PackEntry entry;
    entry.name = StoredName(argv[i]);
    // Checked here, before PackArchive, so that the message can name the argument that is too
    // long.
    if (entry.name.size() > 259) {
      std::fprintf(stderr, "rar20: name longer than 259 characters: %s\n", argv[i]);
      return 1;
    }
    std::error_code error;
    // The error_code overload does not throw. A missing path counts as not a directory and is then
    // reported by the failed read.
    if (std::filesystem::is_directory(argv[i], error)) {
      entry.is_directory = true;
    } else if (!ReadWholeFile(argv[i], entry.data)) {
      std::fprintf(stderr, "rar20: cannot read %s\n", argv[i]);
      return 1;
    }
    entries.push_back(std::move(entry));
  }
  PackOptions options;
  options.solid = solid;
  options.password = password;
  const std::vector<uint8_t> archive = PackArchive(entries, options);
  // Names longer than 259 bytes were already refused, so an empty result is put down to the
  // remaining causes.
  if (archive.empty()) {
    std::fprintf(stderr, "rar20: an entry can't be stored (empty name or 4 GB of data)\n");
    return 1;
  }
  // The output is opened only after the whole archive has been built, so a packing failure leaves
  // an existing file untouched.
  if (!WriteWholeFile(argv[first], archive.data(), archive.size())) {
    std::fprintf(stderr, "rar20: cannot write %s\n", argv[first]);
    return 1;
  }
  return 0;
}

int List(int argc, char** argv) {
  if (argc != 3) return Usage();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(argv[2], bytes)) {
    std::fprintf(stderr, "rar20: cannot read %s\n", argv[2]);
    return 1;
  }
  MemoryArchive view{bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
  ArchiveEntryInfo* list = nullptr;
  // The entries come back as a list linked through next. The printed count is the returned value,
  // and FreeArchiveList releases the list afterwards.
  const int count = ListArchiveEntries(&view, &list);
  std::printf("%10s %10s %8s %3s %4s %s\n", "size", "packed", "crc32", "ver", "meth", "name");
  for (const ArchiveEntryInfo* e = list; e != nullptr; e = e->next) {
    std::printf("%10u %10u %08X %3u 0x%02X %s\n", e->unpacked_size, e->packed_size, e->file_crc, e->unpack_version,
                e->method, e->name);
  }
  std::printf("%d entries\n", count);
  FreeArchiveList(list);
  return 0;
}

int Extract(int argc, char** argv) {
  bool solid = false;
  std::string password;
  const int first = ParseOptions(argc, argv, 2, false, solid, password);
  // After the options, exactly three arguments: the archive, the entry name and the output path.
  if (first < 0 || argc - first != 3) return Usage();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(argv[first], bytes)) {
    std::fprintf(stderr, "rar20: cannot read %s\n", argv[first]);
    return 1;
  }
  MemoryArchive view{bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
  unsigned char* data = nullptr;
  uint32_t size = 0;
  // An empty password is passed as null. The reader allocates data, and it is freed with std::free
  // whether or not the write succeeds.
  if (!ExtractArchiveEntry(&data, &size, argv[first + 1], &view, password.empty() ? nullptr : password.c_str())) {
    std::fprintf(stderr, "rar20: cannot extract %s from %s\n", argv[first + 1], argv[first]);
    return 1;
  }
  const bool written = WriteWholeFile(argv[first + 2], data, size);
  std::free(data);
  if (!written) {
    std::fprintf(stderr, "rar20: cannot write %s\n", argv[first + 2]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "pack") return Pack(argc, argv);
  if (command == "list") return List(argc, argv);
  if (command == "extract") return Extract(argc, argv);
  // The bench commands accept no extra arguments; any extra argument falls through to Usage.
  if (command == "bench" && argc == 2) return RunArchiveBenchmark();
  if (command == "bench-prepare" && argc == 2) return RunPreparationBenchmark();
  return Usage();
}
