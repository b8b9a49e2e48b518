// Picture files decoded into plain 32-bit pixels: every surface holds B, G, R, A bytes per
// pixel (the memory order of D3DFMT_A8R8G8B8), rows top to bottom, no padding.
// Portable: no windows.h. Formats: BMP, JPEG (libjpeg), TGA, PNG (libpng), DDS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx8 {

// Pixel formats, numbered as Direct3D 8's D3DFORMAT so that the values pass straight through.
enum class PixelFormat : std::uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  A8 = 28,
  X4R4G4B4 = 30,
  L8 = 50,
  A8L8 = 51,
  Dxt1 = 0x31545844,  // "DXT1"
  Dxt2 = 0x32545844,
  Dxt3 = 0x33545844,
  Dxt4 = 0x34545844,
  Dxt5 = 0x35545844,
};

// The file formats, numbered as D3DXIMAGE_FILEFORMAT.
enum class FileFormat : std::uint32_t { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4 };

enum class DecodeStatus {
  Ok,
  UnknownFormat,  // no decoder recognises the data
  Corrupt,        // recognised but damaged or truncated
  Unsupported,    // a valid variant this decoder does not read
  TooLarge,       // beyond kMaxImageDimension
};

// Largest width or height accepted from a file.
inline constexpr std::uint32_t kMaxImageDimension = 4096;

struct Surface {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, B G R A

  std::uint8_t* PixelAt(std::uint32_t x, std::uint32_t y) { return &pixels[(std::size_t{y} * width + x) * 4]; }
  const std::uint8_t* PixelAt(std::uint32_t x, std::uint32_t y) const {
    return &pixels[(std::size_t{y} * width + x) * 4];
  }
};

// Surfaces size a surface for w x h (all pixels zero).
Surface MakeSurface(std::uint32_t width, std::uint32_t height);

struct Image {
  FileFormat fileFormat = FileFormat::Bmp;
  // The format the file stores its pixels in (what D3DX takes for D3DFMT_UNKNOWN).
  PixelFormat sourceFormat = PixelFormat::Unknown;
  bool cube = false;
  std::uint32_t faceCount = 0;   // 1, or 6 for a cube map
  std::uint32_t levelCount = 0;  // levels per face held in surfaces
  // faceCount x levelCount surfaces, face by face, each face's levels from the largest down.
  // Cube faces in the order +X, -X, +Y, -Y, +Z, -Z.
  std::vector<Surface> surfaces;
  // For DXT files: the compressed blocks of every surface, in the same order as surfaces,
  // so that a texture of the same format can take them unchanged.
  std::vector<std::vector<std::uint8_t>> compressed;

  std::uint32_t Width() const { return surfaces.empty() ? 0 : surfaces[0].width; }
  std::uint32_t Height() const { return surfaces.empty() ? 0 : surfaces[0].height; }
  Surface& At(std::uint32_t face, std::uint32_t level) { return surfaces[face * levelCount + level]; }
  const Surface& At(std::uint32_t face, std::uint32_t level) const { return surfaces[face * levelCount + level]; }
};

// Recognises the format by its contents and decodes every face and level the file holds.
DecodeStatus DecodeImage(const std::uint8_t* data, std::size_t size, Image& out);

// The decoders, each for its own format (data already known to be of that format or not).
DecodeStatus DecodeBmp(const std::uint8_t* data, std::size_t size, Image& out);
DecodeStatus DecodeTga(const std::uint8_t* data, std::size_t size, Image& out);
DecodeStatus DecodePng(const std::uint8_t* data, std::size_t size, Image& out);
DecodeStatus DecodeJpeg(const std::uint8_t* data, std::size_t size, Image& out);
DecodeStatus DecodeDds(const std::uint8_t* data, std::size_t size, Image& out);

// DXT blocks: decode one 4 x 4 block into 16 B G R A pixels.
void DecodeDxtColourBlock(const std::uint8_t* block, bool allowTransparent, std::uint8_t* pixels);
void DecodeDxtBlock(PixelFormat format, const std::uint8_t* block, std::uint8_t* pixels);
// Bytes per 4 x 4 block: 8 for DXT1, 16 for DXT2 to DXT5, 0 for other formats.
std::uint32_t DxtBlockBytes(PixelFormat format);
bool IsDxt(PixelFormat format);

// Number of levels of a full mip chain down to 1 x 1.
std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height);

// Filters, as D3DX_FILTER_* values (low byte); kFilterDefault means box/triangle.
inline constexpr std::uint32_t kFilterNone = 1;
inline constexpr std::uint32_t kFilterPoint = 2;
inline constexpr std::uint32_t kFilterLinear = 3;
inline constexpr std::uint32_t kFilterTriangle = 4;
inline constexpr std::uint32_t kFilterBox = 5;
inline constexpr std::uint32_t kFilterDefault = 0xFFFFFFFFu;

// The next level down: each pixel the mean of its 2 x 2 parent block (a box filter), or its
// top-left parent with the point filters.
Surface HalveSurface(const Surface& source, std::uint32_t filter);
// Resamples to any size: area average (or nearest pixel with the point filters).
Surface ResizeSurface(const Surface& source, std::uint32_t width, std::uint32_t height, std::uint32_t filter);
// Pixels whose colour equals the key (0xAARRGGBB) become transparent black.
void ApplyColourKey(Surface& surface, std::uint32_t argb);

// The levels of one face of a texture of width x height with `levels` levels: level 0 is the
// face's top picture resampled with `filter` when the size differs; every further level is the
// file's own level where the file holds one of that size, else the level above halved with
// `mipFilter`.
std::vector<Surface> BuildLevels(const Image& image, std::uint32_t face, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t levels, std::uint32_t filter, std::uint32_t mipFilter);

// Writes a surface in a texture format. rowPitch is the distance between rows (for DXT
// formats: between rows of blocks). Returns false for a format it cannot write.
bool EncodeSurface(const Surface& surface, PixelFormat format, std::uint8_t* destination, std::size_t rowPitch);
// Bytes per pixel of an uncompressed format, 0 for DXT and unknown formats.
std::uint32_t BytesPerPixel(PixelFormat format);
bool HasAlpha(PixelFormat format);
// Bytes of one surface of that size in that format with rows packed tightly.
std::size_t SurfaceBytes(PixelFormat format, std::uint32_t width, std::uint32_t height);

}  // namespace d3dx8
