// C3D models and particle systems on a real Direct3D 8 device.
#include <d3dx8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "c3d_fixture.h"
#include "c3d_model.h"
#include "device_reset.h"
#include "engine_test_support.h"
#include "particle_system.h"
#include "rar20_packer.h"

namespace {

constexpr char kPassword[] = "modeltest42";

// Packs the entries into one archive encrypted with kPassword.
std::vector<uint8_t> Pack(const std::vector<PackEntry>& entries) {
  PackOptions options;
  options.password = kPassword;
  return PackArchive(entries, options);
}

PackEntry Entry(const std::string& name, std::vector<uint8_t> data) {
  PackEntry entry;
  entry.name = name;
  entry.data = std::move(data);
  return entry;
}

// The device, window and direct3D used below come from EngineDeviceTest.
class SceneModelTest : public EngineDeviceTest {
 protected:
  // Loads `file` (with the given extra entries) as a model of `kind`.
  int32_t LoadModel(C3dModel& model, const std::vector<uint8_t>& file, int32_t kind,
                    std::vector<PackEntry> extra = {}) {
    // The model file always goes in last as "car.c3d". `extra` is taken by value, so this push
    // leaves the caller's list as it was.
    extra.push_back(Entry("car.c3d", file));
    // MemoryArchive holds only a pointer and size into these bytes, so they are kept in the
    // fixture rather than a local that would die before Load reads them.
    archiveBytes_ = Pack(extra);
    MemoryArchive archive;
    archive.data = archiveBytes_.data();
    archive.size = static_cast<uint32_t>(archiveBytes_.size());
    return model.Load(&archive, kPassword, "car.c3d", device, kind);
  }

  std::vector<uint8_t> archiveBytes_;
};

C3dFixture TwoMaterialCar() {
  C3dFixture fixture;
  fixture.materials.resize(2);
  fixture.meshes.push_back(CarTriangle("b", 0));
  fixture.meshes.push_back(CarTriangle("1body", 1));
  return fixture;
}

// Load's return codes: 0 loaded, 1 file not found or not readable with the password, 2 bad first
// byte, 3 texture that cannot be decoded, 4 bad mesh data. One model object is reused across all
// the loads.
TEST_F(SceneModelTest, LoadResults) {
  C3dFixture good = TwoMaterialCar();
  std::vector<uint8_t> badMagic = good.Build();
  badMagic[0] = 'X';
  C3dFixture badTexture = TwoMaterialCar();
  badTexture.materials[0].texture = "broken.jpg";
  C3dFixture badMesh = TwoMaterialCar();
  badMesh.meshes[1].faces[0].p[0] = 7;

  auto model = std::make_unique<C3dModel>();
  EXPECT_EQ(LoadModel(*model, good.Build(), kC3dCar), 0);
  EXPECT_EQ(LoadModel(*model, badMagic, kC3dCar), 2);
  // Five arbitrary bytes stored as "broken.jpg" make the texture load fail, which is a different
  // result from a texture that is absent.
  EXPECT_EQ(LoadModel(*model, badTexture.Build(), kC3dCar, {Entry("broken.jpg", {1, 2, 3, 4, 5})}), 3);
  EXPECT_EQ(LoadModel(*model, badMesh.Build(), kC3dCar), 4);
  // The meshes read before the failing one stay in the list.
  ASSERT_NE(model->head, nullptr);
  // Only the second mesh is broken, so the first, "b", was already linked in before the failure.
  EXPECT_STREQ(model->head->name, "b");

  archiveBytes_ = Pack({Entry("other.c3d", good.Build())});
  MemoryArchive archive{archiveBytes_.data(), static_cast<uint32_t>(archiveBytes_.size()), 0};
  // The archive holds only "other.c3d", so asking for "car.c3d" gives 1. The same code comes back
  // in the next line, where the file exists but the password is wrong.
  EXPECT_EQ(model->Load(&archive, kPassword, "car.c3d", device, kC3dCar), 1);
  EXPECT_EQ(model->Load(&archive, "wrong password", "other.c3d", device, kC3dCar), 1);
}

TEST_F(SceneModelTest, TexturesAreSharedBySlotAndMissingOnesAreNoFailure) {
  C3dFixture fixture;
  fixture.materials.resize(4);
  fixture.materials[0].texture = "paint.bmp";
  fixture.materials[1].texture = "paint.bmp";
  fixture.materials[2].texture = "absent.bmp";
  fixture.materials[3].texture = "light.bmp";
  fixture.materials[3].secondTexture = "paint.bmp";
  fixture.meshes.push_back(CarTriangle("a", 0));
  auto model = std::make_unique<C3dModel>();
  ASSERT_EQ(LoadModel(*model, fixture.Build(), kC3dCar,
                      {Entry("paint.bmp", MakeBmp(4, 4, 0xFF0000)), Entry("light.bmp", MakeBmp(4, 4, 0x00FF00))}),
            0);
  // Texture slots are offset by one from the file's materials: slot 0 is the built-in white
  // material, so file material 0 is slot 1.
  ASSERT_NE(model->textures[1][0], nullptr);
  // Materials 0 and 1 name the same file in the same texture slot, so they get one shared texture
  // object.
  EXPECT_EQ(model->textures[2][0], model->textures[1][0]);
  // absent.bmp is not in the archive. The material still counts as textured, but its texture stays
  // null and the load still returns 0.
  EXPECT_EQ(model->materialInfo[3].hasTexture[0], 1);
  EXPECT_EQ(model->textures[3][0], nullptr);
  ASSERT_NE(model->textures[4][1], nullptr);
  EXPECT_NE(model->textures[4][1], model->textures[1][0]);  // another slot: loaded again
  D3DSURFACE_DESC description;
  // The stored texture keeps the bitmap's 4-pixel width and lives in the managed pool.
  ASSERT_EQ(model->textures[1][0]->GetLevelDesc(0, &description), D3D_OK);
  EXPECT_EQ(description.Width, 4u);
  EXPECT_EQ(description.Pool, D3DPOOL_MANAGED);
  // The Direct3D materials: slot 0 white, file materials with power 1 - reflectivity.
  EXPECT_EQ(model->materials[0].Diffuse.r, 1.0f);
  EXPECT_EQ(model->materials[0].Power, 0.0f);
  EXPECT_EQ(model->materials[1].Power, 1.0f);
}

TEST_F(SceneModelTest, CarVerticesOnTheDevice) {
  C3dFixture fixture;
  FixtureMesh mesh;
  mesh.name = "pair";
  mesh.positions = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  mesh.texCoords = {0.5f, 0.25f};
  mesh.faces = {{{0, 1, 2}, {0, 0, 0}, {0, 0, 0}}, {{0, 3, 1}, {0, 0, 0}, {0, 0, 0}}};
  fixture.meshes.push_back(mesh);
  fixture.car = true;
  auto model = std::make_unique<C3dModel>();
  model->bodyColour[0] = 1.0f;
  ASSERT_EQ(LoadModel(*model, fixture.Build(), kC3dCar), 0);
  ASSERT_NE(model->head, nullptr);
  IDirect3DVertexBuffer8* buffer = model->head->vertexBuffer;
  D3DVERTEXBUFFER_DESC description;
  ASSERT_EQ(buffer->GetDesc(&description), D3D_OK);
  // Vertices are not shared between faces. Two faces × 3 corners × 32 bytes (FVF position, normal
  // and one texture pair: 12 + 12 + 8) gives 192.
  EXPECT_EQ(description.Size, 2u * 96u);
  EXPECT_EQ(description.FVF, 0x112u);
  EXPECT_EQ(description.Pool, D3DPOOL_MANAGED);
  BYTE* bytes = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &bytes, D3DLOCK_READONLY), D3D_OK);
  const CarVertex* v = reinterpret_cast<const CarVertex*>(bytes);
  // Point 0 is a corner of both faces (normals along z and along y), so its normal is mixed. As
  // the second face's corner (v[3]) it gets a different mix.
  EXPECT_NEAR(v[0].ny, 0.7071068f, 1e-6);
  EXPECT_NEAR(v[0].nz, 0.7071068f, 1e-6);
  EXPECT_NEAR(v[3].ny, 0.9238795f, 1e-6);
  EXPECT_NEAR(v[3].nz, 0.3826834f, 1e-6);
  // Point 3 is only in the second face and point 2 only in the first, so each keeps that face's
  // normal unmixed.
  EXPECT_EQ(v[4].ny, 1.0f);
  EXPECT_EQ(v[2].nz, 1.0f);
  // The file's v of 0.25 is stored as 0.75, that is, 1 - v.
  EXPECT_EQ(v[0].v, 0.75f);
  buffer->Unlock();
  // The world matrix is the identity after a load.
  EXPECT_EQ(model->world._11, 1.0f);
  EXPECT_EQ(model->world._41, 0.0f);
}

TEST_F(SceneModelTest, MapBuffersComeBackAfterADeviceReset) {
  C3dFixture fixture;
  fixture.car = false;
  fixture.materials.resize(1);
  FixtureMesh floor;
  floor.name = "floor";
  floor.positions = {-1, 0, -1, -1, 0, 1, 1, 0, 1};
  floor.texCoords = {0, 0};
  floor.faces = {{{0, 1, 2}, {0, 0, 0}, {0, 0, 0}}};
  fixture.meshes.push_back(floor);
  auto model = std::make_unique<C3dModel>();
  // A map model's buffer goes in the default pool, which a device reset discards. The model must
  // rebuild it from the listener call that ResetDeviceWithListeners makes.
  ASSERT_EQ(LoadModel(*model, fixture.Build(), kC3dMap), 0);
  D3DVERTEXBUFFER_DESC description;
  ASSERT_EQ(model->head->vertexBuffer->GetDesc(&description), D3D_OK);
  EXPECT_EQ(description.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(description.Size, 84u);
  EXPECT_EQ(description.FVF, 0x302u);

  D3DPRESENT_PARAMETERS parameters{};
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.BackBufferFormat = D3DFMT_UNKNOWN;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D16;
  parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  parameters.hDeviceWindow = window;
  D3DDISPLAYMODE mode;
  direct3D->GetAdapterDisplayMode(0, &mode);
  parameters.BackBufferFormat = mode.Format;
  EXPECT_EQ(ResetDeviceWithListeners(device, &parameters), D3D_OK);
  // After the reset the buffer exists again and holds the same vertex data.
  ASSERT_NE(model->head->vertexBuffer, nullptr);
  BYTE* bytes = nullptr;
  ASSERT_EQ(model->head->vertexBuffer->Lock(0, 0, &bytes, D3DLOCK_READONLY), D3D_OK);
  const MapVertex* v = reinterpret_cast<const MapVertex*>(bytes);
  EXPECT_EQ(v[2].x, 1.0f);
  EXPECT_EQ(v[2].z, 1.0f);
  EXPECT_EQ(v[0].v1, 1.0f);
  model->head->vertexBuffer->Unlock();
  // The model registered itself as a reset listener. It is removed here so that no later reset
  // calls into it after the unique_ptr frees it.
  RemoveDeviceResetListener(model.get());
}

TEST_F(SceneModelTest, ParticleSystemsKeepTheirCountAndSkipEmptyDraws) {
  auto system = std::make_unique<ParticleSystem>();
  *system = ParticleSystem{};
  system->count = 400;
  ASSERT_EQ(system->Create(device, nullptr, 0.0f), 0);
  // A requested count of 400 is cut to 250.
  EXPECT_EQ(system->count, 250);
  D3DVERTEXBUFFER_DESC description;
  ASSERT_EQ(system->vertexBuffer->GetDesc(&description), D3D_OK);
  // Each particle takes 144 bytes: 6 vertices (two triangles) × 24 bytes (position, colour, one
  // texture pair).
  EXPECT_EQ(description.Size, 250u * 144u);
  EXPECT_EQ(description.FVF, 0x142u);

  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // D3DZB_USEW serves as a marker value. Draw would replace it with TRUE if it set its states, so
  // an unchanged value proves Draw returned early.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
  system->Draw(device, identity);  // no active particle: no state changes
  DWORD zEnable = 0;
  device->GetRenderState(D3DRS_ZENABLE, &zEnable);
  EXPECT_EQ(zEnable, static_cast<DWORD>(D3DZB_USEW));

  auto failed = std::make_unique<ParticleSystem>();
  *failed = ParticleSystem{};
  failed->count = 1;
  failed->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), 1.0f, 0.0f);
  // Without Create there is no vertex buffer, so Draw returns 0 before it touches any state, even
  // with a particle active.
  EXPECT_EQ(failed->Draw(device, identity), 0);  // never created: nothing drawn
  device->GetRenderState(D3DRS_ZENABLE, &zEnable);
  EXPECT_EQ(zEnable, static_cast<DWORD>(D3DZB_USEW));

  // A texture file that cannot be loaded fails Create with that call's code after the quad and
  // the vertex buffer exist; the slots keep what they held.
  auto untextured = std::make_unique<ParticleSystem>();
  *untextured = ParticleSystem{};
  untextured->count = 1;
  untextured->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), 1.0f, 0.0f);
  EXPECT_TRUE(FAILED(untextured->Create(device, "no such smoke.png", 2.0f)));
  ASSERT_NE(untextured->vertexBuffer, nullptr);
  EXPECT_EQ(untextured->billboardTemplate[1].x, -0.1f);
  EXPECT_EQ(untextured->billboardTemplate[1].y, 0.1f);
  EXPECT_EQ(untextured->billboardTemplate[3].u, 1.0f);
  EXPECT_EQ(untextured->billboardTemplate[3].v, 1.0f);
  EXPECT_EQ(untextured->particles[0].active, 1);
  EXPECT_EQ(untextured->fadeRate, 0);  // not reset
  EXPECT_EQ(untextured->gravity, 0.0f);

  system->Emit(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), 1.0f, 0.0f);
  device->BeginScene();
  system->Draw(device, identity);
  device->EndScene();
  device->GetRenderState(D3DRS_ZENABLE, &zEnable);
  // With an active particle, Draw turns z testing on and sets the world transform. With the
  // identity passed and the particle emitted at the origin, the y translation is 0.
  EXPECT_EQ(zEnable, static_cast<DWORD>(TRUE));
  D3DXMATRIX world;
  device->GetTransform(D3DTS_WORLD, &world);
  EXPECT_EQ(world._42, 0.0f);
  // The device is left with ordinary z testing rather than the state this draw set.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

}  // namespace
