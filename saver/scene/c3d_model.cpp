// Loading a C3D model onto the device.
#include "c3d_model.h"

#include <cstdlib>
#include <cstring>

namespace {

// Frees an extracted entry when it goes out of scope.
struct ExtractedEntry {
  unsigned char* data = nullptr;
  uint32_t size = 0;
  ~ExtractedEntry() { std::free(data); }
  // Success is a result of 1; the destructor frees data whether or not extraction succeeded.
  bool Extract(const char* name, MemoryArchive* archive, const char* password) {
    return ExtractArchiveEntry(&data, &size, name, archive, password) == 1;
  }
};

// Ambient copies diffuse; specular and emissive stay zero.
void FillMaterial(D3DMATERIAL8& material, const C3dMaterial& record) {
  material = D3DMATERIAL8{};
  material.Diffuse = {record.diffuse[0], record.diffuse[1], record.diffuse[2], record.diffuse[3]};
  material.Ambient = material.Diffuse;
  material.Power = record.power;
}

}  // namespace

// Only a model that registered unregisters, so a device reset cannot reach a destroyed model.
C3dModel::~C3dModel() {
  if (listening_) RemoveDeviceResetListener(this);
}

// Forgets earlier meshes, extracts the file and has ReadC3dModel parse it, passing the model
// itself to receive the results. loadArchive_ and loadPassword_ are set only during that call, so
// LoadTexture can extract images; both are cleared before any result is returned.
int32_t C3dModel::Load(MemoryArchive* archive, const char* password, const char* entryName,
                       IDirect3DDevice8* targetDevice, int32_t modelKind) {
  device = targetDevice;
  kind = modelKind;
  head = nullptr;
  ExtractedEntry file;
  if (!file.Extract(entryName, archive, password)) return kC3dNotExtracted;
  loadArchive_ = archive;
  loadPassword_ = password;
  C3dCarColours colours;
  std::memcpy(colours.body, bodyColour, sizeof(colours.body));
  std::memcpy(colours.window, windowColour, sizeof(colours.window));
  // Any kind other than car is read as a map.
  const C3dLoadResult result =
      ReadC3dModel(file.data, file.size, kind == kC3dCar ? kC3dCar : kC3dMap, colours, materialInfo, *this);
  loadArchive_ = nullptr;
  loadPassword_ = nullptr;
  if (result != kC3dLoaded) return result;
  D3DXMatrixTranslation(&world, 0.0f, 0.0f, 0.0f);
  // Only map models listen for resets, because their vertex buffers live in the default pool;
  // listening_ stops a reload from registering twice.
  if (kind == kC3dMap && !listening_) listening_ = AddDeviceResetListener(this);
  return kC3dLoaded;
}

// Returns false only when an extracted image cannot be made into a texture; a shared or missing
// texture counts as success.
bool C3dModel::LoadTexture(int material, int textureSlot, const char* name, int sharedFrom) {
  IDirect3DTexture8*& texture = textures[material][textureSlot];
  texture = nullptr;
  if (sharedFrom >= 0) {
    // The same texture object, without a reference of its own: nothing is ever released.
    texture = textures[sharedFrom][textureSlot];
    return true;
  }
  ExtractedEntry image;
  if (!image.Extract(name, loadArchive_, loadPassword_)) return true;  // missing: drawn untextured
  return SUCCEEDED(D3DXCreateTextureFromFileInMemory(device, image.data, image.size, &texture));
}

// Fills slots 0 through materialCount inclusive, the default slot plus each file material, so
// materialCount must not exceed kC3dMaxFileMaterials.
void C3dModel::MaterialsRead(int materialCount) {
  for (int m = 0; m <= materialCount; ++m) FillMaterial(materials[m], materialInfo[m]);
}

// A car mesh gets a write-only managed buffer filled in place. A map mesh keeps its vertices in
// mapVertices so its default-pool buffer can be rebuilt after a reset. On failure the mesh is
// freed and nothing is added to the list.
bool C3dModel::AddMesh(const C3dMeshInfo& info, const C3dMeshGeometry& geometry) {
  C3dMesh* mesh = new C3dMesh();
  mesh->device = device;
  std::memcpy(mesh->name, info.name, sizeof(mesh->name));
  mesh->faceCount = info.faceCount;
  mesh->positionCount = info.positionCount;
  mesh->texCoordCount = info.texCoordCount;
  mesh->materialIndex = info.materialIndex;
  mesh->hasSecondUV = info.hasSecondUV;
  bool made = false;
  if (kind == kC3dCar) {
    const UINT length = static_cast<UINT>(geometry.VertexCount() * sizeof(CarVertex));
    if (SUCCEEDED(device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, kCarVertexFvf, D3DPOOL_MANAGED,
                                             &mesh->vertexBuffer))) {
      BYTE* vertices = nullptr;
      if (SUCCEEDED(mesh->vertexBuffer->Lock(0, length, &vertices, 0))) {
        geometry.WriteCar(reinterpret_cast<CarVertex*>(vertices));
        mesh->vertexBuffer->Unlock();
        made = true;
      }
    }
  } else {
    mesh->mapVertices.resize(geometry.VertexCount());
    geometry.WriteMap(mesh->mapVertices.data());
    made = SUCCEEDED(CreateMapVertexBuffer(device, *mesh));
  }
  if (!made) {
    if (mesh->vertexBuffer != nullptr) mesh->vertexBuffer->Release();
    delete mesh;
    return false;
  }
  InsertByName(head, mesh);
  return true;
}

// Sets mesh.vertexBuffer only on success, so after a failed rebuild it stays null and DrawMesh
// skips the mesh.
HRESULT CreateMapVertexBuffer(IDirect3DDevice8* device, C3dMesh& mesh) {
  const UINT length = static_cast<UINT>(mesh.mapVertices.size() * sizeof(MapVertex));
  IDirect3DVertexBuffer8* buffer = nullptr;
  HRESULT result = device->CreateVertexBuffer(length, 0, kMapVertexFvf, D3DPOOL_DEFAULT, &buffer);
  if (FAILED(result)) return result;
  BYTE* vertices = nullptr;
  result = buffer->Lock(0, length, &vertices, 0);
  if (FAILED(result)) {
    buffer->Release();
    return result;
  }
  std::memcpy(vertices, mesh.mapVertices.data(), length);
  buffer->Unlock();
  mesh.vertexBuffer = buffer;
  return D3D_OK;
}

// Default-pool buffers must be released before the device can reset; the vertices stay in
// mapVertices for the rebuild.
void C3dModel::OnDeviceLost() {
  for (C3dMesh* mesh = head; mesh != nullptr; mesh = mesh->next) {
    if (mesh->vertexBuffer != nullptr) {
      mesh->vertexBuffer->Release();
      mesh->vertexBuffer = nullptr;
    }
  }
}

// Remakes each released buffer; a failure is ignored, and that mesh stays undrawn.
void C3dModel::OnDeviceReset(IDirect3DDevice8* resetDevice) {
  for (C3dMesh* mesh = head; mesh != nullptr; mesh = mesh->next) {
    if (mesh->vertexBuffer == nullptr) CreateMapVertexBuffer(resetDevice, *mesh);
  }
}

void C3dModel::SetPosition(float x, float y, float z) { D3DXMatrixTranslation(&world, x, y, z); }

// Walks the mesh chunk headers without reading geometry and copies into name the first mesh name
// that starts with ik, cut to 63 characters. name stays empty when there is no such mesh or the
// file does not start with C3D.
int32_t C3dModel::FindIkMeshName(MemoryArchive* archive, const char* password, const char* entryName,
                                 char (&name)[64]) {
  head = nullptr;  // the meshes are only forgotten
  name[0] = '\0';
  ExtractedEntry file;
  if (!file.Extract(entryName, archive, password)) return 0;
  if (file.size < kC3dHeaderSize || std::memcmp(file.data, "C3D", 3) != 0) return 0;
  size_t offset = kC3dHeaderSize;
  while (offset + 2 <= file.size) {
    uint16_t marker;
    // memcpy reads the marker without needing an aligned address.
    std::memcpy(&marker, file.data + offset, 2);
    if (marker != kC3dMeshMarker) break;
    offset += 2;
    const size_t nameStart = offset;
    while (offset < file.size && file.data[offset] != 0) ++offset;
    if (offset >= file.size) break;
    const size_t nameLength = offset - nameStart;
    ++offset;
    if (nameLength >= 2 && file.data[nameStart] == 'i' && file.data[nameStart + 1] == 'k') {
      std::memset(name, 0, sizeof(name));
      std::memcpy(name, file.data + nameStart, nameLength < sizeof(name) ? nameLength : sizeof(name) - 1);
      break;
    }
    // F, T, P, the second-set flag, then the next chunk's offset.
    if (offset + 17 > file.size) break;
    // The next chunk's offset is read 13 bytes past the name's terminator and is taken as an
    // offset from the file start.
    uint32_t nextChunk;
    std::memcpy(&nextChunk, file.data + offset + 13, 4);
    if (nextChunk <= nameStart) break;  // a chunk that points back would never end
    offset = nextChunk;
  }
  return 0;
}
