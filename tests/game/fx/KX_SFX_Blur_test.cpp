/*
 * Exercises the blur slots by calling the static KX_SFX_Blur functions and reading its slot table
 * directly. That table and the game step are shared by the whole process, so the fixture
 * initialises the blurs and saves the step before each test, then restores both sides afterwards.
 * Time passes only through Step, which makes the expiry checks exact and independent of the real
 * clock.
 */
#include "game/fx/KX_SFX_Blur.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_Timers.h"

namespace {
namespace KX_SFX_Blur_test_scope {

class BlurTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        KX_SFX_Blur::Initialise();
    }
    void TearDown() override {
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        KX_SFX_Blur::Reset();
    }
    static void Step(float seconds) {
        // Update takes no argument, so the frame's length has to be in place before it is called.
        Tavik_Timers::s_fGameTime = seconds;
        KX_SFX_Blur::Update();
    }
    static const KX_SFX_Blur::BlurInfo& Slot(uint32_t slot) { return KX_SFX_Blur::s_axBlurInfo[slot]; }
    float m_fSavedStep = 0.0f;
};

TEST_F(BlurTest, AnEMPBlurRunsInSlotZeroAtSixTenthsForFiveSeconds) {
    KX_SFX_Blur::StartEMPBlur();
    EXPECT_TRUE(Slot(0).m_bActive);
    EXPECT_TRUE(Slot(0).m_bTimed);
    EXPECT_FLOAT_EQ(Slot(0).m_fStrength, 0.6f);
    EXPECT_EQ(Slot(0).m_iMaskTexture, -1);
    EXPECT_FLOAT_EQ(Slot(0).m_fTimeRemaining, 5.0f);
    // 5.0 less 4.5 leaves 0.5, and floats hold all three exactly, so the last step meets the
    // boundary without rounding.
    Step(4.5f);
    EXPECT_TRUE(Slot(0).m_bActive);
    // Exactly the frame's time left ends it in that frame.
    Step(0.5f);
    EXPECT_FALSE(Slot(0).m_bActive);
}

TEST_F(BlurTest, AnEMPWhileAScopeBlurIsHeldInSlotZeroStartsNothing) {
    KX_SFX_Blur::UpdateScopeBlur(0, 0.8f, false);
    KX_SFX_Blur::StartEMPBlur();
    EXPECT_FALSE(Slot(0).m_bTimed);
    EXPECT_FLOAT_EQ(Slot(0).m_fStrength, 0.8f);
    // Ten seconds is twice an EMP blur's life, so a slot still active here is held, not timed.
    Step(10.0f);
    EXPECT_TRUE(Slot(0).m_bActive);
}

TEST_F(BlurTest, AnExplosionBlurLastsFiveTimesItsScaleAndNeverReplacesARunningBlur) {
    KX_SFX_Blur::StartExplosionBlur(1, 0.5f);
    EXPECT_TRUE(Slot(1).m_bActive);
    EXPECT_FLOAT_EQ(Slot(1).m_fStrength, 1.0f);
    EXPECT_FLOAT_EQ(Slot(1).m_fDuration, 2.5f);
    // This call would give 5 x 1.0 = 5 seconds; the duration staying at 2.5 shows it was refused.
    KX_SFX_Blur::StartExplosionBlur(1, 1.0f);
    EXPECT_FLOAT_EQ(Slot(1).m_fDuration, 2.5f);
    // A scale of 0 is held until something ends it.
    KX_SFX_Blur::StartExplosionBlur(2, 0.0f);
    EXPECT_TRUE(Slot(2).m_bActive);
    EXPECT_FALSE(Slot(2).m_bTimed);
}

// Split-screen play has four views: the third and fourth players' slots are their own, and an index past
// them is ignored.
TEST_F(BlurTest, EveryLocalPlayerHasASlotAndOtherIndicesAreIgnored) {
    KX_SFX_Blur::UpdateScopeBlur(3, 0.4f, false);
    KX_SFX_Blur::StartExplosionBlur(3, 1.0f);
    EXPECT_TRUE(Slot(3).m_bActive);
    EXPECT_FALSE(Slot(3).m_bTimed);
    EXPECT_FLOAT_EQ(Slot(3).m_fStrength, 0.4f);
    KX_SFX_Blur::UpdateScopeBlur(4, 1.0f, false);
    KX_SFX_Blur::StartExplosionBlur(7, 1.0f);
    // Slot 3 is left out because the scope blur above still holds it.
    for (uint32_t slot = 0; slot < 3; ++slot) {
        EXPECT_FALSE(Slot(slot).m_bActive) << slot;
    }
}

TEST_F(BlurTest, AHeldScopeBlurReplacesATimedOneAndStrengthZeroEndsIt) {
    KX_SFX_Blur::StartExplosionBlur(0, 1.0f);
    KX_SFX_Blur::UpdateScopeBlur(0, 1.0f, false);
    EXPECT_TRUE(Slot(0).m_bActive);
    EXPECT_FALSE(Slot(0).m_bTimed);
    // The explosion's five seconds must be cleared, not left over under the held blur.
    EXPECT_FLOAT_EQ(Slot(0).m_fTimeRemaining, 0.0f);
    KX_SFX_Blur::UpdateScopeBlur(0, 0.0f, true);
    EXPECT_FALSE(Slot(0).m_bActive);
    // Ending an idle slot again leaves it idle.
    KX_SFX_Blur::UpdateScopeBlur(0, 0.0f, true);
    EXPECT_FALSE(Slot(0).m_bActive);
}

TEST_F(BlurTest, DisablingEndsEverySlot) {
    for (uint32_t slot = 0; slot < KX_SFX_Blur::kNumSlots; ++slot) {
        KX_SFX_Blur::UpdateScopeBlur(slot, 1.0f, false);
    }
    KX_SFX_Blur::DisableAllBlurs();
    for (uint32_t slot = 0; slot < KX_SFX_Blur::kNumSlots; ++slot) {
        EXPECT_FALSE(Slot(slot).m_bActive) << slot;
    }
}

}  // namespace KX_SFX_Blur_test_scope
}  // namespace
