/*
 * Checks the vector and matrix helpers against values worked by hand: view matrices in the
 * row-vector layout where row four carries translation, a cubic Bézier point, sign, aliasing-safe
 * multiply and cross product, the 3x3 determinant and MatrixFromAngles. The last fixture uses the
 * engine test device to check that FillScreenQuad writes a viewport-sized quad into a vertex
 * buffer and refuses buffers it cannot fill.
 */
#include "vector_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine_test_support.h"
#include "screen_vertex.h"

namespace {
// Compares all sixteen elements and names the failing row and column; a tolerance of 0 demands
// exact equality.
void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << i << "," << j;
  }
}

D3DXMATRIX Identity() { return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

// An eye at z = -1 looking at the origin keeps the axes and only moves the eye to the origin, so
// the result is identity with 1 in _43.
TEST(VectorHelpersTest, BuildViewMatrixOfTheBaseClass) {
  const D3DXVECTOR3 eye(0, 0, -1), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  ASSERT_EQ(BuildViewMatrix(&view, &eye, &at, &up), 0);
  ExpectMatrixNear(view, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1));
}

TEST(VectorHelpersTest, BuildViewMatrixMapsEyeToOriginAndAtOntoZ) {
  const D3DXVECTOR3 eye(3, 2, -5), at(1, 0, 4), up(0, 1, 0);
  D3DXMATRIX view;
  ASSERT_EQ(BuildViewMatrix(&view, &eye, &at, &up), 0);
  // Multiplies p as a row vector by view, adding row four as the translation, the layout D3DX
  // matrices use.
  auto transform = [&](const D3DXVECTOR3& p) {
    return D3DXVECTOR3(p.x * view._11 + p.y * view._21 + p.z * view._31 + view._41,
                       p.x * view._12 + p.y * view._22 + p.z * view._32 + view._42,
                       p.x * view._13 + p.y * view._23 + p.z * view._33 + view._43);
  };
  const D3DXVECTOR3 e = transform(eye);
  EXPECT_NEAR(e.x, 0, 1e-5);
  EXPECT_NEAR(e.y, 0, 1e-5);
  EXPECT_NEAR(e.z, 0, 1e-5);
  const D3DXVECTOR3 a = transform(at);
  // at - eye is (-2, -2, 9), so at lands on the view z axis at sqrt(89), about 9.43.
  const float distance = std::sqrt(4.0f + 4.0f + 81.0f);
  EXPECT_NEAR(a.x, 0, 1e-4);
  EXPECT_NEAR(a.y, 0, 1e-4);
  EXPECT_NEAR(a.z, distance, 1e-4);
  // Left-handed: the x axis of the view points right of the viewing direction, y up.
  EXPECT_GT(view._22, 0.0f);
}

// When eye equals at there is no viewing direction: the call returns E_INVALIDARG and overwrites
// the all-2 matrix with an exact identity.
TEST(VectorHelpersTest, BuildViewMatrixFailures) {
  const D3DXVECTOR3 eye(1, 2, 3), up(0, 1, 0);
  D3DXMATRIX view(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2);
  EXPECT_EQ(BuildViewMatrix(&view, &eye, &eye, &up), E_INVALIDARG);
  ExpectMatrixNear(view, Identity(), 0);
}

TEST(VectorHelpersTest, BuildViewMatrixFallsBackToZUp) {
  // Looking straight down y with y as up: (0, 1, 0) runs along the view too, so z serves.
  const D3DXVECTOR3 eye(0, 10, 0), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  ASSERT_EQ(BuildViewMatrix(&view, &eye, &at, &up), 0);
  EXPECT_NEAR(view._12, 0, 1e-6);
  EXPECT_NEAR(view._22, 0, 1e-6);
  EXPECT_NEAR(view._32, 1, 1e-6);   // up is z
  EXPECT_NEAR(view._23, -1, 1e-6);  // looking down
  // The z axis is (0, -1, 0) and the eye sits 10 along y, so -dot((0, -1, 0), (0, 10, 0)) = 10.
  EXPECT_NEAR(view._43, 10, 1e-5);
}

// The parameter runs backwards: t = 0 gives p[3] and t = 1 gives p[0]. At t = 0.5 the weights are
// 1, 3, 3, 1 over 8 in either order, so x is (0 + 3 + 9 + 4) / 8 = 2.
TEST(VectorHelpersTest, BezierPointEndsAndMiddle) {
  const D3DXVECTOR3 p[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 8}};
  const D3DXVECTOR3 atZero = BezierPoint(0.0f, p);
  EXPECT_EQ(atZero, p[3]);
  const D3DXVECTOR3 atOne = BezierPoint(1.0f, p);
  EXPECT_EQ(atOne, p[0]);
  const D3DXVECTOR3 middle = BezierPoint(0.5f, p);
  EXPECT_NEAR(middle.x, (0 + 3 * 1 + 3 * 3 + 4) / 8.0f, 1e-6);
  EXPECT_NEAR(middle.y, (0 + 3 * 2 + 3 * 2 + 0) / 8.0f, 1e-6);
  EXPECT_NEAR(middle.z, (0 + 0 + 3 * 1 + 8) / 8.0f, 1e-6);
}

// Any negative value, however small, gives -1, while both zeros and NaN give 0.
TEST(VectorHelpersTest, SignOf) {
  EXPECT_EQ(SignOf(2.5f), 1.0f);
  EXPECT_EQ(SignOf(-1e-30f), -1.0f);
  EXPECT_EQ(SignOf(0.0f), 0.0f);
  EXPECT_EQ(SignOf(-0.0f), 0.0f);
  EXPECT_EQ(SignOf(std::nanf("")), 0.0f);
}

// expected is a times b, each row of a against each column of b. The output may be either input,
// and the pointer returned is the output.
TEST(VectorHelpersTest, MultiplyMatricesWithAliasing) {
  const D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const D3DXMATRIX b(2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, 0, 2, 0, 1);
  D3DXMATRIX expected;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      expected.m[i][j] = sum;
    }
  EXPECT_FLOAT_EQ(expected._11, 5.0f);  // 1*2 + 3*1
  D3DXMATRIX out;
  EXPECT_EQ(MultiplyMatrices(&out, &a, &b), &out);
  ExpectMatrixNear(out, expected, 0);
  D3DXMATRIX left = a;
  MultiplyMatrices(&left, &left, &b);
  ExpectMatrixNear(left, expected, 0);
  D3DXMATRIX right = b;
  MultiplyMatrices(&right, &a, &right);
  ExpectMatrixNear(right, expected, 0);
}

TEST(VectorHelpersTest, CrossProductAndLengths) {
  D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXVECTOR3 out;
  CrossProduct(&out, &x, &y);
  EXPECT_EQ(out, D3DXVECTOR3(0, 0, 1));
  CrossProduct(&x, &x, &y);  // aliasing the output
  EXPECT_EQ(x, D3DXVECTOR3(0, 0, 1));
  // The squares of 3, 4 and 12 sum to 9 + 16 + 144 = 169, so the length is exactly 13.
  const D3DXVECTOR3 v(3, 4, 12);
  EXPECT_EQ(VectorLengthSquared(&v), 169.0f);
  EXPECT_EQ(VectorLength(&v), 13.0f);
  EXPECT_EQ(DotProduct(&v, &v), 169.0f);
  EXPECT_EQ(AddVectors(v, MakeVector(1, 1, 1)), D3DXVECTOR3(4, 5, 13));
  EXPECT_EQ(ScaleVector(2, v), D3DXVECTOR3(6, 8, 24));
}

// Only the first three floats of each row count: the fourth, w, changes from 0 to -1e9 without
// moving the identity rows' determinant, and a repeated row gives 0.
TEST(VectorHelpersTest, Determinant3x3) {
  for (float w : {0.0f, 5.0f, -1e9f}) {
    const float r1[4] = {1, 0, 0, w}, r2[4] = {0, 1, 0, w}, r3[4] = {0, 0, 1, w};
    EXPECT_EQ(Determinant3x3(r1, r2, r3), 1.0f);
  }
  const float a[4] = {2, 0, 1, 0}, b[4] = {1, 3, 2, 0}, c[4] = {1, 1, 2, 0};
  EXPECT_EQ(Determinant3x3(a, b, c), 6.0f);  // 2 (6 - 2) - 0 + 1 (1 - 3)
  EXPECT_EQ(Determinant3x3(a, a, c), 0.0f);
}

TEST(VectorHelpersTest, MatrixFromAnglesFlattensAndTurns) {
  D3DXMATRIX m;
  // a = 90, b = 0: no rotation at all, a flat scale.
  EXPECT_EQ(MatrixFromAngles(&m, 90, 0, 2, 3), &m);
  ExpectMatrixNear(m, D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1));
  // a = 0: a quarter turn about y; x goes to -z.
  MatrixFromAngles(&m, 0, 0, 1, 1);
  EXPECT_NEAR(m._13, -1, 1e-5);
  EXPECT_NEAR(m._11, 0, 1e-5);
  EXPECT_NEAR(m._22, 1, 1e-5);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[2][j], 0.0f);  // the zero z scale
}

class FillScreenQuadTest : public EngineDeviceTest {};

// The four vertices are pre-filled with z 0.25 and rhw 2 to show that FillScreenQuad keeps them
// while writing position, texture coordinates and colour.
TEST_F(FillScreenQuadTest, WritesTheQuadOfTheViewport) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(112, 0, 0x144, D3DPOOL_MANAGED, &buffer), D3D_OK);
  BYTE* data = nullptr;
  buffer->Lock(0, 0, &data, 0);
  for (int i = 0; i < 4; ++i) reinterpret_cast<ScreenVertex*>(data)[i] = ScreenVertex(0, 0, 0.25f, 2.0f, 0, 0, 0);
  buffer->Unlock();
  // The viewport sits at (100, 50) and is 800 by 600. With the arguments 0, 0, 0.5, 1, x spans 100
  // to 100 + 0.5 × 800 = 500 and y spans 50 to 50 + 600 = 650. Vertices come bottom-left,
  // top-left, bottom-right, top-right, with u and v running from 0 to 1.
  const D3DVIEWPORT8 viewport{100, 50, 800, 600, 0, 1};
  EXPECT_EQ(FillScreenQuad(viewport, buffer, 0, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 1, 1), 0);
  buffer->Lock(0, 0, &data, 0);
  const auto* v = reinterpret_cast<const ScreenVertex*>(data);
  const float expected[4][4] = {{100, 650, 0, 1}, {100, 50, 0, 0}, {500, 650, 1, 1}, {500, 50, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, expected[i][0]);
    EXPECT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].u, expected[i][2]);
    EXPECT_EQ(v[i].v, expected[i][3]);
    EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    EXPECT_EQ(v[i].z, 0.25f);
    EXPECT_EQ(v[i].rhw, 2.0f);
  }
  buffer->Unlock();
  buffer->Release();

  // A buffer half as large, or no buffer at all, makes FillScreenQuad return E_FAIL.
  IDirect3DVertexBuffer8* small = nullptr;
  device->CreateVertexBuffer(56, 0, 0x144, D3DPOOL_MANAGED, &small);
  EXPECT_EQ(FillScreenQuad(viewport, small, 0, 0, 1, 1, 0, 0, 0, 1, 1), E_FAIL);
  small->Release();
  EXPECT_EQ(FillScreenQuad(viewport, nullptr, 0, 0, 1, 1, 0, 0, 0, 1, 1), E_FAIL);
}
}  // namespace
