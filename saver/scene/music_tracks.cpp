// The choice of the first and of the next track of the playlist.
#include <cstring>

#include "music_player.h"

namespace {
constexpr float kRandomMaximum = 32767.0f;

int32_t Wrapped(int32_t index, int32_t trackCount) {
  if (index >= trackCount) return 0;
  if (index < 0) return trackCount - 1;
  return index;
}

// The first entry not yet played, walking from the first one in a random direction; when every
// entry has played, a new pass begins at the first entry.
int32_t FirstUnplayed(int32_t trackCount, uint8_t* trackPlayed, int (*random)()) {
  const int32_t direction = static_cast<float>(random()) / kRandomMaximum * 2.0f >= 1.0f ? 1 : -1;
  int32_t index = 0;
  int32_t checks = 0;
  for (; checks < trackCount; ++checks) {
    if (!trackPlayed[index]) break;
    index = Wrapped(index + direction, trackCount);
  }
  if (checks == trackCount) std::memset(trackPlayed, 0, static_cast<size_t>(trackCount));
  return index;
}
}  // namespace

int32_t FirstTrackIndex(int32_t trackCount, bool randomOrder, int (*random)()) {
  if (!randomOrder) return 0;
  const auto drawn = static_cast<int32_t>(static_cast<double>(random()) / 32767.0 * trackCount);
  return drawn == trackCount ? 0 : drawn;
}

int32_t NextTrackIndex(int32_t currentTrack, int32_t trackCount, int32_t trackStep, bool randomOrder,
                       uint8_t* trackPlayed, int (*random)()) {
  if (trackCount <= 0) return 0;
  int32_t next;
  if (!randomOrder || trackStep != 0) {
    next = currentTrack + (trackStep != 0 ? trackStep : 1);
  } else {
    next = FirstUnplayed(trackCount, trackPlayed, random);
    if (next == currentTrack) ++next;
  }
  return Wrapped(next, trackCount);
}
