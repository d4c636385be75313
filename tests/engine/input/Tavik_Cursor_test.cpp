// The pointer cursor records: selection, the clamp to the display, pixel rounding and the flag of the
// sample in which the pointer comes back onto the screen.
#include "engine/input/Tavik_Cursor.h"

#include <gtest/gtest.h>

#include "engine/render/Tavik_Viewport.h"

namespace {
namespace Tavik_Cursor_test_scope {

// The cursor records, the selected index and the viewport size are static and outlive a test.
// SetUp therefore puts every record back to its defaults, selects record 0 and sets a 640 x 480
// viewport.
class Tavik_CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        for (Tavik_Cursor_PosInfo& xInfo : Tavik_Cursor::s_axCursorPosInfo) {
            xInfo = Tavik_Cursor_PosInfo{};
        }
        Tavik_Cursor::SetCursorIndex(0);
    }
    void TearDown() override {
        // One test sets the width to 0, which must not reach the tests that follow.
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
    }
};

TEST_F(Tavik_CursorTest, RecordsStartCentredWithThePointerEnabled) {
    const Tavik_Cursor_PosInfo xDefault;
    EXPECT_EQ(xDefault.m_fX, 0.5f);
    EXPECT_EQ(xDefault.m_fY, 0.5f);
    EXPECT_TRUE(xDefault.m_bPointerEnabled);
    EXPECT_FALSE(xDefault.m_bReturnedOnScreen);
    EXPECT_FALSE(xDefault.m_bOffscreen);
}

TEST_F(Tavik_CursorTest, IndexAboveThreeSelectsTheLastRecord) {
    Tavik_Cursor::SetCursorIndex(7);
    EXPECT_EQ(Tavik_Cursor::s_uCurrentCursorIndex, 3u);
    // Positions are stored as fractions of the viewport: 64 / 640 = 0.1. The value must land in
    // record 3 and leave record 0 at its centre.
    Tavik_Cursor::UpdateAbs(64.0f, 48.0f);
    EXPECT_FLOAT_EQ(Tavik_Cursor::s_axCursorPosInfo[3].m_fX, 0.1f);
    EXPECT_EQ(Tavik_Cursor::s_axCursorPosInfo[0].m_fX, 0.5f);
}

TEST_F(Tavik_CursorTest, PositionIsClampedToTheDisplay) {
    struct Case {
        float x, y, expectedX, expectedY;
    };
    // 700 / 640 is about 1.09 and is held at 1, negative input is held at 0, and 120 / 480 = 0.25
    // passes unchanged.
    for (const Case& c : {Case{700.0f, 500.0f, 1.0f, 1.0f}, Case{-30.0f, -1.0f, 0.0f, 0.0f},
                          Case{320.0f, 120.0f, 0.5f, 0.25f}}) {
        Tavik_Cursor::UpdateAbs(c.x, c.y);
        EXPECT_FLOAT_EQ(Tavik_Cursor::s_axCursorPosInfo[0].m_fX, c.expectedX) << c.x;
        EXPECT_FLOAT_EQ(Tavik_Cursor::s_axCursorPosInfo[0].m_fY, c.expectedY) << c.y;
    }
}

TEST_F(Tavik_CursorTest, ViewportWithoutSizeLeavesThePositionAlone) {
    // Only the width is 0, yet y must stay as well: it would otherwise become 100 / 480, about
    // 0.21.
    Tavik_Viewport::Width = 0;
    Tavik_Cursor::UpdateAbs(100.0f, 100.0f);
    EXPECT_EQ(Tavik_Cursor::s_axCursorPosInfo[0].m_fX, 0.5f);
    EXPECT_EQ(Tavik_Cursor::s_axCursorPosInfo[0].m_fY, 0.5f);
}

TEST_F(Tavik_CursorTest, ScreenCoordinatesRoundHalvesAwayFromZero) {
    struct Case {
        float x;
        int32_t expected;
    };
    for (const Case& c : {Case{0.5f, 320}, Case{0.5f / 640.0f, 1}, Case{0.0f, 0}, Case{1.0f, 640}, Case{-0.5f / 640.0f, -1}}) {
        // Written straight into the record because UpdateAbs would clamp the negative case to 0. A
        // fraction of 1.0 gives 640, one past the last pixel column, so the result is not a valid
        // pixel index as it stands.
        Tavik_Cursor::s_axCursorPosInfo[0].m_fX = c.x;
        // Values no case expects, so an output left unwritten shows up.
        int32_t iX = -99;
        int32_t iY = -99;
        Tavik_Cursor::GetScreenSpaceCoords(iX, iY);
        EXPECT_EQ(iX, c.expected) << c.x;
        EXPECT_EQ(iY, 240);
    }
}

TEST_F(Tavik_CursorTest, ReturnedFlagIsSetForExactlyTheFirstSampleBackOnScreen) {
    // One remote sample: move, then mark off screen exactly while the pointer is invalid.
    auto sample = [](bool bOnScreen) {
        // The flag survives being read and survives a repeated offscreen value, as the next test
        // shows. It is therefore the index or move call that clears it, and both must come before
        // the offscreen call that may set it.
        Tavik_Cursor::SetCursorIndex(0);
        Tavik_Cursor::UpdateAbs(100.0f, 100.0f);
        Tavik_Cursor::SetCursorOffscreen(!bOnScreen);
        return Tavik_Cursor::HasReturnedOnScreen();
    };
    EXPECT_FALSE(sample(true));
    EXPECT_FALSE(sample(false));
    EXPECT_TRUE(Tavik_Cursor::IsCursorOffscreen());
    EXPECT_FALSE(sample(false));
    // Only the change from off screen to on screen raises the flag, and the sample after it finds
    // it cleared again.
    EXPECT_TRUE(sample(true));
    EXPECT_FALSE(Tavik_Cursor::IsCursorOffscreen());
    EXPECT_FALSE(sample(true));
}

TEST_F(Tavik_CursorTest, SettingTheSameOffscreenValueChangesNothing) {
    Tavik_Cursor::SetCursorOffscreen(true);
    Tavik_Cursor::SetCursorOffscreen(false);
    ASSERT_TRUE(Tavik_Cursor::HasReturnedOnScreen());
    Tavik_Cursor::SetCursorOffscreen(false);
    EXPECT_TRUE(Tavik_Cursor::HasReturnedOnScreen());
    EXPECT_FALSE(Tavik_Cursor::IsCursorOffscreen());
}

}  // namespace Tavik_Cursor_test_scope
}  // namespace
