// The clean paint made from a skin: a small skin drawn here with a panel line, a vent,
// lettering in two colours, a second livery colour and a known decal.
#include <gtest/gtest.h>

#include <cmath>

#include "car_paint.h"
#include "shapes.h"

using namespace media;

namespace {

constexpr int kSize = 256;
const Colour kRed = Rgb(170, 20, 30);

void Fill(Image& image, int x0, int y0, int x1, int y1, Colour c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) image.at(x, y) = c;
}

// Red paint over the whole skin with:
//  - a long thin grey panel line across (row 40),
//  - a solid black vent (x 20..60, y 80..120),
//  - white lettering: five short bars (x 100..150, y 80..100),
//  - black lettering: small blocks too thin to be a vent (x 160..200, y 80..84 and 90..94),
//  - a white livery band (y 150..180),
//  - a known decal: a black block as solid as a vent (x 200..240, y 200..240).
Image Skin() {
  Image skin(kSize, kSize, kRed);
  Fill(skin, 10, 40, 246, 41, Rgb(30, 30, 30));
  Fill(skin, 20, 80, 60, 120, Rgb(10, 10, 10));
  for (int i = 0; i < 5; ++i) Fill(skin, 100 + i * 10, 80, 104 + i * 10, 100, Rgb(255, 255, 255));
  Fill(skin, 160, 80, 200, 84, Rgb(0, 0, 0));
  Fill(skin, 160, 90, 200, 94, Rgb(0, 0, 0));
  Fill(skin, 0, 150, kSize, 180, Rgb(250, 250, 250));
  Fill(skin, 200, 200, 240, 240, Rgb(5, 5, 5));
  return skin;
}

// The body covers the whole skin.
std::vector<UvTriangle> WholeSkin() {
  return {{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}}, {Vec2{0, 0}, Vec2{1, 1}, Vec2{0, 1}}};
}

float Value(const Image& paint, int x, int y) { return paint.at(x, y).r; }

}  // namespace

TEST(CarPaint, KeepsPanelLinesAndVentsDropsLetteringLiveryAndKnownDecals) {
  const Image skin = Skin();
  const std::vector<DecalArea> decals = {{200.0f / kSize, 200.0f / kSize, 240.0f / kSize, 240.0f / kSize, "block"}};
  const PaintAnalysis analysis = AnalysePaint(skin, WholeSkin(), decals);
  EXPECT_NEAR(analysis.paint.r, kRed.r, 0.02f);
  EXPECT_NEAR(analysis.paint.g, kRed.g, 0.02f);
  const Image paint = CleanPaint(skin, analysis);
  ASSERT_EQ(paint.width(), kSize);

  const float plain = Value(paint, 80, 20);
  EXPECT_GT(plain, 0.9f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Colour& c = paint.at(x, y);
      ASSERT_TRUE(c.r == c.g && c.g == c.b) << "grey at " << x << ", " << y;
    }
  EXPECT_LT(Value(paint, 128, 40), plain - 0.05f) << "the panel line stays";
  EXPECT_LT(Value(paint, 40, 100), 0.3f) << "the vent stays dark";
  struct Area {
    const char* what;
    int x0, y0, x1, y1;
  };
  for (const Area& area : {Area{"white lettering", 98, 78, 150, 102}, Area{"black lettering", 158, 78, 202, 96},
                           Area{"livery band", 10, 146, 246, 184}, Area{"known decal", 196, 196, 244, 244}}) {
    float worst = 0;
    for (int y = area.y0; y < area.y1; ++y)
      for (int x = area.x0; x < area.x1; ++x) worst = std::max(worst, std::fabs(Value(paint, x, y) - plain));
    EXPECT_LT(worst, 0.02f) << area.what << " shows in the paint";
  }
}

TEST(CarPaint, PaintColourIsTheOneUnderTheBody) {
  // The body maps only the left half, which is blue; the right half (red) is larger elsewhere.
  Image skin(kSize, kSize, kRed);
  Fill(skin, 0, 0, 100, kSize, Rgb(20, 40, 200));
  const std::vector<UvTriangle> left = {{Vec2{0, 0}, Vec2{0.35f, 0}, Vec2{0.35f, 1}},
                                        {Vec2{0, 0}, Vec2{0.35f, 1}, Vec2{0, 1}}};
  const PaintAnalysis analysis = AnalysePaint(skin, left, {});
  EXPECT_NEAR(analysis.paint.b, 200 / 255.0f, 0.02f);
  EXPECT_EQ(analysis.covered[10 * kSize + 10], 1);
  EXPECT_EQ(analysis.covered[10 * kSize + 200], 0);
}

TEST(CarPaint, SkinWithoutDecalsTakesThePaintColourThere) {
  const Image skin = Skin();
  const std::vector<DecalArea> decals = {{100.0f / kSize, 80.0f / kSize, 150.0f / kSize, 100.0f / kSize, "bars"}};
  const PaintAnalysis analysis = AnalysePaint(skin, WholeSkin(), decals);
  const Image clean = SkinWithoutDecals(skin, analysis, decals);
  EXPECT_NEAR(clean.at(100, 85).r, kRed.r, 0.02f);
  EXPECT_NEAR(clean.at(100, 85).g, kRed.g, 0.02f);
  EXPECT_EQ(clean.at(40, 100).r, skin.at(40, 100).r) << "outside the decals the skin stays";
}

TEST(CarPaint, DecalListRefusesMalformedLines) {
  const std::string path = ::testing::TempDir() + "/decals.txt";
  auto write = [&](const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
  };
  std::vector<DecalArea> areas;
  std::string error;
  write("# comment\ncar-a 0 0 512 1024 web address\ncar-b 10 10 20 20 number\n");
  ASSERT_TRUE(ReadDecalAreas(path, "car-a", areas, error)) << error;
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].right, 0.5f);
  EXPECT_EQ(areas[0].what, "web address");
  for (const char* bad : {"car-a 0 0 2000 10 x\n", "car-a 10 0 5 10 x\n", "car-a 0 0 ten 10 x\n"}) {
    write(bad);
    EXPECT_FALSE(ReadDecalAreas(path, "car-a", areas, error)) << bad;
  }
  EXPECT_FALSE(ReadDecalAreas(path + ".absent", "car-a", areas, error));
}
