/*
 * Checks when an object's lighting comes from its caches and when it is computed again. The tests
 * change the static level or the photon's red without telling the Tavik_Lighting_Solution, call
 * RecalculateLighting and read the red constant term from the shared s_xSHForCurrentRender: an old
 * value means the cache was used, a new one that it was not. The probe handler and the photon
 * system must be initialised before the level is set and the photon is made.
 */
#include "engine/render/Tavik_Lighting_Solution.h"

#include <gtest/gtest.h>

#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Photon_System.h"

namespace {
namespace Tavik_Lighting_Solution_test_scope {

using SH = Tavik_SphericalHarmonics_Order2_RGB;

// The static lighting everywhere: two probes (probe 0 unused) whose terms all read as `level`.
void SetStaticLevel(float level) {
    auto* probes = new Tavik_GI_Probe[2];
    float offsets[12];
    // With scale 0 the probe's bytes drop out: a term is byte * 0 + level, whatever the new probes
    // hold.
    float scales[12] = {};
    for (float& offset : offsets) offset = level;
    Tavik_GI_Solution::s_xHandler.SetSolution(probes, 2, offsets, scales);
}

float CurrentConstantRed() { return Tavik_GI_Solution::s_xSHForCurrentRender.m_afCoefficients[0]; }

class LightingSolutionTest : public testing::Test {
protected:
    void SetUp() override {
        Tavik_GI_Solution::Initialise();
        Tavik_Photon_System::Initialise();
        SetStaticLevel(1.0f);
        photon_ = Tavik_Photon_System::CreatePhoton();
        photon_->m_xPosition = {0, 0, 0};
        photon_->m_fRange = 1000.0f;
        // Dark at first, so a test sees dynamic light only after it sets a red itself.
        SetPhotonRed(0.0f);
    }
    void TearDown() override {
        Tavik_Photon_System::Shutdown();
        Tavik_GI_Solution::Shutdown();
    }
    void SetPhotonRed(float red) {
        photon_->m_fRed = red;
        photon_->m_fGreen = photon_->m_fBlue = 0.0f;
    }
    // The dynamic red constant term of a photon of this red next to the object.
    static float Dynamic(float red) { return red * 4.0f / 17.0f; }

    // Belongs to Tavik_Photon_System and must not be used after its Shutdown.
    Tavik_Photon* photon_ = nullptr;
};

TEST_F(LightingSolutionTest, SmallMovesKeepTheCacheAndTheOldPositionLargeOnesRecompute) {
    Tavik_Lighting_Solution solution(true, true);
    solution.SetPosition({10, 0, 0});
    solution.RecalculateLighting(true, false);
    EXPECT_FLOAT_EQ(CurrentConstantRed(), 1.0f);
    ASSERT_TRUE(solution.IsStaticCacheValid());

    // The level changes while the cache still holds 1, so the next result tells which of the two
    // was used.
    SetStaticLevel(2.0f);
    solution.SetPosition({10.05f, 0, 0});
    EXPECT_EQ(solution.GetPosition(), Tavik_Vector_3(10, 0, 0)) << "a move below 0.1 is not even stored";
    solution.RecalculateLighting(true, false);
    EXPECT_FLOAT_EQ(CurrentConstantRed(), 1.0f) << "the cached lighting";

    // 0.2 from the stored position, past the 0.1 limit: the cache is dropped and the level 2 set
    // above comes through.
    solution.SetPosition({10.2f, 0, 0});
    EXPECT_FALSE(solution.IsStaticCacheValid());
    EXPECT_EQ(solution.GetPosition(), Tavik_Vector_3(10.2f, 0, 0));
    solution.RecalculateLighting(true, false);
    EXPECT_FLOAT_EQ(CurrentConstantRed(), 2.0f);
}

TEST_F(LightingSolutionTest, DynamicLightingIsCachedLikeStaticAndKindsAreAddedAsAsked) {
    Tavik_Lighting_Solution solution(true, true);
    solution.SetPosition({1, 0, 0});
    SetPhotonRed(0.5f);
    struct Step {
        const char* name;
        bool wantStatic;
        bool wantDynamic;
        float photonRed;  // changed before the step; cached lighting does not see it
        float staticLevel;
        float expected;
    };
    // The photon sits 1 from the object with range 1000: fall-off 0.999.
    const float fallOff = 1.0f - 1.0f / 1000.0f;
    // The order matters, as each step builds on caches filled before it. Step two expects 1 +
    // 0.4995 * 4/17, about 1.1175; static light computed anew would give 3.1175. The last step
    // must clear the result to 0 instead of leaving the previous one.
    const Step steps[] = {
        {"static only", true, false, 0.5f, 1.0f, 1.0f},
        {"dynamic added: computed now, static from the cache", true, true, 0.5f, 3.0f, 1.0f + Dynamic(0.5f * fallOff)},
        {"both cached", true, true, 0.8f, 3.0f, 1.0f + Dynamic(0.5f * fallOff)},
        {"dynamic only, from the cache", false, true, 0.8f, 3.0f, Dynamic(0.5f * fallOff)},
        {"neither", false, false, 0.8f, 3.0f, 0.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        SetPhotonRed(step.photonRed);
        SetStaticLevel(step.staticLevel);
        solution.RecalculateLighting(step.wantStatic, step.wantDynamic);
        EXPECT_NEAR(CurrentConstantRed(), step.expected, 1e-5f);
    }
}

TEST_F(LightingSolutionTest, WithoutCachesEveryRequestIsComputedAfresh) {
    Tavik_Lighting_Solution solution(false, false);
    EXPECT_FALSE(solution.HasStaticCache());
    solution.SetPosition({2, 0, 0});
    solution.RecalculateLighting(true, false);
    EXPECT_FLOAT_EQ(CurrentConstantRed(), 1.0f);
    // The object has not moved, so only the lack of a cache can bring the new level through.
    SetStaticLevel(4.0f);
    solution.RecalculateLighting(true, false);
    EXPECT_FLOAT_EQ(CurrentConstantRed(), 4.0f);
    EXPECT_FALSE(solution.IsStaticCacheValid());
}

}  // namespace Tavik_Lighting_Solution_test_scope
}  // namespace
