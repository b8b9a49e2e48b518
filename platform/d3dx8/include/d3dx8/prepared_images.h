// Pictures decoded ahead of their use. A program that knows which picture files it will make
// textures of can have them decoded on worker threads while it does other work; the texture
// functions then take the decoded picture of the very same bytes instead of decoding them again.
// Portable: no windows.h. Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3dx8/image.h"

namespace d3dx8 {

// At most this many pictures, and this many bytes of files and decoded pixels, are held; a
// preparation beyond them is not made (the picture is then decoded when it is used).
inline constexpr int kMaxPreparedImages = 64;
inline constexpr std::size_t kPreparedImageBudget = std::size_t{96} << 20;

// Decodes the picture file now, on the calling thread, makes its levels, and holds both for
// one later TakePreparedImage of the same bytes.
void PrepareImage(const std::uint8_t* data, std::size_t size);

// The levels made ahead with each picture: for every face, the full chain at the picture's own
// size made with the default filters (BuildLevels with kFilterDefault), which is what a texture
// of the picture's size with a full chain and default filters holds.
using PreparedLevels = std::vector<std::vector<Surface>>;

// When a preparation of these very bytes was made (or is under way: it is waited for), moves
// its picture into `image` (and its levels into `levels`, when given), sets `status` to what
// DecodeImage gave and returns true; the preparation is used up. Returns false, leaving the
// arguments untouched, when there is none.
bool TakePreparedImage(const std::uint8_t* data, std::size_t size, Image& image, DecodeStatus& status,
                       PreparedLevels* levels = nullptr);

// Drops the preparations not taken (waiting for those under way).
void ForgetPreparedImages();

}  // namespace d3dx8
