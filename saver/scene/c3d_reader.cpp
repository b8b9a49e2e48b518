// Reader of C3D model files held in memory.
#include "c3d_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "d3dx8/d3dx_math.h"

namespace {

// A read position inside the file. Every read is checked against the end; a failed read
// leaves the cursor failed and every later read fails too.
class ByteCursor {
 public:
  // An offset past the end fails the cursor at once, so a bad block offset taken from the header
  // makes the first read fail instead of reading outside the buffer.
  ByteCursor(const uint8_t* data, size_t size, size_t offset) : data_(data), size_(size), offset_(offset) {
    if (offset_ > size_) failed_ = true;
  }

  bool ok() const { return !failed_; }
  size_t offset() const { return offset_; }
  bool AtEnd() const { return offset_ == size_; }
  const uint8_t* here() const { return data_ + offset_; }

  // Copies `count` bytes as they lie in the file (little-endian fields).
  bool Read(void* destination, size_t count) {
    // Comparing against size_ - offset_ cannot overflow the way offset_ + count could; offset_
    // never exceeds size_ here, because the constructor fails the cursor otherwise.
    if (failed_ || count > size_ - offset_) return Fail();
    std::memcpy(destination, data_ + offset_, count);
    offset_ += count;
    return true;
  }
  // On a failed read the value stays 0, so callers check ok() before trusting what these helpers
  // return.
  uint8_t ReadByte() {
    uint8_t value = 0;
    Read(&value, 1);
    return value;
  }
  uint16_t ReadU16() {
    uint16_t value = 0;
    Read(&value, 2);
    return value;
  }
  uint32_t ReadU32() {
    uint32_t value = 0;
    Read(&value, 4);
    return value;
  }
  float ReadFloat() {
    float value = 0.0f;
    Read(&value, 4);
    return value;
  }
  // Steps over `count` records of `recordSize` bytes.
  bool Skip(uint64_t count, size_t recordSize) {
    if (failed_) return false;
    const uint64_t remaining = size_ - offset_;
    // Dividing instead of multiplying keeps count * recordSize from overflowing; with 100 bytes
    // left and 24-byte records, at most 4 records may be skipped. recordSize is never 0 at the
    // call sites (8, 12, 24 or 36).
    if (count > remaining / recordSize) return Fail();
    offset_ += static_cast<size_t>(count * recordSize);
    return true;
  }
  // A zero-ended name of at most kC3dNameSize - 1 characters.
  bool ReadName(char (&name)[kC3dNameSize]) {
    // The name is cleared first so that the stored characters are always zero-ended; at index
    // kC3dNameSize - 1 only a zero byte is accepted, which caps the name one short of the array.
    std::memset(name, 0, sizeof(name));
    for (int i = 0; i < kC3dNameSize; ++i) {
      if (failed_ || offset_ >= size_) return Fail();
      const char c = static_cast<char>(data_[offset_++]);
      if (c == '\0') return true;
      if (i == kC3dNameSize - 1) return Fail();
      name[i] = c;
    }
    return Fail();
  }
  // The ok() check stops the 0 that a failed read returns from matching a marker whose value is 0.
  bool ExpectMarker(uint16_t marker) { return ReadU16() == marker && ok(); }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  const uint8_t* data_;
  size_t size_;
  size_t offset_;
  bool failed_ = false;
};

// memcpy allows unaligned data and does no bounds check, so it is only called on ranges that Skip
// has already validated.
uint32_t LoadU32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

float LoadFloat(const uint8_t* at) {
  float value;
  std::memcpy(&value, at, 4);
  return value;
}

// All fields are reset, then the diffuse colour is set to opaque white (1, 1, 1, 1).
void SetDefaultMaterial(C3dMaterial& material) {
  material = C3dMaterial{};
  for (float& channel : material.diffuse) channel = 1.0f;
}

bool LoadMaterialTexture(ByteCursor& cursor, C3dMaterial* materials, int material, int slot, C3dModelBuilder& builder) {
  C3dMaterial& record = materials[material];
  // The name is stored in the record first, but FindSharedTexture only compares materials before
  // this one.
  if (!cursor.ReadName(record.textureName[slot])) return false;
  const int sharedFrom = FindSharedTexture(materials, material, slot, record.textureName[slot]);
  return builder.LoadTexture(material, slot, record.textureName[slot], sharedFrom);
}

// The material block; returns the number of file materials, or -1 when the block fails.
int ReadMaterials(const uint8_t* data, size_t size, uint32_t blockOffset, C3dMaterial* materials,
                  C3dModelBuilder& builder) {
  // Slot 0 is the default material on every path, including a failed block, and file materials
  // fill slots 1 to count.
  SetDefaultMaterial(materials[0]);
  ByteCursor cursor(data, size, blockOffset);
  if (!cursor.ExpectMarker(kC3dMaterialBlockMarker)) return -1;
  const uint32_t count = cursor.ReadU32();
  // The cap bounds the loop index m that addresses the table.
  if (!cursor.ok() || count > kC3dMaxFileMaterials) return -1;
  for (int m = 1; m <= static_cast<int>(count); ++m) {
    C3dMaterial& record = materials[m];
    record.hasTexture[0] = cursor.ReadByte();
    record.hasTexture[1] = 0;
    std::memset(record.textureName, 0, sizeof(record.textureName));
    if (!cursor.ok()) return -1;
    // The second texture flag is only in the file when the first texture is present; otherwise
    // slot 1 stays off.
    if (record.hasTexture[0] != 0) {
      if (!LoadMaterialTexture(cursor, materials, m, 0, builder)) return -1;
      record.hasTexture[1] = cursor.ReadByte();
      if (!cursor.ok()) return -1;
      if (record.hasTexture[1] != 0 && !LoadMaterialTexture(cursor, materials, m, 1, builder)) return -1;
    }
    // Five floats: three colour channels, alpha, and a value stored as 1 - value in power (0.25
    // gives 0.75).
    float values[5];
    if (!cursor.Read(values, sizeof(values))) return -1;
    const float alpha = values[3];
    for (int channel = 0; channel < 3; ++channel) {
      record.diffuse[channel] = values[channel];
      record.colour[channel] = values[channel];
    }
    record.diffuse[3] = alpha;
    record.colour[3] = alpha;
    record.power = 1.0f - values[4];
  }
  // The builder is told only after the whole block has been read without error.
  builder.MaterialsRead(static_cast<int>(count));
  return static_cast<int>(count);
}

// The material-index section: absent only at the very end of the file (the default material);
// an index past the file's materials, or negative, also selects the default material.
bool ReadMaterialIndex(ByteCursor& cursor, int materialCount, int32_t& materialIndex) {
  materialIndex = 0;
  if (cursor.AtEnd()) return true;
  if (!cursor.ExpectMarker(kC3dMaterialIndexMarker)) return false;
  const uint32_t index = cursor.ReadU32();
  if (!cursor.ok()) return false;
  // The file index is signed and counts from 0, while table slot 0 is the default material, hence
  // + 1; e.g. with 3 materials, file index 2 gives slot 3, 3 gives 4 and falls back to 0, and -1
  // gives 0. The 64-bit sum cannot overflow at INT32_MAX.
  const int64_t slot = static_cast<int64_t>(static_cast<int32_t>(index)) + 1;
  materialIndex = slot > materialCount || slot < 0 ? 0 : static_cast<int32_t>(slot);
  return true;
}

// One mesh chunk at the cursor; false when the chunk fails.
bool ReadMeshChunk(ByteCursor& cursor, C3dKind kind, int materialCount, C3dMeshInfo& info, const uint8_t*& positions,
                   const uint8_t*& texCoords, const uint8_t*& secondTexCoords, const uint8_t*& faces,
                   size_t& faceStride) {
  // The info is reset so that fields of an earlier chunk never carry over.
  info = C3dMeshInfo{};
  if (!cursor.ExpectMarker(kC3dMeshMarker)) return false;
  if (!cursor.ReadName(info.name)) return false;
  const uint32_t faceCount = cursor.ReadU32();
  const uint32_t texCoordCount = cursor.ReadU32();
  const uint32_t positionCount = cursor.ReadU32();
  info.hasSecondUV = cursor.ReadByte();
  cursor.ReadU32();  // next chunk offset: only the name scan uses it
  if (!cursor.ok()) return false;
  // The counts are signed in the model, and a face list must fit a vertex buffer.
  constexpr uint32_t kMaxCount = std::numeric_limits<int32_t>::max();
  // kMaxCount / 96 allows at most 22369621 faces.
  if (faceCount > kMaxCount / 96 || texCoordCount > kMaxCount || positionCount > kMaxCount) return false;
  info.faceCount = static_cast<int32_t>(faceCount);
  info.texCoordCount = static_cast<int32_t>(texCoordCount);
  info.positionCount = static_cast<int32_t>(positionCount);

  const bool secondSet = info.hasSecondUV != 0;
  // Car position records are 24 bytes and are copied whole by WriteCar, whose normal fields are
  // overwritten afterwards; map records are 12 bytes.
  const size_t positionSize = kind == kC3dCar ? 24 : 12;
  if (!cursor.ExpectMarker(kC3dPositionMarker)) return false;
  // The section's own length field is ignored; the counts in the chunk header decide how much is
  // skipped.
  cursor.ReadU32();
  positions = cursor.here();
  if (!cursor.Skip(positionCount, positionSize)) return false;

  if (!cursor.ExpectMarker(kC3dTexCoordMarker)) return false;
  cursor.ReadU32();
  texCoords = cursor.here();
  if (!cursor.Skip(texCoordCount, 8)) return false;
  // This pointer is set even when there is no second set; only WriteMap reads it, and only when
  // hasSecondSet_ is set.
  secondTexCoords = cursor.here();
  if (secondSet && !cursor.Skip(texCoordCount, 8)) return false;

  if (!cursor.ExpectMarker(kC3dFaceMarker)) return false;
  cursor.ReadU32();
  faces = cursor.here();
  // A face holds three position indices and three coordinate indices (24 bytes); a map face with a
  // second set adds three more (36). A car face stays 24 bytes even when its chunk carries a
  // second coordinate set, which is still skipped above.
  faceStride = kind == kC3dMap && secondSet ? 36 : 24;
  if (!cursor.Skip(faceCount, faceStride)) return false;
  // Every corner must name a position and coordinates that exist.
  const bool readsSecondSet = faceStride == 36;
  // This loop runs only after Skip has confirmed that the whole face array lies inside the buffer.
  for (uint32_t i = 0; i < faceCount; ++i) {
    const uint8_t* face = faces + size_t{i} * faceStride;
    for (int c = 0; c < 3; ++c) {
      // Indices are unsigned, so one comparison also rejects values that would be negative as
      // signed; a chunk with positionCount 0 and any faces fails here.
      if (LoadU32(face + 4 * c) >= positionCount) return false;
      if (LoadU32(face + 12 + 4 * c) >= texCoordCount) return false;
      if (readsSecondSet && LoadU32(face + 24 + 4 * c) >= texCoordCount) return false;
    }
  }

  return ReadMaterialIndex(cursor, materialCount, info.materialIndex);
}

}  // namespace

int FindSharedTexture(const C3dMaterial* materials, int material, int textureSlot, const char* name) {
  for (int earlier = 0; earlier < material; ++earlier) {
    const C3dMaterial& record = materials[earlier];
    // strncmp is bounded by the name size; the earliest matching material is returned.
    if (record.hasTexture[textureSlot] != 0 && std::strncmp(record.textureName[textureSlot], name, kC3dNameSize) == 0) {
      return earlier;
    }
  }
  return -1;
}

// The operand order is reversed from WriteCar's, so for the same triangle this normal points the
// opposite way.
D3DXVECTOR3 TriangleNormal(D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c) {
  const D3DXVECTOR3 ca = c - a;
  const D3DXVECTOR3 ba = b - a;
  D3DXVECTOR3 normal;
  D3DXVec3Cross(&normal, &ca, &ba);
  return normal;
}

int CarColourRoleOfMesh(const char* name) {
  // Only the exact name matches the body, while any name starting with "wind" (e.g. "wind" or
  // "window") is a window.
  if (std::strcmp(name, "1body") == 0) return 1;
  if (std::strncmp(name, "wind", 4) == 0) return 2;
  return 0;
}

C3dLoadResult ReadC3dModel(const uint8_t* data, size_t size, C3dKind kind, const C3dCarColours& colours,
                           C3dMaterial (&materials)[kC3dMaterialSlots], C3dModelBuilder& builder) {
  // size is checked before memcmp so that a buffer shorter than the magic is never overread.
  if (data == nullptr || size < 3 || std::memcmp(data, "C3D", 3) != 0) return kC3dBadMagic;
  ByteCursor header(data, size, 3);
  // After the 3 magic bytes come a 16-bit value, which is skipped, and then the offset of the
  // material block; a header too short for them counts as a material failure.
  header.ReadU16();
  const uint32_t materialOffset = header.ReadU32();
  if (!header.ok()) return kC3dBadMaterials;
  // Materials are read before the meshes because each mesh's material index is checked against
  // materialCount.
  const int materialCount = ReadMaterials(data, size, materialOffset, materials, builder);
  if (materialCount < 0) return kC3dBadMaterials;

  ByteCursor cursor(data, size, kC3dHeaderSize);
  // Mesh chunks fill the space from the fixed header to the material block and must end exactly at
  // it; when the two offsets are equal, the model has no meshes and still loads.
  while (cursor.offset() != materialOffset) {
    // Chunks that run past the material block can never end at it.
    if (cursor.offset() > materialOffset) return kC3dBadMesh;
    C3dMeshInfo info;
    const uint8_t* positions = nullptr;
    const uint8_t* texCoords = nullptr;
    const uint8_t* secondTexCoords = nullptr;
    const uint8_t* faces = nullptr;
    size_t faceStride = 0;
    if (!ReadMeshChunk(cursor, kind, materialCount, info, positions, texCoords, secondTexCoords, faces, faceStride)) {
      return kC3dBadMesh;
    }
    const C3dMeshGeometry geometry(positions, texCoords, secondTexCoords, faces, static_cast<uint32_t>(info.faceCount),
                                   faceStride, info.hasSecondUV != 0);
    if (!builder.AddMesh(info, geometry)) return kC3dBadMesh;
    if (kind == kC3dCar) {
      const int role = CarColourRoleOfMesh(info.name);
      if (role != 0) {
        const float* colour = role == 1 ? colours.body : colours.window;
        // Only the shared colour entry of the mesh's material changes, not its diffuse colour;
        // every mesh using that material, including slot 0 when the index fell back to the
        // default, shows the new colour.
        std::memcpy(materials[info.materialIndex].colour, colour, sizeof(float) * 4);
      }
    }
  }
  return kC3dLoaded;
}

// Face i becomes vertices 3i, 3i + 1 and 3i + 2; each gets the flat face normal first, and
// smoothing follows once all faces are written.
void C3dMeshGeometry::WriteCar(CarVertex* out) const {
  for (uint32_t i = 0; i < faceCount_; ++i) {
    const uint8_t* face = faces_ + size_t{i} * faceStride_;
    CarVertex* corner = out + size_t{i} * 3;
    for (int c = 0; c < 3; ++c) {
      const uint8_t* position = positions_ + size_t{LoadU32(face + 4 * c)} * 24;
      const uint8_t* coordinate = texCoords_ + size_t{LoadU32(face + 12 + 4 * c)} * 8;
      // 24 bytes are copied from x onward, which covers more than the position; the normal fields
      // are overwritten below.
      std::memcpy(&corner[c].x, position, 24);
      corner[c].u = LoadFloat(coordinate);
      // v is flipped: a stored 0.25 becomes 0.75.
      corner[c].v = 1.0f - LoadFloat(coordinate + 4);
    }
    const D3DXVECTOR3 q0(corner[0].x, corner[0].y, corner[0].z);
    const D3DXVECTOR3 q1(corner[1].x, corner[1].y, corner[1].z);
    const D3DXVECTOR3 q2(corner[2].x, corner[2].y, corner[2].z);
    const D3DXVECTOR3 edge1 = q1 - q0;
    const D3DXVECTOR3 edge2 = q2 - q0;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXVec3Normalize(&normal, &normal);
    for (int c = 0; c < 3; ++c) {
      corner[c].nx = normal.x;
      corner[c].ny = normal.y;
      corner[c].nz = normal.z;
    }
  }
  // Smoothing runs only after every face, so each position group sees the flat normals of all its
  // vertices.
  SmoothCarNormals(out, VertexCount());
}

void C3dMeshGeometry::WriteMap(MapVertex* out) const {
  for (uint32_t i = 0; i < faceCount_; ++i) {
    const uint8_t* face = faces_ + size_t{i} * faceStride_;
    MapVertex* corner = out + size_t{i} * 3;
    for (int c = 0; c < 3; ++c) {
      const uint8_t* position = positions_ + size_t{LoadU32(face + 4 * c)} * 12;
      const uint8_t* coordinate = texCoords_ + size_t{LoadU32(face + 12 + 4 * c)} * 8;
      std::memcpy(&corner[c].x, position, 12);
      corner[c].u1 = LoadFloat(coordinate);
      corner[c].v1 = 1.0f - LoadFloat(coordinate + 4);
      if (hasSecondSet_) {
        const uint8_t* second = secondTexCoords_ + size_t{LoadU32(face + 24 + 4 * c)} * 8;
        corner[c].u2 = LoadFloat(second);
        corner[c].v2 = 1.0f - LoadFloat(second + 4);
      } else {
        corner[c].u2 = 0.0f;
        corner[c].v2 = 0.0f;
      }
    }
  }
}

namespace {

// Bit pattern of a coordinate under float equality: +0 and -0 are one value.
uint32_t CoordinateKey(float value) {
  // -0 compares equal to 0 and is rewritten as +0, so both signs give one key.
  if (value == 0.0f) value = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// x != x holds only for NaN.
bool HasNaN(const CarVertex& v) { return v.x != v.x || v.y != v.y || v.z != v.z; }

D3DXVECTOR3 NormalOf(const CarVertex& v) { return D3DXVECTOR3(v.nx, v.ny, v.nz); }

void StoreNormal(CarVertex& v, const D3DXVECTOR3& n) {
  v.nx = n.x;
  v.ny = n.y;
  v.nz = n.z;
}

// Groups this large (degenerate meshes) are summed with a running total instead of in vertex
// order, so that the smoothing stays close to linear; the sums then differ in rounding only.
constexpr size_t kExactOrderGroupLimit = 64;

// Smooths one group of vertices at the same position; `members` ascend in vertex order.
void SmoothGroup(CarVertex* vertices, const uint32_t* members, size_t count) {
  // Results are stored in place, so later members add the already smoothed normals of earlier
  // ones: with normals n0 and n1, vertex 0 gets s0 = norm(n0 + n1) and vertex 1 gets norm(n1 +
  // s0).
  if (count <= kExactOrderGroupLimit) {
    for (size_t j = 0; j < count; ++j) {
      D3DXVECTOR3 sum = NormalOf(vertices[members[j]]);
      for (size_t k = 0; k < count; ++k) {
        if (k != j) sum += NormalOf(vertices[members[k]]);
      }
      D3DXVec3Normalize(&sum, &sum);
      StoreNormal(vertices[members[j]], sum);
    }
    return;
  }
  // total always equals the exact-order sum for the next member, because each stored result
  // replaces that vertex's old normal in it; this takes linear time instead of quadratic.
  D3DXVECTOR3 total(0.0f, 0.0f, 0.0f);
  for (size_t k = 0; k < count; ++k) total += NormalOf(vertices[members[k]]);
  for (size_t j = 0; j < count; ++j) {
    CarVertex& vertex = vertices[members[j]];
    const D3DXVECTOR3 before = NormalOf(vertex);
    D3DXVECTOR3 smoothed;
    D3DXVec3Normalize(&smoothed, &total);
    StoreNormal(vertex, smoothed);
    total += smoothed - before;
  }
}

}  // namespace

void SmoothCarNormals(CarVertex* vertices, size_t count) {
  // Vertices are grouped by exact position; within a group the vertex order is kept, and a
  // group's result depends only on its own members, so each group is smoothed on its own.
  struct PositionKey {
    uint32_t x, y, z, index;
    bool SamePosition(const PositionKey& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator<(const PositionKey& other) const {
      if (x != other.x) return x < other.x;
      if (y != other.y) return y < other.y;
      if (z != other.z) return z < other.z;
      return index < other.index;
    }
  };
  // Vertex indices are stored as 32 bits, which holds because the face limit keeps the vertex
  // count under 2^31.
  std::vector<PositionKey> keys;
  keys.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const CarVertex& v = vertices[i];
    // NaN vertices get no key, so they never join a group.
    if (HasNaN(v)) {
      // A NaN position equals nothing: the vertex keeps its own normal, normalised.
      D3DXVECTOR3 n = NormalOf(v);
      D3DXVec3Normalize(&n, &n);
      StoreNormal(vertices[i], n);
      continue;
    }
    keys.push_back({CoordinateKey(v.x), CoordinateKey(v.y), CoordinateKey(v.z), static_cast<uint32_t>(i)});
  }
  // Sorting by position and then by index makes each group contiguous with its members in
  // ascending vertex order, as SmoothGroup requires.
  std::sort(keys.begin(), keys.end());
  std::vector<uint32_t> members;
  size_t start = 0;
  while (start < keys.size()) {
    members.clear();
    size_t end = start;
    while (end < keys.size() && keys[end].SamePosition(keys[start])) members.push_back(keys[end++].index);
    // A group of one only has its normal normalised.
    SmoothGroup(vertices, members.data(), members.size());
    start = end;
  }
}
