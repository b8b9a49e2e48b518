#include "car_paint.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace media {

namespace {

float Luminance(const Colour& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Grey-scale minimum or maximum over a square of the given radius, clamped at the borders.
std::vector<float> Extreme(const std::vector<float>& in, int w, int h, int radius, bool maximum) {
  auto pick = [maximum](float a, float b) { return maximum ? std::max(a, b) : std::min(a, b); };
  std::vector<float> rows(in.size()), out(in.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float v = in[y * w + x];
      for (int d = -radius; d <= radius; ++d) v = pick(v, in[y * w + std::clamp(x + d, 0, w - 1)]);
      rows[y * w + x] = v;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float v = rows[y * w + x];
      for (int d = -radius; d <= radius; ++d) v = pick(v, rows[std::clamp(y + d, 0, h - 1) * w + x]);
      out[y * w + x] = v;
    }
  return out;
}

std::vector<float> LuminanceOf(const Image& skin) {
  std::vector<float> luminance(static_cast<size_t>(skin.width()) * skin.height());
  for (int y = 0; y < skin.height(); ++y)
    for (int x = 0; x < skin.width(); ++x) luminance[y * skin.width() + x] = Luminance(skin.at(x, y));
  return luminance;
}

// The closing of the luminance over the width of a panel line: a thin dark line lies where it
// stands above the luminance.
std::vector<float> PanelLineClosing(const std::vector<float>& luminance, int w, int h) {
  const int thin = std::max(1, w / 256);
  return Extreme(Extreme(luminance, w, h, thin, true), w, h, thin, false);
}

// Fills the texels under a texture-space triangle (v up, wrapped into the picture).
void Cover(std::vector<std::uint8_t>& mask, int w, int h, const UvTriangle& t) {
  float px[3], py[3];
  const float du = std::floor(std::min({t[0].u, t[1].u, t[2].u})), dv = std::floor(std::min({t[0].v, t[1].v, t[2].v}));
  for (int k = 0; k < 3; ++k) {
    px[k] = (t[k].u - du) * w;
    py[k] = (1 - (t[k].v - dv)) * h;
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({px[0], px[1], px[2]}))) - 1);
  const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({px[0], px[1], px[2]}))) + 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({py[0], py[1], py[2]}))) - 1);
  const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({py[0], py[1], py[2]}))) + 1);
  const float area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
  if (std::fabs(area) < 1e-6f) return;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // A texel counts when any part of it is near the triangle: test its centre with a margin.
      const float cx = x + 0.5f, cy = y + 0.5f;
      bool inside = true;
      for (int k = 0; k < 3 && inside; ++k) {
        const int a = k, b = (k + 1) % 3;
        const float ex = px[b] - px[a], ey = py[b] - py[a];
        const float side = (ex * (cy - py[a]) - ey * (cx - px[a])) * (area > 0 ? 1 : -1);
        inside = side >= -0.75f * std::hypot(ex, ey);
      }
      if (inside) mask[y * w + x] = 1;
    }
}

// The soft edge of a decal, in texels of a 1024-texel skin.
constexpr int kDecalMargin = 4;

int MarginFor(int width) { return std::max(1, kDecalMargin * width / 1024); }

}  // namespace

bool ReadDecalAreas(const std::string& path, const std::string& model, std::vector<DecalArea>& areas,
                    std::string& error) {
  areas.clear();
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string source;
    int left, top, right, bottom;
    if (!(fields >> source >> left >> top >> right >> bottom) || left < 0 || top < 0 || right > 1024 || bottom > 1024 ||
        left >= right || top >= bottom) {
      error = path + ":" + std::to_string(number) + ": expected MODEL LEFT TOP RIGHT BOTTOM WHAT within 0..1024";
      return false;
    }
    if (source != model) continue;
    DecalArea area{left / 1024.0f, top / 1024.0f, right / 1024.0f, bottom / 1024.0f, {}};
    std::getline(fields >> std::ws, area.what);
    areas.push_back(area);
  }
  return true;
}

TexelBox TexelsOf(const DecalArea& area, int width, int height, int margin) {
  return {std::max(0, static_cast<int>(std::floor(area.left * width)) - margin),
          std::max(0, static_cast<int>(std::floor(area.top * height)) - margin),
          std::min(width, static_cast<int>(std::ceil(area.right * width)) + margin),
          std::min(height, static_cast<int>(std::ceil(area.bottom * height)) + margin)};
}

Image SkinWithoutDecals(const Image& skin, const PaintAnalysis& analysis, const std::vector<DecalArea>& decals) {
  Image clean = skin;
  for (const DecalArea& area : decals) {
    const TexelBox box = TexelsOf(area, skin.width(), skin.height(), MarginFor(skin.width()));
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) clean.at(x, y) = analysis.paint;
  }
  return clean;
}

PaintAnalysis AnalysePaint(const Image& skin, const std::vector<UvTriangle>& body,
                           const std::vector<DecalArea>& decals) {
  const int w = skin.width(), h = skin.height();
  PaintAnalysis result;
  result.covered.assign(static_cast<size_t>(w) * h, 0);
  for (const UvTriangle& t : body) Cover(result.covered, w, h, t);

  // The paint: the most common colour (to 5 bits a channel) under the body.
  std::map<int, std::pair<int, Colour>> bins;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!result.covered[y * w + x]) continue;
      const Colour& c = skin.at(x, y);
      auto q = [](float v) { return std::clamp(static_cast<int>(v * 31.99f), 0, 31); };
      auto& bin = bins[q(c.r) << 10 | q(c.g) << 5 | q(c.b)];
      ++bin.first;
      bin.second = Add(bin.second, c);
    }
  int best = -1;
  for (const auto& [key, bin] : bins)
    if (best < 0 || bin.first > bins[best].first) best = key;
  if (best >= 0) result.paint = Scale(bins[best].second, 1.0f / bins[best].first);
  const float paintLuminance = Luminance(result.paint);

  const std::vector<float> luminance = LuminanceOf(skin);
  std::vector<float> dark(luminance.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Colour& c = skin.at(x, y);
      const float l = luminance[y * w + x];
      const float chroma = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
      // Vents, grilles and openings are drawn near black and grey, well below the paint.
      dark[y * w + x] = l < 0.3f && chroma < 0.12f && l < paintLuminance - 0.15f ? 1.0f : 0.0f;
    }
  // Only solid dark areas are vents: an opening drops thin strokes (lettering) and small dots.
  const int solid = std::max(2, w / 160);
  const std::vector<float> vents = Extreme(Extreme(dark, w, h, solid, false), w, h, solid, true);

  // Panel lines: thin dark lines on a lighter ground, a closing's difference.
  const std::vector<float> closed = PanelLineClosing(luminance, w, h);
  std::vector<std::uint8_t> line(luminance.size(), 0);
  // A panel line lies on the paint; outlines of lettering and of a livery's other colours lie
  // on those colours.
  for (size_t i = 0; i < line.size(); ++i)
    line[i] = closed[i] - luminance[i] > 0.06f && vents[i] == 0 && std::fabs(closed[i] - paintLuminance) < 0.12f;
  // Lettering is made of short strokes: a line is kept only where its connected run spans a
  // good part of a panel.
  const int span = std::max(12, w / 20);
  result.kept.assign(luminance.size(), 0);
  std::vector<int> stack, members;
  std::vector<std::uint8_t> seen(line.size(), 0);
  for (int start = 0; start < w * h; ++start) {
    if (!line[start] || seen[start]) continue;
    members.clear();
    stack.assign(1, start);
    seen[start] = 1;
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      members.push_back(i);
      const int x = i % w, y = i / w;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const int j = ny * w + nx;
          if (line[j] && !seen[j]) seen[j] = 1, stack.push_back(j);
        }
    }
    // A long, thin run is a line; a compact cluster is lettering or a logo.
    const int extent = std::max(x1 - x0, y1 - y0) + 1;
    if (extent >= span && members.size() <= static_cast<size_t>(3 * extent))
      for (int i : members) result.kept[i] = 1;
  }
  for (size_t i = 0; i < vents.size(); ++i)
    if (vents[i] > 0) result.kept[i] = 2;
  for (const DecalArea& area : decals) {
    const TexelBox box = TexelsOf(area, w, h, MarginFor(w));
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) result.kept[y * w + x] = 0;
  }
  return result;
}

Image CleanPaint(const Image& skin, const PaintAnalysis& analysis) {
  const int w = skin.width(), h = skin.height();
  const std::vector<float> luminance = LuminanceOf(skin);
  const std::vector<float> closed = PanelLineClosing(luminance, w, h);
  Image paint(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      float v = kPlainPaint;
      if (analysis.kept[i] == 1) v = kPlainPaint - std::clamp((closed[i] - luminance[i]) * 2.5f, 0.0f, 0.45f);
      if (analysis.kept[i] == 2) v = 0.1f + 0.6f * luminance[i];
      paint.at(x, y) = {v, v, v, 1};
    }
  paint.Blur(1);
  return paint;
}

}  // namespace media
