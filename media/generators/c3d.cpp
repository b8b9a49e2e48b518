#include "c3d.h"

#include <array>
#include <cmath>
#include <map>
#include <cstring>

namespace media {

namespace {

constexpr std::uint16_t kChunkMarker = 0xABCD;
constexpr std::uint16_t kPositionMarker = 0x2FF2;
constexpr std::uint16_t kCoordinateMarker = 0x2EE2;
constexpr std::uint16_t kFaceMarker = 0x3FF3;
constexpr std::uint16_t kMaterialIndexMarker = 0x1FF1;
constexpr std::uint16_t kMaterialBlockMarker = 0x8777;
constexpr size_t kMaxName = 31;
constexpr size_t kMaxMaterials = 99;

class Writer {
public:
    std::vector<std::uint8_t> bytes;
    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Name(const std::string& s) { Raw(s.c_str(), s.size() + 1); }
    void PatchU32(size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); }

private:
    void Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);  // the format is little-endian, as this machine
    }
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& b) : bytes_(b) {}
    size_t offset = 0;
    bool ok = true;

    template <typename T>
    T Get()
    {
        T v{};
        if (offset + sizeof(T) > bytes_.size()) {
            ok = false;
            return v;
        }
        std::memcpy(&v, &bytes_[offset], sizeof(T));
        offset += sizeof(T);
        return v;
    }
    std::string Name()
    {
        std::string s;
        while (offset < bytes_.size() && bytes_[offset] != 0) s.push_back(static_cast<char>(bytes_[offset++]));
        if (offset >= bytes_.size()) ok = false;
        ++offset;
        return s;
    }
    size_t size() const { return bytes_.size(); }

private:
    const std::vector<std::uint8_t>& bytes_;
};

bool CheckMesh(C3dKind kind, const C3dMesh& mesh, size_t materialCount, std::string& error)
{
    auto fail = [&](const std::string& why) {
        error = "mesh \"" + mesh.name + "\": " + why;
        return false;
    };
    if (mesh.name.empty() || mesh.name.size() > kMaxName) return fail("name must have 1 to 31 characters");
    if (mesh.faces.empty()) return fail("no faces");
    if (kind == C3dKind::Car && mesh.normals.size() != mesh.positions.size()) return fail("a normal is needed per position");
    if (kind == C3dKind::Car && !mesh.uv2.empty()) return fail("car meshes have one coordinate set");
    if (!mesh.uv2.empty() && mesh.uv2.size() != mesh.uv.size()) return fail("both coordinate sets need the same count");
    if (mesh.material >= materialCount) return fail("material index out of range");
    for (const C3dFace& f : mesh.faces)
        for (int c = 0; c < 3; ++c) {
            if (f.p[c] >= mesh.positions.size() || f.t[c] >= mesh.uv.size()) return fail("face index out of range");
            if (!mesh.uv2.empty() && f.s[c] >= mesh.uv2.size()) return fail("second-set index out of range");
        }
    return true;
}

}  // namespace

void ShareEqualVertices(C3dMesh& mesh)
{
    auto share = [](auto& values, auto key, auto remap) {
        std::map<decltype(key(0)), std::uint32_t> seen;
        std::vector<std::uint32_t> index(values.size());
        std::vector<std::size_t> kept;
        for (std::size_t i = 0; i < values.size(); ++i) {
            auto [it, added] = seen.try_emplace(key(i), static_cast<std::uint32_t>(kept.size()));
            if (added) kept.push_back(i);
            index[i] = it->second;
        }
        remap(index, kept);
    };
    const bool withNormals = mesh.normals.size() == mesh.positions.size();
    share(mesh.positions,
          [&](std::size_t i) {
              const Vec3 p = mesh.positions[i], n = withNormals ? mesh.normals[i] : Vec3{};
              return std::array<float, 6>{p.x, p.y, p.z, n.x, n.y, n.z};
          },
          [&](const std::vector<std::uint32_t>& index, const std::vector<std::size_t>& kept) {
              std::vector<Vec3> positions, normals;
              for (std::size_t i : kept) {
                  positions.push_back(mesh.positions[i]);
                  if (withNormals) normals.push_back(mesh.normals[i]);
              }
              mesh.positions = std::move(positions);
              if (withNormals) mesh.normals = std::move(normals);
              for (C3dFace& f : mesh.faces)
                  for (auto& p : f.p) p = index[p];
          });
    if (!mesh.uv2.empty()) return;  // two parallel coordinate sets stay as they are
    share(mesh.uv, [&](std::size_t i) { return std::array<float, 2>{mesh.uv[i].u, mesh.uv[i].v}; },
          [&](const std::vector<std::uint32_t>& index, const std::vector<std::size_t>& kept) {
              std::vector<Vec2> uv;
              for (std::size_t i : kept) uv.push_back(mesh.uv[i]);
              mesh.uv = std::move(uv);
              for (C3dFace& f : mesh.faces)
                  for (auto& t : f.t) t = index[t];
          });
}

Vec3 Normalised(Vec3 a)
{
    const float length = std::sqrt(Dot(a, a));
    return length > 0 ? a * (1.0f / length) : Vec3{0, 1, 0};
}

std::vector<std::uint8_t> EncodeC3d(C3dKind kind, const C3dModelData& model, std::string& error)
{
    if (model.materials.size() > kMaxMaterials) {
        error = "more than 99 materials";
        return {};
    }
    for (const C3dMaterial& m : model.materials) {
        if (m.texture.size() > kMaxName || m.texture2.size() > kMaxName || (m.texture.empty() && !m.texture2.empty())) {
            error = "texture names must have at most 31 characters, and a second texture needs a first";
            return {};
        }
    }
    for (const C3dMesh& mesh : model.meshes)
        if (!CheckMesh(kind, mesh, model.materials.size(), error)) return {};

    Writer w;
    w.U8('C');
    w.U8('3');
    w.U8('D');
    w.U16(1);
    const size_t materialOffsetAt = w.bytes.size();
    w.U32(0);
    for (const C3dMesh& mesh : model.meshes) {
        const bool secondSet = kind == C3dKind::Map && !mesh.uv2.empty();
        w.U16(kChunkMarker);
        w.Name(mesh.name);
        w.U32(static_cast<std::uint32_t>(mesh.faces.size()));
        w.U32(static_cast<std::uint32_t>(mesh.uv.size()));
        w.U32(static_cast<std::uint32_t>(mesh.positions.size()));
        w.U8(secondSet ? 1 : 0);
        const size_t nextChunkAt = w.bytes.size();
        w.U32(0);
        w.U16(kPositionMarker);
        w.U32(static_cast<std::uint32_t>(mesh.positions.size()));
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            w.F32(mesh.positions[i].x);
            w.F32(mesh.positions[i].y);
            w.F32(mesh.positions[i].z);
            if (kind == C3dKind::Car) {
                w.F32(mesh.normals[i].x);
                w.F32(mesh.normals[i].y);
                w.F32(mesh.normals[i].z);
            }
        }
        w.U16(kCoordinateMarker);
        w.U32(static_cast<std::uint32_t>(mesh.uv.size()));
        for (const Vec2& t : mesh.uv) {
            w.F32(t.u);
            w.F32(t.v);
        }
        if (secondSet)
            for (const Vec2& t : mesh.uv2) {
                w.F32(t.u);
                w.F32(t.v);
            }
        w.U16(kFaceMarker);
        w.U32(static_cast<std::uint32_t>(mesh.faces.size()));
        for (const C3dFace& f : mesh.faces) {
            for (std::uint32_t i : f.p) w.U32(i);
            for (std::uint32_t i : f.t) w.U32(i);
            if (secondSet)
                for (std::uint32_t i : f.s) w.U32(i);
        }
        w.U16(kMaterialIndexMarker);
        w.U32(mesh.material);
        w.PatchU32(nextChunkAt, static_cast<std::uint32_t>(w.bytes.size()));
    }
    w.PatchU32(materialOffsetAt, static_cast<std::uint32_t>(w.bytes.size()));
    w.U16(kMaterialBlockMarker);
    w.U32(static_cast<std::uint32_t>(model.materials.size()));
    for (const C3dMaterial& m : model.materials) {
        w.U8(m.texture.empty() ? 0 : 1);
        if (!m.texture.empty()) {
            w.Name(m.texture);
            w.U8(m.texture2.empty() ? 0 : 1);
            if (!m.texture2.empty()) w.Name(m.texture2);
        }
        w.F32(m.r);
        w.F32(m.g);
        w.F32(m.b);
        w.F32(m.a);
        w.F32(m.reflectivity);
    }
    return w.bytes;
}

bool DecodeC3d(C3dKind kind, const std::vector<std::uint8_t>& bytes, C3dModelData& model, std::string& error)
{
    model = {};
    Reader r(bytes);
    auto fail = [&](const std::string& why) {
        error = why + " (at byte " + std::to_string(r.offset) + ")";
        return false;
    };
    if (bytes.size() < 9 || std::memcmp(bytes.data(), "C3D", 3) != 0) return fail("no C3D magic");
    r.offset = 3;
    r.Get<std::uint16_t>();
    const std::uint32_t materialOffset = r.Get<std::uint32_t>();
    if (materialOffset < 9 || materialOffset > bytes.size()) return fail("material block offset outside the file");

    // Material block first, as the saver reads it.
    Reader m(bytes);
    m.offset = materialOffset;
    if (m.Get<std::uint16_t>() != kMaterialBlockMarker) return fail("wrong material block marker");
    const std::uint32_t count = m.Get<std::uint32_t>();
    if (!m.ok || count > kMaxMaterials) return fail("bad material count");
    for (std::uint32_t i = 0; i < count; ++i) {
        C3dMaterial mat;
        if (m.Get<std::uint8_t>()) {
            mat.texture = m.Name();
            if (m.Get<std::uint8_t>()) mat.texture2 = m.Name();
        }
        mat.r = m.Get<float>();
        mat.g = m.Get<float>();
        mat.b = m.Get<float>();
        mat.a = m.Get<float>();
        mat.reflectivity = m.Get<float>();
        if (!m.ok) return fail("material block cut short");
        if (mat.texture.size() > kMaxName || mat.texture2.size() > kMaxName) return fail("texture name too long");
        model.materials.push_back(mat);
    }
    if (m.offset != bytes.size()) return fail("bytes after the material block");

    r.offset = 9;
    while (r.offset != materialOffset) {
        if (r.offset > materialOffset) return fail("mesh chunk runs into the material block");
        C3dMesh mesh;
        if (r.Get<std::uint16_t>() != kChunkMarker) return fail("wrong chunk marker");
        mesh.name = r.Name();
        const std::uint32_t faces = r.Get<std::uint32_t>();
        const std::uint32_t coords = r.Get<std::uint32_t>();
        const std::uint32_t positions = r.Get<std::uint32_t>();
        const bool secondSet = r.Get<std::uint8_t>() != 0;
        const std::uint32_t nextChunk = r.Get<std::uint32_t>();
        const size_t recordSize = kind == C3dKind::Car ? 24 : 12;
        const size_t faceSize = (kind == C3dKind::Map && secondSet) ? 36 : 24;
        const size_t needed = 6 + size_t(positions) * recordSize + 6 + size_t(coords) * 8 * (secondSet ? 2 : 1) + 6 +
                              size_t(faces) * faceSize;
        if (!r.ok || r.offset + needed > materialOffset) return fail("mesh \"" + mesh.name + "\" larger than the file");
        if (mesh.name.size() > kMaxName) return fail("mesh name too long");
        if (r.Get<std::uint16_t>() != kPositionMarker) return fail("wrong position marker");
        r.Get<std::uint32_t>();
        for (std::uint32_t i = 0; i < positions; ++i) {
            Vec3 p{r.Get<float>(), r.Get<float>(), r.Get<float>()};
            mesh.positions.push_back(p);
            if (kind == C3dKind::Car) mesh.normals.push_back({r.Get<float>(), r.Get<float>(), r.Get<float>()});
        }
        if (r.Get<std::uint16_t>() != kCoordinateMarker) return fail("wrong coordinate marker");
        r.Get<std::uint32_t>();
        for (std::uint32_t i = 0; i < coords; ++i) mesh.uv.push_back({r.Get<float>(), r.Get<float>()});
        if (secondSet) {
            for (std::uint32_t i = 0; i < coords; ++i) {
                const Vec2 t{r.Get<float>(), r.Get<float>()};
                if (kind == C3dKind::Map) mesh.uv2.push_back(t);
            }
        }
        if (r.Get<std::uint16_t>() != kFaceMarker) return fail("wrong face marker");
        r.Get<std::uint32_t>();
        for (std::uint32_t i = 0; i < faces; ++i) {
            C3dFace f;
            for (auto& v : f.p) v = r.Get<std::uint32_t>();
            for (auto& v : f.t) v = r.Get<std::uint32_t>();
            if (faceSize == 36)
                for (auto& v : f.s) v = r.Get<std::uint32_t>();
            for (int c = 0; c < 3; ++c)
                if (f.p[c] >= positions || f.t[c] >= coords || (faceSize == 36 && f.s[c] >= coords))
                    return fail("face index out of range in \"" + mesh.name + "\"");
            mesh.faces.push_back(f);
        }
        if (r.offset + 6 > materialOffset) return fail("material index section missing");
        if (r.Get<std::uint16_t>() != kMaterialIndexMarker) return fail("wrong material index marker");
        mesh.material = r.Get<std::uint32_t>();
        if (!r.ok) return fail("file cut short");
        if (nextChunk != r.offset) return fail("next-chunk offset does not point past the chunk");
        model.meshes.push_back(std::move(mesh));
    }
    return true;
}

}  // namespace media
