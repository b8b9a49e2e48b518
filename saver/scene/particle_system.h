// A particle system on the Direct3D 8 device: the pool's quads in one managed vertex buffer,
// rewritten and drawn with one call.
#pragma once
#include <d3dx8.h>

#include <vector>

#include "particle_pool.h"

class ParticleSystem : public ParticlePool {
 public:
  // Fills the quad, sizes the vertex buffer by `count` (kept within 1..250), loads the texture
  // file when one is named, and resets the pool. Returns 0 or the failing call's result.
  int32_t Create(IDirect3DDevice8* device, const char* textureFile, float newGravity);
  // Draws every active particle in the frame of `billboard` moved to the emitter. Nothing is
  // drawn when Create could not make the vertex buffer or no particle is active.
  int32_t Draw(IDirect3DDevice8* device, D3DXMATRIX billboard);

  IDirect3DTexture8* texture;
  IDirect3DVertexBuffer8* vertexBuffer;
  int32_t bufferParticles;  // the particles the vertex buffer holds

 private:
  // The vertices of this draw, and those the buffer holds: a buffer that holds the vertices
  // of this draw already (the flare drawn at each lamp, a pool that did not move) is not
  // written again, since every lock of a buffer the device still draws from waits for it.
  std::vector<ParticleVertex> vertices_;
  std::vector<ParticleVertex> written_;
  int writtenActive_ = -1;
};
