// Writes the fuzzer's seed archives: our packer's output in every mode, small enough to mutate.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "rar20_packer.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text, int repeats) {
  std::vector<uint8_t> out;
  for (int i = 0; i < repeats; ++i) out.insert(out.end(), text.begin(), text.end());
  return out;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// Sets the unpacked size in the file header of the entry called `name` (the name follows the
// 32 bytes of the fixed header; the size is at byte 11 of it).
bool ClaimUnpackedSize(std::vector<uint8_t>& archive, const std::string& name, uint32_t size) {
  const auto found = std::search(archive.begin(), archive.end(), name.begin(), name.end());
  if (found == archive.end() || found - archive.begin() < 32) return false;
  const size_t field = static_cast<size_t>(found - archive.begin()) - 32 + 11;
  for (int i = 0; i < 4; ++i) archive[field + i] = static_cast<uint8_t>(size >> (8 * i));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: archive_seed_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<uint8_t> noise(300);
  uint32_t state = 1;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);

  std::vector<PackEntry> entries(4);
  entries[0].name = "DIGITS";
  entries[0].is_directory = true;
  entries[1].name = "DIGITS\\DIGIT_0.JPG";
  entries[1].data = Bytes("glyph zero, glyph one; ", 20);
  entries[2].name = "NOISE.BIN";
  entries[2].data = noise;
  entries[3].name = "TEXTURE\\SMOKE.PNG";
  entries[3].data = Bytes("smoke", 3);

  struct Seed {
    const char* file;
    bool solid;
    const char* password;
  };
  const Seed seeds[] = {{"plain.rar", false, ""},
                        {"solid.rar", true, ""},
                        {"encrypted.rar", false, "fuzzpass"},
                        {"solid-encrypted.rar", true, "fuzzpass"}};
  for (const Seed& seed : seeds) {
    PackOptions options;
    options.solid = seed.solid;
    options.password = seed.password;
    if (!Write(folder + "/" + seed.file, PackArchive(entries, options))) {
      std::fprintf(stderr, "archive_seed_writer: cannot write %s\n", seed.file);
      return 1;
    }
  }

  // Entries whose headers claim more than their data holds: the reader allocates the claimed
  // size first. Under the fuzzer the 4 GiB claim cannot be allocated; the 300 MiB one can.
  const struct {
    const char* file;
    uint32_t claimed;
  } claims[] = {{"claims-4gib.rar", 0xFFFFFFF0u}, {"claims-300mib.rar", 300u << 20}};
  for (const auto& claim : claims) {
    std::vector<uint8_t> archive = PackArchive(entries, PackOptions{});
    // A packed entry and a stored one.
    if (!ClaimUnpackedSize(archive, "DIGITS\\DIGIT_0.JPG", claim.claimed) ||
        !ClaimUnpackedSize(archive, "NOISE.BIN", claim.claimed) || !Write(folder + "/" + claim.file, archive)) {
      std::fprintf(stderr, "archive_seed_writer: cannot write %s\n", claim.file);
      return 1;
    }
  }
  return 0;
}
