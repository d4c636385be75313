// The three ray primitives every ray test of the engine rests on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"

namespace {
namespace Tavik_Maths_Rays_test_scope {

void ExpectVector(const Tavik_Vector_3& xActual, const Tavik_Vector_3& xExpected, float fTolerance = 1e-5f) {
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}

// ---- Sphere ----------------------------------------------------------------------------------------

struct SphereCase {
    const char* name;
    Tavik_Vector_3 origin;
    Tavik_Vector_3 direction;
    bool hit;
    float distance;
};

// A unit sphere at (0, 0, 10).
const SphereCase kSphereCases[] = {
    {"InFront", {0, 0, 0}, {0, 0, 1}, true, 9.0f},
    {"Behind", {0, 0, 20}, {0, 0, 1}, false, 0.0f},
    {"InsideGivesZero", {0, 0, 10.5f}, {0, 0, 1}, true, 0.0f},
    {"InsideLookingAwayStillHits", {0, 0, 10.5f}, {0, 0, -1}, true, 0.0f},
    {"PassesBeside", {2, 0, 0}, {0, 0, 1}, false, 0.0f},
    {"Grazes", {1, 0, 0}, {0, 0, 1}, true, 10.0f},
};

class RaySphereTest : public ::testing::TestWithParam<SphereCase> {};

TEST_P(RaySphereTest, HitAndEntryDistance) {
    const SphereCase& xCase = GetParam();
    float fDistance = -99.0f;
    const bool bHit =
        Tavik_Maths::RayIntersectsSphere(xCase.origin, xCase.direction, {0, 0, 10}, 1.0f, &fDistance);
    EXPECT_EQ(bHit, xCase.hit);
    if (xCase.hit) {
        EXPECT_NEAR(fDistance, xCase.distance, 1e-4f);
    }
    // Without a distance wanted the answer is the same.
    EXPECT_EQ(Tavik_Maths::RayIntersectsSphere(xCase.origin, xCase.direction, {0, 0, 10}, 1.0f, nullptr), xCase.hit);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaySphereTest, ::testing::ValuesIn(kSphereCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Triangle --------------------------------------------------------------------------------------

// The triangle (0,0,5) (1,0,5) (0,1,5): its normal (0,0,1) points along +z.
const Tavik_Vector_3 kP0(0, 0, 5), kP1(1, 0, 5), kP2(0, 1, 5);

TEST(RayTriTest, FacingFollowsWinding) {
    bool bFront = true;
    // The ray along +z meets the side the normal points away from: the back face.
    EXPECT_NEAR(Tavik_Maths::RayIntersectsTri({0.2f, 0.2f, 0}, {0, 0, 1}, kP0, kP1, kP2, &bFront), 5.0f, 1e-5f);
    EXPECT_FALSE(bFront);
    bFront = false;
    EXPECT_NEAR(Tavik_Maths::RayIntersectsTri({0.2f, 0.2f, 10}, {0, 0, -1}, kP0, kP1, kP2, &bFront), 5.0f, 1e-5f);
    EXPECT_TRUE(bFront);
}

TEST(RayTriTest, BehindOriginGivesNegativeDistance) {
    // Callers discard negative distances; the primitive reports them.
    EXPECT_NEAR(Tavik_Maths::RayIntersectsTri({0.2f, 0.2f, 8}, {0, 0, 1}, kP0, kP1, kP2, nullptr), -3.0f, 1e-5f);
}

TEST(RayTriTest, MissesParallelAndOutside) {
    bool bFront = true;
    EXPECT_EQ(Tavik_Maths::RayIntersectsTri({0.2f, 0.2f, 0}, {1, 0, 0}, kP0, kP1, kP2, &bFront),
              Tavik_Maths::NO_TRI_HIT);
    EXPECT_EQ(Tavik_Maths::RayIntersectsTri({0.6f, 0.6f, 0}, {0, 0, 1}, kP0, kP1, kP2, &bFront),
              Tavik_Maths::NO_TRI_HIT);
    EXPECT_EQ(Tavik_Maths::RayIntersectsTri({-0.1f, 0.5f, 0}, {0, 0, 1}, kP0, kP1, kP2, &bFront),
              Tavik_Maths::NO_TRI_HIT);
    // A miss leaves the facing flag alone.
    EXPECT_TRUE(bFront);
}

TEST(RayTriTest, EdgesAndCornersCountAsInside) {
    for (const Tavik_Vector_3& xOnEdge : {Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(1, 0, 0), Tavik_Vector_3(0.5f, 0.5f, 0),
                                          Tavik_Vector_3(0, 0.5f, 0)}) {
        EXPECT_NEAR(Tavik_Maths::RayIntersectsTri(xOnEdge, {0, 0, 1}, kP0, kP1, kP2, nullptr), 5.0f, 1e-5f)
            << xOnEdge.x << "," << xOnEdge.y;
    }
}

// ---- Box -------------------------------------------------------------------------------------------

const Tavik_Bounding_Box kBox(-1, 1, -2, 2, -3, 3);

TEST(RayBoxTest, EntryFaceDistancePointAndNormal) {
    float fDistance = 0;
    Tavik_Vector_3 xPoint, xNormal;
    bool bInside = true;
    ASSERT_TRUE(Tavik_Maths::RayIntersectsBoundingBox({-5, 0.5f, 1}, {1, 0, 0}, kBox, &fDistance, &xPoint, &bInside,
                                                      &xNormal));
    EXPECT_FLOAT_EQ(fDistance, 4.0f);
    ExpectVector(xPoint, {-1, 0.5f, 1});
    EXPECT_FALSE(bInside);
    ExpectVector(xNormal, {-1, 0, 0});

    ASSERT_TRUE(Tavik_Maths::RayIntersectsBoundingBox({0, 10, 0}, {0, -1, 0}, kBox, &fDistance, &xPoint, &bInside,
                                                      &xNormal));
    EXPECT_FLOAT_EQ(fDistance, 8.0f);
    ExpectVector(xNormal, {0, 1, 0});
}

TEST(RayBoxTest, FromInsideGivesZeroAndReversedDirection) {
    float fDistance = -1;
    Tavik_Vector_3 xPoint, xNormal;
    bool bInside = false;
    const Tavik_Vector_3 xDirection(0.6f, 0.0f, 0.8f);
    ASSERT_TRUE(Tavik_Maths::RayIntersectsBoundingBox({0.5f, 0, 0}, xDirection, kBox, &fDistance, &xPoint, &bInside,
                                                      &xNormal));
    EXPECT_EQ(fDistance, 0.0f);
    ExpectVector(xPoint, {0.5f, 0, 0});
    EXPECT_TRUE(bInside);
    ExpectVector(xNormal, -xDirection);
}

TEST(RayBoxTest, Misses) {
    // Parallel to the x faces and outside the x slab.
    EXPECT_FALSE(Tavik_Maths::RayIntersectsBoundingBox({2, 0, -10}, {0, 0, 1}, kBox, nullptr, nullptr, nullptr, nullptr));
    // Pointing away.
    EXPECT_FALSE(Tavik_Maths::RayIntersectsBoundingBox({-5, 0, 0}, {-1, 0, 0}, kBox, nullptr, nullptr, nullptr, nullptr));
    // Reaches the entry plane outside the face.
    EXPECT_FALSE(Tavik_Maths::RayIntersectsBoundingBox({-5, 5, 0}, {1, 0, 0}, kBox, nullptr, nullptr, nullptr, nullptr));
}

TEST(RayBoxTest, DiagonalTakesTheLaterPlane) {
    // Enters the y slab (t = 3) after the x slab (t = 2): the y face is the one hit.
    float fDistance = 0;
    Tavik_Vector_3 xNormal;
    ASSERT_TRUE(Tavik_Maths::RayIntersectsBoundingBox({-3, -5, 0}, {1, 1, 0}, kBox, &fDistance, nullptr, nullptr,
                                                      &xNormal));
    EXPECT_FLOAT_EQ(fDistance, 3.0f);
    ExpectVector(xNormal, {0, -1, 0});
}

// ---- Degenerate and grazing rays, all three primitives ----------------------------------------------

// A zero direction must give a plain answer (no NaN, no division by zero): nothing is met from outside,
// and from inside a solid the ray starts in it.
struct DegenerateCase {
    const char* name;
    Tavik_Vector_3 origin;
    Tavik_Vector_3 direction;
    bool sphereHit;  // unit sphere at (0, 0, 10)
    bool triHit;     // the triangle kP0 kP1 kP2
    bool boxHit;     // kBox
    float boxDistance;
};

const DegenerateCase kDegenerateCases[] = {
    {"ZeroDirectionOutsideEverything", {5, 5, -5}, {0, 0, 0}, false, false, false, 0.0f},
    {"ZeroDirectionInsideTheSolids", {0, 0, 10.2f}, {0, 0, 0}, true, false, false, 0.0f},
    {"ZeroDirectionInsideTheBox", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, false, false, true, 0.0f},
    // In the plane of the triangle and along its edge: parallel, so no hit.
    {"AlongTheTriangleEdgeInItsPlane", {-1, 0, 5}, {1, 0, 0}, false, false, false, 0.0f},
    // Skims the box's top face (y = 2) on its boundary: boundaries belong to the box.
    {"SkimsTheBoxFace", {-5, 2, 0}, {1, 0, 0}, false, false, true, 4.0f},
    // Touches the sphere's side at one point (and crosses the box on the way).
    {"TouchesTheSphere", {0, -1, -5}, {0, 0, 1}, true, false, true, 2.0f},
};

class DegenerateRayTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateRayTest, PlainAnswers) {
    const DegenerateCase& xCase = GetParam();
    float fSphere = -1.0f;
    EXPECT_EQ(Tavik_Maths::RayIntersectsSphere(xCase.origin, xCase.direction, {0, 0, 10}, 1.0f, &fSphere),
              xCase.sphereHit);
    if (xCase.sphereHit) {
        EXPECT_FALSE(std::isnan(fSphere));
    }
    const float fTri = Tavik_Maths::RayIntersectsTri(xCase.origin, xCase.direction, kP0, kP1, kP2, nullptr);
    EXPECT_EQ(fTri != Tavik_Maths::NO_TRI_HIT, xCase.triHit);
    float fBox = -1.0f;
    Tavik_Vector_3 xNormal(9, 9, 9);
    EXPECT_EQ(Tavik_Maths::RayIntersectsBoundingBox(xCase.origin, xCase.direction, kBox, &fBox, nullptr, nullptr,
                                                    &xNormal),
              xCase.boxHit);
    if (xCase.boxHit) {
        EXPECT_FLOAT_EQ(fBox, xCase.boxDistance);
        EXPECT_FALSE(std::isnan(xNormal.x) || std::isnan(xNormal.y) || std::isnan(xNormal.z));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DegenerateRayTest, ::testing::ValuesIn(kDegenerateCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace Tavik_Maths_Rays_test_scope
}  // namespace
