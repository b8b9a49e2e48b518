// The particle pool: emission, fading and restart, growth, gravity, vertex colours.
#include "particle_pool.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a value-initialised pool; count is assigned before FillBillboardTemplate and
// Reset(gravity) run, and baseAlpha and fadeRate are assigned after both.
std::unique_ptr<ParticlePool> MakePool(int count, uint16_t baseAlpha, int fadeRate, float gravity = 0.0f) {
  auto pool = std::make_unique<ParticlePool>();
  *pool = ParticlePool{};
  pool->count = count;
  pool->FillBillboardTemplate();
  pool->Reset(gravity);
  pool->baseAlpha = baseAlpha;
  pool->fadeRate = fadeRate;
  return pool;
}

TEST(ParticlePool, EmitTakesTheFirstFreeSlotUntilFull) {
  auto pool = MakePool(2, 200, 1);
  pool->Emit(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 1, 0), 1.0f, 0.5f);
  EXPECT_EQ(pool->particles[0].active, 1);
  EXPECT_EQ(pool->particles[0].alpha, 150);  // 200 - 0.5 x 1 x 100
  EXPECT_EQ(pool->particles[0].speed, 1.0f);
  EXPECT_EQ(pool->particles[0].size, 0.0f);  // set by the next update
  pool->Emit(D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(0, 2, 0), 2.0f, 0.0f);
  const Particle second = pool->particles[1];
  // Both slots are taken, so this third Emit finds no free slot: slot 1 keeps its origin and base
  // size 2, and slot 2, past count, stays inactive.
  pool->Emit(D3DXVECTOR3(7, 8, 9), D3DXVECTOR3(0, 3, 0), 3.0f, 0.0f);  // full: nothing changes
  EXPECT_EQ(pool->particles[1].origin, second.origin);
  EXPECT_EQ(pool->particles[1].baseSize, 2.0f);
  EXPECT_EQ(pool->particles[2].active, 0);
}

TEST(ParticlePool, CountIsKeptWithinItsRange) {
  // Counts of zero or below give one slot and counts above 250 give 250; 300 emits then activate
  // exactly that many slots.
  for (const auto& [count, slots] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{40, 40}, std::pair{250, 250},
                                     std::pair{251, 250}, std::pair{100000, 250}}) {
    auto pool = MakePool(count, 10, 1);
    EXPECT_EQ(pool->SlotCount(), slots) << count;
    for (int i = 0; i < 300; ++i) pool->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 1.0f, 0.0f);
    int active = 0;
    for (const Particle& p : pool->particles) active += p.active;
    EXPECT_EQ(active, slots) << count;
  }
}

TEST(ParticlePool, SmokeParticleFadesAndRestarts) {
  auto pool = MakePool(1, 200, 120);
  pool->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), 1.0f, 0.0f);
  // With velocity (0,1,0) and fadeRate 120, one time unit gives alpha 200 - 120 = 80, size 1 + 1 x
  // 1 x 4 = 5 and height 1.
  pool->Update(1.0f);
  const Particle& p = pool->particles[0];
  EXPECT_EQ(p.alpha, 80);
  EXPECT_FLOAT_EQ(p.size, 5.0f);
  EXPECT_FLOAT_EQ(p.position.y, 1.0f);
  pool->Update(0.67f);  // age 1.67: 200 - 200.4 = -0.4 truncates to 0, still alive
  EXPECT_EQ(p.alpha, 0);
  EXPECT_FLOAT_EQ(p.age, 1.67f);
  // When alpha would reach -1 the particle restarts in place: age 0, alpha back to baseAlpha, size
  // back to its base and position back to its origin.
  pool->Update(0.005f);  // age 1.675: -1, restart
  EXPECT_EQ(p.age, 0.0f);
  EXPECT_EQ(p.alpha, 200);
  EXPECT_EQ(p.size, 1.0f);
  EXPECT_EQ(p.position, D3DXVECTOR3(0, 0, 0));
}

TEST(ParticlePool, TruncationKeepsANearlyFadedParticle) {
  auto pool = MakePool(1, 200, 120);
  pool->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), 1.0f, 0.0f);
  // This age puts the fade at exactly -0.5, which truncates to 0, so the particle is kept rather
  // than restarted.
  pool->Update(200.5f / 120.0f);  // 200 - 200.5 = -0.5
  EXPECT_EQ(pool->particles[0].alpha, 0);
  EXPECT_GT(pool->particles[0].age, 1.6f);
}

TEST(ParticlePool, GravityPullsDownByHalfGTSquared) {
  auto pool = MakePool(2, 255, 1, 2.0f);
  pool->Emit(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0.5f, 0, 0), 1.0f, 0.0f);
  // After 3 time units x is 1 + 0.5 x 3, and y falls by gravity x t x t / 2 with no upward
  // velocity to offset it.
  pool->Update(3.0f);
  const Particle& p = pool->particles[0];
  EXPECT_FLOAT_EQ(p.position.x, 2.5f);
  EXPECT_FLOAT_EQ(p.position.y, -9.0f);  // 2 x 3 x 3 / 2
  auto straight = MakePool(1, 255, 1, 0.0f);
  straight->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0.2f, 1.0f, 0), 1.0f, 0.0f);
  straight->Update(0.5f);
  EXPECT_FLOAT_EQ(straight->particles[0].position.x, 0.1f);
  EXPECT_FLOAT_EQ(straight->particles[0].position.y, 0.5f);
}

TEST(ParticlePool, VerticesCarryTheTemplateSizeAndColour) {
  auto pool = MakePool(3, 60, 1);
  pool->colourRed = 231;
  pool->colourGreen = 227;
  pool->colourBlue = 130;
  pool->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 6.0f, 0.5f);
  pool->Update(0.02f);
  pool->baseAlpha = 200;
  pool->particles[0].alpha = 200;
  ParticleVertex vertices[3 * kVerticesPerParticle]{};
  ASSERT_EQ(pool->WriteVertices(vertices, 3), 1);
  // The expected word packs alpha 200, red 231, green 227 and blue 130, one byte each from the
  // high byte down.
  EXPECT_EQ(vertices[0].colour, 0xC8E7E382u);
  const float size = pool->particles[0].size;
  EXPECT_FLOAT_EQ(size, 6.0f + 6.0f * 0.52f * 4.0f);
  // Two triangles sharing the diagonal from (0.1, -0.1) to (-0.1, 0.1); each row is x and y as
  // fractions of the size, then u and v.
  const float expected[6][4] = {{-0.1f, -0.1f, 0, 0}, {-0.1f, 0.1f, 0, 1}, {0.1f, -0.1f, 1, 0},
                                {0.1f, 0.1f, 1, 1},   {0.1f, -0.1f, 1, 0}, {-0.1f, 0.1f, 0, 1}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(vertices[k].x, size * expected[k][0]) << k;
    EXPECT_FLOAT_EQ(vertices[k].y, size * expected[k][1]) << k;
    EXPECT_EQ(vertices[k].z, 0.0f);
    EXPECT_EQ(vertices[k].u, expected[k][2]);
    EXPECT_EQ(vertices[k].v, expected[k][3]);
  }
  // No active particle: nothing written; the capacity bounds the writing.
  auto empty = MakePool(3, 60, 1);
  EXPECT_EQ(empty->WriteVertices(vertices, 3), 0);
  // One slot is already active, so these emits fill the other two and the last finds the pool
  // full; a capacity of 2 then caps the three active particles.
  for (int i = 0; i < 3; ++i) pool->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 1.0f, 0.0f);
  EXPECT_EQ(pool->WriteVertices(vertices, 2), 2);
}

TEST(ParticlePool, FlareSetUpOfTheScene) {
  auto flare = MakePool(1, 60, 1);
  flare->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 6.0f, 0.5f);
  flare->Update(0.02f);
  // Speed 0: the flare never fades and never restarts.
  EXPECT_EQ(flare->particles[0].alpha, 60);
  // Zero velocity gives speed 0, so a thousand more time units still leave alpha at 60.
  for (int i = 0; i < 1000; ++i) flare->Update(1.0f);
  EXPECT_EQ(flare->particles[0].alpha, 60);
}

}  // namespace
