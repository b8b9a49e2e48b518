// Deterministic value noise for procedural textures.
#pragma once

#include <cmath>
#include <cstdint>

namespace media {

inline float HashNoise(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Smooth noise in 0..1 that repeats every `period` units in x and y.
inline float ValueNoise(float x, float y, int period, int seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) {
    return HashNoise(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Sum of octaves, each twice as fine; u and v in 0..1 tile seamlessly.
inline float FractalNoise(float u, float v, int basePeriod, int octaves, int seed) {
  float sum = 0, weight = 0, amplitude = 1;
  int period = basePeriod;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(u * period, v * period, period, seed + i) * amplitude;
    weight += amplitude;
    amplitude *= 0.5f;
    period *= 2;
  }
  return sum / weight;
}

}  // namespace media
