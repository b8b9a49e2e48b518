// Access to the built content for the tests: archive files read whole, entries extracted with
// the saver's archive reader, models read with the saver's C3D reader, pictures decoded with
// the saver's D3DX layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <d3dx8/image.h>

#include "archive_reader.h"
#include "c3d_reader.h"

std::string ContentPath(const std::string& name);  // inside the content build folder

class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path);
  bool loaded() const { return !bytes_.empty(); }
  // The entry's bytes, or false when the archive reader gives nothing.
  bool Extract(const std::string& name, const char* password, std::vector<std::uint8_t>& out);
  struct Entry {
    std::string name;
    std::uint32_t packedSize, unpackedSize;
    std::uint8_t version, method;
  };
  std::vector<Entry> List();

 private:
  std::vector<std::uint8_t> bytes_;
  MemoryArchive view_{};
};

bool DecodePicture(const std::vector<std::uint8_t>& bytes, d3dx8::Image& image);

struct LoadedMesh {
  C3dMeshInfo info{};
  std::vector<CarVertex> car;
  std::vector<MapVertex> map;
};

struct LoadedModel {
  C3dLoadResult result = kC3dBadMagic;
  std::vector<LoadedMesh> meshes;  // in the saver's drawing order: by name, byte-wise, stable
  C3dMaterial materials[kC3dMaterialSlots]{};
  int materialCount = 0;
  std::vector<std::string> missingTextures;  // named by the model, not extractable or not decodable
  std::vector<std::string> textures;         // every texture the model loads (not shared)
};

// Reads `entry` of the archive as the scene loading does, loading every texture it names from
// the same archive with the same password.
LoadedModel LoadModel(ArchiveFile& archive, const std::string& entry, const char* password, C3dKind kind,
                      const C3dCarColours& colours);

const LoadedMesh* FindMesh(const LoadedModel& model, const std::string& name);

// What cameras see of a car: a grid of parallel rays from each side, from the front, the back
// and above. Each ray's first face (glass, whose meshes begin with "wind" or "lens", let
// through) and whether that face runs counter-clockwise on the screen, as the normal pass,
// which culls clockwise faces, needs a face seen from outside to run.
struct CarSight {
  const LoadedMesh* mesh;
  std::size_t corner;  // first vertex of the face
  bool facesCamera;
};
std::vector<CarSight> LookAtCar(const LoadedModel& model);

// The name of a per-car test case: the car file's name without its extension, letters and
// digits only.
std::string CarFileTestName(int car);
