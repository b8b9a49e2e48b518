/*
 * A process-wide store of decoded pictures, keyed by their exact file bytes and held until one
 * caller takes them. PrepareImage reserves an entry under the lock and decodes and builds full mip
 * chains outside it. It then fills the entry, or drops it if its pixels would exceed the remaining
 * budget. TakePreparedImage waits while a matching entry is decoding, then moves its contents out
 * and removes it, so each preparation serves one taker. ForgetPreparedImages waits until no entry
 * is decoding and then empties the store. The budget counts each entry's file bytes plus its pixel
 * bytes.
 */
#include "d3dx8/prepared_images.h"

#include <condition_variable>
#include <cstring>
#include <iterator>
#include <list>
#include <mutex>
#include <vector>

namespace d3dx8 {
namespace {

// `decoding` stays true from the moment the entry is reserved until its decode finishes, and
// takers wait on it.
struct PreparedImage {
  std::vector<std::uint8_t> file;  // the bytes it was decoded from, to match them exactly
  bool decoding = true;
  DecodeStatus status = DecodeStatus::UnknownFormat;
  Image image;
  PreparedLevels levels;
  std::size_t bytes = 0;  // counted against the budget
};

// Counts the decoded top surfaces, the compressed blocks and every built level.
std::size_t PixelBytes(const Image& image, const PreparedLevels& levels) {
  std::size_t bytes = 0;
  for (const Surface& surface : image.surfaces) bytes += surface.pixels.size();
  for (const std::vector<std::uint8_t>& blocks : image.compressed) bytes += blocks.size();
  for (const std::vector<Surface>& face : levels) {
    for (const Surface& surface : face) bytes += surface.pixels.size();
  }
  return bytes;
}

struct PreparedImages {
  std::mutex lock;
  std::condition_variable decoded;
  std::list<PreparedImage> images;  // list: an entry stays in place while it is decoded
  std::size_t bytes = 0;

  // Linear search; the size is compared before the bytes.
  std::list<PreparedImage>::iterator Find(const std::uint8_t* data, std::size_t size) {
    for (auto it = images.begin(); it != images.end(); ++it) {
      if (it->file.size() == size && std::memcmp(it->file.data(), data, size) == 0) return it;
    }
    return images.end();
  }

  void Drop(std::list<PreparedImage>::iterator it) {
    bytes -= it->bytes;
    images.erase(it);
  }
};

// A function-local static, built on first use and shared by all threads.
PreparedImages& Store() {
  static PreparedImages store;
  return store;
}

}  // namespace

void PrepareImage(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
  PreparedImages& store = Store();
  std::list<PreparedImage>::iterator entry;
  {
    std::lock_guard<std::mutex> hold(store.lock);
    if (store.Find(data, size) != store.images.end()) return;  // prepared already
    // The budget test is written as a subtraction so it cannot overflow. Each addition to `bytes`
    // passes such a test first, so `bytes` never exceeds the budget and the subtraction cannot
    // wrap.
    if (static_cast<int>(store.images.size()) >= kMaxPreparedImages || size > kPreparedImageBudget - store.bytes) {
      return;
    }
    store.images.emplace_back();
    entry = std::prev(store.images.end());
    entry->file.assign(data, data + size);
    entry->bytes = size;
    store.bytes += size;
  }
  // Decoding runs without the lock, so other threads can use the store meanwhile; the list keeps
  // `entry` valid.
  Image image;
  const DecodeStatus status = DecodeImage(data, size, image);
  PreparedLevels levels;
  if (status == DecodeStatus::Ok) {
    const std::uint32_t width = image.Width(), height = image.Height();
    for (std::uint32_t face = 0; face < image.faceCount; ++face) {
      levels.push_back(
          BuildLevels(image, face, width, height, FullMipCount(width, height), kFilterDefault, kFilterDefault));
    }
  }
  std::lock_guard<std::mutex> hold(store.lock);
  const std::size_t pixels = PixelBytes(image, levels);
  entry->decoding = false;
  // A dropped entry wakes waiters, who then find nothing and return false, so their callers decode
  // the file themselves.
  if (pixels > kPreparedImageBudget - store.bytes) {
    store.Drop(entry);  // too much to hold: decoded again when used
  } else {
    entry->status = status;
    entry->image = std::move(image);
    entry->levels = std::move(levels);
    entry->bytes += pixels;
    store.bytes += pixels;
  }
  store.decoded.notify_all();
}

bool TakePreparedImage(const std::uint8_t* data, std::size_t size, Image& image, DecodeStatus& status,
                       PreparedLevels* levels) {
  if (data == nullptr || size == 0) return false;
  PreparedImages& store = Store();
  std::unique_lock<std::mutex> hold(store.lock);
  for (;;) {
    const auto it = store.Find(data, size);
    if (it == store.images.end()) return false;
    if (it->decoding) {
      store.decoded.wait(hold);
      // After a wait the entry is looked up again, because the iterator may point at an erased
      // entry.
      continue;  // look again: it may have been dropped
    }
    image = std::move(it->image);
    if (levels != nullptr) *levels = std::move(it->levels);
    status = it->status;
    store.Drop(it);
    return true;
  }
}

void ForgetPreparedImages() {
  PreparedImages& store = Store();
  std::unique_lock<std::mutex> hold(store.lock);
  // Clearing waits for every decode in flight, since each PrepareImage still holds an iterator
  // into the list.
  store.decoded.wait(hold, [&] {
    for (const PreparedImage& image : store.images) {
      if (image.decoding) return false;
    }
    return true;
  });
  store.images.clear();
  store.bytes = 0;
}

}  // namespace d3dx8
