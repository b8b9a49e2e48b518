// RGBA pictures in memory and the file formats the content is shipped in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

Colour Mix(const Colour& a, const Colour& b, float t);
Colour Scale(const Colour& c, float k);
Colour Add(const Colour& a, const Colour& b);

// A picture of floating-point RGBA samples, row 0 at the top.
class Image {
 public:
  Image() = default;
  Image(int width, int height, Colour fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  Colour& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Colour& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Bilinear sample with wrapping texture coordinates (u right, v down, 0..1 over the picture).
  Colour Sample(float u, float v) const;
  // Bilinear sample clamped at the borders.
  Colour SampleClamped(float x, float y) const;

  // Source-over blend of a colour with its own alpha times coverage.
  void Blend(int x, int y, const Colour& c, float coverage);
  Image Resized(int width, int height) const;  // box filter down, bilinear up
  Image Halved() const;                        // 2x2 box filter (one mip step)
  void Blur(int radius);                       // separable box blur, three passes

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Colour> pixels_;
};

// Writers. Each returns false (with a message on stderr) when the file cannot be written.
bool WriteJpeg(const Image& image, const std::string& path, int quality);
bool WritePng(const Image& image, const std::string& path, bool withAlpha);
bool WriteTga(const Image& image, const std::string& path);    // 32-bit, uncompressed
bool WriteBmp24(const Image& image, const std::string& path);  // bottom-up BGR
// Cube map in DDS form, A8R8G8B8 with a full mip chain; faces in the order +X -X +Y -Y +Z -Z.
bool WriteDdsCube(const Image (&faces)[6], const std::string& path);
// Icon file with one 32-bit entry (XOR picture with alpha plus AND mask) per picture.
bool WriteIco(const std::vector<Image>& sizes, const std::string& path);

// Readers for the formats the generators take in.
bool ReadPng(const std::string& path, Image& image);
bool ReadJpeg(const std::string& path, Image& image);
bool ReadSgi(const std::string& path, Image& image);  // SGI .rgb/.rgba, plain or run-length
bool ReadTga(const std::string& path, Image& image);  // 32-bit uncompressed, as WriteTga writes it

// The whole file; false when it cannot be opened.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes);
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool MakeDirectories(const std::string& path);

}  // namespace media
