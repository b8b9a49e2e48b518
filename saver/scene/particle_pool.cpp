// The state of a particle system.
#include "particle_pool.h"

#include <cmath>
#include <limits>

namespace {
// Six vertices make the unit quad as two triangles, with corners at ±0.1 in the xy plane and
// texture coordinates of 0 or 1. WriteVertices scales each corner by the particle's size, so a
// particle of size 5 spans 1.0 units on each side.
constexpr ParticleVertex kBillboardTemplate[kVerticesPerParticle] = {
    {-0.1f, -0.1f, 0.0f, 0, 0.0f, 0.0f}, {-0.1f, 0.1f, 0.0f, 0, 0.0f, 1.0f}, {0.1f, -0.1f, 0.0f, 0, 1.0f, 0.0f},
    {0.1f, 0.1f, 0.0f, 0, 1.0f, 1.0f},   {0.1f, -0.1f, 0.0f, 0, 1.0f, 0.0f}, {-0.1f, 0.1f, 0.0f, 0, 0.0f, 1.0f},
};
}  // namespace

// NaN is the only value that is not equal to itself, so it gives 0. Converting a float outside the
// int32 range is undefined, so those values are clamped before the cast. For example, 3e9f gives
// INT32_MAX and -2.7f gives -2.
int32_t TruncateToInt(float value) {
  if (value != value) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A count of 0 or less gives one slot, and a count of 300 gives 250. Loops bounded by this value
// therefore never index past particles.
int ParticlePool::SlotCount() const {
  if (count < 1) return 1;
  if (count > kMaxParticles) return kMaxParticles;
  return count;
}

void ParticlePool::FillBillboardTemplate() {
  for (int i = 0; i < kVerticesPerParticle; ++i) billboardTemplate[i] = kBillboardTemplate[i];
}

// Only the slots below SlotCount are value-initialised, which sets active to 0. baseAlpha, count
// and emitterPosition keep their values.
void ParticlePool::Reset(float newGravity) {
  gravity = newGravity;
  fadeRate = 1;
  colourRed = 255;
  colourGreen = 255;
  colourBlue = 255;
  const int slots = SlotCount();
  for (int i = 0; i < slots; ++i) particles[i] = Particle{};
}

void ParticlePool::Emit(const D3DXVECTOR3& start, const D3DXVECTOR3& startVelocity, float startSize, float startAge) {
  const int slots = SlotCount();
  for (int i = 0; i < slots; ++i) {
    Particle& particle = particles[i];
    if (particle.active != 0) continue;
    particle.active = 1;
    particle.origin = start;
    particle.velocity = startVelocity;
    particle.speed = D3DXVec3Length(&startVelocity);
    particle.baseSize = startSize;
    particle.age = startAge;
    // The alpha at emission uses a factor of 100 rather than fadeRate. For example, baseAlpha 200,
    // startAge 0.5 and speed 1.2 give 200 - 60 = 140.
    particle.alpha = TruncateToInt(static_cast<float>(baseAlpha) - startAge * particle.speed * 100.0f);
    return;
  }
}

void ParticlePool::Update(float step) {
  const int slots = SlotCount();
  for (int i = 0; i < slots; ++i) {
    Particle& particle = particles[i];
    if (particle.active == 0) continue;
    particle.age += step;
    // Alpha falls linearly with age times emission speed times fadeRate. For smoke with baseAlpha
    // 200, fadeRate 120 and speed 1.5, alpha is 200 - 180·age, which goes below zero after age
    // 1.11.
    const int32_t alpha =
        TruncateToInt(static_cast<float>(baseAlpha) - particle.age * particle.speed * static_cast<float>(fadeRate));
    // A faded particle stays active and restarts at its origin with age 0 and full alpha, so a
    // pool never empties on its own.
    if (alpha < 0) {
      particle.position = particle.origin;
      particle.age = 0.0f;
      particle.size = particle.baseSize;
      particle.alpha = baseAlpha;
      continue;
    }
    // Motion is linear from the origin, with gravity pulling y down by age²·gravity/2. Size grows
    // by four base sizes per unit of age: base size 1 at age 0.5 gives 3.
    particle.position = particle.origin + particle.velocity * particle.age;
    particle.position.y -= particle.age * particle.age * gravity / 2.0f;
    particle.size = particle.baseSize + particle.baseSize * particle.age * 4.0f;
    particle.alpha = alpha;
  }
}

int ParticlePool::WriteVertices(ParticleVertex* out, int capacity) const {
  const uint32_t colourBits = (static_cast<uint32_t>(colourRed & 0xFF) << 16) |
                              (static_cast<uint32_t>(colourGreen & 0xFF) << 8) |
                              static_cast<uint32_t>(colourBlue & 0xFF);
  int written = 0;
  for (int i = 0; i < kMaxParticles && written < capacity; ++i) {
    const Particle& particle = particles[i];
    if (particle.active == 0) continue;
    // Colours are packed as alpha, red, green, blue from the top byte down, using the low eight
    // bits of each channel.
    const uint32_t colour = (static_cast<uint32_t>(particle.alpha & 0xFF) << 24) | colourBits;
    // Quads are packed in slot order with no gaps for inactive slots, so out must hold capacity ×
    // 6 vertices.
    ParticleVertex* quad = out + written * kVerticesPerParticle;
    for (int k = 0; k < kVerticesPerParticle; ++k) {
      const ParticleVertex& corner = billboardTemplate[k];
      quad[k].x = particle.size * corner.x + particle.position.x;
      quad[k].y = particle.size * corner.y + particle.position.y;
      quad[k].z = particle.size * corner.z + particle.position.z;
      quad[k].colour = colour;
      quad[k].u = corner.u;
      quad[k].v = corner.v;
    }
    ++written;
  }
  return written;
}
