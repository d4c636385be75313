#include "engine/core/Tavik_Timers.h"

#include <gtest/gtest.h>

#include <limits>

#include "console/os.h"

namespace {
namespace Tavik_Timers_test_scope {

constexpr uint32_t kTicksPerSecond = console::os::kTicksPerSecond;
constexpr uint32_t kTicksPerFrame = console::os::kTicksPerFrame;  // exactly 1/60 s

uint64_t g_uFakeTick = 0;
uint64_t FakeTick() { return g_uFakeTick; }

// Drives the timers from a tick counter that moves only when a test says so.
class Tavik_TimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_uFakeTick = 1000;
        console::os::SetTimeSource(&FakeTick);
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::Initialise();
    }
    void TearDown() override {
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        console::os::SetTimeSource(nullptr);
    }

    static void Frame(uint32_t uTicks) {
        g_uFakeTick += uTicks;
        Tavik_Timers::HandlePrimaryTimer();
    }
    static uint32_t TicksForSeconds(double dSeconds) {
        return static_cast<uint32_t>(dSeconds * kTicksPerSecond + 0.5);
    }
};

TEST_F(Tavik_TimersTest, ZeroTickFrameCountsAsDefaultRate) {
    Frame(0);
    EXPECT_EQ(Tavik_Timers::s_fFrameRate, 60.0f);
    EXPECT_EQ(Tavik_Timers::s_fActualFrameRate, 60.0f);
    EXPECT_EQ(Tavik_Timers::s_fFrameTime, 1.0f / 60.0f);
    EXPECT_EQ(Tavik_Timers::GetGameTimeSlice(), 1.0f / 60.0f);
    EXPECT_EQ(Tavik_Timers::s_fServerAbsoluteTime, 0.0f);
    EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, 0u);
    EXPECT_EQ(Tavik_Timers::s_uFrameNumber, 1u);
}

TEST_F(Tavik_TimersTest, OrdinaryFrameMeasuresItsRate) {
    Frame(kTicksPerFrame / 2);  // 1/120 s
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fFrameRate, 120.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fFrameTime, 1.0f / 120.0f);
    EXPECT_EQ(Tavik_Timers::s_fPreviousFrameTime, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fLocalUnscaledTime, 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fServerAbsoluteTime, 1.0f / 120.0f);
}

TEST_F(Tavik_TimersTest, LongFrameIsCappedButServerTimeGetsTheFullRealTime) {
    Frame(TicksForSeconds(0.75));
    EXPECT_EQ(Tavik_Timers::s_fFrameRate, 5.0f);
    EXPECT_EQ(Tavik_Timers::s_fFrameTime, 1.0f / 5.0f);
    EXPECT_EQ(Tavik_Timers::GetGameTimeSlice(), 1.0f / 5.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fLocalUnscaledTime, 0.2f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fLocalScaledTime, 0.2f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fServerAbsoluteTime, 0.75f);
    EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, 750u);
}

TEST_F(Tavik_TimersTest, PauseStopsGameTimeButNotRealTime) {
    Frame(kTicksPerFrame);
    const float fScaledBefore = Tavik_Timers::s_fLocalScaledTime;

    Tavik_Timers::s_bSystemPause = true;
    Frame(kTicksPerFrame);
    Frame(kTicksPerFrame);
    EXPECT_EQ(Tavik_Timers::GetGameTimeSlice(), 0.0f);
    EXPECT_EQ(Tavik_Timers::GetFrameTime(), 1.0f / 60.0f) << "the real frame time goes on while paused";
    EXPECT_EQ(Tavik_Timers::s_fLocalScaledTime, fScaledBefore);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fLocalUnscaledTime, 3.0f / 60.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fServerAbsoluteTime, 3.0f / 60.0f);
    EXPECT_EQ(Tavik_Timers::s_fFrameRate, 60.0f);

    Tavik_Timers::s_bSystemPause = false;
    Frame(kTicksPerFrame);
    EXPECT_EQ(Tavik_Timers::GetGameTimeSlice(), 1.0f / 60.0f);
}

TEST_F(Tavik_TimersTest, TimeScaleScalesOnlyTheGameStep) {
    Tavik_Timers::s_fGameTimeScale = 0.5f;
    Frame(kTicksPerFrame);
    EXPECT_EQ(Tavik_Timers::GetGameTimeSlice(), 1.0f / 120.0f);
    EXPECT_EQ(Tavik_Timers::s_fFrameTime, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fLocalScaledTime, 1.0f / 120.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fLocalUnscaledTime, 1.0f / 60.0f);
}

// Whatever a writer leaves in the scale, the game step is finite and not negative: the scale is held to
// 0 to ten times real time, and one that is not a number runs the game at its normal speed.
TEST_F(Tavik_TimersTest, GameStepIsFiniteAndNotNegativeWhateverTheScale) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float fLongest = 1.0f / Tavik_Timers::MINIMUM_FRAME_RATE;
    const struct {
        const char* name;
        float scale;
        float stepPerFrameTime;
    } cases[] = {
        {"Stopped", 0.0f, 0.0f},
        {"Fast", 3.0f, 3.0f},
        {"Fastest", Tavik_Timers::MAXIMUM_GAME_TIME_SCALE, Tavik_Timers::MAXIMUM_GAME_TIME_SCALE},
        {"Huge", 4.0e7f, Tavik_Timers::MAXIMUM_GAME_TIME_SCALE},
        {"Infinite", kInfinity, Tavik_Timers::MAXIMUM_GAME_TIME_SCALE},
        {"Backwards", -1.0f, 0.0f},
        {"MinusInfinite", -kInfinity, 0.0f},
        {"NotANumber", std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Tavik_Timers::Reset();
        Tavik_Timers::s_fGameTimeScale = row.scale;
        Frame(TicksForSeconds(0.75));  // the longest frame counted
        EXPECT_EQ(Tavik_Timers::GetGameTimeSlice(), fLongest * row.stepPerFrameTime);
        EXPECT_EQ(Tavik_Timers::s_fLocalScaledTime, fLongest * row.stepPerFrameTime);
        Frame(kTicksPerFrame);
        EXPECT_FLOAT_EQ(Tavik_Timers::GetGameTimeSlice(), row.stepPerFrameTime / 60.0f);
    }
}

TEST_F(Tavik_TimersTest, SmoothedRateIsTheMeanOfTheLastTenFrames) {
    // Frames at 30 fps pull the average down a tenth of the way per frame, from the default 60.
    for (int iFrame = 1; iFrame <= 10; ++iFrame) {
        Frame(2 * kTicksPerFrame);
        EXPECT_NEAR(Tavik_Timers::s_fSmoothedFrameRate, 60.0f - 3.0f * iFrame, 1e-3f) << "frame " << iFrame;
    }
    // The ring wraps: the eleventh frame replaces the first.
    Frame(kTicksPerFrame / 2);  // 120 fps
    EXPECT_NEAR(Tavik_Timers::s_fSmoothedFrameRate, 39.0f, 1e-3f);
}

TEST_F(Tavik_TimersTest, ResetRestartsTimesButKeepsCounting) {
    Tavik_Timers::s_fGameTimeScale = 0.25f;
    for (int i = 0; i < 3; ++i) {
        Frame(2 * kTicksPerFrame);
    }
    const uint32_t uMilliSeconds = Tavik_Timers::s_uMilliSecondsSinceStart;
    ASSERT_EQ(uMilliSeconds, 99u);  // 33.3 ms rounds to 33 each frame

    g_uFakeTick += kTicksPerSecond;  // time spent loading is not a frame
    Tavik_Timers::Reset();
    EXPECT_EQ(Tavik_Timers::s_uFrameNumber, 3u);
    EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, uMilliSeconds);
    EXPECT_EQ(Tavik_Timers::s_fLocalUnscaledTime, 0.0f);
    EXPECT_EQ(Tavik_Timers::s_fLocalScaledTime, 0.0f);
    EXPECT_EQ(Tavik_Timers::s_fServerAbsoluteTime, 0.0f);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
    EXPECT_EQ(Tavik_Timers::s_fSmoothedFrameRate, 60.0f);
    EXPECT_EQ(Tavik_Timers::s_fFrameTime, 1.0f / 60.0f);

    Frame(kTicksPerFrame);
    EXPECT_EQ(Tavik_Timers::s_uFrameNumber, 4u);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fServerAbsoluteTime, 1.0f / 60.0f);
    // The reset refilled the ring with 60, so the three 30 fps frames no longer weigh on the average.
    EXPECT_NEAR(Tavik_Timers::s_fSmoothedFrameRate, 60.0f, 1e-3f);

    Tavik_Timers::Initialise();
    EXPECT_EQ(Tavik_Timers::s_uFrameNumber, 0u);
    EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, 0u);
}

TEST_F(Tavik_TimersTest, MillisecondsAreRoundedPerFrame) {
    Frame(TicksForSeconds(0.0164));
    EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, 16u);
    Frame(TicksForSeconds(0.0166));
    EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, 33u);
    // Each frame is rounded on its own: three frames of 1.4 ms add up to 3, not 4.
    for (int i = 0; i < 3; ++i) {
        Frame(TicksForSeconds(0.0014));
    }
    EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, 36u);
}

TEST_F(Tavik_TimersTest, TickCounterWrapIsMeasuredCorrectly) {
    g_uFakeTick = 0xFFFFFFFFu - kTicksPerFrame / 2;
    Tavik_Timers::Reset();
    Frame(kTicksPerFrame);  // the 32-bit tick wraps past zero
    EXPECT_LT(console::os::GetTick(), kTicksPerFrame);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fFrameRate, 60.0f);
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fServerAbsoluteTime, 1.0f / 60.0f);
    EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, 17u);
}

// A frame that holds a modal loop (the closing video runs 212 s) is longer than the tick's 70.7-s wrap:
// it still counts as at most 0.2 s of game time, and the real-time totals take all of it.
TEST_F(Tavik_TimersTest, AFrameLongerThanTheTickWrapIsCountedInFull) {
    struct Case {
        double seconds;
        uint32_t milliseconds;
    };
    const Case cases[] = {{70.0, 70000}, {212.0, 212000}, {3600.0, 3600000}};
    for (const Case& c : cases) {
        Tavik_Timers::Initialise();
        g_uFakeTick += static_cast<uint64_t>(c.seconds * kTicksPerSecond);
        EXPECT_FLOAT_EQ(Tavik_Timers::GetTimeInFrame(), static_cast<float>(c.seconds)) << c.seconds;
        Tavik_Timers::HandlePrimaryTimer();
        EXPECT_EQ(Tavik_Timers::s_fFrameRate, 5.0f) << c.seconds;
        EXPECT_FLOAT_EQ(Tavik_Timers::s_fServerAbsoluteTime, static_cast<float>(c.seconds)) << c.seconds;
        EXPECT_EQ(Tavik_Timers::s_uMilliSecondsSinceStart, c.milliseconds) << c.seconds;
    }
}

TEST_F(Tavik_TimersTest, TimeInFrameDoesNotMoveTheFrameStart) {
    g_uFakeTick += kTicksPerSecond / 4;
    EXPECT_FLOAT_EQ(Tavik_Timers::GetTimeInFrame(), 0.25f);
    g_uFakeTick += kTicksPerSecond / 4;
    EXPECT_FLOAT_EQ(Tavik_Timers::GetTimeInFrame(), 0.5f);
    Tavik_Timers::HandlePrimaryTimer();
    EXPECT_FLOAT_EQ(Tavik_Timers::s_fServerAbsoluteTime, 0.5f);
    EXPECT_EQ(Tavik_Timers::GetTimeInFrame(), 0.0f);
}

}  // namespace Tavik_Timers_test_scope
}  // namespace
