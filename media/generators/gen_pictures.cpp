// Writes the flat pictures: loading picture, clock glyphs, help picture (archive 452), smoke
// and flare sprites (archive 453), the two program icons and the About picture (resources).
//   gen_pictures ARCHIVE_452_FOLDER ARCHIVE_453_FOLDER RESOURCE_FOLDER
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "image.h"
#include "noise.h"
#include "shapes.h"
#include "text.h"

using namespace media;

namespace {

constexpr float kPi = 3.14159265f;
const Colour kAccent = Rgb(232, 196, 64);  // the clock's amber, used as the product's accent

// One glyph of the clock: a bright character on black, filling the cell the overlay draws.
Image MakeGlyph(const Font& font, const std::string& text) {
  constexpr int kSize = 128;
  // The cell starts opaque black, so the JPEG glyph is bright-on-black with no transparency to
  // keep.
  Image mask(kSize, kSize, {0, 0, 0, 1});
  const float capHeight = 94;
  // Picks the font size whose cap height comes out at 94 px, treating CapHeight(100)/100 as cap
  // height per unit of size; if CapHeight(100) were 73, the size would be 94 / 0.73 ≈ 128.8.
  const float pixelSize = capHeight / (font.CapHeight(100) / 100);
  // The widest a glyph may be: 0.76 × 128 ≈ 97.3 px; anything wider goes through the squeeze
  // below.
  const float maxWidth = kSize * 0.76f;
  const float width = font.Measure(text, pixelSize);
  // Centres the cap height vertically: with caps of 94 px the baseline is (128 + 94) / 2 = 111,
  // leaving 17 px above and below.
  const float baseline = (kSize + font.CapHeight(pixelSize)) / 2;
  // The minus is drawn as a rounded bar rather than taken from the font; its box 28..100 × 57..73
  // sits near the cell's centre.
  if (text == "-") {
    FillShape(mask, RoundRect(28, 57, 100, 73, 4), Solid({1, 1, 1, 1}));
  } else if (width > maxWidth) {
    // Too wide for the slot (the M): set it at full height and narrow it.
    Image wide(kSize * 2, kSize, {0, 0, 0, 1});
    // Drawn centred at x = 128 on a canvas twice as wide, so a glyph wider than the cell is not
    // clipped before it is narrowed.
    font.DrawCentred(wide, text, kSize, baseline, pixelSize, {1, 1, 1, 1});
    // Each output column samples the wide canvas at an offset from its centre divided by squeeze
    // (below 1). For a width of 120, squeeze ≈ 0.81, and output x = 0 reads from about x = 49.2.
    // Only the horizontal axis is compressed; the height stays at 94 px.
    const float squeeze = maxWidth / width;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        mask.at(x, y) = wide.SampleClamped(kSize + (x + 0.5f - kSize / 2.0f) / squeeze - 0.5f, y);
  } else {
    font.DrawCentred(mask, text, kSize / 2.0f, baseline, pixelSize, {1, 1, 1, 1});
  }
  // A gentle fall of brightness from top to bottom gives the glyphs some depth.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The factor stays at 1 above y = 22 and falls linearly to 0.78 at y = 106 and below; at y =
      // 64 it is 0.89.
      const float k = 1.0f - 0.22f * std::clamp((y - 22.0f) / 84.0f, 0.0f, 1.0f);
      mask.at(x, y) = Scale(mask.at(x, y), k);
    }
  return mask;
}

// Dark panel with a soft vertical gradient and a fine border, used by the help and About pictures.
void PaintPanel(Image& image, float border) {
  const float h = static_cast<float>(image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.at(x, y) = Mix(Rgb(26, 34, 52), Rgb(8, 11, 18), y / h);
  const float w = static_cast<float>(image.width());
  FillShape(
      image,
      [&](float x, float y) {
        // The distance to the nearest image edge. The next line is negative only within 1 px of
        // the line lying border px inside the edge, which gives a frame about 2 px wide.
        const float d = std::min(std::min(x, w - x), std::min(y, h - y));
        return std::fabs(d - border) - 1.0f;
      },
      Solid(Rgb(120, 140, 170, 0.55f)));
}

Image MakeHelp(const Font& bold, const Font& regular) {
  Image image(512, 256);
  PaintPanel(image, 5);
  bold.Draw(image, "KEYS", 22, 40, 24, kAccent);
  // The subtitle starts after the measured width of "KEYS" plus a 14 px gap, so it follows the
  // title whatever the font's metrics.
  regular.Draw(image, "Orvanta 3D Halden", 22 + bold.Measure("KEYS", 24) + 14, 40, 20, Rgb(170, 182, 204));
  FillShape(image, RoundRect(20, 52, 492, 54, 1), Solid(Rgb(120, 140, 170, 0.6f)));
  struct Entry {
    const char* keys;
    const char* action;
  };
  const Entry entries[] = {
      {"H  F1", "Help on / off"}, {"T  F5", "Clock on / off"}, {"P", "Pause camera"}, {"M", "Music on / off"},
      {"Z  F11", "Next track"},   {"X  F9", "Previous track"}, {"S  F4", "Settings"}, {"Other keys", "Exit"},
  };
  const float rowHeight = 46, top = 70, columnWidth = 246;
  // The loop count matches the eight entries above; adding an entry needs this count and the
  // column layout changed too.
  for (int i = 0; i < 8; ++i) {
    // i / 4 picks the column and i % 4 the row; for i = 5 the key cap is at x = 266, y = 116.
    const float x = 20 + (i / 4) * columnWidth, y = top + (i % 4) * rowHeight;
    // The key cap is the label width plus 16 px of padding, but never narrower than 34 px, so
    // single letters get a square-ish cap.
    const float keyWidth = std::max(34.0f, bold.Measure(entries[i].keys, 20) + 16);
    FillShape(image, RoundRect(x, y, x + keyWidth, y + 32, 6),
              VerticalGradient(y, Rgb(250, 222, 110), y + 32, Rgb(196, 150, 36)));
    bold.DrawCentred(image, entries[i].keys, x + keyWidth / 2, y + 23, 20, Rgb(30, 24, 8));
    regular.Draw(image, entries[i].action, x + keyWidth + 9, y + 23, 19.5f, Rgb(236, 240, 248));
  }
  return image;
}

// The showroom's night-blue backdrop with a glow, used by the loading and About pictures.
void PaintBackdrop(Image& image, float glowX, float glowY, float glowRadius) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const float t = static_cast<float>(y) / image.height();
      Colour c = Mix(Rgb(14, 20, 34), Rgb(3, 4, 8), t);
      // Vertical distance is stretched by 1.6, so the glow is wider than tall; dividing by
      // glowRadius makes d = 1 at the radius.
      const float d = std::hypot(x - glowX, (y - glowY) * 1.6f) / glowRadius;
      // The glow falls as exp(-2d²): full at the centre, about 0.135 at the radius.
      c = Add(c, Scale(Rgb(60, 78, 120), std::exp(-d * d * 2.0f)));
      // Fine film grain keeps the large gradients from banding.
      c = Add(c, Scale({1, 1, 1, 1}, (HashNoise(x, y, 7) - 0.5f) * 0.012f));
      image.at(x, y) = c;
    }
}

// Side view of a sports car built from simple shapes, scaled to the given box.
void DrawCarSilhouette(Image& image, float x0, float y0, float width, const Colour& body, const Colour& glass) {
  // Shapes are laid out in a frame 100 units wide that X and Y map to pixels, so width sets the
  // whole car's scale.
  const float s = width / 100.0f;
  auto X = [&](float v) { return x0 + v * s; };
  auto Y = [&](float v) { return y0 + v * s; };
  FillShape(
      image,
      [&](float x, float y) {
        const float lower = RoundRect(X(2), Y(14), X(98), Y(28), 6 * s)(x, y);
        // Cabin: an ellipse cut by the body line.
        const float ex = (x - X(50)) / (30 * s), ey = (y - Y(17)) / (12 * s);
        // Roughly the distance to the unit ellipse, rescaled by 12·s so it is near pixel units
        // like the other shapes.
        const float cabin = (std::sqrt(ex * ex + ey * ey) - 1) * 12 * s;
        // max keeps only the ellipse part above y = Y(18), and min joins that cabin to the lower
        // body.
        return std::min(lower, std::max(cabin, y - Y(18)));
      },
      VerticalGradient(Y(6), Mix(body, {1, 1, 1, 1}, 0.35f), Y(28), Scale(body, 0.55f)));
  FillShape(
      image,
      [&](float x, float y) {
        const float ex = (x - X(51)) / (24 * s), ey = (y - Y(17.5f)) / (9 * s);
        // The window is a smaller ellipse cut off below Y(15.5), so it sits inside the cabin above
        // the body line.
        return std::max((std::sqrt(ex * ex + ey * ey) - 1) * 9 * s, y - Y(15.5f));
      },
      Solid(glass));
  // Each wheel is three concentric discs drawn in order: tyre, then rim, then hub, each painting
  // over the last.
  for (float cx : {22.0f, 78.0f}) {
    FillShape(image, Circle(X(cx), Y(28), 8.5f * s), Solid(Rgb(12, 12, 14)));
    FillShape(image, Circle(X(cx), Y(28), 5.2f * s),
              VerticalGradient(Y(23), Rgb(210, 214, 222), Y(33), Rgb(110, 116, 128)));
    FillShape(image, Circle(X(cx), Y(28), 1.6f * s), Solid(Rgb(60, 62, 70)));
  }
}

Image MakeLoader(const Font& bold, const Font& regular, const Font& light) {
  Image image(1024, 768);
  PaintBackdrop(image, 512, 420, 520);
  // Floor line with its reflection glow.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The floor line is at y = 520: a sharp band (exp(-d/3)) fading towards the sides by a
      // Gaussian of width 380 around x = 512.
      const float d = std::fabs(y - 520.0f);
      const float edge = std::exp(-std::pow((x - 512.0f) / 380.0f, 2.0f));
      image.at(x, y) = Add(image.at(x, y), Scale(Rgb(90, 120, 170), std::exp(-d / 3.0f) * 0.55f * edge));
      // Below the line a broader sheen fades over about 70 px, again weaker towards the sides.
      if (y > 520) image.at(x, y) = Add(image.at(x, y), Scale(Rgb(30, 40, 60), std::exp(-(y - 520.0f) / 70.0f) * edge));
    }
  // The car's x 332 and width 360 centre it at x = 512, the same centre as the title and floor
  // glow.
  DrawCarSilhouette(image, 332, 406, 360, Rgb(168, 20, 28), Rgb(30, 40, 56));
  // Its mirror image, faded into the floor.
  Image reflection(1024, 768, {0, 0, 0, 0});
  DrawCarSilhouette(reflection, 332, 406, 360, Rgb(168, 20, 28), Rgb(30, 40, 56));
  // Row y reads the mirrored row 1040 − y (y = 521 reads 519, y = 639 reads 401). The reflection
  // canvas is transparent, so only the car's own pixels blend in, with opacity 0.28 fading by
  // exp(-(y − 520)/40).
  for (int y = 521; y < 640; ++y)
    for (int x = 0; x < 1024; ++x) {
      const Colour& c = reflection.at(x, 2 * 520 - y);
      image.Blend(x, y, c, c.a * 0.28f * std::exp(-(y - 520.0f) / 40.0f));
    }
  const std::string title = "ORVANTA 3D";
  bold.DrawCentred(image, title, 512, 232, 96, {1, 1, 1, 1});
  light.DrawCentred(image, "H  A  L  D  E  N", 512, 300, 44, kAccent);
  // A thin rule 200 px wide under the subtitle, centred at x = 512.
  FillShape(image, RoundRect(412, 322, 612, 324, 1), Solid(Rgb(232, 196, 64, 0.7f)));
  regular.DrawCentred(image, "Loading the showroom ...", 512, 680, 24, Rgb(170, 182, 204));
  regular.DrawCentred(image, "Quillmark", 512, 730, 18, Rgb(110, 122, 146));
  return image;
}

Image MakeSmoke() {
  constexpr int kSize = 128;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      // r is 0 at the centre and 1 at the middle of each edge, so the squared falloff clears the
      // corners entirely.
      const float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
      const float falloff = std::clamp(1 - r, 0.0f, 1.0f);
      const float cloud = FractalNoise(u, v, 4, 4, 31);
      // Subtracting 0.05 before clamping makes the thinnest outer wisps fully transparent instead
      // of leaving a faint square.
      const float density = std::clamp(falloff * falloff * (0.55f + 0.9f * cloud) - 0.05f, 0.0f, 1.0f);
      const float shade = 0.78f + 0.22f * cloud;
      image.at(x, y) = {shade, shade, shade * 1.02f, std::min(1.0f, density * 1.1f)};
    }
  return image;
}

Image MakeFlare() {
  constexpr int kSize = 128;
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // dx and dy run from −1 to 1 across the sprite, so r = 1 touches the edge midpoints.
      const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      const float r = std::hypot(dx, dy);
      const float edge = std::clamp((1 - r) / 0.25f, 0.0f, 1.0f);  // nothing at the sprite's border
      const float core = std::exp(-r * r * 60.0f);
      const float glow = std::exp(-r * 5.0f) * 0.75f;
      // A faint ring peaking at r = 0.62, about 0.05 wide.
      const float halo = std::exp(-std::pow((r - 0.62f) / 0.05f, 2.0f)) * 0.10f;
      const float angle = std::atan2(dy, dx);
      // |cos 2θ|^60 is near 1 only close to 0°, 90°, 180° and 270°, giving four thin streaks along
      // the axes that shorten with r.
      const float streaks = std::pow(std::fabs(std::cos(angle * 2)), 60.0f) * std::exp(-r * 3.5f) * 0.45f;
      const float alpha = std::clamp((core + glow + halo + streaks) * edge, 0.0f, 1.0f);
      // white never drops below 0.55, so even the outer glow stays only slightly warm: green at
      // least 0.973, blue at least 0.91.
      const float white = std::clamp(core * 1.5f + 0.55f, 0.0f, 1.0f);
      image.at(x, y) = {1.0f, 0.94f + 0.06f * white, 0.80f + 0.2f * white, alpha};
    }
  return image;
}

// Icon art: a rounded tile with a car in profile; the configurator's carries a slider badge.
Image MakeIcon(int size, bool configurator) {
  // Drawn at four times the target size and shrunk at the end, which smooths the edges of small
  // icons.
  const int scale = 4;
  Image big(size * scale, size * scale, {0, 0, 0, 0});
  const float s = static_cast<float>(size * scale);
  const Colour top = configurator ? Rgb(70, 78, 92) : Rgb(40, 70, 130);
  const Colour bottom = configurator ? Rgb(24, 27, 34) : Rgb(10, 18, 40);
  FillShape(big, RoundRect(s * 0.03f, s * 0.03f, s * 0.97f, s * 0.97f, s * 0.2f), VerticalGradient(0, top, s, bottom),
            scale);
  FillShape(big, RoundRect(s * 0.1f, s * 0.72f, s * 0.9f, s * 0.735f, s * 0.007f), Solid(Rgb(140, 170, 220, 0.6f)),
            scale);
  DrawCarSilhouette(big, s * 0.1f, s * 0.405f, s * 0.8f, configurator ? Rgb(232, 196, 64) : Rgb(220, 40, 48),
                    Rgb(28, 36, 52));
  // The badge above the car is drawn only at 24 px and larger; the 16 px icons show the tile, rule
  // and car alone.
  if (configurator && size >= 24) {
    FillShape(big, RoundRect(s * 0.16f, s * 0.2f, s * 0.84f, s * 0.25f, s * 0.025f), Solid(Rgb(200, 208, 222)), scale);
    FillShape(big, Circle(s * 0.62f, s * 0.225f, s * 0.075f), Solid(Rgb(250, 250, 250)), scale);
    FillShape(big, Circle(s * 0.62f, s * 0.225f, s * 0.04f), Solid(Rgb(232, 196, 64)), scale);
  } else if (!configurator && size >= 24) {
    for (int i = 0; i < 3; ++i) {
      // Three lamp dots at 0.3, 0.5 and 0.7 of the width.
      const float cx = s * (0.3f + 0.2f * i);
      FillShape(big, Circle(cx, s * 0.2f, s * 0.045f), Solid(Rgb(255, 240, 180, 0.95f)), scale);
    }
  }
  return big.Resized(size, size);
}

Image MakeAbout(const Font& bold, const Font& regular, const Font& light) {
  Image image(169, 329);
  PaintBackdrop(image, 84, 190, 190);
  // A floor line at y = 220 across rows 218 to 221, strongest on row 220 and falling by exp(-|y −
  // 220|).
  for (int x = 0; x < 169; ++x)
    for (int y = 218; y < 222; ++y)
      image.at(x, y) = Add(image.at(x, y), Scale(Rgb(90, 120, 170), std::exp(-std::fabs(y - 220.0f)) * 0.6f));
  DrawCarSilhouette(image, 12, 180, 145, Rgb(168, 20, 28), Rgb(30, 40, 56));
  // The text is centred at 84.5, the middle of the 169 px width.
  bold.DrawCentred(image, "ORVANTA", 84.5f, 62, 26, {1, 1, 1, 1});
  bold.DrawCentred(image, "3D", 84.5f, 92, 26, {1, 1, 1, 1});
  light.DrawCentred(image, "H A L D E N", 84.5f, 122, 17, kAccent);
  FillShape(image, RoundRect(44, 134, 125, 135, 0.5f), Solid(Rgb(232, 196, 64, 0.7f)));
  regular.DrawCentred(image, "Screensaver", 84.5f, 156, 13, Rgb(190, 200, 218));
  regular.DrawCentred(image, "Version 2.30", 84.5f, 262, 12, Rgb(170, 182, 204));
  regular.DrawCentred(image, "Quillmark", 84.5f, 300, 13, Rgb(140, 152, 176));
  return image;
}

// Returns ok unchanged, so calls can be chained with &=; on failure it prints whatever name the
// caller passed, sometimes a full path and sometimes only the file name.
bool Write(bool ok, const std::string& path) {
  if (!ok) std::fprintf(stderr, "gen_pictures: failed to write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly three folders are required; a wrong count exits with 2, while later failures exit with
  // 1.
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_pictures ARCHIVE_452_FOLDER ARCHIVE_453_FOLDER RESOURCE_FOLDER\n");
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const std::string out = argv[1], sprites = argv[2], resources = argv[3];
  const Font bold(FontPath("DejaVuSans-Bold.ttf"));
  const Font regular(FontPath("DejaVuSans.ttf"));
  const Font light(FontPath("DejaVuSans-ExtraLight.ttf"));
  // If any font fails to load, nothing is written.
  if (!bold.ok() || !regular.ok() || !light.ok()) return 1;
  if (!MakeDirectories(out + "/DIGITS") || !MakeDirectories(out + "/NOTIF") || !MakeDirectories(sprites + "/TEXTURE") ||
      !MakeDirectories(resources))
    return 1;

  // Failures are collected with &=, so every remaining file is still attempted and the exit code
  // reports them together.
  bool ok = true;
  // The glyph set of the clock and frame counter, by their entry names.
  const std::pair<const char*, const char*> glyphs[] = {
      {"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"}, {"7", "7"},
      {"8", "8"}, {"9", "9"}, {"T", ":"}, {"Q", "-"}, {"A", "A"}, {"M", "M"}, {"P", "P"},
  };
  // The file name uses the first string and the drawn text the second; they differ only for ":"
  // (T) and "-" (Q).
  for (const auto& [suffix, text] : glyphs) {
    const std::string path = out + "/DIGITS/DIGIT_" + suffix + ".JPG";
    ok &= Write(WriteJpeg(MakeGlyph(bold, text), path, 95), path);
  }
  ok &= Write(WriteJpeg(MakeHelp(bold, regular), out + "/NOTIF/HELP.JPG", 95), "HELP.JPG");
  ok &= Write(WriteJpeg(MakeLoader(bold, regular, light), out + "/NOTIF/LOADER.JPG", 92), "LOADER.JPG");
  ok &= Write(WritePng(MakeSmoke(), sprites + "/TEXTURE/SMOKE.PNG", true), "SMOKE.PNG");
  ok &= Write(WriteTga(MakeFlare(), sprites + "/TEXTURE/FLARE.TGA"), "FLARE.TGA");
  // Two icon files are written, each holding the five sizes 16, 24, 32, 48 and 64 px.
  for (const bool configurator : {false, true}) {
    std::vector<Image> sizes;
    for (int size : {16, 24, 32, 48, 64}) sizes.push_back(MakeIcon(size, configurator));
    const std::string path = resources + (configurator ? "/configurator.ico" : "/saver.ico");
    ok &= Write(WriteIco(sizes, path), path);
  }
  ok &= Write(WriteBmp24(MakeAbout(bold, regular, light), resources + "/about.bmp"), "about.bmp");
  std::printf("gen_pictures: %.2f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return ok ? 0 : 1;
}
