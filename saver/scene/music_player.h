// The music playlist: its file, its capacity and the choice of the next track.
#pragma once

#include <cstdint>

inline constexpr char kPlaylistFileName[] = "PlayList.pla";
inline constexpr int kMaxTracks = 200;
inline constexpr int kTrackPathSize = 260;

// The index that follows currentTrack when the track has ended or a key asked for a step:
// in list order (or on a key's step, -1 or +1) the neighbour, in random order the first entry
// not yet played met walking from the first entry in a random direction. Marks nothing, but
// clears the played flags when a new pass begins. random gives 0..32767.
int32_t NextTrackIndex(int32_t currentTrack, int32_t trackCount, int32_t trackStep, bool randomOrder,
                       uint8_t* trackPlayed, int (*random)());
// The first track of a run: 0, or in random order one drawn from random.
int32_t FirstTrackIndex(int32_t trackCount, bool randomOrder, int (*random)());
