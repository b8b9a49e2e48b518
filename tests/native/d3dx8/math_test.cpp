// D3DX math against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "d3dx8/d3dx_math.h"

namespace {

// An absolute bound, used wherever a check gives no looser one.
constexpr float kTolerance = 1e-5f;

// All 16 entries are compared, and each failure names its row and column.
void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(expected.m[row][column], actual.m[row][column], kTolerance) << "at " << row << "," << column;
    }
  }
}

void ExpectVectorNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual) {
  EXPECT_NEAR(expected.x, actual.x, kTolerance);
  EXPECT_NEAR(expected.y, actual.y, kTolerance);
  EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// TransformCoord takes the point with w = 1 and divides the result by its w, so after a projection
// z is the depth from 0 to 1.
D3DXVECTOR3 Transform(const D3DXVECTOR3& point, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &point, &m);
  return out;
}

TEST(D3dxMath, LayoutIsSixteenRowMajorFloats) {
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // The matrix reads as 16 floats row after row: element (row, column) is at row x 4 + column, so
  // _43 and m(3, 2) are both index 14.
  const float* raw = m;
  EXPECT_EQ(raw[1], 2.0f);    // _12
  EXPECT_EQ(raw[4], 5.0f);    // _21
  EXPECT_EQ(raw[14], 15.0f);  // _43
  EXPECT_EQ(m._43, 15.0f);
  EXPECT_EQ(m(3, 2), 15.0f);
}

TEST(D3dxMath, MultiplyGivesTheRowByColumnProductAndAllowsAliasing) {
  // a is the identity with _12 = 2 and translation (3, 4, 5); b scales by 2, 3, 4. Row 0 of a x b
  // is (1 x 2, 2 x 3, 0, 0) and row 3 is (3 x 2, 4 x 3, 5 x 4, 1).
  const D3DXMATRIX a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1);
  const D3DXMATRIX b(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
  const D3DXMATRIX expected(2, 6, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 6, 12, 20, 1);
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, &a, &b);
  ExpectMatrixNear(expected, out);
  // The output may be either input and still gets the product of the original values.
  D3DXMATRIX aliasedA = a;
  D3DXMatrixMultiply(&aliasedA, &aliasedA, &b);
  ExpectMatrixNear(expected, aliasedA);
  D3DXMATRIX aliasedB = b;
  D3DXMatrixMultiply(&aliasedB, &a, &aliasedB);
  ExpectMatrixNear(expected, aliasedB);
  ExpectMatrixNear(expected, a * b);
}

TEST(D3dxMath, TransposeSwapsRowsAndColumnsInPlaceToo) {
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  D3DXMatrixTranspose(&m, &m);
  ExpectMatrixNear(D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16), m);
}

TEST(D3dxMath, RotationsTurnTheAxesLeftHanded) {
  D3DXMATRIX m;
  // X by 90 degrees: y goes to z.
  ExpectVectorNear(D3DXVECTOR3(0, 0, 1), Transform(D3DXVECTOR3(0, 1, 0), *D3DXMatrixRotationX(&m, D3DX_PI / 2)));
  // Y by 90 degrees: x goes to -z, z to x.
  ExpectVectorNear(D3DXVECTOR3(0, 0, -1), Transform(D3DXVECTOR3(1, 0, 0), *D3DXMatrixRotationY(&m, D3DX_PI / 2)));
  ExpectVectorNear(D3DXVECTOR3(1, 0, 0), Transform(D3DXVECTOR3(0, 0, 1), m));
  // The rotation about y puts -sin in _13 and +sin in _31, for row vectors multiplied on the left.
  EXPECT_NEAR(-1.0f, m._13, kTolerance);
  EXPECT_NEAR(1.0f, m._31, kTolerance);
  // Z by 90 degrees: x goes to y.
  ExpectVectorNear(D3DXVECTOR3(0, 1, 0), Transform(D3DXVECTOR3(1, 0, 0), *D3DXMatrixRotationZ(&m, D3DX_PI / 2)));
}

TEST(D3dxMath, TranslationAndScaling) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 4, 5, 6);
  // The translation sits in the fourth row.
  ExpectMatrixNear(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1), m);
  ExpectVectorNear(D3DXVECTOR3(5, 7, 9), Transform(D3DXVECTOR3(1, 2, 3), m));
  D3DXMatrixTranslation(&m, 0, 0, 0);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
  // A zero scale flattens z: (1, 2, 3) becomes (2, 6, 0).
  D3DXMatrixScaling(&m, 2, 3, 0);
  ExpectVectorNear(D3DXVECTOR3(2, 6, 0), Transform(D3DXVECTOR3(1, 2, 3), m));
}

TEST(D3dxMath, PerspectiveFovLhMapsNearAndFarToZeroAndOne) {
  D3DXMATRIX m;
  D3DXMatrixPerspectiveFovLH(&m, D3DX_PI / 2, 2.0f, 1.0f, 101.0f);
  // For a 90-degree field of view the y scale is 1 / tan(45) = 1 and the x scale is 1 / 2. _33 =
  // 101 / (101 - 1) = 1.01 and _43 = -1 x 1.01, so z = 1 gives (1.01 - 1.01) / 1 = 0 and z = 101
  // gives (102.01 - 1.01) / 101 = 1.
  ExpectMatrixNear(D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0), m);
  EXPECT_NEAR(0.0f, Transform(D3DXVECTOR3(0, 0, 1), m).z, kTolerance);
  EXPECT_NEAR(1.0f, Transform(D3DXVECTOR3(0, 0, 101), m).z, kTolerance);
  // The scene's projection: 0.536108 rad, 4:3.
  D3DXMatrixPerspectiveFovLH(&m, 0.536108f, 1.33333f, 3.0f, 50.0f);
  // The y scale is 1 over the tangent of half the field of view, 0.268054; far / (far - near) = 50
  // / 47.
  EXPECT_NEAR(1.0f / std::tan(0.268054f), m._22, 1e-4f);
  EXPECT_NEAR(m._22 / 1.33333f, m._11, 1e-4f);
  EXPECT_NEAR(50.0f / 47.0f, m._33, kTolerance);
  EXPECT_NEAR(-3.0f * 50.0f / 47.0f, m._43, 1e-4f);
}

TEST(D3dxMath, LookAtLhBuildsTheViewBasis) {
  D3DXMATRIX m;
  const D3DXVECTOR3 up(0, 1, 0), origin(0, 0, 0);
  const D3DXVECTOR3 behind(0, 0, -1);
  D3DXMatrixLookAtLH(&m, &behind, &origin, &up);
  // Looking along +z from z = -1 keeps the axes, and the origin comes out 1 ahead.
  ExpectMatrixNear(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1), m);
  // From +x looking at the origin: the origin lies 5 ahead, world +z is to the right.
  const D3DXVECTOR3 side(5, 0, 0);
  // The view z axis is (-1, 0, 0), and up crossed with it gives the view x axis (0, 0, 1).
  D3DXMatrixLookAtLH(&m, &side, &origin, &up);
  ExpectVectorNear(D3DXVECTOR3(0, 0, 5), Transform(origin, m));
  ExpectVectorNear(D3DXVECTOR3(1, 0, 5), Transform(D3DXVECTOR3(0, 0, 1), m));
  ExpectVectorNear(D3DXVECTOR3(0, 1, 5), Transform(D3DXVECTOR3(0, 1, 0), m));
}

TEST(D3dxMath, ReflectMirrorsInTheNormalisedPlane) {
  D3DXPLANE plane;
  const D3DXVECTOR3 point(1, 2, 3), normal(0, 1, 0);
  D3DXPlaneFromPointNormal(&plane, &point, &normal);
  // d is minus the dot product of normal and point: -(0 x 1 + 1 x 2 + 0 x 3) = -2.
  EXPECT_EQ(D3DXPLANE(0, 1, 0, -2), plane);
  D3DXMATRIX m;
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXPlaneFromPointNormal(&plane, &origin, &normal);
  D3DXMatrixReflect(&m, &plane);
  ExpectMatrixNear(D3DXMATRIX(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), m);
  // y = 1 given unnormalised: (3, 5, 7) mirrors to (3, -3, 7).
  const D3DXPLANE raised(0, 2, 0, -2);
  // Normalised, (0, 2, 0, -2) becomes (0, 1, 0, -1), the plane y = 1, and 5 mirrors to 2 - 5 = -3.
  D3DXMatrixReflect(&m, &raised);
  ExpectVectorNear(D3DXVECTOR3(3, -3, 7), Transform(D3DXVECTOR3(3, 5, 7), m));
  // plane is here the one through the origin, so the origin lies on it at distance 0.
  EXPECT_NEAR(0.0f, D3DXPlaneDotCoord(&plane, &origin), kTolerance);
}

TEST(D3dxMath, VectorFunctions) {
  D3DXVECTOR3 a(1, 0, 0);
  const D3DXVECTOR3 b(0, 1, 0);
  D3DXVECTOR3 out;
  ExpectVectorNear(D3DXVECTOR3(0, 0, 1), *D3DXVec3Cross(&out, &a, &b));
  D3DXVec3Cross(&a, &a, &b);  // out aliases the first operand
  ExpectVectorNear(D3DXVECTOR3(0, 0, 1), a);
  const D3DXVECTOR3 v(2, 3, 6);
  // The components give a whole length: 4 + 9 + 36 = 49.
  EXPECT_FLOAT_EQ(7.0f, D3DXVec3Length(&v));
  EXPECT_FLOAT_EQ(49.0f, D3DXVec3LengthSq(&v));
  const D3DXVECTOR3 w(3, 4, 0);
  ExpectVectorNear(D3DXVECTOR3(0.6f, 0.8f, 0), *D3DXVec3Normalize(&out, &w));
  const D3DXVECTOR3 zero(0, 0, 0);
  // The zero vector comes back as the zero vector.
  EXPECT_EQ(zero, *D3DXVec3Normalize(&out, &zero));
  const D3DXVECTOR3 weights(1, 1, 2);
  // 2 x 1 + 3 x 1 + 6 x 2 = 17.
  EXPECT_FLOAT_EQ(17.0f, D3DXVec3Dot(&v, &weights));
  EXPECT_EQ(D3DXVECTOR3(5, 7, 6), v + w);
  EXPECT_EQ(D3DXVECTOR3(-1, -1, 6), v - w);
  EXPECT_EQ(D3DXVECTOR3(4, 6, 12), 2.0f * v);
}

TEST(D3dxMath, InverseUndoesTheMatrixAndRefusesASingularOne) {
  D3DXMATRIX rotation, translation, m, inverse, product;
  D3DXMatrixRotationY(&rotation, 0.7f);
  D3DXMatrixTranslation(&translation, 1, -2, 3);
  // A rotation followed by a translation keeps volume, so the determinant is 1.
  D3DXMatrixMultiply(&m, &rotation, &translation);
  float determinant = 0;
  ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, &determinant, &m));
  EXPECT_NEAR(1.0f, determinant, kTolerance);
  D3DXMatrixMultiply(&product, &m, &inverse);
  D3DXMATRIX identity;
  ExpectMatrixNear(*D3DXMatrixIdentity(&identity), product);
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 1, 0);
  // A zero scale makes the matrix singular, so no inverse comes back; a null determinant pointer
  // is accepted.
  EXPECT_EQ(nullptr, D3DXMatrixInverse(&inverse, nullptr, &flat));
}

}  // namespace
