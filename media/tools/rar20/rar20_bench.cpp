/*
 * Compares the packer with zlib and times archive preparation. RunArchiveBenchmark makes a
 * synthetic corpus (text, a bitmap, random bytes, vertex floats) from one seeded generator. It
 * packs the corpus both ways, prints per-entry sizes, and compares the best of kRepeats extraction
 * runs with inflation. RunPreparationBenchmark packs three solid, password-protected archives and
 * times a look-up alone and during another archive's preparation on a second thread. It also times
 * preparing the largest archive, and how long preparation runs on after its stop flag is set.
 */
#include "rar20_bench.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "archive_reader.h"
#include "rar20_packer.h"

namespace {

constexpr int kRepeats = 3;

// The 64-bit state advances by a constant and is then mixed, so the same seed always yields the
// same corpus.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The result lies in [0, n); n must not be zero.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // The 53 high bits scaled into [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

// Prose from an invented vocabulary with word frequencies falling off as in real text.
std::vector<uint8_t> MakeText(size_t size, Random& random) {
  static const char* const kSyllables[] = {"ka", "lo",   "ven", "tra", "mi",   "sor", "de", "ul",
                                           "an", "ther", "is",  "po",  "ri",   "gal", "em", "su",
                                           "ot", "ber",  "ni",  "cha", "west", "or",  "fi", "dun"};
  std::vector<std::string> words;
  for (int i = 0; i < 4000; ++i) {
    std::string word;
    // The first 401 words have 1 to 3 syllables and the rest 2 to 4, so the frequent words are
    // shorter.
    const int syllables = 1 + static_cast<int>(random.Below(3)) + (i > 400 ? 1 : 0);
    for (int s = 0; s < syllables; ++s) word += kSyllables[random.Below(24)];
    words.push_back(word);
  }
  std::vector<double> cumulative;
  double total = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    // Word i gets weight 1 / (i + 1), so word 0 is picked twice as often as word 1 and three times
    // as often as word 2.
    total += 1.0 / static_cast<double>(i + 1);
    cumulative.push_back(total);
  }
  std::vector<uint8_t> text;
  size_t line = 0;
  bool capital = true;
  while (text.size() < size) {
    const double pick = random.Unit() * total;
    // lower_bound finds the first cumulative weight at or above pick; the min keeps the index in
    // range when pick reaches total.
    const size_t index = std::lower_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin();
    std::string word = words[std::min(index, words.size() - 1)];
    if (capital) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    capital = false;
    // 7 in 100 words end a sentence with a period and capitalise the next word; 5 in 100 take a
    // comma.
    const uint32_t mark = random.Below(100);
    if (mark < 7) {
      word += '.';
      capital = true;
    } else if (mark < 12) {
      word += ',';
    }
    // Lines wrap before 72 columns. After a sentence ends, 1 wrap in 6 adds a blank line.
    if (line + word.size() > 72) {
      text.push_back('\n');
      line = 0;
      if (capital && random.Below(6) == 0) text.push_back('\n');
    } else if (line > 0) {
      text.push_back(' ');
      ++line;
    }
    text.insert(text.end(), word.begin(), word.end());
    line += word.size();
  }
  // The last word may overshoot, so the text is cut to exactly size bytes.
  text.resize(size);
  return text;
}

// A 24-bit bottom-up bitmap: gradients, discs and a little sensor noise.
std::vector<uint8_t> MakePicture(int width, int height, Random& random) {
  // Rows pad to a multiple of 4 bytes. Width 401 gives 1203, padded to 1204; 1920 gives 5760,
  // already aligned.
  const int stride = (width * 3 + 3) & ~3;
  // A 54-byte header: the file size at 2, the pixel offset at 10, the info size 40 at 14, width at
  // 18, positive height (bottom-up rows) at 22, one plane and 24 bits per pixel.
  std::vector<uint8_t> bmp(54 + static_cast<size_t>(stride) * height, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  struct Disc {
    double x, y, r;
    uint8_t color[3];
  };
  std::vector<Disc> discs;
  for (int i = 0; i < 40; ++i) {
    discs.push_back({random.Unit() * width,
                     random.Unit() * height,
                     20 + random.Unit() * 200,
                     {static_cast<uint8_t>(random.Below(256)), static_cast<uint8_t>(random.Below(256)),
                      static_cast<uint8_t>(random.Below(256))}});
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bmp.data() + 54 + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      double c[3] = {40.0 + 120.0 * x / width, 60.0 + 100.0 * y / height, 150.0 - 60.0 * x / width};
      // Later discs paint over earlier ones, and the shade falls to 60% at the rim.
      for (const Disc& d : discs) {
        const double dx = x - d.x, dy = y - d.y;
        if (dx * dx + dy * dy < d.r * d.r) {
          const double shade = 1.0 - std::sqrt(dx * dx + dy * dy) / d.r * 0.4;
          for (int k = 0; k < 3; ++k) c[k] = d.color[k] * shade;
        }
      }
      for (int k = 0; k < 3; ++k) {
        // Noise of -2 to +2 per channel, clamped to a byte.
        const double v = c[k] + static_cast<double>(random.Below(5)) - 2.0;
        row[x * 3 + k] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
      }
    }
  }
  return bmp;
}

std::vector<uint8_t> MakeRandom(size_t size, Random& random) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random.Next() >> 56);
  return bytes;
}

// Vertex records of a smooth surface: position, normal and texture coordinates as floats.
std::vector<uint8_t> MakeModel(int rows, int columns) {
  std::vector<float> floats;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const double u = 2 * std::numbers::pi * c / columns, v = 2 * std::numbers::pi * r / rows;
      const double x = (3 + std::cos(v)) * std::cos(u), y = (3 + std::cos(v)) * std::sin(u),
                   z = std::sin(v) + 0.1 * std::sin(5 * u);
      const float vertex[8] = {static_cast<float>(x),
                               static_cast<float>(y),
                               static_cast<float>(z),
                               static_cast<float>(std::cos(v) * std::cos(u)),
                               static_cast<float>(std::cos(v) * std::sin(u)),
                               static_cast<float>(std::sin(v)),
                               static_cast<float>(c) / columns,
                               static_cast<float>(r) / rows};
      floats.insert(floats.end(), vertex, vertex + 8);
    }
  }
  std::vector<uint8_t> bytes(floats.size() * sizeof(float));
  std::memcpy(bytes.data(), floats.data(), bytes.size());
  return bytes;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename Work>
double BestTime(Work work) {
  double best = 1e30;
  for (int r = 0; r < kRepeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) return -1;
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

}  // namespace

int RunArchiveBenchmark() {
  Random random{20040101};
  std::vector<PackEntry> corpus(4);
  corpus[0].name = "corpus\\text.txt";
  // The corpus is 14 MiB of text, a 1920 by 1440 bitmap (54 + 5760 × 1440 bytes), 4 MiB of random
  // bytes and 8 MiB of vertices.
  corpus[0].data = MakeText(14u << 20, random);
  corpus[1].name = "corpus\\picture.bmp";
  corpus[1].data = MakePicture(1920, 1440, random);
  corpus[2].name = "corpus\\random.bin";
  corpus[2].data = MakeRandom(4u << 20, random);
  corpus[3].name = "corpus\\model.bin";
  corpus[3].data = MakeModel(512, 512);
  size_t total = 0;
  for (const PackEntry& e : corpus) total += e.data.size();
  const double megabytes = static_cast<double>(total) / (1 << 20);
  std::printf("corpus: %zu bytes (%.1f MB) in %zu files\n", total, megabytes, corpus.size());

  const auto pack_start = std::chrono::steady_clock::now();
  // Packing is timed once; only extraction and inflation use BestTime.
  std::vector<uint8_t> archive = PackArchive(corpus, PackOptions{});
  const double pack_seconds = Seconds(std::chrono::steady_clock::now() - pack_start);

  std::vector<std::vector<uint8_t>> deflated(corpus.size());
  const auto deflate_start = std::chrono::steady_clock::now();
  size_t zlib_size = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    // compressBound gives the worst-case size, and the buffer is shrunk to the real size
    // afterwards.
    uLongf size = compressBound(corpus[i].data.size());
    deflated[i].resize(size);
    compress2(deflated[i].data(), &size, corpus[i].data.data(), corpus[i].data.size(), 9);
    deflated[i].resize(size);
    zlib_size += size;
  }
  const double deflate_seconds = Seconds(std::chrono::steady_clock::now() - deflate_start);

  MemoryArchive view{archive.data(), static_cast<uint32_t>(archive.size()), 0};
  ArchiveEntryInfo* list = nullptr;
  ListArchiveEntries(&view, &list);
  size_t index = 0;
  // Pairs each listed entry with deflated by position, so it relies on the listing following the
  // corpus order.
  for (const ArchiveEntryInfo* e = list; e != nullptr; e = e->next, ++index) {
    std::printf("  %-20s %10u -> ours %10u, zlib-9 %10zu\n", e->name, e->unpacked_size, e->packed_size,
                deflated[index].size());
  }
  FreeArchiveList(list);

  const double extract_seconds = BestTime([&] {
    for (const PackEntry& e : corpus) {
      unsigned char* data = nullptr;
      uint32_t size = 0;
      // Looks each entry up by name, with no password; the buffer it returns is released with
      // std::free.
      if (!ExtractArchiveEntry(&data, &size, e.name.c_str(), &view, nullptr)) return false;
      std::free(data);
    }
    return true;
  });
  std::vector<uint8_t> scratch;
  const double inflate_seconds = BestTime([&] {
    for (size_t i = 0; i < corpus.size(); ++i) {
      // scratch is sized to the original entry, giving uncompress exactly the room it needs.
      scratch.resize(corpus[i].data.size());
      uLongf size = scratch.size();
      if (uncompress(scratch.data(), &size, deflated[i].data(), deflated[i].size()) != Z_OK) return false;
    }
    return true;
  });
  if (extract_seconds < 0 || inflate_seconds < 0) {
    std::printf("extraction failed\n");
    return 1;
  }

  // Throughput is MiB of the whole corpus over the best run's seconds.
  const double ours_speed = megabytes / extract_seconds;
  const double zlib_speed = megabytes / inflate_seconds;
  std::printf("packing: ours %.2f s (%.1f MB/s), zlib-9 %.2f s (%.1f MB/s)\n", pack_seconds, megabytes / pack_seconds,
              deflate_seconds, megabytes / deflate_seconds);
  std::printf("packed size: ours %zu bytes, zlib-9 %zu bytes\n", archive.size(), zlib_size);
  std::printf("extraction: ours %.1f MB/s, zlib inflate %.1f MB/s\n", ours_speed, zlib_speed);
  std::printf("size ratio (ours/zlib-9): %.2f\n", static_cast<double>(archive.size()) / static_cast<double>(zlib_size));
  std::printf("speed ratio (ours/inflate): %.2f\n", ours_speed / zlib_speed);
  return 0;
}

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<uint8_t> PackSolid(const std::vector<PackEntry>& entries, const char* password) {
  PackOptions options;
  options.solid = true;
  options.password = password;
  return PackArchive(entries, options);
}

// Pictures and a little text, as the media archives hold.
std::vector<PackEntry> MediaEntries(const char* folder, int pictures, int width, int height, Random& random) {
  std::vector<PackEntry> entries;
  for (int i = 0; i < pictures; ++i) {
    PackEntry entry;
    entry.name = std::string(folder) + "\\picture" + std::to_string(i) + ".bmp";
    entry.data = MakePicture(width, height, random);
    entries.push_back(entry);
  }
  PackEntry text;
  text.name = std::string(folder) + "\\notes.txt";
  text.data = MakeText(200000, random);
  entries.push_back(text);
  return entries;
}

// Only the extraction call is timed. A result other than 1 yields -1.
double TimeLookUp(std::vector<uint8_t>& archive, const std::string& name, const char* password) {
  MemoryArchive view{archive.data(), static_cast<uint32_t>(archive.size()), 0};
  unsigned char* data = nullptr;
  uint32_t size = 0;
  const auto start = std::chrono::steady_clock::now();
  const int found = ExtractArchiveEntry(&data, &size, name.c_str(), &view, password);
  const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
  std::free(data);
  return found == 1 ? ms : -1.0;
}

// Takes a copy so sorting leaves the caller's data alone. Returns the upper middle for an even
// count; the vector must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The context is the std::atomic<bool> flag. Returns false once it is set; the second argument is
// ignored.
bool StopWhenTold(void* stop, uint32_t) { return !static_cast<const std::atomic<bool>*>(stop)->load(); }

}  // namespace

int RunPreparationBenchmark() {
  constexpr char kPassword[] = "bench";
  constexpr int kRounds = 5;
  constexpr auto kHeadStart = std::chrono::milliseconds(30);
  Random random{19990101};
  // The loading picture's archive, kept; a map-like archive that fits what is kept; one whose
  // entries do not.
  const std::vector<PackEntry> small = MediaEntries("Notif", 1, 400, 300, random);
  const std::vector<PackEntry> fits = MediaEntries("Map", 3, 1024, 768, random);
  const std::vector<PackEntry> over = MediaEntries("Big", 5, 1024, 768, random);
  std::vector<uint8_t> smallArchive = PackSolid(small, kPassword);
  std::vector<uint8_t> fitsArchive = PackSolid(fits, kPassword);
  std::vector<uint8_t> overArchive = PackSolid(over, kPassword);
  auto describe = [](const char* what, const std::vector<PackEntry>& entries, const std::vector<uint8_t>& archive) {
    size_t unpacked = 0;
    for (const PackEntry& e : entries) unpacked += e.data.size();
    std::printf("%-44s %6.2f MB, entries %6.2f MB\n", what, archive.size() / 1048576.0, unpacked / 1048576.0);
  };
  describe("archive of the look-ups (kept):", small, smallArchive);
  describe("archive prepared meanwhile (fits):", fits, fitsArchive);
  describe("archive beyond what is kept:", over, overArchive);
  // The look-ups always fetch the first picture of the small archive.
  const std::string wanted = small[0].name;

  auto prepareSmall = [&] {
    MemoryArchive view{smallArchive.data(), static_cast<uint32_t>(smallArchive.size()), 0};
    return PrepareArchiveEntries(&view, kPassword) > 0;
  };
  ForgetPreparedArchives();
  // Before any timing, the prepared state is cleared and the small archive prepared; a result of 0
  // or less counts as failure.
  if (!prepareSmall()) {
    std::printf("cannot prepare the small archive\n");
    return 1;
  }
  std::vector<double> alone;
  for (int i = 0; i < 50; ++i) alone.push_back(TimeLookUp(smallArchive, wanted, kPassword));

  std::vector<double> during, prepared;
  for (int round = 0; round < kRounds; ++round) {
    // Each round starts from the same state: only the small archive prepared.
    ForgetPreparedArchives();
    prepareSmall();
    double preparedMs = 0;
    // preparedMs is written on the thread and read only after join.
    std::thread preparation([&] {
      MemoryArchive view{fitsArchive.data(), static_cast<uint32_t>(fitsArchive.size()), 0};
      const auto start = std::chrono::steady_clock::now();
      PrepareArchiveEntries(&view, kPassword);
      preparedMs = Milliseconds(std::chrono::steady_clock::now() - start);
    });
    // The look-up starts kHeadStart (30 ms) after the preparation thread does.
    std::this_thread::sleep_for(kHeadStart);
    during.push_back(TimeLookUp(smallArchive, wanted, kPassword));
    preparation.join();
    prepared.push_back(preparedMs);
  }

  std::vector<double> overMs;
  int overKept = 0;
  for (int round = 0; round < kRounds; ++round) {
    ForgetPreparedArchives();
    MemoryArchive view{overArchive.data(), static_cast<uint32_t>(overArchive.size()), 0};
    const auto start = std::chrono::steady_clock::now();
    // Only the last round's count gets printed.
    overKept = PrepareArchiveEntries(&view, kPassword);
    overMs.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
  }

  std::vector<double> stopMs;
  for (int round = 0; round < kRounds; ++round) {
    ForgetPreparedArchives();
    // The callback reads the flag on the preparation thread while this thread sets it, hence the
    // atomic.
    std::atomic<bool> stop{false};
    std::chrono::steady_clock::time_point stopped;
    std::thread preparation([&] {
      MemoryArchive view{fitsArchive.data(), static_cast<uint32_t>(fitsArchive.size()), 0};
      PrepareArchiveEntries(&view, kPassword, StopWhenTold, &stop);
    });
    std::this_thread::sleep_for(kHeadStart);
    // The stop time runs from setting the flag to the thread's join.
    stopped = std::chrono::steady_clock::now();
    stop = true;
    preparation.join();
    stopMs.push_back(Milliseconds(std::chrono::steady_clock::now() - stopped));
  }
  // Leaves nothing prepared once the measurements end.
  ForgetPreparedArchives();

  std::printf("look-up of a kept entry, alone (median of 50):        %9.3f ms\n", Median(alone));
  std::printf(
      "the same while another archive is prepared (median):  %9.3f ms  (preparation %.1f ms, look-up "
      "asked %lld ms into it)\n",
      Median(during), Median(prepared), static_cast<long long>(kHeadStart.count()));
  std::printf("preparation of the archive beyond what is kept:       %9.1f ms  (%d entries kept whole)\n",
              Median(overMs), overKept);
  std::printf("preparation stopped %lld ms in: from the stop to its end  %9.3f ms\n",
              static_cast<long long>(kHeadStart.count()), Median(stopMs));
  return 0;
}
