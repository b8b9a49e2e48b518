// Archives prepared on one thread while others read: a look-up that the kept entries, or another
// archive, can answer never waits for the decoding; a preparation stops at once when told to and
// as soon as nothing more can be kept. The preparation is held at a gate in the middle of its
// walk, so nothing here depends on how fast the machine is.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive_entry_cache.h"
#include "archive_test_support.h"
#include "rar20_packer.h"

using namespace archive_test;

namespace {

constexpr char kPassword[] = "gate0123";

struct Packed {
  std::vector<PackEntry> files;
  std::vector<uint8_t> bytes;
  MemoryArchive View() { return MemoryArchive{bytes.data(), static_cast<uint32_t>(bytes.size()), 0}; }
};

// `count` entries of `size` bytes each: numbered lines, so each entry differs from the others;
// `lines` of them, the rest zeros (quick to pack and to decode).
Packed Pack(const std::string& prefix, int count, size_t size, bool solid, size_t lines = SIZE_MAX) {
  Packed packed;
  for (int i = 0; i < count; ++i) {
    PackEntry entry;
    entry.name = prefix + "\\entry" + std::to_string(i) + ".bin";
    for (size_t line = 0; line < lines && entry.data.size() < size; ++line) {
      const std::string text = prefix + " entry " + std::to_string(i) + " line " + std::to_string(line) + "\n";
      entry.data.insert(entry.data.end(), text.begin(), text.end());
    }
    entry.data.resize(size);
    packed.files.push_back(entry);
  }
  PackOptions options;
  options.solid = solid;
  options.password = kPassword;
  options.search_depth = 4;
  packed.bytes = PackArchive(packed.files, options);
  return packed;
}

// A gate in a preparation's walk: the walk tells when it reaches it and waits there until the
// gate opens.
class Gate {
 public:
  static bool Check(void* context, uint32_t) {
    Gate& gate = *static_cast<Gate*>(context);
    std::unique_lock<std::mutex> lock(gate.lock_);
    gate.reached_ = true;
    gate.changed_.notify_all();
    gate.changed_.wait(lock, [&] { return gate.open_; });
    return true;
  }
  // Waits until the walk stands at the gate.
  void AwaitWalk() {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [&] { return reached_; });
  }
  void Open() {
    const std::lock_guard<std::mutex> lock(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

// Runs `work` on a thread of its own; true when it ended within a minute. A minute is no speed
// target: the work takes milliseconds unless it waits for something that never comes.
template <typename Work>
bool EndsWhileTheGateIsClosed(std::thread& thread, Work work) {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  thread = std::thread([&, work] {
    work();
    const std::lock_guard<std::mutex> guard(lock);
    done = true;
    ended.notify_all();
  });
  std::unique_lock<std::mutex> guard(lock);
  return ended.wait_for(guard, std::chrono::minutes(1), [&] { return done; });
}

TEST(ArchivePreparation, LookUpsThatNeedNotWaitAreAnsweredWhileAnotherArchiveIsDecoded) {
  ForgetPreparedArchives();
  Packed kept = Pack("kept", 4, 5000, true);
  Packed plain = Pack("plain", 3, 5000, false);
  Packed walked = Pack("walked", 3, 5000, true);  // solid, not kept: read by a walk of its own
  Packed big = Pack("big", 6, 200000, true);
  MemoryArchive keptView = kept.View();
  ASSERT_EQ(PrepareArchiveEntries(&keptView, kPassword), 4);

  Gate gate;
  int bigKept = -1;
  std::thread preparation([&] {
    MemoryArchive view = big.View();
    bigKept = PrepareArchiveEntries(&view, kPassword, Gate::Check, &gate);
  });
  gate.AwaitWalk();

  // While the big archive's walk stands at the gate: kept entries, a plain archive, another
  // solid archive and a listing are all answered.
  std::vector<Extracted> got;
  int listed = 0;
  std::thread lookUps;
  const bool answered = EndsWhileTheGateIsClosed(lookUps, [&] {
    for (const Packed* packed : {&kept, &plain, &walked}) {
      got.push_back(Extract(packed->bytes, packed->files.back().name, kPassword));
    }
    MemoryArchive view = big.View();
    ArchiveEntryInfo* list = nullptr;
    listed = ListArchiveEntries(&view, &list);
    FreeArchiveList(list);
  });
  // An entry of the archive being decoded waits for that decoding, and then comes from it.
  Extracted fromBig;
  std::thread bigLookUp([&] { fromBig = Extract(big.bytes, big.files[4].name, kPassword); });
  gate.Open();
  lookUps.join();
  bigLookUp.join();
  preparation.join();

  EXPECT_TRUE(answered) << "the look-ups waited for the decoding of another archive";
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].bytes, kept.files.back().data);
  EXPECT_EQ(got[1].bytes, plain.files.back().data);
  EXPECT_EQ(got[2].bytes, walked.files.back().data);
  EXPECT_EQ(listed, 6);
  EXPECT_EQ(fromBig.bytes, big.files[4].data);
  EXPECT_EQ(bigKept, 6);
}

// Stops the walk at its `stopAt`-th check; counts the checks and the furthest offset asked at.
struct Stopper {
  int stopAt = 0;
  int checks = 0;
  uint32_t furthest = 0;
  static bool Check(void* context, uint32_t offset) {
    Stopper& stopper = *static_cast<Stopper*>(context);
    ++stopper.checks;
    if (offset > stopper.furthest) stopper.furthest = offset;
    return stopper.stopAt == 0 || stopper.checks < stopper.stopAt;
  }
};

TEST(ArchivePreparation, AStoppedPreparationEndsAtOnceAndLeavesTheArchiveReadable) {
  Packed big = Pack("stopped", 6, 200000, true);
  for (int stopAt : {1, 2, 5}) {
    SCOPED_TRACE(stopAt);
    ForgetPreparedArchives();
    Stopper stopper{stopAt};
    MemoryArchive view = big.View();
    EXPECT_EQ(PrepareArchiveEntries(&view, kPassword, Stopper::Check, &stopper), 0);
    EXPECT_EQ(stopper.checks, stopAt) << "the walk went on after it was told to stop";
    for (int i : {5, 0, 3}) EXPECT_EQ(Extract(big.bytes, big.files[i].name, kPassword).bytes, big.files[i].data);
  }
  // Unstopped, the same walk keeps every entry, also after a stopped one kept some.
  ForgetPreparedArchives();
  Stopper early{8};
  MemoryArchive stoppedView = big.View();
  ASSERT_EQ(PrepareArchiveEntries(&stoppedView, kPassword, Stopper::Check, &early), 0);
  Stopper never;
  MemoryArchive view = big.View();
  EXPECT_EQ(PrepareArchiveEntries(&view, kPassword, Stopper::Check, &never), 6);
  EXPECT_GT(never.checks, 6);
}

TEST(ArchivePreparation, AWalkEndsWhenNothingMoreCanBeKept) {
  // Thirty entries of a tenth of the budget each: keeping ends within the first eleven, and the
  // walk with it, far from the last entries.
  constexpr int kEntries = 30;
  Packed over = Pack("over", kEntries, ArchiveEntryCache::kBudget / 10, true, 100);
  ForgetPreparedArchives();
  Stopper watch;
  MemoryArchive view = over.View();
  EXPECT_EQ(PrepareArchiveEntries(&view, kPassword, Stopper::Check, &watch), 0);
  EXPECT_LT(watch.furthest, over.bytes.size() / 2) << "the walk decoded on to the end for nothing";
  // What was kept answers; the rest is read as without the preparation.
  for (int i : {0, kEntries - 1, 5}) {
    EXPECT_EQ(Extract(over.bytes, over.files[i].name, kPassword).bytes, over.files[i].data) << i;
  }
}

}  // namespace
