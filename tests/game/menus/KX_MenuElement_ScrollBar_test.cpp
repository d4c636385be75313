/*
 * Checks a menu scroll bar by the quads it draws and by how it answers input, first against a page
 * and last against a list box. A test typically gives the page its entry count, visible count and
 * first entry, sets the input device's fields, then calls Render or HandleInput. The quads are
 * read back from a log by texture, and the scrolls from the strings the page collects. The same
 * device and page serve a whole test, so fields set for one step stay in force for the next unless
 * they are changed.
 */
#include "game/menus/KX_MenuElement_ScrollBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/KX_MenuElement_ListBox.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_MenuElement_ScrollBar_test_scope {

using widget_test::Drawn;
using widget_test::ListPage;
using widget_test::QuadLog;

// The two textures differ so that the log can tell the thumb from the rest. The caps, track ends
// and track share one, so all five pieces come back together in drawing order.
constexpr int32_t kTrackTexture = 401;
constexpr int32_t kThumbTexture = 402;

// A page scroll bar: the page puts it at (0.64, 0.58), 0.018 wide and 0.35 high, so its track (between
// the 0.03 ends) runs from y 0.435 to 0.725, 0.29 long.
class ScrollBarTest : public widget_test::WidgetTest {
protected:
    static constexpr float kTrackTop = 0.58f - 0.175f + 0.03f;
    static constexpr float kTrackLength = 0.35f - 0.06f;

    void SetUp() override {
        WidgetTest::SetUp();
        widget_test::AddTile(KX_MenuElement_ScrollBar::kTileEndCap, kTrackTexture);
        widget_test::AddTile(KX_MenuElement_ScrollBar::kTileTrackEnd, kTrackTexture);
        widget_test::AddTile(KX_MenuElement_ScrollBar::kTileTrack, kTrackTexture);
        widget_test::AddTile(KX_MenuElement_ScrollBar::kTileThumb, kThumbTexture);
        // Pointer mode is the default here because the bar ignores all input without it, as the
        // directional device test shows.
        m_xDevice.m_bPointerMode = true;
        // With no list box given, the bar takes its placement and list figures from the page and
        // sends its scrolls there.
        m_pxBar = new KX_MenuElement_ScrollBar(&m_xPage, nullptr);
    }
    void TearDown() override {
        // The bar is in the page's element list, and the page is a member of the fixture, so the
        // bar goes first while the page still exists.
        delete m_pxBar;
        WidgetTest::TearDown();
    }

    void ShowList(uint32_t count, uint32_t visible, uint32_t first) {
        m_xPage.m_uCount = count;
        m_xPage.m_uVisible = visible;
        m_xPage.m_uFirst = first;
    }
    // The pointer on the bar, at a place along its track (0 top, 1 bottom).
    void PointAlongTrack(float place) { m_xDevice.m_xVector = {0.64f, kTrackTop + place * kTrackLength}; }
    Drawn Thumb() {
        QuadLog quads;
        m_pxBar->Render();
        const std::vector<Drawn> thumbs = quads.WithTexture(kThumbTexture);
        // An ASSERT can't be used in a function that returns a value, so a missing thumb is
        // reported here and a default Drawn is returned, since front() on an empty vector is
        // undefined.
        EXPECT_EQ(thumbs.size(), 1u);
        return thumbs.empty() ? Drawn{} : thumbs.front();
    }

    ListPage m_xPage;
    KX_MenuElement_ScrollBar* m_pxBar = nullptr;
};

TEST_F(ScrollBarTest, TakesThePagePlacement) {
    EXPECT_EQ(m_pxBar->GetLayer(), &m_xPage);
    EXPECT_TRUE(m_xPage.m_xElements.Contains(m_pxBar));
    EXPECT_FLOAT_EQ(m_pxBar->GetCentrePos()->x, 0.64f);
    EXPECT_FLOAT_EQ(m_pxBar->GetCentrePos()->y, 0.58f);
    EXPECT_FLOAT_EQ(m_pxBar->GetExtent().x, 0.018f);
    EXPECT_FLOAT_EQ(m_pxBar->GetExtent().y, 0.35f);

    // A settings list puts its bar elsewhere; the bar follows on its next update.
    m_xPage.m_uFlags = 0x1;
    EXPECT_TRUE(m_pxBar->Update());
    EXPECT_FLOAT_EQ(m_pxBar->GetCentrePos()->x, 0.85f);
    EXPECT_FLOAT_EQ(m_pxBar->GetExtent().y, 0.41f);
}

TEST_F(ScrollBarTest, ThumbShowsTheVisiblePartOfTheList) {
    // The thumb's length is visible / count and its offset first / count, both as shares of the
    // track: 5 / 10 of 0.29 gives 0.145, from y 0.435 to 0.58.
    ShowList(10, 5, 0);
    Drawn thumb = Thumb();
    EXPECT_NEAR(thumb.Top(), kTrackTop, 1e-4f);
    EXPECT_NEAR(thumb.Bottom() - thumb.Top(), 0.5f * kTrackLength, 1e-4f) << "half the list: half the track";
    EXPECT_EQ(thumb.colour, KX_MenuElement_ScrollBar::kThumbColour);

    // Entry 5 is the last that can be on top (10 - 5), so the thumb must end exactly where the
    // track does, at 0.725.
    ShowList(10, 5, 5);
    thumb = Thumb();
    EXPECT_NEAR(thumb.Top(), kTrackTop + 0.5f * kTrackLength, 1e-4f);
    EXPECT_NEAR(thumb.Bottom(), kTrackTop + kTrackLength, 1e-4f);
}

TEST_F(ScrollBarTest, TrackPiecesCoverTheBar) {
    ShowList(10, 5, 0);
    QuadLog quads;
    ASSERT_TRUE(m_pxBar->Render());
    const std::vector<Drawn> track = quads.WithTexture(kTrackTexture);
    // This must stop the test on a wrong count, because the loop below indexes the five expected
    // rows by the number of pieces drawn.
    ASSERT_EQ(track.size(), 5u);
    // End caps, track ends, then the track; the lower pieces mirrored.
    const float top = 0.58f - 0.175f;
    const float bottom = 0.58f + 0.175f;
    // Measured down the bar the pieces are 0.02, 0.01, 0.29, 0.01 and 0.02 high, which add up to
    // its 0.35 without gaps or overlaps.
    const float expected[5][2] = {{top, top + 0.02f},
                                  {bottom - 0.02f, bottom},
                                  {top + 0.02f, top + 0.03f},
                                  {bottom - 0.03f, bottom - 0.02f},
                                  {top + 0.03f, bottom - 0.03f}};
    for (size_t i = 0; i < track.size(); ++i) {
        EXPECT_NEAR(track[i].Top(), expected[i][0], 1e-4f) << "piece " << i;
        EXPECT_NEAR(track[i].Bottom(), expected[i][1], 1e-4f) << "piece " << i;
        // Half the 0.018 width on either side of x 0.64.
        EXPECT_NEAR(track[i].Left(), 0.631f, 1e-4f);
        EXPECT_NEAR(track[i].Right(), 0.649f, 1e-4f);
        EXPECT_EQ(track[i].colour, KX_MenuElement_ScrollBar::kBarColour);
        EXPECT_EQ(track[i].MirroredTopToBottom(), i == 1 || i == 3) << "piece " << i;
    }
}

TEST_F(ScrollBarTest, ListThatShowsEverythingHasNoBar) {
    ShowList(5, 5, 0);
    QuadLog quads;
    EXPECT_TRUE(m_pxBar->Render());
    EXPECT_TRUE(quads.m_axQuads.empty());

    m_xDevice.m_iScrollDir = Tavik_MenuInputDevice::SCROLL_DOWN;
    // With nothing to scroll, the bar leaves even a scroll command unhandled.
    EXPECT_FALSE(m_pxBar->HandleInput(0));
    EXPECT_TRUE(m_xPage.m_asScrolls.empty());
}

TEST_F(ScrollBarTest, MissingTilesDrawNothingInTheirPlace) {
    Tavik_TiledTextureManagement::Shutdown();
    // The list is longer than its view, so the empty log below comes from the missing tiles and
    // not from a bar that has nothing to show.
    ShowList(10, 5, 0);
    QuadLog quads;
    EXPECT_TRUE(m_pxBar->Render());
    EXPECT_TRUE(quads.m_axQuads.empty()) << "no plain quads for the missing tiles";
}

TEST_F(ScrollBarTest, PadScrollsTheListAnimated) {
    // Starting at entry 2 leaves room both ways: two entries above and three below.
    ShowList(10, 5, 2);
    // This point is far from the bar: scroll commands don't depend on where the pointer is.
    m_xDevice.m_xVector = {0.1f, 0.1f};
    m_xDevice.m_iScrollDir = Tavik_MenuInputDevice::SCROLL_DOWN;
    EXPECT_TRUE(m_pxBar->HandleInput(0));
    m_xDevice.m_iScrollDir = Tavik_MenuInputDevice::SCROLL_UP;
    EXPECT_TRUE(m_pxBar->HandleInput(0));
    // Plain "down" and "up" are the animated scrolls; dragging asks for the "now" kind instead.
    EXPECT_EQ(m_xPage.m_asScrolls, (std::vector<std::string>{"down", "up"}));
}

TEST_F(ScrollBarTest, ClicksBesideTheThumbPageTheList) {
    ShowList(20, 5, 8);  // the thumb covers 0.4 to 0.65 of the track
    m_xDevice.m_bPrimaryPressed = true;
    PointAlongTrack(0.2f);
    EXPECT_TRUE(m_pxBar->HandleInput(0));
    PointAlongTrack(0.9f);
    EXPECT_TRUE(m_pxBar->HandleInput(0));
    EXPECT_EQ(m_xPage.m_asScrolls, (std::vector<std::string>{"up", "down"}));

    m_xDevice.m_bPrimaryPressed = false;
    PointAlongTrack(0.9f);
    EXPECT_FALSE(m_pxBar->HandleInput(0)) << "pointing without pressing";
    m_xDevice.m_bPrimaryPressed = true;
    // The height is the one that paged down above; only x differs, beyond the bar's right edge at
    // 0.649.
    m_xDevice.m_xVector = {0.7f, kTrackTop + 0.9f * kTrackLength};
    EXPECT_FALSE(m_pxBar->HandleInput(0)) << "beside the bar";
    EXPECT_EQ(m_xPage.m_asScrolls.size(), 2u);
}

TEST_F(ScrollBarTest, DraggingTheThumbFollowsOneEntryAtATime) {
    ShowList(20, 5, 0);  // the thumb is a quarter of the track
    m_xDevice.m_bPrimaryHeld = true;
    // The place 0.1 is on the thumb (0 to 0.25) and already within its 30 to 70 percent band,
    // 0.075 to 0.175, so picking it up scrolls nothing.
    PointAlongTrack(0.1f);
    EXPECT_FALSE(m_pxBar->HandleInput(0)) << "picking the thumb up leaves the press to the page";
    ASSERT_TRUE(m_pxBar->IsDragging());
    EXPECT_EQ(Thumb().colour, KX_MenuElement_ScrollBar::kThumbDraggedColour);

    // Halfway down the track: the list follows until the pointer lies between 30 and 70 percent of the
    // thumb, which first happens with entry 7 on top (the thumb then spans 0.35 to 0.6).
    PointAlongTrack(0.5f);
    // One call makes all seven steps. With entry 6 on top the band is 0.375 to 0.475, still short
    // of 0.5; with entry 7 it is 0.425 to 0.525.
    EXPECT_TRUE(m_pxBar->HandleInput(0));
    EXPECT_EQ(m_xPage.m_uFirst, 7u);
    EXPECT_EQ(m_xPage.m_asScrolls, std::vector<std::string>(7, "down now"));
    const float offset = m_xPage.GetVisibleSectionOffset();
    const float proportion = m_xPage.GetVisibleSectionProportion();
    EXPECT_GE(0.5f, offset + 0.3f * proportion);
    EXPECT_LE(0.5f, offset + 0.7f * proportion);

    m_xPage.m_asScrolls.clear();
    PointAlongTrack(0.5f);
    EXPECT_TRUE(m_pxBar->HandleInput(0));
    EXPECT_TRUE(m_xPage.m_asScrolls.empty()) << "inside the band nothing moves";

    PointAlongTrack(0.1f);
    // Going back, entry 1 would put the band at 0.125 to 0.225, still below the pointer, so the
    // list runs all the way to entry 0.
    EXPECT_TRUE(m_pxBar->HandleInput(0));
    EXPECT_EQ(m_xPage.m_uFirst, 0u);
    EXPECT_EQ(m_xPage.m_asScrolls, std::vector<std::string>(7, "up now"));

    // Beyond the end of the list the drag stops where the list does.
    m_xPage.m_asScrolls.clear();
    // This is y 0.87, below the bar's end at 0.755: a drag goes on after the pointer leaves the
    // bar. The band never reaches 1.5, so the steps have to stop at the last top entry, 20 - 5 =
    // 15.
    PointAlongTrack(1.5f);
    EXPECT_TRUE(m_pxBar->HandleInput(0));
    EXPECT_EQ(m_xPage.m_uFirst, 15u);

    m_xDevice.m_bPrimaryHeld = false;
    EXPECT_TRUE(m_pxBar->HandleInput(0)) << "the release ends the drag";
    EXPECT_FALSE(m_pxBar->IsDragging());
}

TEST_F(ScrollBarTest, DirectionalDevicesAreLeftToThePage) {
    ShowList(20, 5, 0);
    m_xDevice.m_bPointerMode = false;
    m_xDevice.m_bPrimaryHeld = true;
    m_xDevice.m_iScrollDir = Tavik_MenuInputDevice::SCROLL_DOWN;
    // With pointer mode on, this held press on the thumb would start a drag.
    PointAlongTrack(0.1f);
    EXPECT_FALSE(m_pxBar->HandleInput(0));
    EXPECT_FALSE(m_pxBar->IsDragging());
    EXPECT_TRUE(m_xPage.m_asScrolls.empty());
}

// A bar without a layer follows a list box: 8 rows 0.0625 apart in a list 0.25 high show 4 at a time.
TEST_F(ScrollBarTest, BarOfAListBoxFollowsTheListBox) {
    Tavik_MenuLayer layer;
    KX_MenuElement_ListBox list(&layer);
    const float width = 1.0f;
    ASSERT_TRUE(list.SetColumns(1, &width));
    ASSERT_TRUE(list.SetItemSpacing(0.0625f));
    // The margin is added on top so that 0.25 is left for rows: 0.25 / 0.0625 = 4.
    list.SetPositionAndExtent({0.2f, 0.3f}, {0.4f + KX_MenuElement_ListBox::kExtentMargin,
                                             0.25f + KX_MenuElement_ListBox::kExtentMargin});
    for (int row = 0; row < 8; ++row) {
        ASSERT_NE(list.AddItem(true), nullptr);
    }
    list.SetFirstVisibleItemIndex(0);

    // Declared after the list box it points to, so it is destroyed before it. Being in no layer,
    // it is updated, drawn and given input by hand here.
    KX_MenuElement_ScrollBar bar(nullptr, &list);
    EXPECT_EQ(bar.m_pxListBox, &list);
    EXPECT_TRUE(layer.m_xElements.Find(&bar) == nullptr);
    ASSERT_TRUE(bar.Update());
    const Tavik_Vector_2 position = list.GetScrollbarPosition();
    EXPECT_FLOAT_EQ(bar.GetCentrePos()->x, position.x);
    EXPECT_FLOAT_EQ(bar.GetExtent().y, list.GetScrollbarExtent().y);

    QuadLog quads;
    ASSERT_TRUE(bar.Render());
    const std::vector<Drawn> thumbs = quads.WithTexture(kThumbTexture);
    ASSERT_EQ(thumbs.size(), 1u);
    // Takes off the 0.03 at each end, which the thumb never enters.
    const float track = bar.GetExtent().y - 0.06f;
    EXPECT_NEAR(thumbs[0].Bottom() - thumbs[0].Top(), 0.5f * track, 1e-4f) << "half the rows: half the track";
    EXPECT_EQ(thumbs[0].colour, KX_MenuElement_ScrollBar::kThumbColour) << "full alpha without a layer";

    m_xDevice.m_iScrollDir = Tavik_MenuInputDevice::SCROLL_DOWN;
    EXPECT_TRUE(bar.HandleInput(0));
    // Here the scroll moves the list box itself, one row for each command.
    EXPECT_EQ(list.GetFirstVisibleItemIndex(), 1);
    m_xDevice.m_iScrollDir = Tavik_MenuInputDevice::SCROLL_UP;
    EXPECT_TRUE(bar.HandleInput(0));
    EXPECT_EQ(list.GetFirstVisibleItemIndex(), 0);
}

}  // namespace KX_MenuElement_ScrollBar_test_scope
}  // namespace
