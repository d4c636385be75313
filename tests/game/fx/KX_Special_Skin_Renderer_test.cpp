// The holographic set and the shared flicker clock.
#include "game/fx/KX_Special_Skin_Renderer.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"

namespace {
namespace KX_Special_Skin_Renderer_test_scope {

using Skin = KX_Special_Skin_Renderer;

// The skin state, the random generator and the timer are all static, so each test starts from a
// fresh Initialise and puts back the step it found; otherwise holograms or a running flicker would
// carry over into the next test.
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
    // Assigns the timer rather than adding to it: the argument is the length of this one update,
    // not a running time.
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
    // The set is {1000, 2000, 1000} here. One call drops a single entry, leaving {1000, 2000}, so
    // adds and removes must pair up.
    Skin::RemoveHolographicEntity(1000);
    EXPECT_TRUE(Skin::IsEntityHolographic(1000));
    EXPECT_TRUE(Skin::IsEntityHolographic(2000));
    Skin::RemoveHolographicEntity(1000);
    EXPECT_FALSE(Skin::IsEntityHolographic(1000));
    EXPECT_TRUE(Skin::IsEntityHolographic(2000)) << "the last entry moved into the freed place";
    // A guid that is not held changes nothing: the count stays at 1.
    Skin::RemoveHolographicEntity(4242);
    EXPECT_EQ(Skin::s_uNumHolographicEntities, 1u);
}

TEST_F(SpecialSkin, ASixthHologramIsRefusedRatherThanWrittenPastTheSet) {
    for (uint32_t guid = 1; guid <= Skin::kMaxHolographicEntities; ++guid) {
        EXPECT_TRUE(Skin::AddHolographicEntity(guid));
    }
    // 99 lies outside the guids added above, so finding it afterwards could only mean that the
    // refused add was stored.
    EXPECT_FALSE(Skin::AddHolographicEntity(99));
    EXPECT_FALSE(Skin::IsEntityHolographic(99));
    EXPECT_EQ(Skin::s_uNumHolographicEntities, Skin::kMaxHolographicEntities);
}

TEST_F(SpecialSkin, AFlickerIsDueAtOnceAndItsLengthAndWaitComeFromTwoDraws) {
    EXPECT_FALSE(Flickering());
    // Copied by value before the update, so stepping it foretells the two draws without using them
    // up.
    Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
    // The shift and the division by 2^31 map a draw to 0 to 1. The order matters: length first,
    // then wait.
    const float lengthFraction = static_cast<float>(copy.Step() >> 1) / 2147483648.0f;
    const float waitFraction = static_cast<float>(copy.Step() >> 1) / 2147483648.0f;
    // A step of zero takes no time off the new flicker, so its full length can be compared.
    Advance(0.0f);
    ASSERT_TRUE(Flickering());
    EXPECT_FLOAT_EQ(Skin::s_fFlickerLengthRemaining, 0.15f + 0.2f * lengthFraction);
    // The fraction is spread to -1 to 1, giving waits of 1 to 5 seconds: 0.25 gives 3 + 2 * -0.5 =
    // 2.
    EXPECT_FLOAT_EQ(Skin::s_fTimeTillNextFlicker, 3.0f + 2.0f * (2.0f * waitFraction - 1.0f));
    EXPECT_GE(Skin::s_fFlickerLengthRemaining, 0.15f);
    EXPECT_LE(Skin::s_fFlickerLengthRemaining, 0.35f);
}

TEST_F(SpecialSkin, TheWaitRunsOnlyBetweenFlickersAndATriggerDuringOneDoesNotRestartIt) {
    Advance(0.0f);
    const float wait = Skin::s_fTimeTillNextFlicker;
    Skin::TriggerFlicker();
    // Shorter than the least flicker length, 0.15, so the flicker must still be running; the 1.0
    // step below outlasts the longest, 0.35.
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
    // The longest wait the new rate allows is 0.5 + 0.25 = 0.75, so 4.0 is cut to that while 0.5
    // below is left alone.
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

TEST_F(SpecialSkin, AFlickerStretchesAboutTheCentreAndNoFlickerLeavesTheMatrixAlone) {
    // Off the origin on every axis, so a stretch about the origin would move it and fail the
    // check.
    const Tavik_Vector_3 centre(2.0f, -1.0f, 5.0f);
    float matrix[3][4] = {{7.0f}};
    EXPECT_FALSE(Skin::GetFlickerMatrix(centre, matrix));
    EXPECT_EQ(matrix[0][0], 7.0f) << "untouched without a flicker";

    Advance(0.0f);
    float scale = 0.0f;
    ASSERT_TRUE(Skin::ShouldFlickerThisFrame(scale));
    ASSERT_TRUE(Skin::GetFlickerMatrix(centre, matrix));
    // Treats the matrix as three rows with the translation in the fourth column.
    const auto apply = [&](const Tavik_Vector_3& point) {
        const float in[3] = {point.x, point.y, point.z};
        float out[3];
        for (int row = 0; row < 3; ++row) {
            out[row] = matrix[row][0] * in[0] + matrix[row][1] * in[1] + matrix[row][2] * in[2] + matrix[row][3];
        }
        return Tavik_Vector_3(out[0], out[1], out[2]);
    };
    const Tavik_Vector_3 still = apply(centre);
    EXPECT_NEAR(still.x, centre.x, 1e-5f);
    EXPECT_NEAR(still.y, centre.y, 1e-5f);
    EXPECT_NEAR(still.z, centre.z, 1e-5f);
    // Stretched across, squashed up and down (or the other way round): the volume is kept.
    const Tavik_Vector_3 corner = apply(centre + Tavik_Vector_3(1.0f, 1.0f, 1.0f)) - centre;
    // The offset (1, 1, 1) becomes (s, 1/s, s): a scale of 1.25 gives (1.25, 0.8, 1.25).
    EXPECT_NEAR(corner.x, scale, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f / scale, 1e-5f);
    EXPECT_NEAR(corner.z, scale, 1e-5f);
    // With a scale of 1 an identity matrix would pass all the checks above.
    EXPECT_NE(scale, 1.0f);
}

}  // namespace KX_Special_Skin_Renderer_test_scope
}  // namespace
