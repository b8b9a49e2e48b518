// The state of a particle system: a pool of camera-facing quads that rise from an emitter, grow,
// fade and restart. Portable; the Direct3D side (vertex buffer, texture, drawing) is
// ParticleSystem.
#pragma once
#include <cstdint>

#include "d3dx8/d3dx_math.h"

inline constexpr int kMaxParticles = 250;

struct Particle {
  D3DXVECTOR3 origin;    // start, relative to the emitter
  D3DXVECTOR3 position;  // current, relative to the emitter
  D3DXVECTOR3 velocity;
  uint8_t active;
  float age;
  float size;
  float baseSize;
  float speed;  // length of velocity at emission
  int32_t alpha;
};

// Vertex of the particle quads, FVF 0x142: position, colour, one coordinate set.
struct ParticleVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(ParticleVertex) == 24);
inline constexpr uint32_t kParticleVertexFvf = 0x142;
inline constexpr int kVerticesPerParticle = 6;

class ParticlePool {
 public:
  // The pool's slot count kept within 1..250.
  int SlotCount() const;
  // Fills the unit quad that every particle is drawn with.
  void FillBillboardTemplate();
  // Sets the gravity, fade rate 1 and white, and clears the slots.
  void Reset(float newGravity);
  // Starts one particle in the first free slot; nothing when every slot is in use.
  void Emit(const D3DXVECTOR3& start, const D3DXVECTOR3& startVelocity, float startSize, float startAge);
  // Ages and moves every active particle; a particle that has faded restarts at its origin.
  void Update(float step);
  // Writes six vertices for each active particle, in slot order, for at most `capacity`
  // particles; returns the number written.
  int WriteVertices(ParticleVertex* out, int capacity) const;

  Particle particles[kMaxParticles];
  int32_t fadeRate;
  int32_t count;
  ParticleVertex billboardTemplate[kVerticesPerParticle];
  float gravity;
  uint16_t baseAlpha;
  D3DXVECTOR3 emitterPosition;
  uint16_t colourRed;
  uint16_t colourGreen;
  uint16_t colourBlue;
};

// Truncation towards zero of a float into the int32 range (out-of-range values saturate).
int32_t TruncateToInt(float value);
