/*
 * Checks one smoothing step at a time, with the global game time step pinned to 1/60 s so that the
 * expected turn rates and headings can be worked out by hand. Each test builds a current and a
 * target orientation, lets the smoother turn the first towards the second, then reads back its
 * turn rates or the resulting heading. The turn rates stay in the smoother between calls, but each
 * test gets a new fixture and so starts with a fresh smoother.
 */
#include "game/cutscene/KX_Cutscene_TrackSmoother.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"

namespace {
namespace KX_Cutscene_TrackSmoother_test_scope {

constexpr float kPi = 3.14159265358979f;

float Heading(const Tavik_Matrix_3x3& matrix) {
    float pitch = 0.0f;
    float heading = 0.0f;
    float roll = 0.0f;
    Tavik_Cutscene_Track::GetEulerAngles(matrix, pitch, heading, roll);
    return heading;
}

class TrackSmoother : public ::testing::Test {
protected:
    void SetUp() override {
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // The step is global state, so TearDown must put the saved value back or later tests would
        // run with this one.
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    }
    void TearDown() override { Tavik_Timers::s_fGameTime = m_fSavedStep; }
    KX_Cutscene_TrackSmoother smoother{KX_Cutscene_TrackSmoother::kDefaultGain,
                                       KX_Cutscene_TrackSmoother::kDefaultAcceleration};
    float m_fSavedStep = 0.0f;
};

TEST_F(TrackSmoother, AtRestOnItsTargetStays) {
    const Tavik_Matrix_3x3 current = Tavik_Cutscene_Track::MatrixFromEulerAngles(0.1f, 0.5f, 0.0f);
    Tavik_Matrix_3x3 result;
    smoother.TurnTowardsOrientation(result, current, current);
    EXPECT_NEAR(Heading(result), 0.5f, 1e-5f);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(smoother.GetTurnRates()[axis], 0.0f);
    }
}

TEST_F(TrackSmoother, TheTurnRateRisesNoFasterThanTheAcceleration) {
    const Tavik_Matrix_3x3 current = Tavik_Cutscene_Track::MatrixFromEulerAngles(0.0f, 0.0f, 0.0f);
    const Tavik_Matrix_3x3 target = Tavik_Cutscene_Track::MatrixFromEulerAngles(0.0f, 0.1f, 0.0f);
    Tavik_Matrix_3x3 result;
    smoother.TurnTowardsOrientation(result, current, target);
    // It asks for 0.5 rad/s but may gain only pi/60 rad/s in a step.
    EXPECT_NEAR(smoother.GetTurnRates()[1], kPi / 60.0f, 1e-6f);
    // One step at the new rate: pi/60 rad/s for 1/60 s is pi/3600 rad.
    EXPECT_NEAR(Heading(result), kPi / 3600.0f, 1e-6f);
}

TEST_F(TrackSmoother, ATargetThreeQuartersAheadIsReachedTheShortWayBack) {
    const Tavik_Matrix_3x3 current = Tavik_Cutscene_Track::MatrixFromEulerAngles(0.0f, 0.0f, 0.0f);
    // 1.5 pi ahead is the same heading as pi/2 behind, so the rate must come out negative, again
    // limited to pi/60 rad/s.
    const Tavik_Matrix_3x3 target = Tavik_Cutscene_Track::MatrixFromEulerAngles(0.0f, 1.5f * kPi, 0.0f);
    Tavik_Matrix_3x3 result;
    smoother.TurnTowardsOrientation(result, current, target);
    EXPECT_LT(smoother.GetTurnRates()[1], 0.0f);
    EXPECT_NEAR(Heading(result), -kPi / 3600.0f, 1e-6f);
}

}  // namespace KX_Cutscene_TrackSmoother_test_scope
}  // namespace
