/*
 * Tests the geometry buffer manager against a real device: its fixed tables of vertex and index
 * buffer slots, the screen-quad writer, and stream and index binding. Handles are slot indices
 * into those tables. A handle that is negative or past the used count asks for a new slot, while
 * one in use is rebuilt in place. The manager is a shared object, so tests call SetDevice first
 * and put back any count they force. MakeQuad fills a four-vertex quad that the quad-writer tests
 * then overwrite, to show which fields are kept.
 */
#include "geometry_buffers.h"

#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "screen_vertex.h"

namespace {
class GeometryBuffersTest : public EngineDeviceTest {};

// Creates a 0x144 quad buffer filled like the loading screen fills it.
int32_t MakeQuad(float z = 0.99f, float rhw = 0.5f) {
  // -1 asks for a new slot, and the returned handle is that slot's index.
  int32_t handle = -1;
  geometryBuffers.CreateVertexBuffer(handle, kScreenVertexFormat, 4);
  auto* vertices = static_cast<ScreenVertex*>(geometryBuffers.Lock(handle));
  // Every vertex gets the given z and rhw and zeros elsewhere, so later writes can show that z and
  // rhw survive.
  for (int i = 0; i < 4; ++i) vertices[i] = ScreenVertex(0, 0, z, rhw, 0, 0, 0);
  geometryBuffers.Unlock(handle);
  return handle;
}

TEST(ScreenVertexTest, LayoutMatchesTheVertexFormat) {
  // 28 bytes, matching the stride reported for the quad format below.
  EXPECT_EQ(sizeof(ScreenVertex), 28u);
  // The constructor takes x, y, z, rhw, u, v and colour, in that order.
  const ScreenVertex v(1, 2, 3, 4, 5, 6, 0xAABBCCDD);
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.rhw, 4);
  EXPECT_EQ(v.u, 5);
  EXPECT_EQ(v.v, 6);
  EXPECT_EQ(v.colour, 0xAABBCCDDu);
}

TEST(StrideTest, KnownFormatsAndOthers) {
  EXPECT_EQ(StrideOfVertexFormat(0x144), 28u);
  EXPECT_EQ(StrideOfVertexFormat(0x152), 36u);
  EXPECT_EQ(StrideOfVertexFormat(0x252), 44u);
  // A format outside the known ones gives a stride of 0.
  EXPECT_EQ(StrideOfVertexFormat(0x142), 0u);
}

TEST_F(GeometryBuffersTest, NewSlotsAreHandedOutInOrder) {
  geometryBuffers.SetDevice(device, window);
  // -1, -2 and 7 (past the three slots in use at that point) all get the next free slot, so the
  // handles come out 0 to 3.
  const int32_t requests[] = {-1, -1, -2, 7};
  const int32_t expected[] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    int32_t handle = requests[i];
    geometryBuffers.CreateVertexBuffer(handle, 0x152, 10);
    EXPECT_EQ(handle, expected[i]) << "request " << requests[i];
    EXPECT_EQ(geometryBuffers.vertexBufferCount, i + 1);
    EXPECT_EQ(geometryBuffers.vertexBuffers[handle].stride, 36u);
    EXPECT_EQ(geometryBuffers.vertexBuffers[handle].inUse, 1);
    ASSERT_NE(geometryBuffers.vertexBuffers[handle].buffer, nullptr);
    D3DVERTEXBUFFER_DESC description{};
    geometryBuffers.vertexBuffers[handle].buffer->GetDesc(&description);
    // Ten vertices at 36 bytes each make 360 bytes, in the managed pool.
    EXPECT_EQ(description.Size, 360u);
    EXPECT_EQ(description.Pool, D3DPOOL_MANAGED);
  }
}

TEST_F(GeometryBuffersTest, AnExistingHandleReusesItsSlot) {
  geometryBuffers.SetDevice(device, window);
  int32_t first = -1;
  int32_t second = -1;
  geometryBuffers.CreateVertexBuffer(first, kScreenVertexFormat, 4);
  geometryBuffers.CreateVertexBuffer(second, kScreenVertexFormat, 4);
  IDirect3DVertexBuffer8* old = geometryBuffers.vertexBuffers[0].buffer;
  // Our own reference keeps the old buffer alive, so its count can still be read after the manager
  // replaces it.
  old->AddRef();
  int32_t again = 0;
  // Handle 0 is in use, so the slot is rebuilt with the new format and size and the count stays at
  // 2.
  geometryBuffers.CreateVertexBuffer(again, 0x252, 8);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(geometryBuffers.vertexBufferCount, 2);
  EXPECT_EQ(geometryBuffers.vertexBuffers[0].stride, 44u);
  EXPECT_NE(geometryBuffers.vertexBuffers[0].buffer, nullptr);
  // The manager gave up its reference to the old buffer: ours is the last one.
  EXPECT_EQ(old->Release(), 0u);
}

TEST_F(GeometryBuffersTest, AFullTableHandsOutNoSlot) {
  geometryBuffers.SetDevice(device, window);
  // Forces the table to look full. The count is put back afterwards so the shared manager stays
  // usable.
  geometryBuffers.vertexBufferCount = kMaxVertexBuffers;
  int32_t handle = -1;
  geometryBuffers.CreateVertexBuffer(handle, kScreenVertexFormat, 4);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(geometryBuffers.vertexBufferCount, kMaxVertexBuffers);
  geometryBuffers.vertexBufferCount = 0;

  geometryBuffers.indexBufferCount = kMaxIndexBuffers;
  int32_t index = 5;
  // Even a handle in range becomes -1 when the index table is full.
  geometryBuffers.CreateIndexBuffer(index, 6);
  EXPECT_EQ(index, -1);
  geometryBuffers.indexBufferCount = 0;
}

TEST_F(GeometryBuffersTest, ScreenQuadPositionsFollowTheViewport) {
  struct Case {
    D3DVIEWPORT8 viewport;
    float x, y, width, height;
    float expected[4][2];
  };
  // Positions are viewport fractions: screen x = X + x × Width and screen y = Y + y × Height. In
  // the third case, 0.7 × 640 = 448 and 448 + 0.037 × 640 = 471.68, while 0.92 × 480 = 441.6 and
  // 441.6 + 0.048 × 480 = 464.64. The vertices go bottom-left, top-left, bottom-right, top-right,
  // with the larger y at the bottom.
  const Case cases[] = {
      {{0, 0, 800, 600, 0, 1}, 0, 0, 1, 1, {{0, 600}, {0, 0}, {800, 600}, {800, 0}}},
      {{100, 50, 800, 600, 0, 1}, 0, 0, 1, 1, {{100, 650}, {100, 50}, {900, 650}, {900, 50}}},
      {{0, 0, 640, 480, 0, 1},
       0.7f,
       0.92f,
       0.037f,
       0.048f,
       {{448.0f, 464.64f}, {448.0f, 441.6f}, {471.68f, 464.64f}, {471.68f, 441.6f}}},
  };
  geometryBuffers.SetDevice(device, window);
  const int32_t quad = MakeQuad();
  for (const Case& c : cases) {
    geometryBuffers.viewport = c.viewport;
    geometryBuffers.WriteScreenQuad(quad, c.x, c.y, c.width, c.height, 0x80112233, 0, 0, 1, 1);
    const auto* v = static_cast<const ScreenVertex*>(geometryBuffers.Lock(quad));
    ASSERT_NE(v, nullptr);
    const float expectedU[4] = {0, 0, 1, 1};
    // v follows the same order as y: 1 at the larger-y vertices, 0 at the others.
    const float expectedV[4] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(v[i].x, c.expected[i][0], 1e-3) << "vertex " << i;
      EXPECT_NEAR(v[i].y, c.expected[i][1], 1e-3) << "vertex " << i;
      EXPECT_EQ(v[i].u, expectedU[i]);
      EXPECT_EQ(v[i].v, expectedV[i]);
      EXPECT_EQ(v[i].colour, 0x80112233u);
      EXPECT_EQ(v[i].z, 0.99f);  // kept from the fill
      EXPECT_EQ(v[i].rhw, 0.5f);
    }
    geometryBuffers.Unlock(quad);
  }
}

TEST_F(GeometryBuffersTest, TextureCoordinatesGoToTheirEdges) {
  geometryBuffers.SetDevice(device, window);
  const int32_t quad = MakeQuad();
  // u runs from 0.25 at the left to 0.75 at the right. v is the bottom value 0.875 at the larger-y
  // vertices and the top value 0.125 at the others.
  geometryBuffers.WriteScreenQuad(quad, 0, 0, 1, 1, 0, 0.25f, 0.125f, 0.75f, 0.875f);
  const auto* v = static_cast<const ScreenVertex*>(geometryBuffers.Lock(quad));
  const float expected[4][2] = {{0.25f, 0.875f}, {0.25f, 0.125f}, {0.75f, 0.875f}, {0.75f, 0.125f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].u, expected[i][0]);
    EXPECT_EQ(v[i].v, expected[i][1]);
  }
  geometryBuffers.Unlock(quad);
}

TEST_F(GeometryBuffersTest, SetDeviceReadsTheViewportAndIgnoresNoDevice) {
  geometryBuffers.SetDevice(device, window);
  EXPECT_EQ(geometryBuffers.device, device);
  EXPECT_EQ(geometryBuffers.viewport.Width, 640u);
  EXPECT_EQ(geometryBuffers.viewport.Height, 480u);
  // A null device is ignored: device, window and viewport all keep their earlier values.
  geometryBuffers.SetDevice(nullptr, nullptr);
  EXPECT_EQ(geometryBuffers.device, device);
  EXPECT_EQ(geometryBuffers.window, window);
  EXPECT_EQ(geometryBuffers.viewport.Width, 640u);
}

TEST_F(GeometryBuffersTest, BadHandlesAndSmallBuffersAreLeftAlone) {
  geometryBuffers.SetDevice(device, window);
  EXPECT_EQ(geometryBuffers.Lock(-1), nullptr);
  EXPECT_EQ(geometryBuffers.Lock(0), nullptr);  // no slot yet
  EXPECT_EQ(geometryBuffers.LockIndices(3), nullptr);
  // Handle 42 names no slot in use, so the bind fails with D3DERR_INVALIDCALL.
  EXPECT_EQ(geometryBuffers.SetStream(0, 42), D3DERR_INVALIDCALL);
  // A 0x144 buffer of two vertices cannot take a quad: nothing is written.
  int32_t small = -1;
  geometryBuffers.CreateVertexBuffer(small, kScreenVertexFormat, 2);
  const ScreenVertex fill[2] = {ScreenVertex(7, 7, 7, 7, 7, 7, 7), ScreenVertex(7, 7, 7, 7, 7, 7, 7)};
  // The two-vertex fill fits exactly, in 56 bytes.
  geometryBuffers.WriteVertices(small, fill, sizeof fill);
  // A quad needs four vertices, so this write is skipped and the 7s remain.
  geometryBuffers.WriteScreenQuad(small, 0, 0, 1, 1, 0, 0, 0, 1, 1);
  const auto* v = static_cast<const ScreenVertex*>(geometryBuffers.Lock(small));
  EXPECT_EQ(v[0].x, 7.0f);
  EXPECT_EQ(v[1].colour, 7u);
  geometryBuffers.Unlock(small);
  // Bad handles only have to return.
  geometryBuffers.Unlock(-5);
  geometryBuffers.SetIndices(-5);
}

TEST_F(GeometryBuffersTest, VertexAndIndexCopiesAreBoundedByTheBuffer) {
  geometryBuffers.SetDevice(device, window);
  int32_t vertices = -1;
  geometryBuffers.CreateVertexBuffer(vertices, kScreenVertexFormat, 1);
  uint8_t big[200];
  for (int i = 0; i < 200; ++i) big[i] = static_cast<uint8_t>(i);
  geometryBuffers.WriteVertices(vertices, big, sizeof big);  // 28 bytes fit
  const auto* written = static_cast<const uint8_t*>(geometryBuffers.Lock(vertices));
  // Byte 27 holds 27, the last byte of the single 28-byte vertex.
  EXPECT_EQ(written[27], 27);
  geometryBuffers.Unlock(vertices);

  int32_t indices = 99;
  // 99 is past the used count, so slot 0 is handed out. Three 16-bit indices make six bytes.
  geometryBuffers.CreateIndexBuffer(indices, 3);
  EXPECT_EQ(indices, 0);
  EXPECT_EQ(geometryBuffers.indexBufferCount, 1);
  D3DINDEXBUFFER_DESC description{};
  geometryBuffers.indexBuffers[0].buffer->GetDesc(&description);
  EXPECT_EQ(description.Size, 6u);
  EXPECT_EQ(description.Format, D3DFMT_INDEX16);
  const uint16_t source[4] = {1, 2, 3, 4};
  // Eight bytes are offered and six fit, so the first three indices are stored.
  geometryBuffers.WriteIndices(indices, source, sizeof source);
  const auto* stored = static_cast<const uint16_t*>(geometryBuffers.LockIndices(indices));
  EXPECT_EQ(stored[2], 3);
  geometryBuffers.UnlockIndices(indices);
  geometryBuffers.SetIndices(indices);
  IDirect3DIndexBuffer8* bound = nullptr;
  // base starts at 1, so reading back 0 shows that SetIndices wrote a base vertex of 0.
  UINT base = 1;
  device->GetIndices(&bound, &base);
  EXPECT_EQ(bound, geometryBuffers.indexBuffers[0].buffer);
  EXPECT_EQ(base, 0u);
  if (bound != nullptr) bound->Release();
  device->SetIndices(nullptr, 0);
}

TEST_F(GeometryBuffersTest, SetStreamBindsTheSlot) {
  geometryBuffers.SetDevice(device, window);
  const int32_t quad = MakeQuad();
  // Binding sets the stream with the slot's stride and also sets the vertex shader to the slot's
  // format.
  EXPECT_EQ(geometryBuffers.SetStream(0, quad), D3D_OK);
  IDirect3DVertexBuffer8* bound = nullptr;
  UINT stride = 0;
  device->GetStreamSource(0, &bound, &stride);
  EXPECT_EQ(bound, geometryBuffers.vertexBuffers[quad].buffer);
  EXPECT_EQ(stride, 28u);
  DWORD shader = 0;
  device->GetVertexShader(&shader);
  EXPECT_EQ(shader, 0x144u);
  if (bound != nullptr) bound->Release();
  // Unbinds the stream again before the test ends.
  device->SetStreamSource(0, nullptr, 0);
}
}  // namespace
