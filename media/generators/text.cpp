/*
 * Wraps a FreeType library and one face, which the constructor creates and the destructor
 * releases. A Font whose face failed to open measures every text as zero width and draws nothing.
 * Measure, CapHeight and Draw each set the character size first, because the size is state held by
 * the shared face. They use 72 dpi so that the requested size is in pixels. Measure and Draw walk
 * the bytes of the text the same way, kerning with the previous glyph and then adding the advance,
 * and DrawCentred relies on that to offset by half the measured width.
 */
#include "text.h"

#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace media {

namespace {

FT_Face AsFace(void* face) { return static_cast<FT_Face>(face); }

// The kerning between two glyphs at the face's current size, in pixels; none before the first glyph.
float Kerning(FT_Face face, FT_UInt previous, FT_UInt index) {
  if (!previous || !FT_HAS_KERNING(face)) return 0;
  FT_Vector kerning;
  FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning);
  // FreeType reports kerning in 26.6 fixed point, so dividing by 64 gives pixels.
  return kerning.x / 64.0f;
}

}  // namespace

std::string FontPath(const std::string& fileName) { return "/usr/share/fonts/truetype/dejavu/" + fileName; }

// If FreeType cannot start, both pointers stay null. If only the face fails, the library is kept
// and the destructor frees it.
Font::Font(const std::string& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  library_ = library;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "cannot open font %s\n", path.c_str());
    return;
  }
  face_ = face;
}

Font::~Font() {
  if (face_) FT_Done_Face(AsFace(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

float Font::Measure(const std::string& text, float pixelSize) const {
  if (!face_) return 0;
  FT_Face face = AsFace(face_);
  // The size is passed in 26.6 fixed point: 12 pixels becomes 768.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72);
  float width = 0;
  FT_UInt previous = 0;
  for (unsigned char ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    width += Kerning(face, previous, index);
    // A glyph that fails to load adds its kerning but no advance.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x / 64.0f;
    previous = index;
  }
  return width;
}

float Font::CapHeight(float pixelSize) const {
  if (!face_) return pixelSize * 0.7f;
  FT_Face face = AsFace(face_);
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72);
  // Cap height is the top bearing of 'H'; without it, the fallback is 0.7 of the size.
  if (FT_Load_Char(face, 'H', FT_LOAD_DEFAULT) != 0) return pixelSize * 0.7f;
  return face->glyph->metrics.horiBearingY / 64.0f;
}

void Font::Draw(Image& image, const std::string& text, float x, float baseline, float pixelSize,
                const Colour& colour) const {
  if (!face_) return;
  FT_Face face = AsFace(face_);
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72);
  float penX = x;
  FT_UInt previous = 0;
  for (unsigned char ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    penX += Kerning(face, previous, index);
    previous = index;
    // Place the outline at the fractional pen position so spacing stays even.
    FT_Vector shift{static_cast<FT_Pos>(std::lround((penX - std::floor(penX)) * 64)),
                    static_cast<FT_Pos>(std::lround((std::ceil(baseline) - baseline) * 64))};
    FT_Set_Transform(face, nullptr, &shift);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = static_cast<int>(std::floor(penX)) + slot->bitmap_left;
    // bitmap_top counts upward from the baseline, so it is subtracted from the rounded-up baseline
    // row.
    const int top = static_cast<int>(std::ceil(baseline)) - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned col = 0; col < bitmap.width; ++col) {
        // pitch is the byte stride of a row, and each byte holds coverage from 0 to 255.
        const float coverage = bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
        if (coverage > 0) image.Blend(left + static_cast<int>(col), top + static_cast<int>(row), colour, coverage);
      }
    penX += slot->advance.x / 64.0f;
  }
  // Clears the shift so later glyph loads through this face are not offset.
  FT_Set_Transform(face, nullptr, nullptr);
}

void Font::DrawCentred(Image& image, const std::string& text, float centreX, float baseline, float pixelSize,
                       const Colour& colour) const {
  Draw(image, text, centreX - Measure(text, pixelSize) / 2, baseline, pixelSize, colour);
}

}  // namespace media
