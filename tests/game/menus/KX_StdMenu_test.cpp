// The list page: its layouts, scrolling with the animation that holds input, directional navigation
// (skipping rows without action, wrapping only where the whole list shows and no extra button waits),
// the scroll bar's questions, and activation and deactivation.
#include "game/menus/KX_StdMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_ScrollBar.h"
#include "game/menus/KX_MenuStyle.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tests/game/menus/StdMenuTestSupport.h"

namespace {
namespace KX_StdMenu_test_scope {

using stdmenu_test::FixedWidthMenu;
using stdmenu_test::MakeOptions;
using stdmenu_test::StdMenuTest;

// Positions are fractions of the screen, so this tolerance is far below a pixel (0.0064 of one on
// a 640 wide screen). It absorbs float rounding but not a wrong offset.
constexpr float kTolerance = 1e-5f;

// ---- Layouts ------------------------------------------------------------------------------------------------

// A centred list: column -1 left, 0 centre, 1 right; line -1 is the first.
struct CentredCase {
    const char* name;
    uint32_t rows;
    // One pair per row, in row order. The numbers are multiplied by the column offset and the line
    // step, so they are signed steps from the list's centre and not indices.
    std::vector<std::pair<int, int>> columnAndLine;
};

class StdMenuCentredLayout : public StdMenuTest, public ::testing::WithParamInterface<CentredCase> {};

// Recomputes each centre from the layout's constants. The fixed element width of 0.2 makes the
// columns predictable: the offset is 0.02 + 0.5 * 0.2 = 0.12, which puts the side columns at x
// 0.38 and 0.62 around the middle column at 0.5.
TEST_P(StdMenuCentredLayout, PlacesRowsInOneColumnOrInPairs) {
    const CentredCase& c = GetParam();
    auto options = MakeOptions(c.rows);
    FixedWidthMenu page(options.data(), c.rows, KX_STDMENU_NO_BACK, 7, 0.2f);
    BringIn(&page);

    // The divisor is the window size of 7 given to the constructor, not the number of options, so
    // one option is laid out with the same spacing as six.
    const float spacing = KX_StdMenu::kDefaultListHeight / 7.0f;
    const float lineStep = 0.02f + 2.0f * spacing;
    const float columnOffset = 0.02f + 0.5f * 0.2f;
    // Stops the test before the loop can index past the end of a case whose list is shorter than
    // its row count.
    ASSERT_EQ(c.columnAndLine.size(), c.rows);
    for (uint32_t row = 0; row < c.rows; ++row) {
        const Tavik_Vector_2 centre = *page.GetRowButton(row)->GetCentrePos();
        EXPECT_NEAR(centre.x, 0.5f + columnOffset * static_cast<float>(c.columnAndLine[row].first), kTolerance)
            << "row " << row;
        EXPECT_NEAR(centre.y, 0.6f + lineStep * static_cast<float>(c.columnAndLine[row].second), kTolerance)
            << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StdMenuCentredLayout,
    ::testing::Values(CentredCase{"one", 1, {{0, -1}}},
                      CentredCase{"three_one_column", 3, {{0, -1}, {0, 0}, {0, 1}}},
                      CentredCase{"four_two_lines", 4, {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}}},
                      CentredCase{"five_last_centred", 5, {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}}},
                      CentredCase{"six_three_lines", 6, {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings and right-aligned lists: every row's anchor point (its selection position) by row.
struct AlignedCase {
    const char* name;
    uint32_t flags;
    // The length of this list sets the number of rows. The lists of option flags and expected x
    // are indexed by the same row, so each case must give them at least as many entries.
    std::vector<uint32_t> kinds;
    std::vector<uint32_t> optionFlags;
    std::vector<float> expectedX;
    // The middle of the list, or its lower end when the case has the bottom anchor flag.
    float anchorY;
};

class StdMenuAlignedLayout : public StdMenuTest, public ::testing::WithParamInterface<AlignedCase> {};

// Fills the options with what each kind needs, brings the page in and compares each row's
// selection position with one computed from the anchor. Only x is listed by the cases, since y
// follows from the row number, the spacing and the number of rows.
TEST_P(StdMenuAlignedLayout, AnchorsRowsAtThePageEdge) {
    const AlignedCase& c = GetParam();
    const uint32_t count = static_cast<uint32_t>(c.kinds.size());
    auto options = MakeOptions(count);
    // Shared by the options of all cases. Being static, it stays valid for as long as a page holds
    // an option that points to it, and no input is given here that would change it.
    static uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) {
        options[i].m_uKind = c.kinds[i];
        options[i].m_uFlags = c.optionFlags[i];
        options[i].m_pValue = &value;
        options[i].m_uMaximum = 1;
        if (c.kinds[i] == KX_MENUOPTION_NUMERIC) {
            options[i].m_pwszValueText = u"50%";
        }
    }
    // Toggle rows need a bool to point at, so this second pass replaces the pointer the first loop
    // gave them. It has to come after that loop, which would otherwise overwrite it with the
    // integer's address.
    static bool toggle = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (c.kinds[i] == KX_MENUOPTION_TOGGLE) {
            options[i].m_pValue = &toggle;
        }
    }
    FixedWidthMenu page(options.data(), count, c.flags | KX_STDMENU_NO_BACK, 7);
    BringIn(&page);

    const float spacing = KX_StdMenu::kDefaultListHeight / 7.0f;
    float centre = c.anchorY;
    // With the bottom anchor the list grows upwards. Three rows anchored at 0.9 have their centre
    // at 0.9 - 1.5 * spacing, so the first anchor is three spacings above 0.9 and the last is one
    // above it.
    if ((c.flags & KX_STDMENU_ANCHOR_BOTTOM) != 0) {
        centre -= 0.5f * static_cast<float>(count) * spacing;
    }
    for (uint32_t row = 0; row < count; ++row) {
        const Tavik_Vector_2 anchor = *page.GetRowButton(row)->GetPositionForSelection();
        EXPECT_NEAR(anchor.x, c.expectedX[row], kTolerance) << "row " << row;
        // Half the row count is taken off, without a further half row, so the anchors lie half a
        // spacing above an even spread around the centre. Four rows sit at -2, -1, 0 and 1
        // spacings.
        EXPECT_NEAR(anchor.y, centre + spacing * (static_cast<float>(row) - 0.5f * static_cast<float>(count)),
                    kTolerance)
            << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, StdMenuAlignedLayout,
    ::testing::Values(
        AlignedCase{"settings_list_left_edge", KX_STDMENU_SETTINGS_LIST, {0, 1, 3}, {0, 0, 0},
                    {0.24f, 0.24f, 0.24f}, 0.4f},
        AlignedCase{"settings_list_anchored_at_bottom", KX_STDMENU_SETTINGS_LIST | KX_STDMENU_ANCHOR_BOTTOM,
                    {0, 0, 0}, {0, 0, 0}, {0.24f, 0.24f, 0.24f}, 0.9f},
        AlignedCase{"right_aligned_value_rows_move_left",
                    KX_STDMENU_RIGHT_ALIGNED,
                    {KX_MENUOPTION_BUTTON, KX_MENUOPTION_TOGGLE, KX_MENUOPTION_NUMERIC, KX_MENUOPTION_BUTTON},
                    {0, 0, 0, KX_MENUOPTION_FLAG_VALUE_COLUMN},
                    {0.915f, 0.715f, 0.715f, 0.715f},
                    0.6f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Scrolling and navigation ------------------------------------------------------------------------------

TEST_F(StdMenuTest, MovingDownOntoTheLastVisibleRowScrollsAndTheAnimationHoldsInput) {
    // Ten options in a window of four rows leave six scroll steps, enough to see both the steady
    // scrolling and the stop at the end.
    auto options = MakeOptions(10);
    FixedWidthMenu page(options.data(), 10, KX_STDMENU_NO_BACK, 4);
    BringIn(&page);
    page.SetSelectedItem(page.GetRowButton(0), 0);
    // The direction stays held through the following frames, so each frame tries another move down
    // unless the page is holding input.
    m_xDevice.m_xVector = {0.0f, 1.0f};

    // Frames of 0.04 s: the scroll started in the third frame runs 0.15 s, through the sixth.
    std::vector<int32_t> rows;
    std::vector<uint32_t> firsts;
    for (int i = 0; i < 7; ++i) {
        Frame(0.04f);
        rows.push_back(page.GetSelectedRow(0));
        firsts.push_back(page.m_uFirstVisible);
    }
    // Row 3 is the last visible one. The third frame would step onto it, so the window moves by
    // one and the selection stays on row 2 while the options pass beneath it. The next step comes
    // in the seventh frame, after the animation.
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(firsts, (std::vector<uint32_t>{0, 0, 1, 1, 1, 1, 2}));

    // Once refilled, each row shows the option the window has moved to.
    Frame(0.25f);
    EXPECT_EQ(page.GetRowButton(0)->GetOption(), &options[page.m_uFirstVisible]);

    // At the end of the list the last row is reached by moving down, and moving on stops there.
    for (int i = 0; i < 10; ++i) {
        // A frame of 0.25 s outlasts the 0.15 s animation, so each of these frames can make one
        // move. Ten are more than the remaining scrolls and the final step need, which also shows
        // that a list longer than its window does not wrap.
        Frame(0.25f);
    }
    // Ten options less four rows gives 6 as the furthest the window can go. Only there may the
    // selection reach row 3.
    EXPECT_EQ(page.m_uFirstVisible, 6u);
    EXPECT_EQ(page.GetSelectedRow(0), 3);

    // Moving up from row 1 scrolls while options precede the window.
    m_xDevice.m_xVector = {0.0f, -1.0f};
    // Two frames take the selection from row 3 to row 1 with the window still. The third would
    // land on row 0, so the window moves up from 6 to 5 instead.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(page.GetSelectedRow(0), 1);
    EXPECT_EQ(page.m_uFirstVisible, 6u);
    Frame(0.25f);
    EXPECT_EQ(page.GetSelectedRow(0), 1);
    EXPECT_EQ(page.m_uFirstVisible, 5u);
}

// Starts a scroll in each direction, stops half way and checks where the rows and the spare button
// are drawn. The window index changes at once and only the drawing lags: the rows already hold
// their new options while they slide into place.
TEST_F(StdMenuTest, ScrollAnimationSlidesTheRowsAndTheLeavingEntry) {
    auto options = MakeOptions(10);
    FixedWidthMenu page(options.data(), 10, KX_STDMENU_SETTINGS_LIST | KX_STDMENU_NO_BACK, 4);
    BringIn(&page);
    const float spacing = KX_StdMenu::kDefaultListHeight / 4.0f;
    // Takes fractional rows, so it also gives positions during the slide. The list is centred at
    // 0.4, and the 2 is half of the four rows.
    auto rowY = [&](float row) { return 0.4f + spacing * (row - 2.0f); };

    struct Case {
        const char* name;
        uint32_t direction;
        uint32_t firstBefore;
        // The rows' displacement in row heights. It is positive while they rise into place and
        // negative while they sink.
        float t;                 // half way through the animation
        float spareRow;          // where the leaving entry is drawn from
        // When scrolling down this is the old first option. When scrolling up from 3 it is the old
        // last one, 3 + 3 = 6.
        uint32_t spareOption;    // the entry leaving the window
    };
    const Case cases[] = {
        {"down: rows rise from one row lower, the top entry leaves upwards", 1, 0, 0.5f, -1.0f, 0},
        {"up: rows sink from one row higher, the bottom entry leaves downwards", 0, 3, -0.5f, 4.0f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the index directly moves the window without refilling the rows, so the update
        // must follow before the scroll starts from this state.
        page.m_uFirstVisible = c.firstBefore;
        page.UpdateItemsOnScreen();
        ASSERT_TRUE(KX_StdMenu::Scroll(&page, c.direction));
        // Half of the 0.15 s animation. Going down, row 0 is then drawn at 0.5 and the leaving
        // entry at -1 + 0.5 = -0.5. Going up, that entry is at 4 - 0.5 = 3.5.
        Frame(0.075f);
        ASSERT_TRUE(page.IsScrolling());
        EXPECT_EQ(page.GetRowButton(0)->GetOption(), &options[page.m_uFirstVisible]);
        EXPECT_NEAR(page.GetRowButton(0)->GetPositionForSelection()->y, rowY(c.t), kTolerance);
        EXPECT_NEAR(page.GetRowButton(3)->GetPositionForSelection()->y, rowY(3.0f + c.t), kTolerance);
        EXPECT_EQ(page.m_xSpareButton.GetOption(), &options[c.spareOption]);
        EXPECT_NEAR(page.m_xSpareButton.GetPositionForSelection()->y, rowY(c.spareRow + c.t), kTolerance);
        // Brings the total to 0.175 s, past the end of the animation, so the next case starts from
        // rows at rest.
        Frame(0.1f);
        EXPECT_FALSE(page.IsScrolling());
    }
}

TEST_F(StdMenuTest, RowsWithoutActionAreGreyAndSkipped) {
    // The second argument lists the options made without an action, here only option 1.
    auto options = MakeOptions(4, {1});
    FixedWidthMenu page(options.data(), 4, KX_STDMENU_NO_BACK, 4);
    BringIn(&page);
    EXPECT_EQ(page.GetRowButton(1)->m_uNormalColour, KX_StdMenuBase::kButtonDisabledColour);
    EXPECT_EQ(page.GetRowButton(1)->GetClickAction(), nullptr);

    page.SetSelectedItem(page.GetRowButton(0), 0);
    m_xDevice.m_xVector = {0.0f, 1.0f};
    Frame();
    // A single press passes over row 1 and lands on row 2, so skipping costs no extra frame.
    EXPECT_EQ(page.GetSelectedRow(0), 2);
}

// Where a directional press from a row lands: another row, or the back button (-2).
struct WrapCase {
    const char* name;
    uint32_t options;
    uint32_t flags;
    int32_t startRow;
    float direction;
    int32_t expected;
};

class StdMenuWrap : public StdMenuTest, public ::testing::WithParamInterface<WrapCase> {};

// Makes one directional press from the given row. The lists here fit their window, so a press at
// either end has nothing to scroll and must either wrap or move to the back button.
TEST_P(StdMenuWrap, WrapsOnlyWhenTheListFitsWithoutExtraButtons) {
    const WrapCase& c = GetParam();
    auto options = MakeOptions(c.options);
    FixedWidthMenu page(options.data(), c.options, c.flags, 4);
    BringIn(&page);
    page.SetSelectedItem(page.GetRowButton(static_cast<uint32_t>(c.startRow)), 0);
    m_xDevice.m_xVector = {0.0f, c.direction};
    Frame();
    // The back button is not a list row, so the selected element itself is compared in place of a
    // row number.
    if (c.expected == -2) {
        EXPECT_EQ(page.m_apxSelectedElement[0], page.GetExtraButton(0));
    } else {
        EXPECT_EQ(page.GetSelectedRow(0), c.expected);
    }
}

// Four options in four rows is the boundary: the list still counts as fully shown and wraps from
// row 3 to row 0. With flags of 0 the page has a back button, which takes the place of wrapping in
// both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, StdMenuWrap,
    ::testing::Values(WrapCase{"fits_down_from_last_wraps_to_first", 3, KX_STDMENU_NO_BACK, 2, 1.0f, 0},
                      WrapCase{"fits_up_from_first_wraps_to_last", 3, KX_STDMENU_NO_BACK, 0, -1.0f, 2},
                      WrapCase{"exactly_full_down_wraps", 4, KX_STDMENU_NO_BACK, 3, 1.0f, 0},
                      WrapCase{"back_button_down_from_last_goes_to_it", 3, 0, 2, 1.0f, -2},
                      WrapCase{"back_button_up_from_first_goes_to_it", 3, 0, 0, -1.0f, -2}),
    [](const auto& info) { return std::string(info.param.name); });

// Direction 0 is up and 1 is down. A null page or another direction is refused with false, as is a
// step past either end, and a refused scroll must not start an animation.
TEST_F(StdMenuTest, ScrollRefusesToRunPastEitherEnd) {
    auto options = MakeOptions(6);
    FixedWidthMenu page(options.data(), 6, KX_STDMENU_NO_BACK, 4);
    BringIn(&page);
    EXPECT_FALSE(KX_StdMenu::Scroll(&page, 0));  // nothing above the window
    EXPECT_FALSE(KX_StdMenu::Scroll(nullptr, 1));
    EXPECT_FALSE(KX_StdMenu::Scroll(&page, 2));
    // Six options in four rows allow two steps, so the third call changes nothing and the window
    // stays at 2. The calls need no frames between them.
    page.ScrollMenu(false, true);
    page.ScrollMenu(false, true);
    page.ScrollMenu(false, true);  // the window already shows the last option
    EXPECT_EQ(page.m_uFirstVisible, 2u);
    EXPECT_FALSE(KX_StdMenu::Scroll(&page, 1));
    EXPECT_FALSE(page.IsScrolling());
}

// ---- The scroll bar's questions ----------------------------------------------------------------------------

struct SectionCase {
    const char* name;
    uint32_t options;
    uint32_t maxVisible;
    uint32_t scrolledBy;
    // The first visible option divided by the number of options, so 7 of 14 gives 0.5.
    float offset;
    // The window size divided by the number of options, limited to 1 when the list is shorter than
    // the window.
    float proportion;
};

class StdMenuVisibleSection : public StdMenuTest, public ::testing::WithParamInterface<SectionCase> {};

// The page is never brought in, so both answers must come from the option count, the window size
// and the scroll index alone.
TEST_P(StdMenuVisibleSection, AnswersOffsetAndProportion) {
    const SectionCase& c = GetParam();
    auto options = MakeOptions(c.options);
    FixedWidthMenu page(options.data(), c.options, KX_STDMENU_NO_BACK, c.maxVisible);
    for (uint32_t i = 0; i < c.scrolledBy; ++i) {
        page.ScrollMenu(false, true);
    }
    EXPECT_FLOAT_EQ(page.GetVisibleSectionOffset(), c.offset);
    EXPECT_FLOAT_EQ(page.GetVisibleSectionProportion(), c.proportion);
}

// The two empty lists differ. With seven rows the whole bar is filled, but with no rows either the
// proportion is 0, and neither case may divide by zero.
INSTANTIATE_TEST_SUITE_P(Cases, StdMenuVisibleSection,
                         ::testing::Values(SectionCase{"empty", 0, 7, 0, 0.0f, 1.0f},
                                           SectionCase{"shorter_than_window", 3, 7, 0, 0.0f, 1.0f},
                                           SectionCase{"twice_the_window", 14, 7, 0, 0.0f, 0.5f},
                                           SectionCase{"twice_the_window_scrolled", 14, 7, 7, 0.5f, 0.5f},
                                           SectionCase{"no_rows_no_options", 0, 0, 0, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Activation --------------------------------------------------------------------------------------------

TEST_F(StdMenuTest, DeactivationRunTwiceIsHarmlessAndReactivationRebuilds) {
    // Flags of 0 give the page its back button, which is the one extra button counted below.
    auto options = MakeOptions(3);
    FixedWidthMenu page(options.data(), 3, 0, 7);
    BringIn(&page);
    ASSERT_NE(page.m_pxFrame, nullptr);
    ASSERT_NE(page.m_pxScrollBar, nullptr);
    ASSERT_EQ(page.GetNumExtraButtons(), 1u);

    // The second call finds the frame and the scroll bar already gone. It must still succeed and
    // leave the pointers null.
    EXPECT_TRUE(page.OnDeactivate());
    EXPECT_TRUE(page.OnDeactivate());
    EXPECT_EQ(page.m_pxFrame, nullptr);
    EXPECT_EQ(page.m_pxScrollBar, nullptr);
    EXPECT_FALSE(page.m_bActive);
    EXPECT_FALSE(page.GetRowButton(0)->HasFrame());

    // Called directly, without the menu system. The scroll bar must be made again and also be back
    // among the page's elements.
    EXPECT_TRUE(page.OnActivate());
    EXPECT_NE(page.m_pxFrame, nullptr);
    EXPECT_NE(page.m_pxScrollBar, nullptr);
    EXPECT_TRUE(page.m_xElements.Contains(page.m_pxScrollBar));
    // The back button is made once and kept.
    EXPECT_EQ(page.GetNumExtraButtons(), 1u);
    EXPECT_TRUE(page.OnDeactivate());
}

TEST_F(StdMenuTest, OnlyPlainListsDrawTheDecorativeTile) {
    // An arbitrary texture number that marks the tile's quad, so it can be picked out of
    // everything else the page draws.
    constexpr int32_t kTexture = 42;
    // Quads are recorded in pixels, so the screen size is fixed to turn the tile's fractions into
    // known numbers.
    Tavik_Viewport::Width = 640;
    Tavik_Viewport::Height = 480;
    Tavik_TiledTextureInfo info;
    info.m_fRight = 1.0f;
    info.m_fBottom = 1.0f;
    const int32_t handle = Tavik_TiledTextureManagement::AddTile(KX_StdMenu::kDecorativeTileHash, info);
    // The handle is used as an index on the next line, so a failed registration has to end the
    // test here.
    ASSERT_GE(handle, 0);
    Tavik_TiledTextureManagement::g_axTiles[handle].m_iTextureIndex = kTexture;

    struct Case {
        const char* name;
        uint32_t flags;
        bool drawn;
    };
    const Case cases[] = {{"plain list", 0, true}, {"settings list", KX_STDMENU_SETTINGS_LIST, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = MakeOptions(2);
        FixedWidthMenu page(options.data(), 2, c.flags, 7);
        BringIn(&page);
        text_test::QuadRecorder recorder;
        EXPECT_TRUE(page.Render());
        bool found = false;
        for (const text_test::Quad& quad : recorder.m_axQuads) {
            if (quad.m_iTexture == kTexture) {
                found = true;
                // The tile covers 0.38 to 0.62 across and 0.16 to 0.35 down, so its left edge is
                // at 0.38 * 640 = 243.2 pixels. The tolerance is in pixels too, hence larger than
                // the one for positions.
                EXPECT_NEAR(quad.m_fLeft, 0.38f * 640.0f, 0.01f);
                EXPECT_NEAR(quad.m_fTop, 0.16f * 480.0f, 0.01f);
                EXPECT_NEAR(quad.m_fRight, 0.62f * 640.0f, 0.01f);
                EXPECT_NEAR(quad.m_fBottom, 0.35f * 480.0f, 0.01f);
            }
        }
        EXPECT_EQ(found, c.drawn);
        // The page is local to this pass of the loop and must leave the menu system before it is
        // destroyed.
        menu_test::CloseEverything();
    }
    Tavik_TiledTextureManagement::Shutdown();
}

// The back action is already chosen by the constructor, so the first two pages are checked without
// being brought in. A settings list accepts on the way back where a plain list just returns.
TEST_F(StdMenuTest, BackButtonFollowsTheFlags) {
    auto options = MakeOptions(2);
    FixedWidthMenu plain(options.data(), 2, 0, 7);
    EXPECT_EQ(plain.m_pxBackAction, &Tavik_MenuLayer::s_xGotoPrevLayer);
    FixedWidthMenu settings(options.data(), 2, KX_STDMENU_SETTINGS_LIST, 7);
    EXPECT_EQ(settings.m_pxBackAction, &KX_StdMenu::s_xAcceptAndReturn);
    FixedWidthMenu noBack(options.data(), 2, KX_STDMENU_NO_BACK, 7);
    EXPECT_EQ(noBack.m_pxBackAction, nullptr);
    BringIn(&noBack);
    // Checked once the page has come in, so that a button made on the way in would show up too.
    EXPECT_FALSE(noBack.HasExtraButtons());
}

TEST_F(StdMenuTest, NewOptionsOnAnActivePageKeepItsBackButton) {
    // Rows point straight into these arrays, so both must outlive the page and are declared before
    // it.
    auto longer = MakeOptions(5);
    auto shorter = MakeOptions(2);
    FixedWidthMenu page(longer.data(), 5, 0, 7);
    BringIn(&page);
    KX_StdMenuElement_TextButton* const back = page.GetExtraButton(0);
    ASSERT_NE(back, nullptr);

    page.SetOptions(shorter.data(), 2);
    // The back button must be the same object as before, still among the elements. The row buttons
    // beyond the new count leave the element list and lose their option, but can still be fetched
    // by index.
    EXPECT_TRUE(page.m_xElements.Contains(back));
    EXPECT_TRUE(page.m_xElements.Contains(page.GetRowButton(1)));
    EXPECT_FALSE(page.m_xElements.Contains(page.GetRowButton(2)));
    EXPECT_EQ(page.GetRowButton(2)->GetOption(), nullptr);
    Frame();
    EXPECT_EQ(page.GetRowButton(1)->GetOption(), &shorter[1]);
}

TEST_F(StdMenuTest, SettingsListUsesTheSettingsFrameAndTitle) {
    auto options = MakeOptions(2);
    FixedWidthMenu page(options.data(), 2, KX_STDMENU_SETTINGS_LIST, 7);
    BringIn(&page);
    ASSERT_NE(page.m_pxFrame, nullptr);
    // The expected places come from the shared style globals, so a change of style does not break
    // the test.
    EXPECT_NEAR(page.m_pxFrame->GetLeft(), g_xOptionsMenuFramePosition.x, kTolerance);
    EXPECT_NEAR(page.m_pxFrame->GetTop(), g_xOptionsMenuFramePosition.y, kTolerance);
    EXPECT_NEAR(page.m_xTitle.GetCentrePos()->y, g_xOptionsTitleTextPosition.y, kTolerance);
    EXPECT_FLOAT_EQ(Tavik_MenuLayer::s_fTransitionTime, 0.5f);
}

}  // namespace KX_StdMenu_test_scope
}  // namespace
