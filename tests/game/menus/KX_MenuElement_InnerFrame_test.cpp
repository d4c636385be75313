/*
 * Checks a frame drawn from three tiles: a corner drawn four times with mirroring, and an edge
 * tile for each direction drawn twice. Most tests call the static RenderFrame with a centre, an
 * extent, a colour and an alpha, then pick the logged quads apart by texture. The last one goes
 * through an element attached to a layer. The box sizes are chosen around one rule: a corner is
 * 0.05 by 0.07 unless half the box is smaller.
 */
#include "game/menus/KX_MenuElement_InnerFrame.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_MenuElement_InnerFrame_test_scope {

using widget_test::Drawn;
using widget_test::QuadLog;

class InnerFrameTest : public widget_test::WidgetTest {
protected:
    // The base SetUp runs first, then each tile gets its own texture number, so a logged quad can
    // be traced back to the tile it was drawn from.
    void SetUp() override {
        WidgetTest::SetUp();
        widget_test::AddTile(KX_MenuElement_InnerFrame::kTileCorner, kCorner);
        widget_test::AddTile(KX_MenuElement_InnerFrame::kTileHorizontalEdge, kHorizontalEdge);
        widget_test::AddTile(KX_MenuElement_InnerFrame::kTileVerticalEdge, kVerticalEdge);
    }
    static constexpr int32_t kCorner = 601;
    static constexpr int32_t kHorizontalEdge = 602;
    static constexpr int32_t kVerticalEdge = 603;
};

TEST_F(InnerFrameTest, LargeBoxHasCornersAndEdges) {
    QuadLog quads;
    // The box spans x 0.3 to 0.7 and y 0.35 to 0.65. With the corners taken off, the horizontal
    // edges run from 0.35 to 0.65 and the vertical ones from 0.42 to 0.58.
    ASSERT_TRUE(KX_MenuElement_InnerFrame::RenderFrame({0.5f, 0.5f}, {0.4f, 0.3f}, 0xFF878993u, 1.0f));
    const std::vector<Drawn> corners = quads.WithTexture(kCorner);
    ASSERT_EQ(corners.size(), 4u);
    for (const Drawn& corner : corners) {
        EXPECT_NEAR(corner.Right() - corner.Left(), 0.05f, 1e-4f);
        EXPECT_NEAR(corner.Bottom() - corner.Top(), 0.07f, 1e-4f);
        EXPECT_EQ(corner.colour, 0xFF878993u);
    }
    // Each corner mirrored into its quarter: top-left, top-right, bottom-left, bottom-right.
    EXPECT_FALSE(corners[0].MirroredLeftToRight() || corners[0].MirroredTopToBottom());
    EXPECT_TRUE(corners[1].MirroredLeftToRight() && !corners[1].MirroredTopToBottom());
    EXPECT_TRUE(!corners[2].MirroredLeftToRight() && corners[2].MirroredTopToBottom());
    EXPECT_TRUE(corners[3].MirroredLeftToRight() && corners[3].MirroredTopToBottom());

    const std::vector<Drawn> horizontal = quads.WithTexture(kHorizontalEdge);
    ASSERT_EQ(horizontal.size(), 2u);
    EXPECT_NEAR(horizontal[0].Left(), 0.35f, 1e-4f);
    EXPECT_NEAR(horizontal[0].Right(), 0.65f, 1e-4f);
    const std::vector<Drawn> vertical = quads.WithTexture(kVerticalEdge);
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_NEAR(vertical[0].Top(), 0.42f, 1e-4f);
    EXPECT_NEAR(vertical[0].Bottom(), 0.58f, 1e-4f);
}

TEST_F(InnerFrameTest, NarrowBoxHasHalfWidthCornersAndNoTopOrBottomEdge) {
    QuadLog quads;
    // Half of 0.08 is 0.04, less than the full corner width of 0.05, so the corners shrink and
    // leave no gap for a horizontal edge.
    ASSERT_TRUE(KX_MenuElement_InnerFrame::RenderFrame({0.5f, 0.5f}, {0.08f, 0.3f}, 0xFF878993u, 1.0f));
    const std::vector<Drawn> corners = quads.WithTexture(kCorner);
    ASSERT_EQ(corners.size(), 4u);
    for (const Drawn& corner : corners) {
        EXPECT_NEAR(corner.Right() - corner.Left(), 0.04f, 1e-4f);
    }
    EXPECT_NEAR(corners[0].Right(), corners[1].Left(), 1e-4f) << "the corners meet in the middle";
    EXPECT_TRUE(quads.WithTexture(kHorizontalEdge).empty());
    EXPECT_EQ(quads.WithTexture(kVerticalEdge).size(), 2u);
}

TEST_F(InnerFrameTest, LowBoxHasHalfHeightCornersAndNoSideEdge) {
    QuadLog quads;
    // Half of 0.1 is 0.05, under the full corner height of 0.07; the width still has room for
    // horizontal edges.
    ASSERT_TRUE(KX_MenuElement_InnerFrame::RenderFrame({0.5f, 0.5f}, {0.4f, 0.1f}, 0xFF878993u, 1.0f));
    for (const Drawn& corner : quads.WithTexture(kCorner)) {
        EXPECT_NEAR(corner.Bottom() - corner.Top(), 0.05f, 1e-4f);
    }
    EXPECT_TRUE(quads.WithTexture(kVerticalEdge).empty());
    EXPECT_EQ(quads.WithTexture(kHorizontalEdge).size(), 2u);
}

TEST_F(InnerFrameTest, ElementDrawsWithThePageAlphaUnlessHidden) {
    Tavik_MenuLayer layer;
    layer.m_fAlpha = 0.5f;
    KX_MenuElement_InnerFrame frame(&layer);
    EXPECT_EQ(layer.m_xElements.GetTail()->m_xData, &frame);
    // This call takes the top left corner, not the centre that RenderFrame takes.
    frame.SetPositionAndExtent({0.1f, 0.17f}, {0.8f, 0.65f});
    {
        QuadLog quads;
        ASSERT_TRUE(frame.Render());
        const std::vector<Drawn> corners = quads.WithTexture(kCorner);
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_NEAR(corners[0].Left(), 0.1f, 1e-4f);
        EXPECT_NEAR(corners[0].Top(), 0.17f, 1e-4f);
        // The page alpha scales the top byte alone: 255 x 0.5 = 127.5, rounded up to 0x80.
        EXPECT_EQ(corners[0].colour, 0x80878993u);
    }
    frame.SetVisible(false);
    QuadLog quads;
    EXPECT_TRUE(frame.Render());
    EXPECT_TRUE(quads.m_axQuads.empty());
}

}  // namespace KX_MenuElement_InnerFrame_test_scope
}  // namespace
