#include "game/menus/KX_ProgressDisplay_MapRoute.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Tavik_Viewport.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_ProgressDisplay_MapRoute_test_scope {

using widget_test::Drawn;
using widget_test::QuadLog;

constexpr float kWidth = 640.0f;
constexpr float kHeight = 480.0f;

Tavik_Vector_2 Pixels(float x, float y) { return {x / kWidth, y / kHeight}; }

class MapRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Viewport::Width = static_cast<int32_t>(kWidth);
        Tavik_Viewport::Height = static_cast<int32_t>(kHeight);
    }

    Tavik_Vector_2 Head(float at) const {
        Tavik_Vector_2 head(-7.0f, -7.0f);
        m_xDisplay.GetCurrentPosition(head, at);
        return head;
    }

    KX_ProgressDisplay_MapRoute m_xDisplay;
};

void ExpectPoint(const Tavik_Vector_2& actual, const Tavik_Vector_2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

TEST_F(MapRouteTest, TheRouteRunsFromTheLevelsStartToItsEnd) {
    // A few rows of the table as pixels on the map: start, end.
    struct Case {
        uint32_t level;
        Tavik_Vector_2 start;
        Tavik_Vector_2 end;
    } const cases[] = {
        {0, Pixels(260, 212), Pixels(488, 312)},   {1, Pixels(516, 74), Pixels(516, 334)},
        {4, Pixels(480, 164), Pixels(373, 83)},    {11, Pixels(206, 206), Pixels(128, 194)},
        {12, Pixels(166, 200), Pixels(398, 164)},
        // Past the last level the first level's route is used.
        {13, Pixels(260, 212), Pixels(488, 312)},  {0xFFFFFFFFu, Pixels(260, 212), Pixels(488, 312)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(m_xDisplay.BuildRoute(c.level));
        ExpectPoint(Head(0.0f), c.start, "head at 0");
        ExpectPoint(Head(1.0f), c.end, "head at 1");
        // The inner points are on the route at sixths of the way, the end takes the last third.
        const uint32_t row = KX_ProgressDisplay_MapRoute::GetRouteRow(c.level);
        for (uint32_t point = 1; point < 5; ++point) {
            ExpectPoint(Head(static_cast<float>(point) / 6.0f), KX_ProgressDisplay_MapRoute::s_axGraphPoints[row][point],
                        "inner point");
        }
    }
}

TEST_F(MapRouteTest, TheFinishedRouteHasEightPointsWithExtrapolatedEnds) {
    ASSERT_TRUE(m_xDisplay.BuildRoute(3));
    const Tavik_Vector_2* row = KX_ProgressDisplay_MapRoute::s_axGraphPoints[3];
    const float expectedKeys[] = {-1.0f, 0.0f, 1.0f / 6.0f, 2.0f / 6.0f, 3.0f / 6.0f, 4.0f / 6.0f, 1.0f, 2.0f};
    const Tavik_Graph_Point<Tavik_Vector_2>* point = m_xDisplay.GetRoute()->GetFirstPoint();
    const Tavik_Graph_Point<Tavik_Vector_2>* last = nullptr;
    for (float key : expectedKeys) {
        ASSERT_NE(point, nullptr);
        EXPECT_FLOAT_EQ(point->m_fKey, key);
        last = point;
        point = point->m_pxNext;
    }
    EXPECT_EQ(point, nullptr);
    ExpectPoint(m_xDisplay.GetRoute()->GetFirstPoint()->m_xValue, row[0] * 2.0f - row[1], "first point");
    ExpectPoint(last->m_xValue, row[5] * 2.0f - row[4], "last point");
}

TEST_F(MapRouteTest, ARedrawIsAskedForOnceTheHeadHasMovedAThousandth) {
    // Without a route: never, and the head position is left alone.
    EXPECT_FALSE(m_xDisplay.Update(0.5f));
    EXPECT_EQ(Head(0.5f), Tavik_Vector_2(-7.0f, -7.0f));

    ASSERT_TRUE(m_xDisplay.BuildRoute(0));
    EXPECT_FALSE(m_xDisplay.Update(0.0f)) << "no movement";
    // Level 0's head moves about 0.6 screen units per unit of progress near its start.
    EXPECT_FALSE(m_xDisplay.Update(0.001f)) << "about 0.0006: too little";
    EXPECT_TRUE(m_xDisplay.Update(0.005f)) << "about 0.003";
    EXPECT_FLOAT_EQ(m_xDisplay.GetProgress(), 0.005f);

    // The boundary: movement just under and just over 0.001 from the drawn position.
    const Tavik_Vector_2 start = Head(0.0f);
    float justOver = 0.0f;
    for (float progress = 0.0f; progress < 0.01f; progress += 0.00001f) {
        if ((Head(progress) - start).Length() >= 0.001f) {
            justOver = progress;
            break;
        }
    }
    ASSERT_GT(justOver, 0.0f);
    EXPECT_FALSE(m_xDisplay.Update(justOver - 0.00002f));
    EXPECT_TRUE(m_xDisplay.Update(justOver + 0.00002f));

    // Once drawn at a progress, the same progress asks for nothing more.
    {
        const QuadLog log;
        m_xDisplay.Update(0.3f);
        m_xDisplay.RenderCurve();
    }
    EXPECT_FLOAT_EQ(m_xDisplay.GetDrawnProgress(), 0.3f);
    EXPECT_FALSE(m_xDisplay.Update(0.3f));
    EXPECT_TRUE(m_xDisplay.Update(0.31f));

    // A reset forgets the route and the drawn progress.
    m_xDisplay.Reset();
    EXPECT_FALSE(m_xDisplay.HasRoute());
    EXPECT_EQ(m_xDisplay.GetDrawnProgress(), 0.0f);
    EXPECT_EQ(m_xDisplay.GetProgress(), 0.0f);
    EXPECT_FALSE(m_xDisplay.Update(0.9f));
}

TEST_F(MapRouteTest, ANegativeOrOverlargeKeyAsksForTheCurrentProgress) {
    ASSERT_TRUE(m_xDisplay.BuildRoute(7));
    m_xDisplay.Update(0.4f);
    const Tavik_Vector_2 atProgress = Head(0.4f);
    ExpectPoint(Head(-1.0f), atProgress, "key -1");
    ExpectPoint(Head(1.5f), atProgress, "key 1.5");
}

TEST_F(MapRouteTest, AtProgressZeroOnlyTheEndMarkersAreDrawn) {
    ASSERT_TRUE(m_xDisplay.BuildRoute(0));
    const QuadLog log;
    m_xDisplay.RenderCurve();
    ASSERT_EQ(log.m_axQuads.size(), 2u);
    // Fainter than the route's colour: alpha 255 x 0.7 rounds to 179.
    for (const Drawn& marker : log.m_axQuads) {
        EXPECT_EQ(marker.colour, 0xB385FFA9u);
    }
    // 0.03 x 0.045 of the screen, centred on the start and on the end.
    EXPECT_NEAR(log.m_axQuads[0].left, 260.0f - 9.6f, 1e-3f);
    EXPECT_NEAR(log.m_axQuads[0].top, 212.0f - 10.8f, 1e-3f);
    EXPECT_NEAR(log.m_axQuads[0].right, 260.0f + 9.6f, 1e-3f);
    EXPECT_NEAR(log.m_axQuads[0].bottom, 212.0f + 10.8f, 1e-3f);
    EXPECT_NEAR(log.m_axQuads[1].left, 488.0f - 9.6f, 1e-3f);
    EXPECT_NEAR(log.m_axQuads[1].top, 312.0f - 10.8f, 1e-3f);
}

TEST_F(MapRouteTest, DotsCoverTheChordToTheLastStepBelowTheProgress) {
    ASSERT_TRUE(m_xDisplay.BuildRoute(0));
    m_xDisplay.Update(0.06f);
    Tavik_Vector_2 stepEnd;
    m_xDisplay.GetCurrentPosition(stepEnd, 0.05f);
    const QuadLog log;
    m_xDisplay.RenderCurve();

    const float chordX = (stepEnd.x - Pixels(260, 212).x) * kWidth;
    const float chordY = (stepEnd.y - Pixels(260, 212).y) * kHeight;
    const float length = std::sqrt(chordX * chordX + chordY * chordY);
    const size_t dots = static_cast<size_t>(std::ceil(length));
    ASSERT_EQ(log.m_axQuads.size(), dots + 2) << "a dot per pixel, then the two markers";
    const float half = 6.25f / 2.0f;
    // The first dot sits on the start, the last within a pixel of the step's end; all 6.25 pixels wide.
    EXPECT_NEAR(log.m_axQuads[0].left + half, 260.0f, 1e-3f);
    EXPECT_NEAR(log.m_axQuads[0].top + half, 212.0f, 1e-3f);
    EXPECT_NEAR(log.m_axQuads[dots - 1].left + half, stepEnd.x * kWidth, 1.0f);
    EXPECT_NEAR(log.m_axQuads[dots - 1].top + half, stepEnd.y * kHeight, 1.0f);
    for (size_t i = 0; i < dots; ++i) {
        EXPECT_NEAR(log.m_axQuads[i].right - log.m_axQuads[i].left, 6.25f, 1e-3f);
        EXPECT_EQ(log.m_axQuads[i].colour, KX_ProgressDisplay_MapRoute::kRouteColour);
    }
}

}  // namespace KX_ProgressDisplay_MapRoute_test_scope
}  // namespace
