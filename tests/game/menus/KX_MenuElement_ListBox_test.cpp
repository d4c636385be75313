// The list box: rows and columns, the selection and the visible window, pointer and pad input, and
// what it draws.
#include "game/menus/KX_MenuElement_ListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/KX_MenuElement_ScrollBar.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_MenuElement_ListBox_test_scope {

using widget_test::ListPage;
using widget_test::QuadLog;

constexpr Tavik_Vector_2 kTopLeft{0.1f, 0.1f};
constexpr float kWidth = 0.52f;

// The list starts with neither columns nor rows; a test calls Build or sets the columns itself.
class ListBoxTest : public widget_test::WidgetTest {
protected:
    // A one-column list whose list area is `height` high (the extent adds the margin), with rows named
    // "A", "B", ... in order.
    void Build(uint32_t rows, float spacing, float height) {
        m_xList.SetPositionAndExtent(kTopLeft, Tavik_Vector_2(kWidth + KX_MenuElement_ListBox::kExtentMargin,
                                                              height + KX_MenuElement_ListBox::kExtentMargin));
        const float widths[] = {1.0f};
        // Columns come before rows, because a row created while the list has no columns is not
        // added to it.
        ASSERT_TRUE(m_xList.SetColumns(1, widths));
        ASSERT_TRUE(m_xList.SetItemSpacing(spacing));
        // All the names are stored before any row borrows one. Growing the vector later would move
        // its strings and leave the rows with dangling text pointers.
        for (uint32_t i = 0; i < rows; ++i) {
            m_asNames.push_back(std::u16string(1, static_cast<char16_t>(u'A' + i)));
        }
        for (uint32_t i = 0; i < rows; ++i) {
            KX_List_Item* row = m_xList.AddItem(true);
            ASSERT_NE(row, nullptr);
            row->SetColumnText(0, m_asNames[i].c_str(), false);
        }
    }

    // The Part's case: 8 rows of 0.0625 in a list 0.25 high, 4 visible.
    void BuildEightRows() { Build(8, 0.0625f, 0.25f); }

    // The centre y of the list's row at a visible position (0 the first row under the top).
    float RowY(int32_t position) const {
        // Position counts lines on screen, not item indices, so with a title bar position 0 is the
        // title. At a spacing of 0.0625, position 2 is 2.5 x 0.0625 = 0.15625 below the top.
        const float top = m_xList.m_xCentre.y - 0.5f * m_xList.m_xListExtent.y;
        return top + m_xList.GetItemSpacing() * (static_cast<float>(position) + 0.5f);
    }

    // Declared before the list, which takes its address on construction, so the page is built
    // first and destroyed last.
    ListPage m_xPage;
    KX_MenuElement_ListBox m_xList{&m_xPage};
    // Backing store for the row texts, which the rows borrow rather than copy; it must not change
    // once rows exist.
    std::vector<std::u16string> m_asNames;
};

TEST_F(ListBoxTest, ScrollingDownPastTheWindowMakesTheSelectionTheLastVisibleRow) {
    BuildEightRows();
    ASSERT_EQ(m_xList.GetNumVisibleItems(), 4);
    m_xList.SetSelectedItem(3);
    // Set explicitly, so the window is known to show rows 0 to 3 whatever selecting row 3 did to
    // it.
    m_xList.SetFirstVisibleItemIndex(0);

    EXPECT_TRUE(m_xList.ScrollDown());

    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 4);
    // Row 4 is one past the old window, so the window moves by just one, to rows 1 to 4. The
    // proportion is then 4 of 8 rows and the offset 1 of 8.
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 1);
    EXPECT_FLOAT_EQ(m_xList.GetVisibleSectionProportion(), 0.5f);
    EXPECT_FLOAT_EQ(m_xList.GetVisibleSectionOffset(), 1.0f / 8.0f);
}

TEST_F(ListBoxTest, MovingWithinTheWindowLeavesItAndMovingAboveItScrollsUp) {
    BuildEightRows();
    // The window shows rows 2 to 5. Going down to row 4 stays inside it; three steps up reach row
    // 1, which is above it, and the window follows to start there.
    m_xList.SetFirstVisibleItemIndex(2);
    m_xList.SetSelectedItem(3);

    EXPECT_TRUE(m_xList.ScrollDown());
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 2);
    EXPECT_TRUE(m_xList.ScrollUp());
    EXPECT_TRUE(m_xList.ScrollUp());
    EXPECT_TRUE(m_xList.ScrollUp());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 1);
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 1);
}

TEST_F(ListBoxTest, MovingSkipsRowsThatCannotBeSelected) {
    BuildEightRows();
    // With rows 1 and 2 barred, a single step goes from 0 to 3 and a single step back returns to
    // 0.
    m_xList.GetItem(1)->SetSelectable(false);
    m_xList.GetItem(2)->SetSelectable(false);

    EXPECT_TRUE(m_xList.ScrollDown());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 3);
    EXPECT_TRUE(m_xList.ScrollUp());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 0);
}

TEST_F(ListBoxTest, FirstRowSelectsItselfAndTheLastRowRemovedMakesTheListUnselectable) {
    // No rows, but the column is set, so the row added below is accepted.
    Build(0, 0.05f, 0.3f);
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), -1);
    EXPECT_EQ(m_xList.GetClickAction(), nullptr);

    KX_List_Item* row = m_xList.AddItem(true);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 0);
    EXPECT_NE(m_xList.m_uFlags & KX_MenuElement_ListBox::FLAG_SELECTABLE, 0u);
    // The pointer selects elements that carry an action; the list box carries one that does nothing.
    ASSERT_NE(m_xList.GetClickAction(), nullptr);
    EXPECT_EQ(m_xList.GetClickAction()->m_uType, static_cast<uint32_t>(TAVIK_MENUACTION_NONE));

    // Removing the only row undoes everything the first one set up: both indices go back to -1,
    // and the flag and the action are cleared.
    ASSERT_TRUE(m_xList.RemoveItem(row));
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), -1);
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), -1);
    EXPECT_EQ(m_xList.m_uFlags & KX_MenuElement_ListBox::FLAG_SELECTABLE, 0u);
    EXPECT_EQ(m_xList.GetClickAction(), nullptr);
    // The caller owns a removed row.
    EXPECT_EQ(row->GetIndex(), -1);
    delete row;
}

TEST_F(ListBoxTest, RemovingTheSelectedRowSelectsTheOneBeforeOrAfterTheFirst) {
    Build(4, 0.05f, 0.3f);
    m_xList.SetSelectedItem(2);
    // Of A, B, C, D, row C is removed. The selection falls back to B at index 1, and D closes the
    // gap at index 2.
    KX_List_Item* third = m_xList.GetItem(2);
    ASSERT_TRUE(m_xList.RemoveItem(third));
    delete third;
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 1);
    EXPECT_EQ(m_xList.GetItem(2)->GetColumnText(0), std::u16string(u"D"));

    m_xList.SetSelectedItem(0);
    // No row comes before A, so the selection passes to the next one. The index is 0 before and
    // after, which is why the text is checked too.
    KX_List_Item* first = m_xList.GetItem(0);
    ASSERT_TRUE(m_xList.RemoveItem(first));
    delete first;
    EXPECT_EQ(m_xList.GetSelectedItem()->GetColumnText(0), std::u16string(u"B"));
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 0);

    // A row that was never in the list is refused and the count stays at two, B and D.
    KX_List_Item stranger;
    EXPECT_FALSE(m_xList.RemoveItem(&stranger));
    EXPECT_EQ(m_xList.GetNumberOfItems(), 2u);
}

TEST_F(ListBoxTest, RowsAddedAtTheFrontAreNumberedFromTheFront) {
    Build(2, 0.05f, 0.3f);
    // The new row takes index 0 and pushes A to 1 and B to 2. The selection is tied to the row, so
    // its index moves along with A.
    KX_List_Item* front = m_xList.AddItem(false);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetIndex(), 0);
    EXPECT_EQ(m_xList.GetItem(1)->GetColumnText(0), std::u16string(u"A"));
    EXPECT_EQ(m_xList.GetItem(2)->GetIndex(), 2);
    // The selection stays on the row it was on.
    EXPECT_EQ(m_xList.GetSelectedItem()->GetColumnText(0), std::u16string(u"A"));
}

TEST_F(ListBoxTest, ARowOfAListWithoutColumnsIsNotAdded) {
    // A non-null result does not mean the row is in the list. Without columns it comes back
    // unattached, and the caller has to delete it.
    KX_List_Item* row = m_xList.AddItem(true);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(m_xList.GetNumberOfItems(), 0u);
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), -1);
    delete row;
}

TEST_F(ListBoxTest, OutOfRangeIndicesAndForeignRowsChangeNothing) {
    Build(3, 0.05f, 0.3f);
    m_xList.SetSelectedItem(1);
    m_xList.SetFirstVisibleItemIndex(1);
    KX_List_Item stranger;
    // With three rows the valid indices are 0 to 2. Bad indices, a foreign row and null all leave
    // the selection at 1, and a bad first visible index leaves the window as it was.
    m_xList.SetSelectedItem(5);
    m_xList.SetSelectedItem(-1);
    m_xList.SetSelectedItem(&stranger);
    m_xList.SetSelectedItem(static_cast<KX_List_Item*>(nullptr));
    m_xList.SetFirstVisibleItemIndex(3);
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 1);
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 1);
    EXPECT_EQ(m_xList.GetItem(3), nullptr);
}

// One case for the width test: the widths handed to SetColumns and the values the columns should
// hold after it. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct ColumnCase {
    const char* name;
    std::vector<float> widths;
    std::vector<float> expected;
};

// Adds the case parameter to the list fixture; Build is not called, so SetColumns works on an
// untouched list.
class ListBoxColumnTest : public ListBoxTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ListBoxColumnTest, WidthsBecomeShares) {
    const ColumnCase& c = GetParam();
    ASSERT_TRUE(m_xList.SetColumns(static_cast<uint32_t>(c.widths.size()), c.widths.data()));
    ASSERT_EQ(m_xList.GetNumberOfColumns(), c.expected.size());
    for (uint32_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_FLOAT_EQ(m_xList.GetColumn(i)->m_fWidth, c.expected[i]) << "column " << i;
    }
}

// Widths are divided by their sum: 1, 1, 2 add up to 4 and give 0.25, 0.25, 0.5. A sum near zero
// is not divided by, so 0.00004 and 0.00005 stay as they are instead of becoming about 0.44 and
// 0.56, and two zeros do not turn into NaN.
INSTANTIATE_TEST_SUITE_P(Widths, ListBoxColumnTest,
                         ::testing::Values(ColumnCase{"OneOneTwo", {1.0f, 1.0f, 2.0f}, {0.25f, 0.25f, 0.5f}},
                                           ColumnCase{"AlreadyShares", {0.3f, 0.7f}, {0.3f, 0.7f}},
                                           ColumnCase{"TinySumKeptAsGiven", {0.00004f, 0.00005f}, {0.00004f, 0.00005f}},
                                           ColumnCase{"ZeroSumKeptAsGiven", {0.0f, 0.0f}, {0.0f, 0.0f}}),
                         [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

TEST_F(ListBoxTest, FirstOfSeveralColumnsIsLeftAlignedAndTheOthersCentred) {
    const float three[] = {1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(m_xList.SetColumns(3, three));
    EXPECT_EQ(m_xList.GetColumn(0)->m_uFormatFlags, KX_MenuElement_ListBox::kFirstColumnFormat);
    EXPECT_EQ(m_xList.GetColumn(2)->m_uFormatFlags, KX_MenuElement_ListBox::kOtherColumnFormat);
    m_xList.SetColumnTextFormat(2, 0x1C9);
    // There is no column 3, so this call has no effect.
    m_xList.SetColumnTextFormat(3, 0x1C9);
    EXPECT_EQ(m_xList.GetColumn(2)->m_uFormatFlags, 0x1C9u);

    const float one[] = {1.0f};
    // Setting the columns again replaces the old set and its formats. A column on its own gets the
    // centred format, although it is also the first one.
    ASSERT_TRUE(m_xList.SetColumns(1, one));
    EXPECT_EQ(m_xList.GetColumn(0)->m_uFormatFlags, KX_MenuElement_ListBox::kOtherColumnFormat);
    EXPECT_EQ(m_xList.GetColumn(1), nullptr);
}

TEST_F(ListBoxTest, WithWrapTheSelectionGoesRoundBothEnds) {
    BuildEightRows();
    m_xList.m_uFlags |= KX_MenuElement_ListBox::FLAG_WRAP;
    m_xList.SetSelectedItem(7);
    // The window shows rows 4 to 7, so the selection sits on the last row of the last window.
    m_xList.SetFirstVisibleItemIndex(4);

    EXPECT_TRUE(m_xList.ScrollDown());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 0);
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 0);

    EXPECT_TRUE(m_xList.ScrollUp());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 7);
    // Scrolled so the last row is the last visible one.
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 4);
}

TEST_F(ListBoxTest, WithoutWrapTheEndsStopTheSelection) {
    BuildEightRows();
    m_xList.SetSelectedItem(7);
    m_xList.SetFirstVisibleItemIndex(4);
    // False tells the caller that nothing moved; HandleInput passes this on as input it did not
    // use.
    EXPECT_FALSE(m_xList.ScrollDown());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 7);
    m_xList.SetSelectedItem(0);
    m_xList.SetFirstVisibleItemIndex(0);
    EXPECT_FALSE(m_xList.ScrollUp());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 0);
}

TEST_F(ListBoxTest, WrapNeedsTheEndItselfNotJustTheLastSelectableRow) {
    // Rows below that cannot be selected are still rows: the selection does not jump to the top.
    BuildEightRows();
    m_xList.m_uFlags |= KX_MenuElement_ListBox::FLAG_WRAP;
    m_xList.GetItem(7)->SetSelectable(false);
    m_xList.SetSelectedItem(6);
    m_xList.SetFirstVisibleItemIndex(4);
    EXPECT_FALSE(m_xList.ScrollDown());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 6);
}

TEST_F(ListBoxTest, TitleRowTakesOneOfTheVisibleRows) {
    BuildEightRows();
    m_xList.CreateTitleBarItem();
    // Four lines of 0.0625 fit into 0.25, and the title uses one of them.
    EXPECT_EQ(m_xList.GetNumVisibleItems(), 3);
    // A second call hands back the existing title rather than making another, and the title has as
    // many columns as the list.
    EXPECT_EQ(m_xList.CreateTitleBarItem(), m_xList.GetTitleBarItem());
    EXPECT_EQ(m_xList.GetTitleBarItem()->GetNumberOfColumns(), 1u);
}

TEST_F(ListBoxTest, SpacingOfZeroOrLessIsRefused) {
    BuildEightRows();
    // The visible count is the list height over the spacing, which makes no sense for zero or a
    // negative value. A refused spacing leaves the old one and the count of 4 in force.
    for (float bad : {0.0f, -0.05f}) {
        EXPECT_FALSE(m_xList.SetItemSpacing(bad)) << bad;
        EXPECT_FLOAT_EQ(m_xList.GetItemSpacing(), 0.0625f) << bad;
    }
    EXPECT_EQ(m_xList.GetNumVisibleItems(), 4);
}

TEST_F(ListBoxTest, AListTooShortForItsTitleShowsNoRowsAndStillMoves) {
    // Not even one line of 0.1 fits into 0.05. Taking the title off as well must give 0 visible
    // rows, not a negative count.
    Build(5, 0.1f, 0.05f);
    m_xList.CreateTitleBarItem();
    EXPECT_EQ(m_xList.GetNumVisibleItems(), 0);
    EXPECT_FLOAT_EQ(m_xList.GetVisibleSectionProportion(), 0.0f);
    EXPECT_TRUE(m_xList.ScrollDown());
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 1);
    // Scrolling a window of no rows must be harmless too; the drawing after it shows no row text.
    m_xList.ScrollListDown();
    QuadLog quads;
    EXPECT_TRUE(m_xList.Render());
    EXPECT_EQ(quads.Text(), u"");
}

TEST_F(ListBoxTest, WindowScrollsByOneWithinTheList) {
    BuildEightRows();
    m_xList.Update();
    ASSERT_EQ(m_xList.GetFirstVisibleItemIndex(), 0);
    m_xList.ScrollListUp();
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 0);
    // Six steps are more than the list allows. The window stops at 8 - 4 = 4, so it never shows
    // empty lines past the last row.
    for (int i = 0; i < 6; ++i) {
        m_xList.ScrollListDown();
    }
    // The last window shows rows 4 to 7.
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 4);
    m_xList.ScrollListUp();
    EXPECT_EQ(m_xList.GetFirstVisibleItemIndex(), 3);
}

TEST_F(ListBoxTest, UpdateMovesTheSelectionOffARowThatCannotHoldIt) {
    BuildEightRows();
    // The row is selected while it can still be, then barred, which leaves the selection on a row
    // that cannot hold it until Update runs.
    m_xList.SetSelectedItem(7);
    m_xList.GetItem(7)->SetSelectable(false);
    m_xList.GetItem(6)->SetSelectable(false);
    m_xList.Update();
    // Nothing selectable follows, so the nearest selectable row above.
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 5);

    // With this flag the selection may rest on a barred row: row 6 is still barred, and Update
    // leaves it alone.
    m_xList.m_uFlags |= KX_MenuElement_ListBox::FLAG_REST_ON_UNSELECTABLE;
    m_xList.SetSelectedItem(6);
    m_xList.Update();
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 6);
}

TEST_F(ListBoxTest, ColumnTextsAreCopiedOrBorrowed) {
    Build(1, 0.05f, 0.3f);
    KX_List_Item* row = m_xList.GetItem(0);
    char16_t source[8] = u"abc";
    // True asks for a copy, so the change to the source array on the next line does not show in
    // the row.
    row->SetColumnText(0, source, true);
    source[0] = u'x';
    EXPECT_EQ(std::u16string(row->GetColumnText(0)), u"abc");
    // A longer text gets a buffer of its own size.
    row->SetColumnText(0, u"longer text", true);
    EXPECT_EQ(std::u16string(row->GetColumnText(0)), u"longer text");
    // The size counts the terminator: 11 characters plus 1.
    EXPECT_EQ(row->m_puCopySizes[0], 12u);

    // False stores only the pointer, so the later write to the array shows through: "xbc" becomes
    // "xyc". The array must stay alive for as long as the row may read it.
    row->SetColumnText(0, source, false);
    source[1] = u'y';
    EXPECT_EQ(std::u16string(row->GetColumnText(0)), u"xyc");
    // The row has one column. Setting column 1 is ignored, and reading it gives an empty text
    // rather than null.
    row->SetColumnText(1, u"ignored", true);
    EXPECT_EQ(std::u16string(row->GetColumnText(1)), u"");
}

// ---- Input ----------------------------------------------------------------------------------------------------

class ListBoxPointerTest : public ListBoxTest {
protected:
    // The x of 0.3 lies inside the list, which spans about 0.1 to 0.62. The tests then aim at a
    // row by setting y alone, with RowY.
    void SetUp() override {
        ListBoxTest::SetUp();
        m_xDevice.m_bPointerMode = true;
        BuildEightRows();
        m_xList.Update();
        m_xDevice.m_xVector = Tavik_Vector_2(0.3f, 0.0f);
    }
};

TEST_F(ListBoxPointerTest, PointerOverARowSelectsItAndAPressSendsItsAction) {
    Tavik_MenuAction choose{.m_uType = 150, .m_uParameter = 2};
    m_xList.GetItem(2)->SetAction(choose);
    m_xDevice.m_xVector.y = RowY(2);
    // Hovering moves the selection but sends nothing, and the result is false even though the
    // selection changed.
    EXPECT_FALSE(m_xList.HandleInput(0));
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 2);
    EXPECT_TRUE(s_axGameActions.empty());

    m_xDevice.m_bPrimaryPressed = true;
    EXPECT_FALSE(m_xList.HandleInput(0));
    ASSERT_EQ(s_axGameActions.size(), 1u);
    EXPECT_EQ(s_axGameActions[0].type, 150u);
    EXPECT_EQ(s_axGameActions[0].parameter, 2u);
    // The action is sent on behalf of the page the list was built with, not the list itself.
    EXPECT_EQ(s_axGameActions[0].caller, &m_xPage);
}

TEST_F(ListBoxPointerTest, PointerOverARowThatCannotBeSelectedKeepsTheOldSelection) {
    Tavik_MenuAction choose{.m_uType = 150};
    m_xList.GetItem(1)->SetAction(choose);
    m_xList.GetItem(1)->SetSelectable(false);
    m_xList.SetSelectedItem(3);
    m_xDevice.m_xVector.y = RowY(1);
    // The press lands on row 1, which carries an action but is barred; its action is not sent and
    // row 3 stays selected.
    m_xDevice.m_bPrimaryPressed = true;
    EXPECT_FALSE(m_xList.HandleInput(0));
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 3);
    EXPECT_TRUE(s_axGameActions.empty());
}

TEST_F(ListBoxPointerTest, RowsAreCountedFromTheFirstVisibleRowUnderTheTitle) {
    m_xList.CreateTitleBarItem();
    m_xList.SetFirstVisibleItemIndex(2);
    // The title row takes the first line: pointing at it selects nothing.
    m_xDevice.m_xVector.y = RowY(0);
    m_xList.HandleInput(0);
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 0);
    m_xDevice.m_xVector.y = RowY(1);
    m_xList.HandleInput(0);
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 2);
    m_xDevice.m_xVector.y = RowY(3);
    m_xList.HandleInput(0);
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 4);
    // Below the rows shown (3 under a title) is outside the list.
    m_xDevice.m_xVector.y = RowY(4);
    m_xList.HandleInput(0);
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 4);
}

TEST_F(ListBoxPointerTest, APressOutsideTheRowsSendsNothing) {
    Tavik_MenuAction choose{.m_uType = 150};
    m_xList.GetItem(0)->SetAction(choose);
    // Level with row 0 but right of the list's edge. Row 0 is also the selected row and has an
    // action, so the test would catch a press that fell back on the selection.
    m_xDevice.m_xVector = Tavik_Vector_2(0.9f, RowY(0));
    m_xDevice.m_bPrimaryPressed = true;
    m_xList.HandleInput(0);
    EXPECT_TRUE(s_axGameActions.empty());
}

TEST_F(ListBoxTest, PadMovesTheSelectionAndThePrimaryKeyChoosesTheRow) {
    BuildEightRows();
    Tavik_MenuAction choose{.m_uType = 151, .m_uParameter = 1};
    m_xList.GetItem(1)->SetAction(choose);
    // In pad mode the vector is a direction, not a position: y of 1 moves down a row and -1 moves
    // up.
    m_xDevice.m_xVector = Tavik_Vector_2(0.0f, 1.0f);
    EXPECT_TRUE(m_xList.HandleInput(0));
    EXPECT_EQ(m_xList.GetSelectedItemIndex(), 1);
    m_xDevice.m_xVector = Tavik_Vector_2(0.0f, -1.0f);
    EXPECT_TRUE(m_xList.HandleInput(0));
    // At the top without wrap nothing moves and the input is not used.
    EXPECT_FALSE(m_xList.HandleInput(0));
    m_xList.SetSelectedItem(1);
    // The stick is centred first, so the call below handles the press alone and row 1 is still
    // selected when its action is sent.
    m_xDevice.m_xVector = Tavik_Vector_2();
    m_xDevice.m_bPrimaryPressed = true;
    EXPECT_FALSE(m_xList.HandleInput(0));
    ASSERT_EQ(s_axGameActions.size(), 1u);
    EXPECT_EQ(s_axGameActions[0].type, 151u);
    EXPECT_FALSE(m_xList.HandleInput(1));
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

TEST_F(ListBoxTest, DrawsTheTitleAndTheRowsThatFitFromTheFirstVisible) {
    BuildEightRows();
    KX_List_Item* title = m_xList.CreateTitleBarItem();
    title->SetColumnText(0, u"T", false);
    // Four lines fit: the title and three rows. Starting at index 2, those are C, D and E.
    m_xList.SetFirstVisibleItemIndex(2);
    QuadLog quads;
    m_xList.Render();
    EXPECT_EQ(quads.Text(), u"TCDE");
}

TEST_F(ListBoxTest, FocusedSelectedRowGetsItsBackgroundAndOthersTheirs) {
    Build(3, 0.1f, 0.3f);
    // The first colour is for ordinary rows, the second for the selected row while the list has
    // focus.
    m_xList.SetBackgroundColours(0xFF102030u, 0xFF405060u);
    m_xList.GetItem(2)->SetSelectable(false);
    m_xList.m_uFlags |= KX_MenuElement_ListBox::FLAG_REST_ON_UNSELECTABLE;
    m_xList.Update();
    // Gives the list the focus, which the selected row's background depends on.
    m_xList.OnSelect(0);
    QuadLog quads;
    m_xList.Render();
    std::vector<uint32_t> backgrounds;
    for (const widget_test::Drawn& quad : quads.m_axQuads) {
        // Backgrounds are drawn without a texture, logged as -1, which tells them apart from the
        // text quads.
        if (quad.texture == -1) {
            backgrounds.push_back(quad.colour);
        }
    }
    // Row 0 selected, row 1 normal, row 2 not selectable: no background.
    EXPECT_EQ(backgrounds, (std::vector<uint32_t>{0xFF405060u, 0xFF102030u}));
}

TEST_F(ListBoxTest, ScrollBarComesWithTheFirstActivationAndFollowsTheList) {
    BuildEightRows();
    EXPECT_EQ(m_xList.GetScrollBar(), nullptr);
    EXPECT_TRUE(m_xList.OnActivate());
    KX_MenuElement_ScrollBar* bar = m_xList.GetScrollBar();
    ASSERT_NE(bar, nullptr);
    // Activating again keeps the scroll bar made the first time, so pointers to it stay valid.
    EXPECT_TRUE(m_xList.OnActivate());
    EXPECT_EQ(m_xList.GetScrollBar(), bar);
    // The bar is checked after an Update, which puts it beside the list.
    m_xList.Update();
    const Tavik_Vector_2 position = m_xList.GetScrollbarPosition();
    // Just right of the list.
    EXPECT_NEAR(position.x, m_xList.m_xCentre.x + 0.5f * kWidth + 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(bar->GetCentrePos()->y, m_xList.m_xCentre.y);
    // The bar is as high as the list area itself, without the extent margin.
    EXPECT_NEAR(bar->GetExtent().y, 0.25f, 1e-6f);
}

}  // namespace KX_MenuElement_ListBox_test_scope
}  // namespace
