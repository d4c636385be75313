// The culling planes built from a camera, and the box test against them.
#include "engine/core/Tavik_Frustum_Planes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace Tavik_Frustum_Planes_test_scope {

// A camera at the origin looking along +z (right +x, down +y) with 45-degree half angles.
Tavik_Frustum_Planes Planes() {
    Tavik_Frustum_Planes planes;
    planes.SetFromCamera(Tavik_Vector_3(), Tavik_Vector_3(1, 0, 0), Tavik_Vector_3(0, 1, 0), Tavik_Vector_3(0, 0, 1),
                         0.7853982f, 0.7853982f);
    return planes;
}

TEST(FrustumPlanesTest, PlanesPointOutOfTheViewAndPassThroughTheCamera) {
    Tavik_Frustum_Planes planes;
    EXPECT_TRUE(planes.m_bNeedsRebuild);
    EXPECT_EQ(planes.GetNumPlanes(), 4u);
    planes = Planes();
    EXPECT_FALSE(planes.m_bNeedsRebuild);
    const float half = std::sqrt(0.5f);
    const Tavik_Vector_3 expected[4] = {{half, 0, -half}, {-half, 0, -half}, {0, half, -half}, {0, -half, -half}};
    for (uint32_t plane = 0; plane < 4; ++plane) {
        const Tavik_Vector_3 normal = planes.GetNormal(plane);
        EXPECT_NEAR(normal.x, expected[plane].x, 1e-6f) << plane;
        EXPECT_NEAR(normal.y, expected[plane].y, 1e-6f) << plane;
        EXPECT_NEAR(normal.z, expected[plane].z, 1e-6f) << plane;
        EXPECT_NEAR(planes.GetDistance(plane), 0.0f, 1e-6f) << plane;
    }
}

TEST(FrustumPlanesTest, BoxesOutsideOnePlaneAreOutside) {
    const Tavik_Frustum_Planes planes = Planes();
    struct Case {
        const char* name;
        Tavik_Vector_3 min;
        Tavik_Vector_3 max;
        bool outside;
    };
    const Case cases[] = {
        {"AheadInside", {-1, -1, 9}, {1, 1, 11}, false},
        {"WhollyRightOfTheView", {12, -1, 9}, {14, 1, 11}, true},
        {"StraddlingTheRightPlane", {9, -1, 9}, {12, -1, 11}, false},
        {"TouchingTheRightPlane", {10, -1, 10}, {12, 1, 10}, false},
        {"AboveTheView", {-1, -14, 9}, {1, -12, 11}, true},
        // The side planes meet at the camera, so nothing behind it lies inside both.
        {"BehindOnTheAxis", {-1, -1, -11}, {1, 1, -9}, true},
        {"AroundTheCamera", {-1, -1, -1}, {1, 1, 1}, false},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(planes.IsBoxOutside(row.min, row.max), row.outside) << row.name;
    }
}

}  // namespace Tavik_Frustum_Planes_test_scope
}  // namespace
