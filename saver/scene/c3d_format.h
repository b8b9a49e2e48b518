// The C3D model format: markers, limits, the plain records the reader fills and the two vertex
// layouts of the model meshes. Portable: no Direct3D types.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kC3dMaterialSlots = 100;  // slot 0 is the default material
inline constexpr uint32_t kC3dMaxFileMaterials = kC3dMaterialSlots - 1;
inline constexpr int kC3dNameSize = 32;  // names hold at most 31 characters
inline constexpr size_t kC3dHeaderSize = 9;

inline constexpr uint16_t kC3dMeshMarker = 0xABCD;
inline constexpr uint16_t kC3dPositionMarker = 0x2FF2;
inline constexpr uint16_t kC3dTexCoordMarker = 0x2EE2;
inline constexpr uint16_t kC3dFaceMarker = 0x3FF3;
inline constexpr uint16_t kC3dMaterialIndexMarker = 0x1FF1;
inline constexpr uint16_t kC3dMaterialBlockMarker = 0x8777;

// Which geometry reader and which drawing a model uses.
enum C3dKind : int32_t { kC3dMap = 0, kC3dCar = 1 };

// Results of a model load.
enum C3dLoadResult : int32_t {
  kC3dLoaded = 0,
  kC3dNotExtracted = 1,
  kC3dBadMagic = 2,
  kC3dBadMaterials = 3,
  kC3dBadMesh = 4,
};

// One material slot as read from the file.
struct C3dMaterial {
  uint8_t hasTexture[2];
  char textureName[2][kC3dNameSize];
  float colour[4];   // red, green, blue, alpha as read; replaced by the body or window colour
  float diffuse[4];  // the Direct3D material's diffuse and ambient colour
  float power;       // 1 - reflectivity
};

// Car mesh vertex, FVF 0x112: position, normal, one coordinate set.
struct CarVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(CarVertex) == 32);
inline constexpr uint32_t kCarVertexFvf = 0x112;

// Map mesh vertex, FVF 0x302: position and two coordinate sets.
struct MapVertex {
  float x, y, z;
  float u1, v1;
  float u2, v2;
};
static_assert(sizeof(MapVertex) == 28);
inline constexpr uint32_t kMapVertexFvf = 0x302;

// The values of one mesh chunk that the model keeps.
struct C3dMeshInfo {
  char name[kC3dNameSize];
  int32_t faceCount;
  int32_t texCoordCount;
  int32_t positionCount;
  int32_t materialIndex;  // model slot, 0 = default
  uint8_t hasSecondUV;
};
