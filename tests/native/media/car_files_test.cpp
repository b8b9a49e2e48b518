// The eleven car files as the saver loads them: "car.c3d" with its textures, the body and window
// meshes that take the user's colours, faces turned to the camera, wheels on the floor.
#include <gtest/gtest.h>

#include <build_values.h>
#include <car_list.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content_test_support.h"

namespace {

constexpr C3dCarColours kColours = {{0.1f, 0.2f, 0.3f, 1.0f}, {0.4f, 0.5f, 0.6f, 0.25f}};

bool SameColour(const float (&a)[4], const float (&b)[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

class CarFile : public ::testing::TestWithParam<int> {
protected:
    const BuiltInCar& car() const { return kBuiltInCars[GetParam()]; }
};

std::string CarName(const ::testing::TestParamInfo<int>& info)
{
    std::string name = kBuiltInCars[info.param].fileName;
    name = name.substr(0, name.find('.'));
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

}  // namespace

TEST(CarList, NamesAreDistinctAndFit)
{
    for (int i = 0; i < kBuiltInCarCount; ++i)
        for (int j = i + 1; j < kBuiltInCarCount; ++j) {
            EXPECT_STRNE(kBuiltInCars[i].name, kBuiltInCars[j].name);
            EXPECT_STRNE(kBuiltInCars[i].fileName, kBuiltInCars[j].fileName);
        }
    EXPECT_EQ(kBuiltInCarCount, 11);
}

TEST_P(CarFile, LoadsAsTheSceneLoadsIt)
{
    ArchiveFile archive(ContentPath(std::string("cars/") + car().fileName));
    ASSERT_TRUE(archive.loaded());
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(archive.Extract("car.c3d", nullptr, bytes)) << "car files are encrypted";
    const LoadedModel model = LoadModel(archive, "car.c3d", build_values::kPasswordCars, kC3dCar, kColours);
    ASSERT_EQ(model.result, kC3dLoaded);
    EXPECT_TRUE(model.missingTextures.empty()) << model.missingTextures.front();

    // The painted body is drawn first and takes the body colour; the glazing the window colour.
    ASSERT_FALSE(model.meshes.empty());
    EXPECT_STREQ(model.meshes.front().info.name, "1body");
    EXPECT_TRUE(SameColour(model.materials[model.meshes.front().info.materialIndex].colour, kColours.body));
    int windows = 0;
    for (const LoadedMesh& mesh : model.meshes) {
        if (std::string(mesh.info.name).rfind("wind", 0) != 0) continue;
        ++windows;
        EXPECT_TRUE(SameColour(model.materials[mesh.info.materialIndex].colour, kColours.window)) << mesh.info.name;
    }
    EXPECT_GE(windows, 1);
    // Nothing else shares the paint: other meshes keep colours of their own.
    for (const LoadedMesh& mesh : model.meshes) {
        const std::string name = mesh.info.name;
        if (name.rfind("1body", 0) == 0 || name.rfind("wind", 0) == 0) continue;
        EXPECT_FALSE(SameColour(model.materials[mesh.info.materialIndex].colour, kColours.body)) << name;
    }
}

TEST_P(CarFile, StandsOnItsFourWheelsAtTheOrigin)
{
    ArchiveFile archive(ContentPath(std::string("cars/") + car().fileName));
    const LoadedModel model = LoadModel(archive, "car.c3d", build_values::kPasswordCars, kC3dCar, kColours);
    ASSERT_EQ(model.result, kC3dLoaded);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    bool touching[2][2] = {};
    for (const LoadedMesh& mesh : model.meshes)
        for (const CarVertex& v : mesh.car) {
            const float p[3] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
            ASSERT_TRUE(std::isfinite(v.nx) && std::isfinite(v.ny) && std::isfinite(v.nz)) << mesh.info.name;
            if (v.y < 0.01f) touching[v.x > 0][v.z > 0] = true;
        }
    EXPECT_NEAR(lo[1], 0.0f, 0.005f) << "the car stands on the floor";
    EXPECT_TRUE(touching[0][0] && touching[0][1] && touching[1][0] && touching[1][1]) << "a wheel per corner on the floor";
    EXPECT_NEAR((lo[0] + hi[0]) / 2, 0.0f, 0.6f);
    EXPECT_NEAR((lo[2] + hi[2]) / 2, 0.0f, 0.3f);
    // Sized for the camera's framing: about four units long.
    EXPECT_GT(hi[0] - lo[0], 3.0f);
    EXPECT_LT(hi[0] - lo[0], 4.5f);
    EXPECT_GT(hi[1], 0.8f);
    EXPECT_LT(hi[1], 1.5f);
}

TEST_P(CarFile, FacesSeenFromOutsideTurnToTheCameraUnderTheNormalPassCulling)
{
    ArchiveFile archive(ContentPath(std::string("cars/") + car().fileName));
    const LoadedModel model = LoadModel(archive, "car.c3d", build_values::kPasswordCars, kC3dCar, kColours);
    ASSERT_EQ(model.result, kC3dLoaded);
    // Look at the car along a grid of parallel rays from each side and from above. The first
    // opaque face each ray meets is what a camera there sees; it must run counter-clockwise on
    // the screen (its edge cross product pointing away from the viewer), or the normal pass,
    // which culls clockwise faces, would show the inside of the car through it.
    struct Triangle {
        float p[3][3];
        bool body;
    };
    std::vector<Triangle> triangles;
    for (const LoadedMesh& mesh : model.meshes) {
        const std::string name = mesh.info.name;
        if (name.rfind("wind", 0) == 0 || name.rfind("lens", 0) == 0) continue;  // glass shows both sides
        for (size_t i = 0; i + 2 < mesh.car.size(); i += 3) {
            Triangle t{};
            for (int c = 0; c < 3; ++c) {
                t.p[c][0] = mesh.car[i + c].x;
                t.p[c][1] = mesh.car[i + c].y;
                t.p[c][2] = mesh.car[i + c].z;
            }
            t.body = name.rfind("1body", 0) == 0;
            triangles.push_back(t);
        }
    }
    auto sub = [](const float* a, const float* b, float* out) { for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i]; };
    auto cross = [](const float* a, const float* b, float* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    int seen = 0, front = 0;
    const float directions[5][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}};
    for (const auto& d : directions) {
        for (int gy = 0; gy < 24; ++gy)
            for (int gx = 0; gx < 24; ++gx) {
                const float s = -2.2f + 4.4f * (gx + 0.5f) / 24, t = 0.04f + 1.3f * (gy + 0.5f) / 24;
                float origin[3];
                if (d[1] != 0) origin[0] = s, origin[1] = 10, origin[2] = (t - 0.69f) * 1.3f;
                else if (d[0] != 0) origin[0] = -10 * d[0], origin[1] = t, origin[2] = s * 0.45f;
                else origin[0] = s, origin[1] = t, origin[2] = -10 * d[2];
                float best = 1e9f;
                const Triangle* hit = nullptr;
                for (const Triangle& tri : triangles) {
                    float e1[3], e2[3], p[3], q[3], o[3];
                    sub(tri.p[1], tri.p[0], e1);
                    sub(tri.p[2], tri.p[0], e2);
                    cross(d, e2, p);
                    const float det = dot(e1, p);
                    if (std::fabs(det) < 1e-12f) continue;
                    sub(origin, tri.p[0], o);
                    const float u = dot(o, p) / det;
                    if (u < 0 || u > 1) continue;
                    cross(o, e1, q);
                    const float v = dot(d, q) / det;
                    if (v < 0 || u + v > 1) continue;
                    const float distance = dot(e2, q) / det;
                    if (distance > 0 && distance < best) best = distance, hit = &tri;
                }
                if (!hit || !hit->body) continue;
                float e1[3], e2[3], n[3];
                sub(hit->p[1], hit->p[0], e1);
                sub(hit->p[2], hit->p[0], e2);
                cross(e1, e2, n);
                ++seen;
                if (dot(n, d) > 0) ++front;
            }
    }
    ASSERT_GT(seen, 500);
    EXPECT_GT(static_cast<double>(front) / seen, 0.97) << front << " of " << seen << " body hits face the camera";
}

INSTANTIATE_TEST_SUITE_P(Content, CarFile, ::testing::Range(0, kBuiltInCarCount), CarName);
