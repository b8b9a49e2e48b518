// The level surfaces of one texture face, from the decoded picture.
#include "d3dx8/image.h"

namespace d3dx8 {

// Builds the `levels` surfaces of one face. Level 0 is the picture's top level, resized with
// `filter` unless it is already width by height. Each further level halves the previous one with
// `mipFilter`, unless the top was not resized and the picture stores a level of exactly the halved
// size, which is then copied. Returns an empty vector for a bad face, a picture with no levels, or
// a zero size.
std::vector<Surface> BuildLevels(const Image& image, std::uint32_t face, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t levels, std::uint32_t filter, std::uint32_t mipFilter) {
  std::vector<Surface> result;
  if (face >= image.faceCount || image.levelCount == 0 || width == 0 || height == 0) return result;
  const Surface& top = image.At(face, 0);
  const bool sameSize = top.width == width && top.height == height;
  result.reserve(levels);
  result.push_back(sameSize ? top : ResizeSurface(top, width, height, filter));
  for (std::uint32_t level = 1; level < levels; ++level) {
    const Surface& above = result.back();
    const std::uint32_t w = above.width > 1 ? above.width / 2 : 1, h = above.height > 1 ? above.height / 2 : 1;
    // For example, a 256 x 128 top used as is takes the file's level 1 only if that level is 128 x
    // 64; otherwise level 1 is halved from level 0.
    if (sameSize && level < image.levelCount && image.At(face, level).width == w && image.At(face, level).height == h) {
      result.push_back(image.At(face, level));
    } else {
      result.push_back(HalveSurface(above, mipFilter));
    }
  }
  return result;
}

}  // namespace d3dx8
