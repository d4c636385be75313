// The holographic set and the shared flicker clock.
#include "game/fx/KX_Special_Skin_Renderer.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"

namespace {
namespace KX_Special_Skin_Renderer_test_scope {

using Skin = KX_Special_Skin_Renderer;

class SpecialSkin : public ::testing::Test {
protected:
    void SetUp() override {
        Skin::Initialise();
        Tavik_Random::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
    }
    void TearDown() override {
        Skin::Initialise();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }
    static void Advance(float seconds) {
        Tavik_Timers::s_fGameTime = seconds;
        Skin::UpdateFlicker();
    }
    static bool Flickering() {
        float scale = 0.0f;
        return Skin::ShouldFlickerThisFrame(scale);
    }
    float m_fSavedStep = 0.0f;
};

TEST_F(SpecialSkin, RemovingAGuidHeldTwiceLeavesItHolographic) {
    EXPECT_TRUE(Skin::AddHolographicEntity(1000));
    EXPECT_TRUE(Skin::AddHolographicEntity(2000));
    EXPECT_TRUE(Skin::AddHolographicEntity(1000));
    Skin::RemoveHolographicEntity(1000);
    EXPECT_TRUE(Skin::IsEntityHolographic(1000));
    EXPECT_TRUE(Skin::IsEntityHolographic(2000));
    Skin::RemoveHolographicEntity(1000);
    EXPECT_FALSE(Skin::IsEntityHolographic(1000));
    EXPECT_TRUE(Skin::IsEntityHolographic(2000)) << "the last entry moved into the freed place";
    Skin::RemoveHolographicEntity(4242);
    EXPECT_EQ(Skin::s_uNumHolographicEntities, 1u);
}

TEST_F(SpecialSkin, ASixthHologramIsRefusedRatherThanWrittenPastTheSet) {
    for (uint32_t guid = 1; guid <= Skin::kMaxHolographicEntities; ++guid) {
        EXPECT_TRUE(Skin::AddHolographicEntity(guid));
    }
    EXPECT_FALSE(Skin::AddHolographicEntity(99));
    EXPECT_FALSE(Skin::IsEntityHolographic(99));
    EXPECT_EQ(Skin::s_uNumHolographicEntities, Skin::kMaxHolographicEntities);
}

TEST_F(SpecialSkin, AFlickerIsDueAtOnceAndItsLengthAndWaitComeFromTwoDraws) {
    EXPECT_FALSE(Flickering());
    Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
    const float lengthFraction = static_cast<float>(copy.Step() >> 1) / 2147483648.0f;
    const float waitFraction = static_cast<float>(copy.Step() >> 1) / 2147483648.0f;
    Advance(0.0f);
    ASSERT_TRUE(Flickering());
    EXPECT_FLOAT_EQ(Skin::s_fFlickerLengthRemaining, 0.15f + 0.2f * lengthFraction);
    EXPECT_FLOAT_EQ(Skin::s_fTimeTillNextFlicker, 3.0f + 2.0f * (2.0f * waitFraction - 1.0f));
    EXPECT_GE(Skin::s_fFlickerLengthRemaining, 0.15f);
    EXPECT_LE(Skin::s_fFlickerLengthRemaining, 0.35f);
}

TEST_F(SpecialSkin, TheWaitRunsOnlyBetweenFlickersAndATriggerDuringOneDoesNotRestartIt) {
    Advance(0.0f);
    const float wait = Skin::s_fTimeTillNextFlicker;
    Skin::TriggerFlicker();
    Advance(0.1f);
    EXPECT_TRUE(Flickering());
    Advance(1.0f);
    EXPECT_FALSE(Flickering()) << "the flicker ran out";
    EXPECT_FLOAT_EQ(Skin::s_fTimeTillNextFlicker, 0.0f) << "the trigger's wait is kept, the old one forgotten";
    EXPECT_NE(wait, 0.0f);
    Advance(0.01f);
    EXPECT_TRUE(Flickering()) << "the next flicker starts at the first update after the last one ends";
}

TEST_F(SpecialSkin, ANewRateCutsOnlyALongerWait) {
    Skin::s_fTimeTillNextFlicker = 4.0f;
    Skin::SetFlickerRate(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(Skin::s_fTimeTillNextFlicker, 0.75f);
    Skin::s_fTimeTillNextFlicker = 0.5f;
    Skin::SetFlickerRate(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(Skin::s_fTimeTillNextFlicker, 0.5f);
    Skin::ResetFlickerRate();
    EXPECT_FLOAT_EQ(Skin::s_fFlickerRate, 3.0f);
    EXPECT_FLOAT_EQ(Skin::s_fFlickerRateVariance, 2.0f);
    EXPECT_FLOAT_EQ(Skin::s_fTimeTillNextFlicker, 0.5f) << "the running wait continues";
}

}  // namespace KX_Special_Skin_Renderer_test_scope
}  // namespace
