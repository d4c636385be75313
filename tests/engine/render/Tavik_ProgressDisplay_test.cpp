// The background filler's rectangle as progress advances.
#include "engine/render/Tavik_ProgressDisplay_BackgroundFiller.h"

#include <gtest/gtest.h>

#include "engine/render/Tavik_Viewport.h"

namespace {
namespace Tavik_ProgressDisplay_test_scope {

// Fixes the viewport at 640 x 480, so the fractions used for the filler turn into whole pixels:
// origin 64, 384 and full size 320 x 24.
class BackgroundFiller : public testing::Test {
protected:
    void SetUp() override {
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        filler_.SetOrigin(Tavik_Vector_2(0.1f, 0.8f));
        filler_.SetExtents(Tavik_Vector_2(0.5f, 0.05f));
        // True fills along the width, leaving the height at its full extent; false fills along the
        // height.
        filler_.SetFillDir(true);
    }
    Tavik_ProgressDisplay_BackgroundFiller filler_;
};

// Growth is measured from the rectangle last stepped to and not from the last call, so small
// advances add up until they make a pixel.
TEST_F(BackgroundFiller, StepsOnlyWhenTheRectangleGrowsByAPixelOrMore) {
    // 0.5 x 640 = 320 pixels at full progress: one pixel is 1/320 of progress.
    struct Step {
        float progress;
        bool redraw;
        float width;
    };
    // The order matters, since each row starts from the rectangle the row before it left.
    const Step steps[] = {
        {0.0f, true, 0.0f},  // the bar's height appears, its width still 0
        {0.001f, false, 0.0f},
        {0.003f, false, 0.0f},         // 0.96 of a pixel
        {0.004f, true, 1.28f},         // 1.28 pixels: a frame
        {0.006f, false, 1.28f},        // 0.64 more
        {0.5f, true, 160.0f},
        {1.0f, true, 320.0f},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(filler_.Update(step.progress), step.redraw) << step.progress;
        EXPECT_NEAR(filler_.m_afRectangle[2], step.width, 1e-3f) << step.progress;
        // The value follows progress even when no redraw is asked for.
        EXPECT_FLOAT_EQ(filler_.GetValue(), step.progress);
    }
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[0], 64.0f);
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[1], 384.0f);
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[3], 24.0f);
    filler_.Reset();
    EXPECT_FLOAT_EQ(filler_.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[2], 0.0f);
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[3], 0.0f);
}

// A negative extent moves the origin back and keeps the size positive: half of 320 is 160, so x
// runs from -96 to 64.
TEST_F(BackgroundFiller, NegativeExtentsGrowLeftwardsAndFillingInHeightGrowsUp) {
    filler_.SetExtents(Tavik_Vector_2(-0.5f, -0.25f));
    EXPECT_TRUE(filler_.Update(0.5f));
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[0], 64.0f - 160.0f);
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[2], 160.0f);
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[1], 384.0f - 120.0f);
    EXPECT_FLOAT_EQ(filler_.m_afRectangle[3], 120.0f);

    Tavik_ProgressDisplay_BackgroundFiller upwards;
    // The origin is the bottom edge, y = 480. A quarter of the height is 120, so the top is at 360
    // while the width stays at its full 64.
    upwards.SetOrigin(Tavik_Vector_2(0.0f, 1.0f));
    upwards.SetExtents(Tavik_Vector_2(0.1f, -1.0f));
    upwards.SetFillDir(false);
    EXPECT_TRUE(upwards.Update(0.25f));
    EXPECT_FLOAT_EQ(upwards.m_afRectangle[1], 360.0f);
    EXPECT_FLOAT_EQ(upwards.m_afRectangle[3], 120.0f);
    EXPECT_FLOAT_EQ(upwards.m_afRectangle[2], 64.0f);
}

// The base class has no rectangle to compare, so Update returns false even for a large advance.
TEST(ProgressDisplay, TheBaseStoresTheValueAndNeverAsksForAFrame) {
    Tavik_ProgressDisplay display;
    EXPECT_FALSE(display.Update(0.7f));
    EXPECT_FLOAT_EQ(display.GetValue(), 0.7f);
    display.Reset();
    EXPECT_FLOAT_EQ(display.GetValue(), 0.0f);
}

}  // namespace Tavik_ProgressDisplay_test_scope
}  // namespace
