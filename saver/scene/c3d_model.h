// A C3D model on the Direct3D 8 device: its meshes in name order, each with its own vertex
// buffer, and up to 100 materials with their textures.
#pragma once
#include <d3dx8.h>

#include <cstdint>
#include <vector>

#include "archive_reader.h"
#include "c3d_reader.h"
#include "device_reset.h"

class C3dModel;

// One mesh chunk of a model: an unindexed triangle list of 3 x faceCount vertices.
class C3dMesh {
 public:
  // Draws a map mesh: unlit, base texture and an optional second texture on the second set.
  int32_t DrawMap(const C3dModel& model);
  // Draws a car mesh with its material colour (through the car shader when there is one) and
  // the environment map blended in by the material's reflectivity.
  int32_t DrawCar(const C3dModel& model, IDirect3DBaseTexture8* environment, DWORD carShader);

  IDirect3DDevice8* device = nullptr;
  C3dMesh* next = nullptr;
  C3dMesh* prev = nullptr;
  char name[kC3dNameSize] = {};
  int32_t faceCount = 0;
  int32_t positionCount = 0;
  int32_t texCoordCount = 0;
  int32_t materialIndex = 0;
  uint8_t hasSecondUV = 0;
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  // A map mesh's vertices, kept to make its default-pool buffer again after a device reset.
  std::vector<MapVertex> mapVertices;
};

class C3dModel : private C3dModelBuilder, public DeviceResetListener {
 public:
  C3dModel() = default;
  ~C3dModel();
  C3dModel(const C3dModel&) = delete;
  C3dModel& operator=(const C3dModel&) = delete;

  // Reads the entry `entryName` of the archive as a model of `kind` (0 map, 1 car). Returns
  // 0 loaded, 1 not extracted, 2 not a C3D file, 3 material block failed, 4 mesh failed.
  int32_t Load(MemoryArchive* archive, const char* password, const char* entryName, IDirect3DDevice8* device,
               int32_t kind);
  // Every mesh but the first in name order.
  int32_t DrawRest(IDirect3DBaseTexture8* environment, DWORD carShader);
  // The first mesh in name order only.
  int32_t DrawFirst(IDirect3DBaseTexture8* environment, DWORD carShader);
  // Not used by the scene: moves the model, finds the first mesh named "ik...", does nothing.
  void SetPosition(float x, float y, float z);
  int32_t FindIkMeshName(MemoryArchive* archive, const char* password, const char* entryName, char (&name)[64]);
  void NoOp() {}

  // Map meshes live in the default pool: released before a device reset, made again after it.
  void OnDeviceLost() override;
  void OnDeviceReset(IDirect3DDevice8* resetDevice) override;

  IDirect3DDevice8* device = nullptr;
  D3DXMATRIX world{};
  D3DMATERIAL8 materials[kC3dMaterialSlots] = {};
  C3dMaterial materialInfo[kC3dMaterialSlots] = {};
  IDirect3DTexture8* textures[kC3dMaterialSlots][2] = {};
  int32_t kind = kC3dMap;
  float bodyColour[4] = {};
  float windowColour[4] = {};
  C3dMesh* head = nullptr;

 private:
  bool LoadTexture(int material, int textureSlot, const char* name, int sharedFrom) override;
  void MaterialsRead(int materialCount) override;
  bool AddMesh(const C3dMeshInfo& info, const C3dMeshGeometry& geometry) override;
  void DrawMesh(C3dMesh* mesh, IDirect3DBaseTexture8* environment, DWORD carShader);

  // The archive of the load in progress, for the textures its materials name.
  MemoryArchive* loadArchive_ = nullptr;
  const char* loadPassword_ = nullptr;
  bool listening_ = false;
};

// Makes (or makes again) a map mesh's default-pool vertex buffer from its kept vertices.
HRESULT CreateMapVertexBuffer(IDirect3DDevice8* device, C3dMesh& mesh);
