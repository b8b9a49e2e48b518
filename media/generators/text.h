// Text set with FreeType onto pictures.
#pragma once

#include <string>

#include "image.h"

namespace media {

class Font {
 public:
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool ok() const { return face_ != nullptr; }
  // Width in pixels of a line of ASCII text at the given pixel size.
  float Measure(const std::string& text, float pixelSize) const;
  // Height above the baseline of capital letters at the given pixel size.
  float CapHeight(float pixelSize) const;
  // Draws a line of text with its baseline at y, starting at x.
  void Draw(Image& image, const std::string& text, float x, float baseline, float pixelSize,
            const Colour& colour) const;
  void DrawCentred(Image& image, const std::string& text, float centreX, float baseline, float pixelSize,
                   const Colour& colour) const;

 private:
  void* library_ = nullptr;
  void* face_ = nullptr;
};

// The DejaVu fonts of the system.
std::string FontPath(const std::string& fileName);

}  // namespace media
