// The body paint of a car made from the skin of its source model: the skin's own colours,
// lettering, numbers, logos and livery go; panel lines and the dark vents and grilles stay.
// The result multiplies the body colour the user picks, so plain paint is nearly white.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "c3d.h"
#include "image.h"

namespace media {

using UvTriangle = std::array<Vec2, 3>;  // texture coordinates as the model holds them (v up)

struct PaintAnalysis {
  Colour paint;                       // the skin's own paint colour (most common under the body)
  std::vector<std::uint8_t> covered;  // per texel: 1 where a body triangle maps
  std::vector<std::uint8_t> kept;     // per texel: 1 panel line, 2 vent or grille, 0 plain paint
};

// A known decal of a source skin: a rectangle in fractions of the picture (right and bottom
// exclusive).
struct DecalArea {
  float left = 0, top = 0, right = 0, bottom = 0;
  std::string what;
};

// The decal list (media/car_decals.txt): the areas listed for one source model. False with a
// reason when the file cannot be read or a line is malformed.
bool ReadDecalAreas(const std::string& path, const std::string& model, std::vector<DecalArea>& areas,
                    std::string& error);

// Texel bounds [x0, x1) x [y0, y1) of an area in a picture of the given size, grown by `margin`
// texels and clamped to the picture.
struct TexelBox {
  int x0, y0, x1, y1;
};
TexelBox TexelsOf(const DecalArea& area, int width, int height, int margin);

// Looks the skin over: which texels the body covers, its paint colour, and the detail to keep.
// Nothing is kept inside the known decals (with a margin for their soft edges).
PaintAnalysis AnalysePaint(const Image& skin, const std::vector<UvTriangle>& body,
                           const std::vector<DecalArea>& decals);

// The skin with its known decals painted over in the skin's own paint colour, for the parts
// that keep the skin's colours.
Image SkinWithoutDecals(const Image& skin, const PaintAnalysis& analysis, const std::vector<DecalArea>& decals);

// The neutral paint picture of the same size as the skin.
Image CleanPaint(const Image& skin, const PaintAnalysis& analysis);

// Value of plain paint in the picture.
inline constexpr float kPlainPaint = 0.96f;

}  // namespace media
