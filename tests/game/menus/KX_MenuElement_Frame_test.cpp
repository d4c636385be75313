/*
 * Checks how a menu frame is put together from seven tiles for a given position and extent. The
 * fixture puts each tile on its own texture, so the draw log can be split into bands, corners,
 * side pieces and interior, and the tests compare their spans in screen fractions. A short frame
 * closes each side with one stretched piece, while a tall one adds ornaments around a centre
 * piece. The drawing order in the log matters, because the tests address the pieces by index.
 */
#include "game/menus/KX_MenuElement_Frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_MenuElement_Frame_test_scope {

using widget_test::Drawn;
using widget_test::QuadLog;

// Each of the frame's tiles on a texture of its own, so the drawn pieces can be told apart.
enum FrameTexture : int32_t {
    kBand = 501,
    kOuterCorner,
    kSidePiece,
    kSideFill,
    kOrnament,
    kSideCentre,
    kInterior,
};

class FrameTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        widget_test::AddTile(KX_MenuElement_Frame::kTileBand, kBand);
        widget_test::AddTile(KX_MenuElement_Frame::kTileOuterCorner, kOuterCorner);
        widget_test::AddTile(KX_MenuElement_Frame::kTileSidePiece, kSidePiece);
        widget_test::AddTile(KX_MenuElement_Frame::kTileSideFill, kSideFill);
        widget_test::AddTile(KX_MenuElement_Frame::kTileSideOrnament, kOrnament);
        widget_test::AddTile(KX_MenuElement_Frame::kTileSideCentre, kSideCentre);
        widget_test::AddTile(KX_MenuElement_Frame::kTileInterior, kInterior);
        // Half alpha on the page, so the colour check can tell that the frame takes over its
        // layer's alpha.
        m_xLayer.m_fAlpha = 0.5f;
    }

    Tavik_MenuLayer m_xLayer;
};

// Compares only the vertical span, in screen fractions; the label names the piece when a check
// fails.
void ExpectSpan(const Drawn& piece, float top, float bottom, const char* what) {
    EXPECT_NEAR(piece.Top(), top, 1e-4f) << what;
    EXPECT_NEAR(piece.Bottom(), bottom, 1e-4f) << what;
}

TEST_F(FrameTest, PutsItselfBehindThePageElements) {
    // Constructing an element adds it to its layer. The frame goes to the head of the list
    // although it is made second, and the element made after it still goes to the tail.
    Tavik_MenuElement first(&m_xLayer);
    KX_MenuElement_Frame frame(&m_xLayer);
    Tavik_MenuElement last(&m_xLayer);
    ASSERT_EQ(m_xLayer.m_xElements.GetCount(), 3u);
    EXPECT_EQ(m_xLayer.m_xElements.GetHead()->m_xData, &frame);
    EXPECT_EQ(m_xLayer.m_xElements.GetHead()->m_pxNext->m_xData, &first);
    EXPECT_EQ(m_xLayer.m_xElements.GetTail()->m_xData, &last);
}

TEST_F(FrameTest, ShortFrameFillsEachSideWithOnePiece) {
    KX_MenuElement_Frame frame(&m_xLayer);
    frame.SetPositionAndExtent({0.3f, 0.2f}, {0.4f, 0.45f});  // below 0.49 high
    QuadLog quads;
    ASSERT_TRUE(frame.Render());

    EXPECT_TRUE(quads.WithTexture(kOrnament).empty());
    EXPECT_TRUE(quads.WithTexture(kSideCentre).empty());
    const std::vector<Drawn> fill = quads.WithTexture(kSideFill);
    ASSERT_EQ(fill.size(), 2u);
    for (const Drawn& piece : fill) {
        // The frame runs from 0.2 to 0.65. The pieces at each end of a side take 0.14, which
        // leaves 0.34 to 0.51 for the fill.
        ExpectSpan(piece, 0.2f + 0.14f, 0.65f - 0.14f, "side fill");
        EXPECT_FALSE(piece.MirroredTopToBottom());
    }
    // The sides lie outside the given rectangle: 0.05 to the left of 0.3 and 0.05 to the right of
    // 0.7, the right one mirrored.
    EXPECT_NEAR(fill[0].Left(), 0.25f, 1e-4f);
    EXPECT_NEAR(fill[0].Right(), 0.3f, 1e-4f);
    EXPECT_FALSE(fill[0].MirroredLeftToRight());
    EXPECT_NEAR(fill[1].Left(), 0.7f, 1e-4f);
    EXPECT_NEAR(fill[1].Right(), 0.75f, 1e-4f);
    EXPECT_TRUE(fill[1].MirroredLeftToRight());

    const std::vector<Drawn> interior = quads.WithTexture(kInterior);
    ASSERT_EQ(interior.size(), 1u);
    // The interior is inset by 0.07 at top and bottom: 0.2 + 0.07 = 0.27 and 0.65 - 0.07 = 0.58.
    ExpectSpan(interior[0], 0.27f, 0.58f, "interior");
    // An alpha of 0.5 gives 127.5 of 255, which rounds to 0x80 in the top byte.
    EXPECT_EQ(interior[0].colour, 0x80FFFFFFu) << "the page alpha";
}

TEST_F(FrameTest, TallFrameHasOrnamentsAroundItsCentre) {
    KX_MenuElement_Frame frame(&m_xLayer);
    // The fixed pieces of a side need 0.49: two ends of 0.14, two ornaments and a centre of 0.07
    // each. A height of 0.8 leaves 0.31, split into two fills of 0.155, so the upper one runs from
    // 0.24 to 0.395.
    frame.SetPositionAndExtent({0.375f, 0.1f}, {0.25f, 0.8f});  // centre y 0.5; 0.31 to spare
    QuadLog quads;
    ASSERT_TRUE(frame.Render());

    const std::vector<Drawn> fill = quads.WithTexture(kSideFill);
    ASSERT_EQ(fill.size(), 4u);
    ExpectSpan(fill[0], 0.24f, 0.395f, "upper fill");
    // Index 2 is the first of the lower pair; entries 0 and 1 belong to the upper part. The
    // ornaments are read in the same way.
    ExpectSpan(fill[2], 0.605f, 0.76f, "lower fill");
    EXPECT_TRUE(fill[2].MirroredTopToBottom());

    const std::vector<Drawn> ornaments = quads.WithTexture(kOrnament);
    ASSERT_EQ(ornaments.size(), 4u);
    ExpectSpan(ornaments[0], 0.395f, 0.465f, "upper ornament");
    ExpectSpan(ornaments[2], 0.535f, 0.605f, "lower ornament");
    EXPECT_FALSE(ornaments[0].MirroredTopToBottom());
    EXPECT_TRUE(ornaments[2].MirroredTopToBottom());

    const std::vector<Drawn> centres = quads.WithTexture(kSideCentre);
    ASSERT_EQ(centres.size(), 2u);
    // The centre piece is 0.07 high around the frame's middle: 0.5 - 0.035 to 0.5 + 0.035.
    ExpectSpan(centres[0], 0.465f, 0.535f, "centre piece");

    const std::vector<Drawn> bands = quads.WithTexture(kBand);
    ASSERT_EQ(bands.size(), 2u);
    ExpectSpan(bands[0], 0.1f, 0.17f, "top band");
    // The bands lie within the frame's height, 0.07 at each end, and the bottom one reuses the top
    // picture upside down.
    ExpectSpan(bands[1], 0.83f, 0.9f, "bottom band");
    EXPECT_TRUE(bands[1].MirroredTopToBottom());
    EXPECT_EQ(quads.WithTexture(kOuterCorner).size(), 4u);
    EXPECT_EQ(quads.WithTexture(kSidePiece).size(), 4u);
}

TEST_F(FrameTest, HiddenFrameOrMissingTilesDrawNothing) {
    KX_MenuElement_Frame frame(&m_xLayer);
    frame.SetPositionAndExtent({0.3f, 0.2f}, {0.4f, 0.6f});
    frame.SetVisible(false);
    {
        QuadLog quads;
        EXPECT_TRUE(frame.Render());
        EXPECT_TRUE(quads.m_axQuads.empty());
    }
    frame.SetVisible(true);
    // Dropping the tiles after the frame is built shows that they are looked up again when
    // drawing. Render still returns true here, unlike the arrow with its missing picture.
    Tavik_TiledTextureManagement::Shutdown();
    QuadLog quads;
    EXPECT_TRUE(frame.Render());
    EXPECT_TRUE(quads.m_axQuads.empty()) << "no plain quads in place of missing tiles";
}

}  // namespace KX_MenuElement_Frame_test_scope
}  // namespace
