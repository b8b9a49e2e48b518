// Reader of C3D model files held in memory. It validates every count, index, name and section
// against the buffer and hands the model's parts to a builder: textures as the material block
// names them, then each mesh chunk with its geometry ready to be written into a vertex buffer.
// Portable: the Direct3D side lives in the builder.
#pragma once
#include <cstddef>
#include <cstdint>

#include "c3d_format.h"

// The validated sections of one mesh chunk. It writes the chunk's unindexed triangle list:
// vertex 3i + c is corner c of face i.
class C3dMeshGeometry {
 public:
  C3dMeshGeometry(const uint8_t* positions, const uint8_t* texCoords, const uint8_t* secondTexCoords,
                  const uint8_t* faces, uint32_t faceCount, size_t faceStride, bool hasSecondSet)
      : positions_(positions),
        texCoords_(texCoords),
        secondTexCoords_(secondTexCoords),
        faces_(faces),
        faceCount_(faceCount),
        faceStride_(faceStride),
        hasSecondSet_(hasSecondSet) {}

  size_t VertexCount() const { return size_t{faceCount_} * 3; }
  // Car vertices: position, face normal smoothed over equal positions, (u, 1 - v).
  void WriteCar(CarVertex* out) const;
  // Map vertices: position, (u, 1 - v) of both sets; (0, 0) as the second set when absent.
  void WriteMap(MapVertex* out) const;

 private:
  const uint8_t* positions_;
  const uint8_t* texCoords_;
  const uint8_t* secondTexCoords_;
  const uint8_t* faces_;
  uint32_t faceCount_;
  size_t faceStride_;
  bool hasSecondSet_;
};

// Receives the parts of a model while it is read.
class C3dModelBuilder {
 public:
  virtual ~C3dModelBuilder() = default;
  // The texture of `material` in `textureSlot`. `sharedFrom` is the earlier material whose
  // texture of the same slot carries the same name (it is shared, nothing is loaded), or -1.
  // Returns false only when an image was found but no texture could be made of it.
  virtual bool LoadTexture(int material, int textureSlot, const char* name, int sharedFrom) = 0;
  // The material block has been read into the table.
  virtual void MaterialsRead(int materialCount) = 0;
  // One mesh chunk; returns false when its vertex buffer could not be made.
  virtual bool AddMesh(const C3dMeshInfo& info, const C3dMeshGeometry& geometry) = 0;
};

// The colours a car model gives to its body and window meshes (red, green, blue, alpha).
struct C3dCarColours {
  float body[4];
  float window[4];
};

// Reads a whole C3D file. The material table (slot 0 the default material) is filled in place;
// for a car the materials of the mesh "1body" and of the meshes named "wind..." take the
// colours. Returns kC3dBadMagic, kC3dBadMaterials, kC3dBadMesh or kC3dLoaded. Never reads
// outside [data, data + size).
C3dLoadResult ReadC3dModel(const uint8_t* data, size_t size, C3dKind kind, const C3dCarColours& colours,
                           C3dMaterial (&materials)[kC3dMaterialSlots], C3dModelBuilder& builder);

// The earlier material (0 .. material - 1) whose texture of `textureSlot` carries `name`, or -1.
int FindSharedTexture(const C3dMaterial* materials, int material, int textureSlot, const char* name);

struct D3DXVECTOR3;
// (c - a) x (b - a), not normalised. Not used by the reader, which takes (q1 - q0) x (q2 - q0).
D3DXVECTOR3 TriangleNormal(D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c);

// Which car colour a mesh of this name takes: 1 body, 2 window, 0 none.
int CarColourRoleOfMesh(const char* name);

// Smooths car normals in place, in vertex order: each vertex takes the normalised sum of its
// own normal and those of every other vertex at exactly the same position, earlier vertices
// contributing the normals they have already been given.
void SmoothCarNormals(CarVertex* vertices, size_t count);

// Inserts `node` into a doubly linked list ordered by name (byte-wise): before the first node
// whose name compares greater, after nodes with an equal name.
template <typename Node>
void InsertByName(Node*& head, Node* node);

#include "c3d_mesh_order.inl"
