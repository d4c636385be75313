// Fog settings and the fog density at a distance: linear between the two distances, or bent by the
// density curve of graph fog, whose shaping point and mirrored end points are checked here too.
#include "engine/render/Tavik_Fog.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace Tavik_Fog_test_scope {

// Fog settings are static, so each test sets the whole group through Set and TearDown puts them
// back. Tests read the density by distance, or walk the curve's linked points when its shape
// matters.
class FogDensity : public testing::Test {
protected:
    void SetUp() override { Set(true, false, 100.0f, 300.0f, 0.8f); }
    void TearDown() override {
        Tavik_Fog::EnableGraphFog(false);
        Tavik_Fog::EnableFog(false);
        // Comes after graph fog is switched off, when a new shaping point is just stored and no
        // curve is rebuilt for it.
        Tavik_Fog::SetGraphFogPoint(Tavik_Vector_2(0.5f, 0.5f));
        Tavik_Fog::Shutdown();
    }

    static void Set(bool fog, bool graph, float nearPlane, float farPlane, float farValue) {
        Tavik_Fog::EnableFog(fog);
        Tavik_Fog::SetFogNearPlane(nearPlane);
        Tavik_Fog::SetFogFarPlane(farPlane);
        Tavik_Fog::SetFogValueAtFarPlane(farValue);
        // The curve is built with the far value in force, as the fog chunk orders its settings.
        Tavik_Fog::EnableGraphFog(graph);
    }

    // The curve's points as (x, y) pairs, first to last.
    static std::vector<std::pair<float, float>> Points() {
        std::vector<std::pair<float, float>> points;
        // No curve gives an empty list, so a size check fails cleanly where walking a null curve
        // would crash.
        if (Tavik_Fog::s_pxGraphFogGraph == nullptr) {
            return points;
        }
        for (const Tavik_FogGraphPoint* point = Tavik_Fog::s_pxGraphFogGraph->m_pxFirst; point != nullptr;
             point = point->m_pxNext) {
            points.emplace_back(point->m_fX, point->m_fY);
        }
        return points;
    }
};

// The density is the far value times the share of the way from near to far: at 200 between 100 and
// 300 that is 0.8 x 100 / 200 = 0.4. With both distances equal the fog becomes a step, nothing at
// 100 and the full 0.8 just beyond it.
TEST_F(FogDensity, LinearFogRisesFromNothingAtTheNearDistanceToTheFarValue) {
    struct Case {
        const char* name;
        bool fog;
        float nearPlane;
        float farPlane;
        float distance;
        float density;
    };
    const Case cases[] = {
        {"fog off", false, 100, 300, 200, 0.0f},
        {"fog off, far away", false, 100, 300, 5000, 0.0f},
        {"before the near distance", true, 100, 300, 99, 0.0f},
        {"at the near distance", true, 100, 300, 100, 0.0f},
        {"half way", true, 100, 300, 200, 0.4f},
        {"at the far distance", true, 100, 300, 300, 0.8f},
        {"beyond the far distance", true, 100, 300, 301, 0.8f},
        {"far equal to near: beyond it", true, 100, 100, 100.5f, 0.8f},
        {"far equal to near: at it", true, 100, 100, 100, 0.0f},
    };
    for (const Case& c : cases) {
        Set(c.fog, false, c.nearPlane, c.farPlane, 0.8f);
        EXPECT_NEAR(Tavik_Fog::GetFogDensityAtDistance(c.distance), c.density, 1e-6f) << c.name;
    }
    Set(true, false, 100, 100, 0.8f);
    // Equal distances would divide by zero here; the factor is held at 1 instead.
    EXPECT_EQ(Tavik_Fog::s_fOneOverFogPlaneSeparation, 1.0f);
    Set(true, false, 100, 300, 0.8f);
    EXPECT_EQ(Tavik_Fog::s_fOneOverFogPlaneSeparation, 1.0f / 200.0f);
}

TEST_F(FogDensity, AShapingPointOnTheStraightLineGivesLinearFog) {
    // A far value of 1 makes the straight line end at (1, 1), which puts (0.5, 0.5) exactly on it.
    Set(true, true, 100, 300, 1.0f);
    Tavik_Fog::SetGraphFogPoint(Tavik_Vector_2(0.5f, 0.5f));
    // Steps of 12.5 are exact in a float, so the loop really reaches 300 and tests 17 distances,
    // both ends included.
    for (float distance = 100.0f; distance <= 300.0f; distance += 12.5f) {
        EXPECT_NEAR(Tavik_Fog::GetFogDensityAtDistance(distance), (distance - 100.0f) / 200.0f, 1e-5f) << distance;
    }
}

TEST_F(FogDensity, TheCurvePassesThroughItsShapingPointAndMirrorsItsEnds) {
    // Near 0 and far 100 make a distance of 50 the curve's x = 0.5.
    Set(true, true, 0, 100, 1.0f);
    Tavik_Fog::SetGraphFogPoint(Tavik_Vector_2(0.5f, 0.9f));
    const std::vector<std::pair<float, float>> points = Points();
    // Three real points, the origin, the shaping point and the far end, between two phantom ones
    // that give the curve its direction at the ends. Their heights here are 2 x 0 - 0.9 = -0.9 and
    // 2 x 1 - 0.9 = 1.1.
    ASSERT_EQ(points.size(), 5u);
    const std::vector<std::pair<float, float>> expected = {
        {-1.0f, 2 * 0.0f - 0.9f}, {0.0f, 0.0f}, {0.5f, 0.9f}, {1.0f, 1.0f}, {2.0f, 2 * 1.0f - 0.9f}};
    for (size_t index = 0; index < points.size(); ++index) {
        EXPECT_FLOAT_EQ(points[index].first, expected[index].first) << index;
        EXPECT_FLOAT_EQ(points[index].second, expected[index].second) << index;
    }
    EXPECT_NEAR(Tavik_Fog::GetFogDensityAtDistance(50.0f), 0.9f, 1e-6f);
    EXPECT_NEAR(Tavik_Fog::GetFogDensityAtDistance(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Tavik_Fog::GetFogDensityAtDistance(100.0f), 1.0f, 1e-6f);
    // Between the points the curve runs above the straight line through them on the steep side.
    const float quarter = Tavik_Fog::GetFogDensityAtDistance(25.0f);
    // 0.45 is the straight line's height half way from (0, 0) to (0.5, 0.9), so a merely linear
    // lookup would fail here.
    EXPECT_GT(quarter, 0.45f);
    EXPECT_LT(quarter, 0.9f);
}

TEST_F(FogDensity, AShapingPointAtZeroGoesBeforeTheOriginPoint) {
    Set(true, true, 0, 100, 1.0f);
    // On a tie in x the new point is inserted first, leaving two neighbours with no width between
    // them.
    Tavik_Fog::SetGraphFogPoint(Tavik_Vector_2(0.0f, 0.3f));
    const std::vector<std::pair<float, float>> points = Points();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[1], std::make_pair(0.0f, 0.3f));
    EXPECT_EQ(points[2], std::make_pair(0.0f, 0.0f));
    // The phantom start mirrors the shaping point through the origin point.
    EXPECT_FLOAT_EQ(points[0].second, 2 * 0.3f - 0.0f);
    const float density = Tavik_Fog::GetFogDensityAtDistance(10.0f);
    // NaN is the one float value that does not equal itself, so this fails when a zero gap has led
    // to 0 / 0.
    EXPECT_TRUE(density == density) << "no division by the zero gap between the two points at x = 0";
}

TEST_F(FogDensity, TheCurveExistsExactlyWhileGraphFogIsOn) {
    Set(true, false, 0, 100, 1.0f);
    EXPECT_EQ(Tavik_Fog::s_pxGraphFogGraph, nullptr);
    Tavik_Fog::EnableGraphFog(true);
    ASSERT_NE(Tavik_Fog::s_pxGraphFogGraph, nullptr);
    // The address is kept to tell an untouched curve from one that was deleted and built again.
    const Tavik_FogGraph* curve = Tavik_Fog::s_pxGraphFogGraph;
    Tavik_Fog::EnableGraphFog(true);
    EXPECT_EQ(Tavik_Fog::s_pxGraphFogGraph, curve) << "turning it on again keeps the curve";
    Tavik_Fog::SetGraphFogPoint(Tavik_Vector_2(0.25f, 0.75f));
    // Index 2, as the phantom start and the origin come first.
    EXPECT_EQ(Points().at(2), std::make_pair(0.25f, 0.75f)) << "a new shaping point rebuilds the curve";
    Tavik_Fog::EnableGraphFog(false);
    EXPECT_EQ(Tavik_Fog::s_pxGraphFogGraph, nullptr);
    Tavik_Fog::SetGraphFogPoint(Tavik_Vector_2(0.5f, 0.5f));
    EXPECT_EQ(Tavik_Fog::s_pxGraphFogGraph, nullptr) << "a shaping point alone builds no curve";
    Tavik_Fog::EnableGraphFog(true);
    // Graph fog is still on at this point, so Reset has to free the curve itself.
    Tavik_Fog::Reset();
    EXPECT_EQ(Tavik_Fog::s_pxGraphFogGraph, nullptr);
}

TEST_F(FogDensity, ColourIsStoredWithoutAlphaAndPackedRounded) {
    Tavik_Fog::SetFogColour(Tavik_RGBA(0.5f, 1.0f, 0.002f, 1.0f));
    EXPECT_EQ(Tavik_Fog::s_xFogColour.a, 0.0f);
    // Packed as 0x00RRGGBB, each channel rounded to the nearest step: 0.5 x 255 = 127.5 becomes
    // 0x80, and 0.002 x 255 = 0.51 becomes 1, where truncation would give 0x7F and 0.
    EXPECT_EQ(Tavik_Fog::s_uFogColourRGB, 0x0080FF01u);
    // The blend factor is clamped to 0..1 at both ends.
    Tavik_Fog::SetSkyboxFogBlendFactor(1.5f);
    EXPECT_EQ(Tavik_Fog::s_fSkyboxFogBlendFactor, 1.0f);
    Tavik_Fog::SetSkyboxFogBlendFactor(-0.5f);
    EXPECT_EQ(Tavik_Fog::s_fSkyboxFogBlendFactor, 0.0f);
}

}  // namespace Tavik_Fog_test_scope
}  // namespace
