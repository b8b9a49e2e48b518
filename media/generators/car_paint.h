// The body paint of a car made from the skin of its source model: the skin's own colours,
// lettering, numbers, logos and livery go; panel lines and the dark vents and grilles stay.
// The result multiplies the body colour the user picks, so plain paint is nearly white.
#pragma once

#include <array>
#include <vector>

#include "c3d.h"
#include "image.h"

namespace media {

using UvTriangle = std::array<Vec2, 3>;  // texture coordinates as the model holds them (v up)

struct PaintAnalysis {
    Colour paint;                      // the skin's own paint colour (most common under the body)
    std::vector<std::uint8_t> covered;  // per texel: 1 where a body triangle maps
    std::vector<std::uint8_t> kept;     // per texel: 1 panel line, 2 vent or grille, 0 plain paint
};

// Looks the skin over: which texels the body covers, its paint colour, and the detail to keep.
PaintAnalysis AnalysePaint(const Image& skin, const std::vector<UvTriangle>& body);

// The neutral paint picture of the same size as the skin.
Image CleanPaint(const Image& skin, const PaintAnalysis& analysis);

// Value of plain paint in the picture.
inline constexpr float kPlainPaint = 0.96f;

}  // namespace media
