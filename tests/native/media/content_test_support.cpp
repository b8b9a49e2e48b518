#include "content_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

std::string ContentPath(const std::string& name) { return std::string(MEDIA_CONTENT_DIR) + "/" + name; }

ArchiveFile::ArchiveFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    view_.data = bytes_.empty() ? nullptr : bytes_.data();
    view_.size = static_cast<uint32_t>(bytes_.size());
}

bool ArchiveFile::Extract(const std::string& name, const char* password, std::vector<std::uint8_t>& out)
{
    unsigned char* data = nullptr;
    uint32_t size = 0;
    out.clear();
    if (!ExtractArchiveEntry(&data, &size, name.c_str(), &view_, password)) return false;
    out.assign(data, data + size);
    std::free(data);
    return true;
}

std::vector<ArchiveFile::Entry> ArchiveFile::List()
{
    std::vector<Entry> entries;
    ArchiveEntryInfo* list = nullptr;
    if (ListArchiveEntries(&view_, &list) <= 0) return entries;
    for (ArchiveEntryInfo* e = list; e; e = e->next)
        entries.push_back({e->name, e->packed_size, e->unpacked_size, e->unpack_version, e->method});
    FreeArchiveList(list);
    return entries;
}

bool DecodePicture(const std::vector<std::uint8_t>& bytes, d3dx8::Image& image)
{
    return !bytes.empty() && d3dx8::DecodeImage(bytes.data(), bytes.size(), image) == d3dx8::DecodeStatus::Ok;
}

namespace {

class RecordingBuilder : public C3dModelBuilder {
public:
    RecordingBuilder(ArchiveFile& archive, const char* password, LoadedModel& model)
        : archive_(archive), password_(password), model_(model)
    {
    }

    bool LoadTexture(int, int, const char* name, int sharedFrom) override
    {
        if (sharedFrom >= 0) return true;
        model_.textures.push_back(name);
        std::vector<std::uint8_t> bytes;
        d3dx8::Image image;
        if (!archive_.Extract(name, password_, bytes) || !DecodePicture(bytes, image)) model_.missingTextures.push_back(name);
        return true;
    }
    void MaterialsRead(int count) override { model_.materialCount = count; }
    bool AddMesh(const C3dMeshInfo& info, const C3dMeshGeometry& geometry) override
    {
        LoadedMesh mesh;
        mesh.info = info;
        if (kind == kC3dCar) {
            mesh.car.resize(geometry.VertexCount());
            geometry.WriteCar(mesh.car.data());
        } else {
            mesh.map.resize(geometry.VertexCount());
            geometry.WriteMap(mesh.map.data());
        }
        model_.meshes.push_back(std::move(mesh));
        return true;
    }
    C3dKind kind = kC3dMap;

private:
    ArchiveFile& archive_;
    const char* password_;
    LoadedModel& model_;
};

}  // namespace

LoadedModel LoadModel(ArchiveFile& archive, const std::string& entry, const char* password, C3dKind kind,
                      const C3dCarColours& colours)
{
    LoadedModel model;
    std::vector<std::uint8_t> bytes;
    if (!archive.Extract(entry, password, bytes)) {
        model.result = kC3dNotExtracted;
        return model;
    }
    RecordingBuilder builder(archive, password, model);
    builder.kind = kind;
    model.result = ReadC3dModel(bytes.data(), bytes.size(), kind, colours, model.materials, builder);
    std::stable_sort(model.meshes.begin(), model.meshes.end(),
                     [](const LoadedMesh& a, const LoadedMesh& b) { return std::strcmp(a.info.name, b.info.name) < 0; });
    return model;
}

const LoadedMesh* FindMesh(const LoadedModel& model, const std::string& name)
{
    for (const LoadedMesh& mesh : model.meshes)
        if (name == mesh.info.name) return &mesh;
    return nullptr;
}
