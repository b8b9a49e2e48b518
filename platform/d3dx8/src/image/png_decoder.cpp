// PNG through libpng's simplified reader: every colour type and bit depth, alpha kept
// (including transparency chunks), delivered as B G R A.
#include <png.h>

#include <utility>

#include "d3dx8/image.h"

namespace d3dx8 {

DecodeStatus DecodePng(const std::uint8_t* data, std::size_t size, Image& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    png_image_free(&image);
    return DecodeStatus::Corrupt;
  }
  if (image.width == 0 || image.height == 0) {
    png_image_free(&image);
    return DecodeStatus::Corrupt;
  }
  if (image.width > kMaxImageDimension || image.height > kMaxImageDimension) {
    png_image_free(&image);
    return DecodeStatus::TooLarge;
  }
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;
  Surface surface = MakeSurface(image.width, image.height);
  if (!png_image_finish_read(&image, nullptr, surface.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return DecodeStatus::Corrupt;
  }
  png_image_free(&image);

  out.fileFormat = FileFormat::Png;
  out.sourceFormat = alpha ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
  out.faceCount = 1;
  out.levelCount = 1;
  out.surfaces.push_back(std::move(surface));
  return DecodeStatus::Ok;
}

}  // namespace d3dx8
