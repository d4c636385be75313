/*
 * Drives an animation status through its timer, frame flags, root motion and pose blending, and
 * compares the results with hand-worked values. A status is set up by PreInitialise, then
 * Initialise with a clip and mode bits; UpdateTimer then advances a clip position in which 0 to 1
 * is one pass, and the flag queries read the interval which that step covered. Timer and flag rows
 * are tables run by one parameterised body each, with starting values written straight into the
 * status after Initialise. The blending tests also go through static skin and tween pointers on
 * the hierarchy system, which their fixture saves and puts back.
 */
#include "engine/animation/Tavik_AnimationStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/animation/Tavik_Hierarchy_Tween.h"
#include "tests/engine/animation/AnimationPlayTestSupport.h"

namespace {
namespace Tavik_AnimationStatus_test_scope {

using animation_play_test::AnimationRegistryTest;
using animation_play_test::ClipKeys;

// Steps such as 0.325 have no exact binary form, so the timer results are compared within this
// margin rather than for equality.
constexpr float kTolerance = 1e-5f;
// Marks a column that a row leaves alone. It is compared with != and comes from this one constant,
// so the test is exact; it has to stay outside the real range of times, and -1.5 is already a
// genuine end time in a reversed row.
constexpr float kUnset = -99.0f;

// ---- Timer steps ----------------------------------------------------------------------------------------------

struct TimerCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    float clipSeconds;
    // Fraction of the clip where later passes begin. With 0.5 here, a status at 0.875 stepped by
    // 0.325 reaches 1.2, and the 0.2 beyond the end carries on from the loop start, giving 0.7. At
    // 1.0 the loop section has no length, and a looping status stays at 1.0.
    float loopStart;
    // TAVIK_ANIM bits joined with |, handed to Initialise as they are.
    int mode;
    // In seconds, unlike the clip position. A plain tween of 0.5 stepped by 0.25 has weight 0.5
    // and the clip still stands at 0; a further 0.5 finishes the tween with 0.25 left over, which
    // moves a one-second clip to 0.25.
    float tweenDuration;
    // Set up before the steps (kUnset leaves the value Initialise gave).
    float startTime;
    // May lie beyond one pass. An end of 2.5 on a two-second clip, stepped by 1.0 second, visits
    // 0.5, 1.0, 0.5, 1.0, 0.5, and the end drops by one with each wrap, to 1.5 and then 0.5. The
    // fifth step lands on that end without finishing; the sixth finishes and leaves the position
    // at 0.5.
    float endTime;
    // Seconds used up before the clip moves. A delay of 0.5 takes in a 0.25 step whole and has
    // 0.25 left, while a delay of 0.25 lets 0.5 of a 0.75 step through to the clip.
    float delay;
    // Pausing holds the position, except for a clip of zero length: that one still advances by a
    // whole pass, so a looped status at 0.25 ends at 0.25 again with one wrap counted.
    bool paused;
    std::vector<float> steps;
    // Expected after the last step.
    float time;
    // Where the last step began, not where the row began, so a status that stands still ends with
    // both times equal.
    float previousTime;
    // Counts the last step alone. The five-step row with end 2.5 wraps on its third and fifth
    // steps, yet expects 1. A single step of 2.25 from 0.5 reaches 2.75 and expects 2.
    uint32_t wrapCount;
    bool finished;
    float tweenWeight;
    bool tweeningIn;
    // Stays true once the tween out has finished. The time past the clip's end goes into the
    // tween: from 0.875 a 0.25 step overshoots by 0.125, a quarter of the 0.5 tween, so the weight
    // falls from 1 to 0.75.
    bool tweeningOut;
    float expectedEndTime;  // kUnset: not checked
    float expectedDelay;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& stream, const TimerCase& timerCase) { return stream << timerCase.name; }

class StatusTimerTest : public ::testing::TestWithParam<TimerCase> {};

// Runs one row: build the status, override what the row sets, apply the steps in order, then look
// only at the state after the last one.
TEST_P(StatusTimerTest, StepsTheTimer) {
    const TimerCase& c = GetParam();
    Tavik_Hierarchy_Anim clip;
    clip.m_fDuration = c.clipSeconds;
    clip.m_fLoopStart = c.loopStart;
    Tavik_AnimationStatus status;
    status.PreInitialise();
    // Has to come before the overrides below, because it sets the start and end times itself, for
    // example 1 and 0 for a reversed status.
    status.Initialise(&clip, c.mode, c.tweenDuration);
    if (c.startTime != kUnset) {
        status.m_fTime = c.startTime;
        // Both times are moved together, so the first step is measured from the row's start and
        // not from the position Initialise chose.
        status.m_fPreviousTime = c.startTime;
    }
    if (c.endTime != kUnset) {
        status.SetEndTime(c.endTime);
        // Looping is switched on again after the end time is set, so a looped row loops whatever
        // SetEndTime does to that flag.
        if (c.mode & TAVIK_ANIM_LOOPED) {
            status.SetLooped(true);
        }
    }
    status.SetTimeDelay(c.delay);
    status.SetPaused(c.paused);
    for (float step : c.steps) {
        // The status is passed as its own primary, since no other status is there to follow.
        status.UpdateTimer(step, &status);
    }
    EXPECT_NEAR(status.m_fTime, c.time, kTolerance);
    EXPECT_NEAR(status.m_fPreviousTime, c.previousTime, kTolerance);
    EXPECT_EQ(status.GetWrapCount(), c.wrapCount);
    EXPECT_EQ(status.HasFinished(), c.finished);
    EXPECT_NEAR(status.m_fTweenWeight, c.tweenWeight, kTolerance);
    EXPECT_EQ(status.IsTweeningIn(), c.tweeningIn);
    EXPECT_EQ(status.IsTweeningOut(), c.tweeningOut);
    if (c.expectedEndTime != kUnset) {
        EXPECT_NEAR(status.m_fEndTime, c.expectedEndTime, kTolerance);
    }
    EXPECT_NEAR(status.m_fTimeDelay, c.expectedDelay, kTolerance);
}

constexpr int LOOP = TAVIK_ANIM_LOOPED;
constexpr int REV = TAVIK_ANIM_REVERSE;

// Most numbers are binary fractions, so the sums come out exact. Landing on exactly 1.0 does not
// wrap; only going past it does. Reversed rows mirror this: 0.125 minus 0.375 is -0.25, which
// wraps to 0.75 when looping, while 0.25 minus 0.5 stops at 0 and finishes without looping. The
// last argument turns each row's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusTimerTest,
    ::testing::Values(
        //        name                          secs loop mode  tween start   end     delay paused steps
        TimerCase{"PlainStep", 2.0f, 0.0f, 0, 0.0f, kUnset, kUnset, 0.0f, false, {0.5f},
                  0.25f, 0.0f, 0, false, 0.0f, false, false, 1.0f, 0.0f},
        TimerCase{"PausedKeepsPreviousTime", 1.0f, 0.0f, 0, 0.0f, 0.5f, kUnset, 0.0f, true, {0.1f, 0.1f},
                  0.5f, 0.5f, 0, false, 0.0f, false, false, 1.0f, 0.0f},
        TimerCase{"ZeroDurationAdvancesAWholeClipEvenPaused", 0.0f, 0.0f, LOOP, 0.0f, 0.25f, kUnset, 0.0f, true,
                  {0.0f}, 0.25f, 0.25f, 1, false, 0.0f, false, false, kUnset, 0.0f},
        TimerCase{"DelaySwallowsShortStep", 1.0f, 0.0f, 0, 0.0f, kUnset, kUnset, 0.5f, false, {0.25f},
                  0.0f, 0.0f, 0, false, 0.0f, false, false, 1.0f, 0.25f},
        TimerCase{"DelayRemainderRunsTheClip", 1.0f, 0.0f, 0, 0.0f, kUnset, kUnset, 0.25f, false, {0.75f},
                  0.5f, 0.0f, 0, false, 0.0f, false, false, 1.0f, 0.0f},
        TimerCase{"TweenZeroEndsOnFirstStep", 1.0f, 0.0f, TAVIK_ANIM_TWEEN, 0.0f, kUnset, kUnset, 0.0f, false,
                  {0.25f}, 0.25f, 0.0f, 0, false, 1.0f, false, false, 1.0f, 0.0f},
        TimerCase{"TweenHoldsTheTimer", 1.0f, 0.0f, TAVIK_ANIM_TWEEN, 0.5f, kUnset, kUnset, 0.0f, false, {0.25f},
                  0.0f, 0.0f, 0, false, 0.5f, true, false, 1.0f, 0.0f},
        TimerCase{"TweenLeftoverMovesTheTimer", 1.0f, 0.0f, TAVIK_ANIM_TWEEN, 0.5f, kUnset, kUnset, 0.0f, false,
                  {0.25f, 0.5f}, 0.25f, 0.0f, 0, false, 1.0f, false, false, 1.0f, 0.0f},
        TimerCase{"AnimatedTweenKeepsTheTimerRunning", 1.0f, 0.0f, TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, kUnset, kUnset,
                  0.0f, false, {0.25f}, 0.25f, 0.0f, 0, false, 0.5f, true, false, 1.0f, 0.0f},
        TimerCase{"ForwardExactlyAtOneDoesNotWrap", 1.0f, 0.0f, LOOP, 0.0f, 0.5f, kUnset, 0.0f, false, {0.5f},
                  1.0f, 0.5f, 0, false, 0.0f, false, false, kUnset, 0.0f},
        TimerCase{"OvershootContinuesFromLoopStart", 1.0f, 0.5f, LOOP, 0.0f, 0.875f, kUnset, 0.0f, false,
                  {0.325f}, 0.7f, 0.875f, 1, false, 0.0f, false, false, kUnset, 0.0f},
        TimerCase{"SeveralPassesInOneStepCountTwo", 1.0f, 0.0f, LOOP, 0.0f, 0.5f, kUnset, 0.0f, false, {2.25f},
                  0.75f, 0.5f, 2, false, 0.0f, false, false, kUnset, 0.0f},
        TimerCase{"EmptyLoopSectionHoldsAtLoopStart", 1.0f, 1.0f, LOOP, 0.0f, 0.875f, kUnset, 0.0f, false,
                  {0.25f}, 1.0f, 0.875f, 2, false, 0.0f, false, false, kUnset, 0.0f},
        TimerCase{"EmptyLoopSectionEndsAStatusThatDoesNotLoop", 1.0f, 1.0f, 0, 0.0f, 0.875f, 2.5f, 0.0f, false,
                  {0.25f, 0.25f}, 1.0f, 1.0f, 0, true, 0.0f, false, false, 1.0f, 0.0f},
        TimerCase{"EmptyLoopSectionEndsAReversedStatusThatDoesNotLoop", 1.0f, 1.0f, REV, 0.0f, 1.0f, -1.5f, 0.0f,
                  false, {0.25f, 0.25f}, 1.0f, 1.0f, 0, true, 0.0f, false, false, 1.0f, 0.0f},
        TimerCase{"EndBeyondOnePlaysOnThroughTheLoop", 2.0f, 0.0f, 0, 0.0f, kUnset, 2.5f, 0.0f, false,
                  {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 0.5f, 1.0f, 1, false, 0.0f, false, false, 0.5f, 0.0f},
        TimerCase{"EndBeyondOneFinishesAfterItsPasses", 2.0f, 0.0f, 0, 0.0f, kUnset, 2.5f, 0.0f, false,
                  {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 0.5f, 0.5f, 0, true, 0.0f, false, false, 0.5f, 0.0f},
        TimerCase{"ReverseWrapsToTheTop", 1.0f, 0.0f, LOOP | REV, 0.0f, 0.125f, kUnset, 0.0f, false, {0.375f},
                  0.75f, 0.125f, 1, false, 0.0f, false, false, kUnset, 0.0f},
        TimerCase{"ReverseReachesItsEnd", 1.0f, 0.0f, REV, 0.0f, 0.25f, kUnset, 0.0f, false, {0.5f},
                  0.0f, 0.25f, 0, true, 0.0f, false, false, 0.0f, 0.0f},
        TimerCase{"EndStartsTweenOutWithTheOvershoot", 1.0f, 0.0f, TAVIK_ANIM_TWEEN_OUT, 0.5f, 0.875f, kUnset, 0.0f,
                  false, {0.25f}, 1.0f, 0.875f, 0, false, 0.75f, false, true, 1.0f, 0.0f},
        TimerCase{"TweenOutFinishesBelowZero", 1.0f, 0.0f, TAVIK_ANIM_TWEEN_OUT, 0.5f, 0.875f, kUnset, 0.0f, false,
                  {0.25f, 0.5f}, 1.0f, 0.875f, 0, true, 0.0f, false, true, 1.0f, 0.0f},
        TimerCase{"TweenOutOfZeroFinishesAtOnce", 1.0f, 0.0f, TAVIK_ANIM_TWEEN_OUT, 0.0f, 0.875f, kUnset, 0.0f,
                  false, {0.25f}, 1.0f, 0.875f, 0, true, 0.0f, false, true, 1.0f, 0.0f},
        TimerCase{"FinishedStandsStill", 1.0f, 0.0f, 0, 0.0f, 0.875f, kUnset, 0.0f, false, {0.25f, 0.25f},
                  1.0f, 1.0f, 0, true, 0.0f, false, false, 1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

// The primary goes first, because the follower takes over its timer as it stands. From 0.875 the
// primary steps by 0.25 to 0.125 with one wrap. The follower started at 0 and is given a step of
// 10 seconds, so matching times, previous time 0.875 and a single wrap can only come from copying.
TEST(StatusTimer, SynchronisedStatusCopiesThePrimaryTimer) {
    Tavik_Hierarchy_Anim clip;
    clip.m_fDuration = 1.0f;
    Tavik_AnimationStatus primary;
    primary.PreInitialise();
    primary.Initialise(&clip, TAVIK_ANIM_LOOPED, 0.0f);
    Tavik_AnimationStatus follower;
    follower.PreInitialise();
    follower.Initialise(&clip, TAVIK_ANIM_SYNC_TO_PRIMARY, 0.0f);

    primary.m_fTime = 0.875f;
    primary.UpdateTimer(0.25f, &primary);
    follower.UpdateTimer(10.0f, &primary);
    EXPECT_FLOAT_EQ(follower.m_fTime, primary.m_fTime);
    EXPECT_FLOAT_EQ(follower.m_fPreviousTime, 0.875f);
    EXPECT_EQ(follower.GetWrapCount(), 1u);
    EXPECT_FALSE(follower.HasFinished());
}

TEST(StatusTimer, InitialiseKeepsPrimaryAndHandleAndClearsTheRest) {
    Tavik_Hierarchy_Anim clip;
    clip.m_fDuration = 3.0f;
    Tavik_AnimationStatus status;
    status.PreInitialise();
    // Setting each bit first shows which ones Initialise clears: the primary bit is still set
    // afterwards, while finished, paused and tweening read false.
    status.m_uFlags = 0xFFFFFFFFu;
    status.SetHandle(42);
    status.Initialise(&clip, TAVIK_ANIM_REVERSE | TAVIK_ANIM_MIRRORED, 0.3f);
    EXPECT_TRUE(status.IsPrimary());
    EXPECT_EQ(status.GetHandle(), 42);
    EXPECT_EQ(status.GetPriority(), 0);
    EXPECT_EQ(status.GetWrapCount(), 0u);
    EXPECT_FALSE(status.HasFinished());
    EXPECT_FALSE(status.IsPaused());
    // A tween duration of 0.3 is stored, yet nothing tweens, because the mode holds no tween bit.
    EXPECT_FALSE(status.IsTweening());
    EXPECT_TRUE(status.IsReversed());
    EXPECT_TRUE(status.IsMirrored());
    // A reversed status runs from 1 down to 0, so start and end swap places. Both are fractions of
    // the clip; the 3 seconds live in the duration.
    EXPECT_FLOAT_EQ(status.m_fTime, 1.0f);
    EXPECT_FLOAT_EQ(status.m_fEndTime, 0.0f);
    EXPECT_FLOAT_EQ(status.m_fDuration, 3.0f);
    EXPECT_FLOAT_EQ(status.m_fTweenDuration, 0.3f);
    EXPECT_FLOAT_EQ(status.m_fWeight, 1.0f);
}

// The tween-from-snapshot bit needs a primary and a plain tween.
TEST(StatusTimer, OnlyAPrimaryPlainTweenTweensFromTheSnapshot) {
    // When the plain and the animated tween bits are both given, the animated one wins and the
    // snapshot is not used.
    struct Case {
        bool primary;
        int mode;
        bool fromSnapshot;
        bool animated;
    } cases[] = {
        {true, TAVIK_ANIM_TWEEN, true, false},
        {false, TAVIK_ANIM_TWEEN, false, false},
        {true, TAVIK_ANIM_TWEEN | TAVIK_ANIM_ANIMATED_TWEEN, false, true},
        {true, TAVIK_ANIM_ANIMATED_TWEEN_SYNCED, false, true},
    };
    for (const Case& c : cases) {
        Tavik_AnimationStatus status;
        status.PreInitialise();
        if (c.primary) {
            // Must be set before Initialise, which reads it when it decides about the snapshot and
            // keeps it.
            status.m_uFlags |= Tavik_AnimationStatus::FLAG_PRIMARY;
        }
        // No clip is needed to work out the tween bits, so a null one is accepted here.
        status.Initialise(nullptr, c.mode, 0.2f);
        EXPECT_EQ(status.TweensFromSnapshot(), c.fromSnapshot) << "mode " << c.mode << " primary " << c.primary;
        EXPECT_EQ(status.IsAnimatedTween(), c.animated) << "mode " << c.mode;
        EXPECT_TRUE(status.IsTweeningIn());
    }
}

// ---- Frame flags crossed by the last step -----------------------------------------------------------------------

constexpr uint32_t AT_0_25 = 0x1, AT_0_5 = 0x2, AT_0_75 = 0x4, AT_0_1 = 0x8, RANGE_0_3_TO_0_6 = 0x10, AT_1 = 0x20,
                   AT_0 = 0x40;

// One step over a clip with six point events and one range event. The expected value is the set of
// event bits joined with |.
struct FlagCase {
    const char* name;
    float loopStart;
    int mode;
    float tweenDuration;
    // Written to both the current and the previous time, so the examined interval begins exactly
    // here.
    float startTime;
    bool paused;
    float step;  // the clip lasts one second
    uint32_t expected;
};

std::ostream& operator<<(std::ostream& stream, const FlagCase& flagCase) { return stream << flagCase.name; }

class StatusFrameFlagTest : public ::testing::TestWithParam<FlagCase> {};

// The flags are asked for after the step because they describe the interval from the previous time
// to the current one, including wraps.
TEST_P(StatusFrameFlagTest, ReportsWhatTheStepCrossed) {
    const FlagCase& c = GetParam();
    Tavik_Hierarchy_Anim clip;
    clip.m_fDuration = 1.0f;
    clip.m_fLoopStart = c.loopStart;
    // Each entry is a bit, a start and an end. Equal start and end make a point that has to be
    // crossed, while 0.3 to 0.6 is a range that only has to be touched or stood in.
    AnimationRegistryTest::SetEventFlags(clip, {{AT_0_25, 0.25f, 0.25f},
                                                {AT_0_5, 0.5f, 0.5f},
                                                {AT_0_75, 0.75f, 0.75f},
                                                {AT_0_1, 0.1f, 0.1f},
                                                {RANGE_0_3_TO_0_6, 0.3f, 0.6f},
                                                {AT_1, 1.0f, 1.0f},
                                                {AT_0, 0.0f, 0.0f}});
    Tavik_AnimationStatus status;
    status.PreInitialise();
    status.Initialise(&clip, c.mode, c.tweenDuration);
    status.m_fTime = c.startTime;
    status.m_fPreviousTime = c.startTime;
    status.SetPaused(c.paused);
    status.UpdateTimer(c.step, &status);
    EXPECT_EQ(status.GetFlagsForLastFrame(), c.expected)
        << "from " << c.startTime << " to " << status.m_fTime << " wrap " << status.GetWrapCount();
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusFrameFlagTest,
    ::testing::Values(
        // A point exactly where the step stops waits for the next step.
        FlagCase{"PointAtTheStopIsNotYetReported", 0.0f, LOOP, 0.0f, 0.1875f, false, 0.3125f,
                 AT_0_25 | RANGE_0_3_TO_0_6},
        FlagCase{"PointAtTheStartIsReportedNext", 0.0f, LOOP, 0.0f, 0.5f, false, 0.0625f, AT_0_5 | RANGE_0_3_TO_0_6},
        FlagCase{"WrapReportsBothIntervals", 0.0f, LOOP, 0.0f, 0.8125f, false, 0.375f, AT_1 | AT_0 | AT_0_1},
        FlagCase{"WrappingTwiceReportsEverythingFromLoopStart", 0.5f, LOOP, 0.0f, 0.125f, false, 2.375f,
                 AT_0_25 | AT_0_5 | AT_0_75 | AT_1 | RANGE_0_3_TO_0_6},
        FlagCase{"FinishingReportsThePointAtTheEnd", 0.0f, 0, 0.0f, 0.9f, false, 0.2f, AT_1},
        FlagCase{"PausedReportsNoPoints", 0.0f, LOOP, 0.0f, 0.25f, true, 0.1f, 0},
        FlagCase{"RangeReportedWhileInsideEvenWhenPaused", 0.0f, LOOP, 0.0f, 0.4f, true, 0.1f, RANGE_0_3_TO_0_6},
        FlagCase{"ReverseCrossesDownwards", 0.0f, LOOP | REV, 0.0f, 0.3f, false, 0.1f, AT_0_25},
        FlagCase{"PlainTweenInReportsNothing", 0.0f, TAVIK_ANIM_TWEEN, 0.5f, 0.4f, false, 0.1f, 0},
        FlagCase{"AnimatedTweenInReports", 0.0f, TAVIK_ANIM_ANIMATED_TWEEN, 0.5f, 0.1875f, false, 0.125f,
                 AT_0_25 | RANGE_0_3_TO_0_6}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// ---- Root motion --------------------------------------------------------------------------------------------------

TEST(StatusRootMotion, VelocityFollowsHeadingDurationDirectionAndMirror) {
    // Velocity is the recorded speed times recorded duration over playing duration, so 3 x 2 / 1
    // gives 6. Heading 0 points along +z and a quarter turn along +x; reversing negates the vector
    // and mirroring flips x.
    Tavik_Hierarchy_Anim clip;
    clip.m_fDuration = 2.0f;
    clip.m_fSpeed = 3.0f;
    // Taken from the clip and multiplied into the expected values, so the table holds plain speeds
    // and does not depend on the scale.
    const float scale = clip.GetMovementScale(nullptr);
    struct Case {
        const char* name;
        float heading;
        float duration;
        int mode;
        Tavik_Vector_3 expected;
    } cases[] = {
        {"StraightAhead", 0.0f, 2.0f, 0, {0.0f, 0.0f, 3.0f}},
        {"TwiceAsFast", 0.0f, 1.0f, 0, {0.0f, 0.0f, 6.0f}},
        {"QuarterTurn", 1.5707963f, 2.0f, 0, {3.0f, 0.0f, 0.0f}},
        {"Reversed", 0.0f, 2.0f, REV, {0.0f, 0.0f, -3.0f}},
        {"MirroredQuarterTurn", 1.5707963f, 2.0f, TAVIK_ANIM_MIRRORED, {-3.0f, 0.0f, 0.0f}},
        {"ZeroDurationCountsAsRecorded", 0.0f, 0.0f, 0, {0.0f, 0.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        clip.m_fMovementDirection = c.heading;
        Tavik_AnimationStatus status;
        status.PreInitialise();
        status.Initialise(&clip, c.mode, 0.0f);
        // Replaces the duration that Initialise copied from the clip. The zero row expects the
        // recorded speed instead of a division by zero.
        status.SetAnimDuration(c.duration);
        Tavik_Vector_3 velocity;
        ASSERT_TRUE(status.GetVelocity(nullptr, &velocity)) << c.name;
        EXPECT_NEAR(velocity.x, c.expected.x * scale, 1e-4f) << c.name;
        EXPECT_NEAR(velocity.y, 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(velocity.z, c.expected.z * scale, 1e-4f) << c.name;
    }
    // With no clip assigned there is no motion to report, and the call says so by returning false.
    Tavik_AnimationStatus empty;
    empty.PreInitialise();
    Tavik_Vector_3 velocity;
    EXPECT_FALSE(empty.GetVelocity(nullptr, &velocity));
}

TEST(StatusRootMotion, DurationBySpeedMakesTheRecordedSpeedTheGivenOne) {
    Tavik_Hierarchy_Anim clip;
    clip.m_fDuration = 2.0f;
    clip.m_fSpeed = 3.0f;
    Tavik_AnimationStatus status;
    status.PreInitialise();
    status.Initialise(&clip, 0, 0.0f);
    // Solves for the duration that gives the wanted speed: 2 x 3 x scale / 6. Playing at that
    // duration cancels the scale, so the velocity below is a plain 6.
    status.SetAnimDurationBySpeed(nullptr, 6.0f);
    EXPECT_NEAR(status.m_fDuration, 2.0f * 3.0f * clip.GetMovementScale(nullptr) / 6.0f, 1e-5f);
    Tavik_Vector_3 velocity;
    ASSERT_TRUE(status.GetVelocity(nullptr, &velocity));
    EXPECT_NEAR(velocity.z, 6.0f, 1e-4f);
    // Speed 0 asks for nothing.
    status.SetAnimDurationBySpeed(nullptr, 0.0f);
    EXPECT_NEAR(status.m_fDuration, 2.0f * 3.0f * clip.GetMovementScale(nullptr) / 6.0f, 1e-5f);
}

// ---- Blending into the output frames -----------------------------------------------------------------------------

class StatusBlendTest : public AnimationRegistryTest {
protected:
    // The base class sets up first, so the saved pointers are the ones in force once its setup is
    // done.
    void SetUp() override {
        AnimationRegistryTest::SetUp();
        m_pxSavedSkin = Tavik_Hierarchy_System::s_pxSkin;
        m_pxSavedTween = Tavik_Hierarchy_System::s_pxTweenStorage;
    }
    // The tests point these statics at a tween on their own stack, which is gone by now. They are
    // restored before the base class tears down.
    void TearDown() override {
        Tavik_Hierarchy_System::s_pxSkin = m_pxSavedSkin;
        Tavik_Hierarchy_System::s_pxTweenStorage = m_pxSavedTween;
        AnimationRegistryTest::TearDown();
    }

private:
    Tavik_Hierarchy_Skin* m_pxSavedSkin = nullptr;
    Tavik_Hierarchy_Tween* m_pxSavedTween = nullptr;
};

// Half weight takes bone 0 from 10 to 10 + 0.5 x (1 - 10) = 5.5. An animated tween multiplies its
// weight into the status weight, so 1 x 0.5 gives the same 5.5, unless the root position is
// excluded and goes straight to 1. Additive clips add in full: weight 0.25 still turns 10 into 11.
// Mirroring flips the sign of x for bone 0, its own partner, while both swapped bones keep their
// pose.
TEST_F(StatusBlendTest, WeightsTweensAdditiveAndMirroringAsTabled) {
    Tavik_Hierarchy_Skin* const skin = MakeSkin("blend_skin", 3);
    ASSERT_NE(skin, nullptr);
    // Mirror partners: 0 itself, 1 and 2 swapped.
    skin->m_piMirrorTable = new int32_t[3]{0, 2, 1};
    const Tavik_Quat quarterTurn(0.0f, 0.70710677f, 0.0f, 0.70710677f);

    struct Case {
        const char* name;
        int mode;
        float weight;
        float tweenWeight;  // negative: not tweening
        bool additive;
        int clipBones;
        // Expected x of bones 0..2 after the blend over the starting pose x = 10, 20, 30.
        float expectedX[3];
    } cases[] = {
        {"FullWeightReplaces", 0, 1.0f, -1.0f, false, 3, {1.0f, 2.0f, 3.0f}},
        {"HalfWeightLerps", 0, 0.5f, -1.0f, false, 3, {5.5f, 11.0f, 16.5f}},
        {"AnimatedTweenScalesTheWeight", TAVIK_ANIM_ANIMATED_TWEEN, 1.0f, 0.5f, false, 3, {5.5f, 11.0f, 16.5f}},
        {"RootPositionNotTweened", TAVIK_ANIM_ANIMATED_TWEEN | TAVIK_ANIM_ROOT_POSITION_NOT_TWEENED, 1.0f, 0.5f,
         false, 3, {1.0f, 11.0f, 16.5f}},
        {"AdditiveAddsWhateverTheWeight", 0, 0.25f, -1.0f, true, 3, {11.0f, 22.0f, 33.0f}},
        {"BonesBeyondTheClipKeepTheirPose", 0, 1.0f, -1.0f, false, 2, {1.0f, 2.0f, 30.0f}},
        // Bone 1 reads track 2, which a two-bone clip does not have; bone 2 reads track 1.
        {"MirroredPartnerOutsideTheClipIsSkipped", TAVIK_ANIM_MIRRORED, 1.0f, -1.0f, false, 2,
         {-1.0f, 20.0f, 30.0f}},
    };
    for (const Case& c : cases) {
        Tavik_Hierarchy_Anim clip;
        FillClip(clip, 1.0f, 0.0f, c.clipBones, ClipKeys{1.0f, quarterTurn});
        clip.m_bAdditive = c.additive;
        Tavik_Hierarchy_Tween tween;
        tween.SetNumberOfBones(3);
        for (int bone = 0; bone < 3; ++bone) {
            tween.m_pxOutputFrames[bone].m_xPos.Set(10.0f * float(bone + 1), 0.0f, 0.0f);
        }
        Tavik_Hierarchy_System::s_pxSkin = skin;
        // Set again for each row, because the previous row's tween was destroyed at the end of its
        // pass through the loop.
        Tavik_Hierarchy_System::s_pxTweenStorage = &tween;

        Tavik_AnimationStatus status;
        status.PreInitialise();
        status.Initialise(&clip, c.mode, 1.0f);
        status.m_fWeight = c.weight;
        if (c.tweenWeight >= 0.0f) {
            // Sets the weight by hand instead of stepping the timer, so the row depends on the
            // blending alone.
            status.m_fTweenWeight = c.tweenWeight;
        }
        // The second argument is the last bone itself, not a count: 0 to 2 covers three bones.
        status.UpdateBones(0, 2);
        for (int bone = 0; bone < 3; ++bone) {
            EXPECT_NEAR(tween.m_pxOutputFrames[bone].m_xPos.x, c.expectedX[bone], 1e-4f)
                << c.name << " bone " << bone;
        }
        if (std::string(c.name) == "FullWeightReplaces") {
            EXPECT_NEAR(tween.m_pxOutputFrames[1].m_xOri.y, quarterTurn.y, 1e-5f);
            EXPECT_NEAR(tween.m_pxOutputFrames[1].m_xOri.w, quarterTurn.w, 1e-5f);
        }
        if (std::string(c.name) == "HalfWeightLerps") {
            // Half way from the identity to a quarter turn is an eighth turn.
            EXPECT_NEAR(tween.m_pxOutputFrames[1].m_xOri.y, std::sin(3.14159265f / 8.0f), 1e-4f);
        }
    }
}

// Freezes a pose of x = 4 and 6, then tweens towards a clip that has 1 and 2. One 0.25 step of a
// one-second tween gives weight 0.25: 4 + 0.25 x (1 - 4) = 3.25 and 6 + 0.25 x (2 - 6) = 5. Only
// the root's rotation is excluded here, so its position still tweens.
TEST_F(StatusBlendTest, TweenFromSnapshotStartsAtTheFrozenPose) {
    Tavik_Hierarchy_Skin* const skin = MakeSkin("snapshot_skin", 2);
    ASSERT_NE(skin, nullptr);
    Tavik_Hierarchy_Anim clip;
    FillClip(clip, 1.0f, 0.0f, 2);
    Tavik_Hierarchy_Tween tween;
    tween.SetNumberOfBones(2);
    tween.m_pxCurrentFrames[0].m_xPos.Set(4.0f, 0.0f, 0.0f);
    tween.m_pxCurrentFrames[1].m_xPos.Set(6.0f, 0.0f, 0.0f);
    // Marks the current frames as a usable pose before the snapshot is taken from them; the
    // assertion below makes sure that one is really held.
    tween.m_uHeader |= Tavik_Hierarchy_Tween::HEADER_POSE_VALID;
    tween.SnapshotTween();
    ASSERT_TRUE(tween.HoldsSnapshot());
    Tavik_Hierarchy_System::s_pxSkin = skin;
    Tavik_Hierarchy_System::s_pxTweenStorage = &tween;

    Tavik_AnimationStatus status;
    status.PreInitialise();
    status.m_uFlags |= Tavik_AnimationStatus::FLAG_PRIMARY;
    status.Initialise(&clip, TAVIK_ANIM_TWEEN | TAVIK_ANIM_ROOT_ROTATION_NOT_TWEENED, 1.0f);
    ASSERT_TRUE(status.TweensFromSnapshot());
    status.UpdateTimer(0.25f, &status);
    status.UpdateBones(0, 1);
    // A quarter of the way from the snapshot (4, 6) to the clip (1, 2); the weight itself is not applied.
    EXPECT_NEAR(tween.m_pxOutputFrames[0].m_xPos.x, 3.25f, 1e-5f);
    EXPECT_NEAR(tween.m_pxOutputFrames[1].m_xPos.x, 5.0f, 1e-5f);

    // Without a snapshot pose the clip's sample is taken as it is.
    tween.m_uHeader &= ~Tavik_Hierarchy_Tween::HEADER_SNAPSHOT_VALID;
    // The status is still a quarter into its tween; only the storage's header bit changed, and
    // that alone makes bone 1 take the clip's 2.
    status.UpdateBones(0, 1);
    EXPECT_NEAR(tween.m_pxOutputFrames[1].m_xPos.x, 2.0f, 1e-5f);
}

}  // namespace Tavik_AnimationStatus_test_scope
}  // namespace
