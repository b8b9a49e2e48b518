/*
 * Holds a floating-point RGBA image with sampling, blending, shrinking and blurring, plus readers
 * and writers for several picture formats. Colours are kept as floats meant to lie in 0..1; every
 * writer turns them into bytes through ToByte, which clamps and rounds. Writers build the whole
 * file in a byte vector, using little-endian Put16/Put32 and the BGRA order of PutBgra where the
 * format needs it, then hand it to WriteFile. PNG and JPEG go through libpng and libjpeg. The
 * readers replace the target Image only once the header has been accepted.
 */
#include "image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <jpeglib.h>
#include <png.h>

namespace media {

// Linear interpolation of all four channels, alpha included; t is not clamped, so t=0 gives a, t=1
// gives b, and values outside 0..1 extrapolate.
Colour Mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Scales colour only; alpha is kept as it is.
Colour Scale(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Sums are not clamped and can exceed 1 until ToByte clamps them; the result keeps the alpha of a.
Colour Add(const Colour& a, const Colour& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a}; }

Image::Image(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Integer coordinates hit pixel centres. Coordinates are clamped to the edge, then the four
// neighbours are mixed bilinearly: x=2.25 mixes pixels 2 and 3 with weight 0.25. On the last
// column x1 is clamped to x0, so the edge pixel is simply repeated.
Colour Image::SampleClamped(float x, float y) const {
  x = std::clamp(x, 0.0f, static_cast<float>(width_ - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(height_ - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const float fx = x - x0, fy = y - y0;
  return Mix(Mix(at(x0, y0), at(x1, y0), fx), Mix(at(x0, y1), at(x1, y1), fx), fy);
}

// Maps u,v so that pixel i covers (i+0.5)/width and tiles the picture. With width 4 and u=0,
// x=-0.5, floor is -1, which wraps to 3, and fx=0.5, so pixels 3 and 0 are mixed equally.
Colour Image::Sample(float u, float v) const {
  float x = u * width_ - 0.5f, y = v * height_ - 0.5f;
  const float fx = x - std::floor(x), fy = y - std::floor(y);
  // Plain % keeps the sign of a negative index, so n is added before a second modulo.
  auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
  const int x0 = wrap(static_cast<int>(std::floor(x)), width_), y0 = wrap(static_cast<int>(std::floor(y)), height_);
  const int x1 = (x0 + 1) % width_, y1 = (y0 + 1) % height_;
  return Mix(Mix(at(x0, y0), at(x1, y0), fx), Mix(at(x0, y1), at(x1, y1), fx), fy);
}

// Source-over compositing of non-premultiplied colour, with coverage scaling the source alpha.
// Example: a=0.5 over an opaque pixel gives outA=1 and r=0.5*c.r+0.5*d.r. Pixels outside the image
// are ignored, and when both alphas are 0 the pixel is left unchanged, which also avoids dividing
// by zero.
void Image::Blend(int x, int y, const Colour& c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  Colour& d = at(x, y);
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

// 2x2 box average; each side is at least 1. An odd last column or row is dropped (width 5 gives 2,
// reading columns 0..3), and the min calls let a 1-pixel side read its only pixel twice.
Image Image::Halved() const {
  Image out(std::max(1, width_ / 2), std::max(1, height_ / 2));
  for (int y = 0; y < out.height_; ++y)
    for (int x = 0; x < out.width_; ++x) {
      Colour s{0, 0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const Colour& p = at(std::min(2 * x + dx, width_ - 1), std::min(2 * y + dy, height_ - 1));
          s = {s.r + p.r, s.g + p.g, s.b + p.b, s.a + p.a};
        }
      out.at(x, y) = {s.r / 4, s.g / 4, s.b / 4, s.a / 4};
    }
  return out;
}

// Shrinks by repeated halving while the image is at least twice the target in both directions,
// then samples bilinearly from pixel centres. Halving first keeps bilinear sampling from skipping
// pixels. Example: 64 to 10 halves to 32, then 16, and samples with sx=1.6.
Image Image::Resized(int width, int height) const {
  Image current = *this;
  while (current.width_ >= 2 * width && current.height_ >= 2 * height) current = current.Halved();
  Image out(width, height);
  const float sx = static_cast<float>(current.width_) / width, sy = static_cast<float>(current.height_) / height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.at(x, y) = current.SampleClamped((x + 0.5f) * sx - 0.5f, (y + 0.5f) * sy - 0.5f);
  return out;
}

// Runs three rounds of a horizontal then a vertical box filter 2*radius+1 wide; repeated box
// filters approach a Gaussian blur. Near the edges n counts only the samples in range, so those
// sums are averaged over fewer pixels instead of pulling in black.
void Image::Blur(int radius) {
  if (radius <= 0) return;
  std::vector<Colour> line;
  auto pass = [&](int count, int length, auto get) {
    for (int i = 0; i < count; ++i) {
      // Each row or column is copied first, because writing back in place would feed already
      // blurred values into the following windows.
      line.assign(length, {});
      for (int j = 0; j < length; ++j) line[j] = get(i, j);
      for (int j = 0; j < length; ++j) {
        Colour s{0, 0, 0, 0};
        int n = 0;
        for (int k = std::max(0, j - radius); k <= std::min(length - 1, j + radius); ++k, ++n)
          s = {s.r + line[k].r, s.g + line[k].g, s.b + line[k].b, s.a + line[k].a};
        get(i, j) = {s.r / n, s.g / n, s.b / n, s.a / n};
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    pass(height_, width_, [&](int y, int x) -> Colour& { return at(x, y); });
    pass(width_, height_, [&](int x, int y) -> Colour& { return at(x, y); });
  }
}

namespace {

// Rounds to the nearest byte, with halves going up: 0.5 becomes 127.5, which rounds to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

void PutBgra(std::vector<std::uint8_t>& out, const Colour& c) {
  out.push_back(ToByte(c.b));
  out.push_back(ToByte(c.g));
  out.push_back(ToByte(c.r));
  out.push_back(ToByte(c.a));
}

// libpng calls the write callback, which appends its output to bytes. On any libpng error, control
// jumps back to the setjmp and an empty vector is returned, which WritePng treats as failure.
// Without withAlpha the alpha channel is dropped.
std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha) {
  std::vector<std::uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, image.width(), image.height(), 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  const int channels = withAlpha ? 4 : 3;
  std::vector<std::uint8_t> row(static_cast<size_t>(image.width()) * channels);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Colour& c = image.at(x, y);
      std::uint8_t* p = &row[static_cast<size_t>(x) * channels];
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      if (withAlpha) p[3] = ToByte(c.a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace

// Reads the whole file; false is returned only when the file cannot be opened.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Truncates any existing file; a failed write is reported on stderr and returns false.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// An existing folder is not an error for create_directories, so this succeeds when the path is
// already there.
bool MakeDirectories(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return !error;
}

bool WritePng(const Image& image, const std::string& path, bool withAlpha) {
  const std::vector<std::uint8_t> bytes = EncodePng(image, withAlpha);
  return !bytes.empty() && WriteFile(path, bytes);
}

// Compresses into a buffer that libjpeg allocates; it is copied into a vector and freed before
// writing. Alpha is dropped because only three components are written.
bool WriteJpeg(const Image& image, const std::string& path, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = image.width();
  cinfo.image_height = image.height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Setting every sampling factor to 1 turns off chroma subsampling; the defaults halve colour
  // resolution.
  if (quality >= 90) {
    // Full chroma resolution keeps coloured edges of text and glyphs clean.
    for (int i = 0; i < cinfo.num_components; ++i)
      cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  }
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<size_t>(image.width()) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < image.width(); ++x) {
      const Colour& c = image.at(x, y);
      row[3 * x] = ToByte(c.r);
      row[3 * x + 1] = ToByte(c.g);
      row[3 * x + 2] = ToByte(c.b);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return WriteFile(path, bytes);
}

// Writes an uncompressed true-colour TGA (image type 2) with an empty ID field, 32 bits per pixel
// and rows from the top, which matches what ReadTga accepts.
bool WriteTga(const Image& image, const std::string& path) {
  std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(out, image.width());
  Put16(out, image.height());
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, rows stored from the top
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) PutBgra(out, image.at(x, y));
  return WriteFile(path, out);
}

bool WriteBmp24(const Image& image, const std::string& path) {
  // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, so the stride is 16.
  const int stride = (image.width() * 3 + 3) & ~3;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(stride) * image.height();
  std::vector<std::uint8_t> out = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header that the pixels follow.
  Put32(out, 54 + dataSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, image.width());
  Put32(out, image.height());
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, dataSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // A positive height in the header means rows are stored bottom-up, so the loop starts at the
  // last row.
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      const Colour& c = image.at(x, y);
      out.push_back(ToByte(c.b));
      out.push_back(ToByte(c.g));
      out.push_back(ToByte(c.r));
    }
    for (int pad = image.width() * 3; pad < stride; ++pad) out.push_back(0);
  }
  return WriteFile(path, out);
}

// Writes an uncompressed 32-bit cube map with a full mip chain. The size is taken from face 0
// alone, so all six faces are expected to be square and of that size. Each face is written with
// all its levels, in array order, each level made by halving the previous one.
bool WriteDdsCube(const Image (&faces)[6], const std::string& path) {
  const int size = faces[0].width();
  int levels = 1;
  while ((size >> (levels - 1)) > 1) ++levels;
  std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
  Put32(out, 124);
  Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | 0x20000);  // caps, height, width, pitch, pixel format, mip count
  Put32(out, size);
  Put32(out, size);
  Put32(out, size * 4);
  Put32(out, 0);
  Put32(out, levels);
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  Put32(out, 32);    // pixel format size
  Put32(out, 0x41);  // RGB with alpha
  Put32(out, 0);
  Put32(out, 32);
  Put32(out, 0x00FF0000);
  Put32(out, 0x0000FF00);
  Put32(out, 0x000000FF);
  Put32(out, 0xFF000000);
  Put32(out, 0x1000 | 0x8 | 0x400000);  // texture, complex, mip map
  Put32(out, 0x200 | 0xFC00);           // cube map with all six faces
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  for (const Image& face : faces) {
    Image level = face;
    for (int l = 0; l < levels; ++l) {
      for (int y = 0; y < level.height(); ++y)
        for (int x = 0; x < level.width(); ++x) PutBgra(out, level.at(x, y));
      if (l + 1 < levels) level = level.Halved();
    }
  }
  return WriteFile(path, out);
}

// Each entry is a bitmap info header whose height is doubled to cover both the colour rows and the
// AND mask. Next come the bottom-up BGRA rows, then 1-bit mask rows. A directory of 6 bytes plus
// 16 per entry comes first, and the entries follow it in order.
bool WriteIco(const std::vector<Image>& sizes, const std::string& path) {
  std::vector<std::vector<std::uint8_t>> entries;
  for (const Image& image : sizes) {
    std::vector<std::uint8_t> e;
    const int w = image.width(), h = image.height();
    // Mask rows are padded to 32 bits: width 16 needs 4 bytes and width 48 needs 8.
    const int maskStride = ((w + 31) / 32) * 4;
    Put32(e, 40);
    Put32(e, w);
    Put32(e, h * 2);
    Put16(e, 1);
    Put16(e, 32);
    Put32(e, 0);
    Put32(e, w * h * 4 + maskStride * h);
    for (int i = 0; i < 4; ++i) Put32(e, 0);
    for (int y = h - 1; y >= 0; --y)
      for (int x = 0; x < w; ++x) PutBgra(e, image.at(x, y));
    for (int y = h - 1; y >= 0; --y) {
      std::vector<std::uint8_t> row(maskStride, 0);
      for (int x = 0; x < w; ++x)
        if (image.at(x, y).a < 0.5f / 255) row[x / 8] |= 0x80 >> (x % 8);
      e.insert(e.end(), row.begin(), row.end());
    }
    entries.push_back(std::move(e));
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(entries.size()));
  // The first image starts right after the directory; each later offset adds the sizes of the
  // entries before it.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // A size of 256 or more does not fit a byte and is stored as 0.
    out.push_back(sizes[i].width() >= 256 ? 0 : sizes[i].width());
    out.push_back(sizes[i].height() >= 256 ? 0 : sizes[i].height());
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(entries[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(entries[i].size());
  }
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return WriteFile(path, out);
}

// The simplified libpng API converts any PNG into 8-bit RGBA, which is then scaled into 0..1.
bool ReadPng(const std::string& path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return false;
  image = Image(png.width, png.height);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const std::uint8_t* p = &bytes[(static_cast<size_t>(y) * image.width() + x) * 4];
      image.at(x, y) = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
  return true;
}

// Output is forced to RGB and alpha is set to 1; scanlines are read one at a time into the row of
// the same index.
bool ReadJpeg(const std::string& path, Image& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  image = Image(cinfo.output_width, cinfo.output_height);
  std::vector<std::uint8_t> row(static_cast<size_t>(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < image.width(); ++x)
      image.at(x, y) = {row[3 * x] / 255.0f, row[3 * x + 1] / 255.0f, row[3 * x + 2] / 255.0f, 1.0f};
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return true;
}

// Reads SGI files with one byte per channel and at most four channels. Channels are stored as
// planes, each with rows bottom-up. With RLE, a table of big-endian 32-bit row offsets starts at
// 512, in channel-major order. The be16/be32 readers return 0 past the end of the data, and planes
// start filled with 255, so rows that decode short stay white and opaque.
bool ReadSgi(const std::string& path, Image& image) {
  std::vector<std::uint8_t> data;
  ReadFile(path, data);
  auto be16 = [&](size_t o) { return o + 2 <= data.size() ? (data[o] << 8) | data[o + 1] : 0; };
  auto be32 = [&](size_t o) -> std::uint32_t {
    return o + 4 <= data.size()
               ? (std::uint32_t(data[o]) << 24) | (data[o + 1] << 16) | (data[o + 2] << 8) | data[o + 3]
               : 0;
  };
  if (data.size() < 512 || be16(0) != 474) return false;
  const bool rle = data[2] == 1;
  const int bpc = data[3];
  // A channel count of 0 is treated as 1.
  const int width = be16(6), height = be16(8), channels = std::max(1, be16(10));
  if (bpc != 1 || width <= 0 || height <= 0 || channels > 4) return false;
  std::vector<std::uint8_t> planes(static_cast<size_t>(width) * height * channels, 255);
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = &planes[(static_cast<size_t>(c) * height + y) * width];
      if (!rle) {
        const size_t o = 512 + (static_cast<size_t>(c) * height + y) * width;
        if (o + width > data.size()) return false;
        std::memcpy(row, &data[o], width);
        continue;
      }
      const size_t tableIndex = static_cast<size_t>(c) * height + y;
      size_t o = be32(512 + 4 * tableIndex);
      int x = 0;
      // Each code holds a count in its low 7 bits, and a count of 0 ends the row. With the high
      // bit set, count bytes are copied literally; otherwise the next byte is repeated count
      // times. Bytes beyond the width are consumed but dropped.
      while (o < data.size()) {
        const std::uint8_t code = data[o++];
        const int count = code & 0x7F;
        if (count == 0) break;
        if (code & 0x80) {
          for (int i = 0; i < count && o < data.size(); ++i, ++o)
            if (x < width) row[x++] = data[o];
        } else {
          if (o >= data.size()) break;
          const std::uint8_t v = data[o++];
          for (int i = 0; i < count; ++i)
            if (x < width) row[x++] = v;
        }
      }
    }
  image = Image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto plane = [&](int c) {
        // SGI stores the bottom row first, so image row y reads plane row height-1-y.
        return planes[(static_cast<size_t>(c) * height + (height - 1 - y)) * width + x] / 255.0f;
      };
      Colour col;
      // One channel is grey, two are grey plus alpha, and four carry alpha; any other case is
      // opaque.
      if (channels >= 3)
        col = {plane(0), plane(1), plane(2), channels == 4 ? plane(3) : 1.0f};
      else
        col = {plane(0), plane(0), plane(0), channels == 2 ? plane(1) : 1.0f};
      image.at(x, y) = col;
    }
  return true;
}

bool ReadTga(const std::string& path, Image& image) {
  std::vector<std::uint8_t> b;
  // Only uncompressed true-colour data with 32 bits per pixel is accepted.
  if (!ReadFile(path, b) || b.size() < 18 || b[2] != 2 || b[16] != 32) return false;
  const int width = b[12] | (b[13] << 8), height = b[14] | (b[15] << 8);
  // Descriptor bit 0x20 marks rows stored from the top; otherwise rows are flipped while reading.
  const bool topDown = (b[17] & 0x20) != 0;
  // The pixels start after the 18-byte header and the ID field, whose length is in byte 0.
  const size_t start = 18 + b[0];
  if (b.size() < start + size_t(width) * height * 4) return false;
  image = Image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &b[start + (size_t(topDown ? y : height - 1 - y) * width + x) * 4];
      image.at(x, y) = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
    }
  return true;
}

}  // namespace media
