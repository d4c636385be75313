// Position and orientation interpolation: samples shown 0.1 s late, linear between two samples, a
// little extrapolation and then hold, snaps, rest, spherical blending of orientations.
#include "engine/entity/Tavik_PosAndOriInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Network.h"

namespace {
namespace Tavik_PosAndOriInterpolator_test_scope {

using Interp = Tavik_PosAndOriInterpolator;

// Loose enough for single-precision arithmetic on times such as 1.15 - 1.1, where the rounding
// error is then divided by a gap of only 0.1.
constexpr float kTolerance = 1e-4f;

// The interpolator reads the clock, the time scale and the pause flag from static members. The
// fixture saves all three and restores them, so no test sees another's time.
class Interpolation : public testing::Test {
protected:
    void SetUp() override {
        m_fSavedNow = Tavik_Timers::s_fServerAbsoluteTime;
        m_fSavedScale = Tavik_Timers::s_fGameTimeScale;
        m_bSavedPause = Tavik_Timers::s_bSystemPause;
        // With normal speed and no pause, velocities come out in units per second without
        // correction, which the tests take as their starting point.
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_Timers::s_bSystemPause = false;
    }
    void TearDown() override {
        Tavik_Timers::s_fServerAbsoluteTime = m_fSavedNow;
        Tavik_Timers::s_fGameTimeScale = m_fSavedScale;
        Tavik_Timers::s_bSystemPause = m_bSavedPause;
    }
    // Moves the clock that the queries read. Samples carry their own times, so the order of calls
    // to this and to ProcessNewData matters only where the interpolator itself looks at the clock.
    static void At(float now) { Tavik_Timers::s_fServerAbsoluteTime = now; }
    // Sets the clock before asking, because the query takes no time argument. The velocity is
    // handed back only if the caller passed somewhere to put it.
    static Tavik_Vector_3 PositionAt(Interp& interp, float now, Tavik_Vector_3* velocity = nullptr) {
        At(now);
        Tavik_Vector_3 position;
        Tavik_Vector_3 v;
        interp.GetCurrentPosition(position, v);
        if (velocity != nullptr) {
            *velocity = v;
        }
        return position;
    }
    // Samples at 1.0 and 1.1 (shown at 1.1 and 1.2), one unit apart along x.
    static void TwoSamples(Interp& interp) {
        interp.ProcessNewData({0.0f, 0.0f, 0.0f}, Tavik_Quat(), 1.0f, nullptr);
        interp.ProcessNewData({1.0f, 0.0f, 0.0f}, Tavik_Quat(), 1.1f, nullptr);
    }

    float m_fSavedNow = 0.0f;
    float m_fSavedScale = 1.0f;
    bool m_bSavedPause = false;
};

// One query time and the x expected there, for the pair of samples that TwoSamples feeds in.
struct PositionRow {
    const char* label;
    float now;
    float expectedX;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const PositionRow& row, std::ostream* out) { *out << row.label; }

class InterpolatedPosition : public Interpolation, public testing::WithParamInterface<PositionRow> {};

// The fraction is (now - 1.1) / 0.1 and also gives x: 1.15 gives 0.5 and 1.25 gives 1.5, past the
// newer sample. At 2.0 it would be 9, but it is held at 2, so the object stops one further
// interval on.
TEST_P(InterpolatedPosition, LinearBetweenAndALittlePastTheNewerSampleThenHold) {
    Interp interp;
    TwoSamples(interp);
    Tavik_Vector_3 velocity;
    const Tavik_Vector_3 position = PositionAt(interp, GetParam().now, &velocity);
    EXPECT_NEAR(position.x, GetParam().expectedX, kTolerance);
    // The same velocity is expected in every row, including the held one: it comes from the two
    // samples and does not drop to zero when the position stops.
    EXPECT_NEAR(velocity.x, 10.0f, 1e-2f) << "one unit in 0.1 s";
}

INSTANTIATE_TEST_SUITE_P(Samples, InterpolatedPosition,
                         testing::Values(PositionRow{"Halfway", 1.15f, 0.5f}, PositionRow{"AtTheNewer", 1.2f, 1.0f},
                                         PositionRow{"Overshoot", 1.25f, 1.5f}, PositionRow{"Hold", 2.0f, 2.0f},
                                         PositionRow{"AtTheOlder", 1.1f, 0.0f}),
                         [](const testing::TestParamInfo<PositionRow>& info) { return info.param.label; });

TEST_F(Interpolation, VelocityIsDividedByTheTimeScaleExceptWhilePaused) {
    Interp interp;
    TwoSamples(interp);
    Tavik_Vector_3 velocity;
    Tavik_Timers::s_fGameTimeScale = 0.5f;
    // At 2.0 the position is already held, so only the velocity is of interest: 10 units per
    // second divided by the scale of 0.5 gives 20.
    PositionAt(interp, 2.0f, &velocity);
    EXPECT_NEAR(velocity.x, 20.0f, 1e-2f);
    // The scale is still 0.5 here. Only the pause makes the division fall away and brings the
    // velocity back to 10.
    Tavik_Timers::s_bSystemPause = true;
    PositionAt(interp, 2.0f, &velocity);
    EXPECT_NEAR(velocity.x, 10.0f, 1e-2f);
}

TEST_F(Interpolation, AFirstSampleStandsAloneAndLateSamplesAreIgnored) {
    Interp interp;
    // An interpolator without samples already counts as moving, and its last reported position is
    // the origin.
    EXPECT_TRUE(interp.IsMoving());
    EXPECT_EQ(interp.GetLastReportedPosition(), Tavik_Vector_3(0.0f, 0.0f, 0.0f));
    interp.ProcessNewData({3.0f, 4.0f, 5.0f}, Tavik_Quat(), 1.0f, nullptr);
    EXPECT_EQ(interp.GetState(), Interp::kOneSample);
    EXPECT_TRUE(interp.IsMoving()) << "one sample still counts as moving";
    Tavik_Vector_3 velocity;
    // Almost four seconds after the sample is shown the position is still exact, since a single
    // sample gives no direction in which to extrapolate.
    EXPECT_EQ(PositionAt(interp, 5.0f, &velocity), Tavik_Vector_3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(velocity, Tavik_Vector_3(0.0f, 0.0f, 0.0f));

    interp.ProcessNewData({9.0f, 9.0f, 9.0f}, Tavik_Quat(), 1.0f, nullptr);  // not later
    interp.ProcessNewData({9.0f, 9.0f, 9.0f}, Tavik_Quat(), 0.5f, nullptr);  // earlier
    EXPECT_EQ(interp.GetState(), Interp::kOneSample);
    // Had either late sample been stored, the last reported position would be 9, 9, 9. An equal
    // time counts as late too, which also keeps a zero gap from being divided by.
    EXPECT_EQ(interp.GetLastReportedPosition(), Tavik_Vector_3(3.0f, 4.0f, 5.0f));
}

TEST_F(Interpolation, SamplesFarApartSnapToTheNewer) {
    Interp interp;
    interp.ProcessNewData({0.0f, 0.0f, 0.0f}, Tavik_Quat(), 1.0f, nullptr);
    // The second sample is 5 units and 0.6 s away from the first. Blending across such a gap would
    // slide the object through places it may not have been, so the older sample is dropped.
    interp.ProcessNewData({5.0f, 0.0f, 0.0f}, Tavik_Quat(), 1.6f, nullptr);
    EXPECT_EQ(interp.GetState(), Interp::kOneSample);
    // The clock stands before the newer sample would normally be shown, yet its position is
    // returned: with one sample the time plays no part.
    EXPECT_EQ(PositionAt(interp, 1.0f), Tavik_Vector_3(5.0f, 0.0f, 0.0f));
}

TEST_F(Interpolation, TwoIdenticalSamplesKeepOneAndStopMoving) {
    Interp interp;
    interp.ProcessNewData({1.0f, 2.0f, 3.0f}, Tavik_Quat(), 1.0f, nullptr);
    interp.ProcessNewData({1.0f, 2.0f, 3.0f}, Tavik_Quat(), 1.1f, nullptr);
    EXPECT_EQ(interp.GetState(), Interp::kOneSample);
    // The kept time is that of the second sample with the lag already added, about 1.2. Keeping
    // the older time instead would let a sample between the two be accepted as new.
    EXPECT_EQ(interp.GetSample(0).m_fTime, 1.1f + Interp::kLag) << "the newer sample is kept";

    Interp moving;
    TwoSamples(moving);
    EXPECT_TRUE(moving.IsMoving());
}

TEST_F(Interpolation, OrientationIsBlendedSphericallyAndNeverExtrapolated) {
    Interp interp;
    Tavik_Quat quarterTurn;
    quarterTurn.FromAxisAngle({0.0f, 1.0f, 0.0f}, 1.5707964f);
    interp.ProcessNewData({0.0f, 0.0f, 0.0f}, Tavik_Quat(), 1.0f, nullptr);
    interp.ProcessNewData({1.0f, 0.0f, 0.0f}, quarterTurn, 1.1f, nullptr);

    Tavik_Quat eighthTurn;
    eighthTurn.FromAxisAngle({0.0f, 1.0f, 0.0f}, 0.7853982f);
    Tavik_Matrix_3x3 matrix;
    // Halfway between the shown times of 1.1 and 1.2, so the quarter turn must be half done. A
    // spherical blend gives exactly an eighth turn here.
    At(1.15f);
    interp.GetCurrentOrientation(matrix);
    const Tavik_Matrix_3x3 halfway = eighthTurn.ToMatrix();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(matrix.m[row][column], halfway.m[row][column], kTolerance) << row << "," << column;
        }
    }
    // Long past the newer sample the position would have run on by a further interval, but the
    // orientation must stop at the quarter turn.
    At(3.0f);
    interp.GetCurrentOrientation(matrix);
    const Tavik_Matrix_3x3 newer = quarterTurn.ToMatrix();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(matrix.m[row][column], newer.m[row][column], kTolerance) << row << "," << column;
        }
    }
}

TEST_F(Interpolation, OrientationTakesTheShortWayRound) {
    Interp interp;
    Tavik_Quat a;
    a.FromAxisAngle({0.0f, 0.0f, 1.0f}, 0.2f);
    Tavik_Quat b;
    b.FromAxisAngle({0.0f, 0.0f, 1.0f}, 0.4f);
    // A quaternion and its negative describe one rotation, but blending towards the negated one
    // directly would go round the far side.
    const Tavik_Quat negatedB(-b.x, -b.y, -b.z, -b.w);  // the same rotation
    interp.ProcessNewData({0.0f, 0.0f, 0.0f}, a, 1.0f, nullptr);
    interp.ProcessNewData({1.0f, 0.0f, 0.0f}, negatedB, 1.1f, nullptr);
    Tavik_Quat expected;
    expected.FromAxisAngle({0.0f, 0.0f, 1.0f}, 0.3f);
    Tavik_Matrix_3x3 matrix;
    // Midway, the short way gives an angle of 0.3 between 0.2 and 0.4. The long way would give 0.3
    // plus half a turn, which flips the sign of both matrix elements checked below.
    At(1.15f);
    interp.GetCurrentOrientation(matrix);
    EXPECT_NEAR(matrix.m[0][1], expected.ToMatrix().m[0][1], kTolerance);
    EXPECT_NEAR(matrix.m[0][0], expected.ToMatrix().m[0][0], kTolerance);
}

TEST_F(Interpolation, TeleportAndMovingStartRestartTheSamples) {
    Interp interp;
    TwoSamples(interp);
    // TeleportTo is given no time, so the clock is set first.
    At(5.0f);
    Tavik_Matrix_3x3 turned = Tavik_Matrix_3x3(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    // The two earlier samples must go. If one stayed, the object would be drawn sliding from its
    // old place to the new one.
    interp.TeleportTo({7.0f, 0.0f, 0.0f}, turned);
    EXPECT_EQ(interp.GetState(), Interp::kOneSample);
    EXPECT_EQ(PositionAt(interp, 5.0f), Tavik_Vector_3(7.0f, 0.0f, 0.0f));
    Tavik_Matrix_3x3 matrix;
    interp.GetCurrentOrientation(matrix);
    // The two elements that carry the sine have opposite signs, so a transposed matrix, which
    // turns the other way, would fail.
    EXPECT_NEAR(matrix.m[0][2], 1.0f, kTolerance);
    EXPECT_NEAR(matrix.m[2][0], -1.0f, kTolerance);

    interp.InitialiseMovingObject({10.0f, 0.0f, 0.0f}, Tavik_Quat(), {5.0f, 0.0f, 0.0f}, 6.0f);
    EXPECT_GE(interp.GetState(), 0) << "two samples";
    Tavik_Vector_3 velocity;
    // Started at 6.0 and asked 0.1 s later, which is the lag, so the position shown is exactly the
    // starting point. The velocity is already the one given.
    EXPECT_NEAR(PositionAt(interp, 6.1f, &velocity).x, 10.0f, kTolerance);
    EXPECT_NEAR(velocity.x, 5.0f, 1e-3f);
}

TEST_F(Interpolation, InInternetGamesASplineSegmentLeadsToTheNewSample) {
    const bool saved = Tavik_Network::s_bIsPlayingOnInternet;
    Tavik_Network::s_bIsPlayingOnInternet = true;
    Interp interp;
    // Spline movement takes two things here: the network flag set above and this call, which
    // reports whether it succeeded.
    ASSERT_TRUE(interp.EnableSpline());
    At(1.0f);
    interp.ProcessNewData({0.0f, 0.0f, 0.0f}, Tavik_Quat(), 0.9f, nullptr);
    // Asking for the position between the two samples is part of the set-up, since the next
    // segment starts from the pose that is current at that moment.
    PositionAt(interp, 1.0f);
    interp.ProcessNewData({1.0f, 0.0f, 0.0f}, Tavik_Quat(), 1.0f, nullptr);
    // The segment runs from the current pose (the origin, at rest) over 0.2 s.
    EXPECT_NEAR(PositionAt(interp, 1.0f).x, 0.0f, kTolerance);
    // Halfway through the 0.2 s segment. Only loose bounds are checked, so the test requires
    // movement towards the sample without fixing the shape of the curve.
    const float midway = PositionAt(interp, 1.1f).x;
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 1.5f);
    Tavik_Network::s_bIsPlayingOnInternet = saved;
}

}  // namespace Tavik_PosAndOriInterpolator_test_scope
}  // namespace
