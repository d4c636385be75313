/*
 * Checks an arrow widget that is built from one half-arrow picture drawn twice, the second time
 * upside down below the first. The fixture registers the picture as a tile on a known texture, and
 * the tests pick the arrow's quads out of the draw log by that texture. From there they compare
 * size, position and mirroring in pixels of a 640 x 480 screen. The highlight, the hidden state
 * and a picture without a texture are covered as well.
 */
#include "game/menus/KX_MenuElement_Arrow.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_MenuElement_Arrow_test_scope {

using widget_test::Drawn;
using widget_test::QuadLog;

// Marks the arrow's quads in the draw log; the number only has to match the tile's texture index.
constexpr int32_t kArrowTexture = 701;

// The half-arrow picture: the top-left quarter-by-half of a 128 x 64 texture, 64 x 16 pixels.
class ArrowTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Tavik_TiledTextureInfo info;
        info.m_fRight = 0.5f;
        info.m_fBottom = 0.25f;
        info.m_fWidth = 128.0f;
        info.m_fHeight = 64.0f;
        m_iTile = Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(KX_MenuElement_Arrow::kTileName), info);
        ASSERT_GE(m_iTile, 0);
        // The tile is given its texture index directly, without loading a texture. The
        // missing-picture test later sets the same field to -1.
        Tavik_TiledTextureManagement::g_axTiles[m_iTile].m_iTextureIndex = kArrowTexture;
    }
    Tavik_MenuLayer m_xLayer;
    int32_t m_iTile = -1;
};

TEST_F(ArrowTest, ExtentIsTheWholeArrow) {
    KX_MenuElement_Arrow arrow(&m_xLayer, {0.5f, 0.5f}, true);
    ASSERT_TRUE(arrow.OnActivate());
    // The tile is 0.5 * 128 = 64 pixels wide and 0.25 * 64 = 16 high. The extent is thus 64 / 640
    // = 0.1 by 32 / 480, about 0.067.
    EXPECT_NEAR(arrow.GetExtent().x, 64.0f / 640.0f, 1e-6f);
    EXPECT_NEAR(arrow.GetExtent().y, 2.0f * 16.0f / 480.0f, 1e-6f) << "the picture is half the arrow";

    arrow.SetHidden(true);
    // The extent is worked out again after hiding, and a hidden arrow then takes up no room.
    arrow.CalculateExtent();
    EXPECT_EQ(arrow.GetExtent().x, 0.0f);
    EXPECT_EQ(arrow.GetExtent().y, 0.0f);
}

struct ArrowCase {
    const char* name;
    bool pointsLeft;
    bool highlighted;
};

class ArrowDrawing : public ArrowTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowDrawing, DrawsThePictureAndItsMirrorImage) {
    const ArrowCase& c = GetParam();
    KX_MenuElement_Arrow arrow(&m_xLayer, {0.5f, 0.5f}, c.pointsLeft);
    ASSERT_TRUE(arrow.OnActivate());
    if (c.highlighted) {
        arrow.OnSelect(0);
    }
    QuadLog quads;
    ASSERT_TRUE(arrow.Render());
    const std::vector<Drawn> halves = quads.WithTexture(kArrowTexture);
    ASSERT_EQ(halves.size(), 2u);
    // A highlighted arrow grows by a tenth around its centre: each half becomes 70.4 x 17.6, so
    // the arrow spans 284.8 to 355.2 across and 222.4 to 257.6 down.
    const float scale = c.highlighted ? 1.1f : 1.0f;
    const float width = 64.0f * scale;
    const float height = 16.0f * scale;
    EXPECT_NEAR(halves[0].left, 320.0f - 0.5f * width, 1e-3f);
    EXPECT_NEAR(halves[0].right, 320.0f + 0.5f * width, 1e-3f);
    EXPECT_NEAR(halves[0].top, 240.0f - height, 1e-3f);
    EXPECT_NEAR(halves[0].bottom, 240.0f, 1e-3f);
    EXPECT_NEAR(halves[1].top, 240.0f, 1e-3f);
    EXPECT_NEAR(halves[1].bottom, 240.0f + height, 1e-3f);
    EXPECT_FALSE(halves[0].MirroredTopToBottom());
    EXPECT_TRUE(halves[1].MirroredTopToBottom());
    for (const Drawn& half : halves) {
        // The picture itself points left, so both halves are mirrored sideways only for an arrow
        // that points right.
        EXPECT_EQ(half.MirroredLeftToRight(), !c.pointsLeft);
        // The colour stays plain white in the highlighted case too, so size alone marks the
        // highlight.
        EXPECT_EQ(half.colour, 0xFFFFFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrowDrawing,
                         ::testing::Values(ArrowCase{"Left", true, false}, ArrowCase{"Right", false, false},
                                           ArrowCase{"HighlightedLeft", true, true}),
                         [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST_F(ArrowTest, HiddenArrowDrawsNothingAndMissingPictureFails) {
    KX_MenuElement_Arrow arrow(&m_xLayer, {0.5f, 0.5f}, true);
    ASSERT_TRUE(arrow.OnActivate());
    arrow.SetHidden(true);
    {
        QuadLog quads;
        // Hidden counts as success with nothing drawn, unlike the missing texture below, which
        // makes Render return false.
        EXPECT_TRUE(arrow.Render());
        EXPECT_TRUE(quads.m_axQuads.empty());
    }
    arrow.SetHidden(false);
    Tavik_TiledTextureManagement::g_axTiles[m_iTile].m_iTextureIndex = -1;
    QuadLog quads;
    EXPECT_FALSE(arrow.Render());
    EXPECT_TRUE(quads.m_axQuads.empty());
}

TEST_F(ArrowTest, SelectionHighlights) {
    KX_MenuElement_Arrow arrow(&m_xLayer, {0.5f, 0.5f}, false);
    EXPECT_TRUE(arrow.OnSelect(0));
    EXPECT_TRUE(arrow.IsHighlighted());
    EXPECT_TRUE(arrow.OnDeselect(0));
    EXPECT_FALSE(arrow.IsHighlighted());
}

}  // namespace KX_MenuElement_Arrow_test_scope
}  // namespace
