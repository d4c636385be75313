// The player list: rows follow the score table every frame (score order, equal scores by id, departed
// players after), the selection stays with its player, only other consoles' players can be chosen,
// and the cells guard against character and underslung values no character has.
#include "game/menus/KX_MenuElement_PlayerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/menu/Tavik_MenuLayer.h"
#include "game/core/KX_Settings.h"
#include "tests/game/menus/MultiplayerTestSupport.h"

namespace {
namespace KX_MenuElement_PlayerList_test_scope {

// Players passed to RecordChoice, in order. It is shared by the whole process, so SetUp clears it
// before each test.
std::vector<uint32_t> g_chosen;
void RecordChoice(uint32_t player, void* /*userData*/) { g_chosen.push_back(player); }

// Each test starts with an empty score table and an activated list on its own layer, and drives
// both through the mp_test helpers and Update.
class PlayerListTest : public ::testing::Test {
protected:
    void SetUp() override {
        mp_test::ResetTable();
        g_chosen.clear();
        m_uSavedLocalPlayers = KX_Settings::s_uNumberOfLocalPlayers;
        // With two local players, ids 1000 and 1001 count as this console's own, while 2000
        // belongs to another. The setting is global, so the old value is saved here and put back
        // in TearDown.
        KX_Settings::s_uNumberOfLocalPlayers = 2;
        m_pxList = new KX_MenuElement_PlayerList(&m_xLayer);
        m_pxList->OnActivate();
    }
    void TearDown() override {
        // The list goes first, while the layer it was built on and the score table still exist.
        delete m_pxList;
        KX_MP_Scoring::Shutdown();
        KX_Settings::s_uNumberOfLocalPlayers = m_uSavedLocalPlayers;
    }
    // Use this instead of calling the list's Update directly, so that the test clock moves on
    // before each refresh.
    void Update() {
        mp_test::NextMillisecond();
        m_pxList->Update();
    }
    std::vector<uint32_t> RowIds() const {
        std::vector<uint32_t> ids;
        for (uint32_t row = 0; row < m_pxList->GetNumberOfItems(); ++row) {
            // The cast is unchecked; it relies on this list holding only KX_PlayerList_Item rows.
            ids.push_back(static_cast<KX_PlayerList_Item*>(m_pxList->GetItem(static_cast<int32_t>(row)))->m_uPlayerId);
        }
        return ids;
    }
    // Returned as a string, so comparisons look at the characters and not at a pointer.
    std::u16string Cell(int32_t row, uint32_t column) const {
        return m_pxList->GetItem(row)->GetColumnText(column);
    }

    Tavik_MenuLayer m_xLayer;
    KX_MenuElement_PlayerList* m_pxList = nullptr;
    uint32_t m_uSavedLocalPlayers = 1;
};

TEST_F(PlayerListTest, RowsAreSortedByScoreWithEqualScoresInIdOrder) {
    mp_test::AddPlayer(1003, u"Cy", 50);
    mp_test::AddPlayer(1001, u"Bo", 80);
    mp_test::AddPlayer(1000, u"Ann", 50);
    mp_test::AddPlayer(2000, u"Dee", 10);
    Update();
    // Bo leads with 80. Ann and Cy tie on 50, so 1000 comes before 1003 although Cy was added
    // first.
    EXPECT_EQ(RowIds(), (std::vector<uint32_t>{1001, 1000, 1003, 2000}));
    EXPECT_EQ(Cell(1, 0), u"Ann");
    EXPECT_EQ(Cell(1, 1), u"50");

    // The rows follow a changed score at the next update; totals show the totals' scores.
    KX_MP_Scoring::GetPlayerInfo(2000)->m_uPoints = 90;
    Update();
    EXPECT_EQ(RowIds(), (std::vector<uint32_t>{2000, 1001, 1000, 1003}));
    m_pxList->SetShowTotals(true);
    Update();
    // Only Dee's current points were raised to 90, not her total, so Bo leads here with 160 while
    // Dee leads on current points.
    EXPECT_EQ(Cell(0, 0), u"Bo") << "the totals in their own order";
    EXPECT_EQ(Cell(0, 1), u"160");
}

TEST_F(PlayerListTest, ADepartingSelectedPlayerMovesToTheDepartedRowsStillSelected) {
    mp_test::AddPlayer(1000, u"Ann", 90);
    mp_test::AddPlayer(2000, u"Bo", 60);
    mp_test::AddPlayer(2001, u"Cy", 30);
    Update();
    m_pxList->SetSelectedItem(1);
    ASSERT_EQ(m_pxList->GetGuidForSelectedPlayer(), 2000u);
    // Bo has 60 points to Cy's 30, yet drops below her, because departed players come after all
    // those present whatever their score. The selection follows him from index 1 to 2.
    ASSERT_TRUE(mp_test::Depart(2000));
    Update();
    EXPECT_EQ(RowIds(), (std::vector<uint32_t>{1000, 2001, 2000}));
    EXPECT_EQ(m_pxList->GetGuidForSelectedPlayer(), 2000u);
    EXPECT_EQ(m_pxList->GetSelectedItemIndex(), 2);

    // Without departed rows the player's row goes, and the list is one row shorter.
    m_pxList->SetShowDepartedPlayers(false);
    Update();
    EXPECT_EQ(RowIds(), (std::vector<uint32_t>{1000, 2001}));
}

TEST_F(PlayerListTest, ReselectingStopsWhenTheSelectionCannotMove) {
    mp_test::AddPlayer(2000, u"Ann", 90);
    mp_test::AddPlayer(2001, u"Bo", 60);
    mp_test::AddPlayer(2002, u"Cy", 30);
    Update();
    ASSERT_EQ(m_pxList->GetGuidForSelectedPlayer(), 2000u);
    // The rows below cannot hold the selection, and Ann drops to the bottom: no step can reach her row.
    m_pxList->GetItem(1)->SetSelectable(false);
    m_pxList->GetItem(2)->SetSelectable(false);
    // The new order is Bo, Cy, Ann. Finding Ann again means stepping down through rows 1 and 2,
    // which are both barred, so the selection stays on row 0, now Bo's. A search that ignored the
    // failed step would never end.
    KX_MP_Scoring::GetPlayerInfo(2000)->m_uPoints = 0;
    Update();  // returns: one failed step ends the search
    EXPECT_EQ(RowIds(), (std::vector<uint32_t>{2001, 2002, 2000}));
    EXPECT_EQ(m_pxList->GetSelectedItemIndex(), 0);
}

TEST_F(PlayerListTest, OnlyOtherConsolesPlayersCarryTheSelectAction) {
    mp_test::AddPlayer(1000, u"Ann", 40);
    mp_test::AddPlayer(1001, u"Bo", 30);
    mp_test::AddPlayer(2000, u"Cy", 20);
    Update();
    // Before a callback is set, no row has an action, not even the one for the other console's
    // player.
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(m_pxList->GetItem(row)->m_xAction.m_uType, uint32_t{TAVIK_MENUACTION_NONE}) << "no callback";
    }
    m_pxList->SetSelectCallback(&RecordChoice, nullptr);
    Update();
    EXPECT_EQ(m_pxList->GetItem(0)->m_xAction.m_uType, uint32_t{TAVIK_MENUACTION_NONE}) << "local 1000";
    EXPECT_EQ(m_pxList->GetItem(1)->m_xAction.m_uType, uint32_t{TAVIK_MENUACTION_NONE}) << "local 1001";
    EXPECT_EQ(m_pxList->GetItem(2)->m_xAction.m_uType, uint32_t{TAVIK_MENUACTION_CALL_LAYER_FUNCTION});

    m_pxList->SetSelectedItem(2);
    // The static handler is given only the layer, yet the callback receives 2000: the player comes
    // from the selected row.
    EXPECT_TRUE(KX_MenuElement_PlayerList::OnSelectPlayer(&m_xLayer, 0));
    EXPECT_EQ(g_chosen, std::vector<uint32_t>{2000});
}

TEST_F(PlayerListTest, AnEmptyTableGivesNoRowsAndNoPlayer) {
    Update();
    EXPECT_EQ(m_pxList->GetNumberOfItems(), 0u);
    // 999 is the id returned when no player is selected, so callers must check for it before
    // looking anyone up.
    EXPECT_EQ(m_pxList->GetGuidForSelectedPlayer(), 999u);
    // Rows go again when players leave for good.
    mp_test::AddPlayer(1000, u"Ann", 0);
    Update();
    EXPECT_EQ(m_pxList->GetNumberOfItems(), 1u);
    // Empties the table in mid-test; TearDown calls Shutdown again, so it has to bear being called
    // twice.
    KX_MP_Scoring::Shutdown();
    Update();
    EXPECT_EQ(m_pxList->GetNumberOfItems(), 0u);
    EXPECT_EQ(m_pxList->GetGuidForSelectedPlayer(), 999u);
}

TEST_F(PlayerListTest, ColumnWidthsFillTheListInEveryLayout) {
    // Indexed by layout, so it needs an entry for each of the kNumLayouts layouts; a new layout
    // means a new number here.
    const uint32_t expectedColumns[] = {2, 3, 9};
    for (uint32_t layout = 0; layout < KX_MenuElement_PlayerList::kNumLayouts; ++layout) {
        SCOPED_TRACE(layout);
        m_pxList->OnDeactivate();
        m_pxList->OnActivate();  // layout 0 again
        m_pxList->SetLayout(layout);
        // Activation has already set the list up for layout 0. Clearing the flag makes Setup build
        // the columns again for the layout just chosen.
        m_pxList->m_bSetUp = false;
        m_pxList->Setup();
        ASSERT_EQ(m_pxList->GetNumberOfColumns(), expectedColumns[layout]);
        float sum = 0.0f;
        for (uint32_t column = 0; column < m_pxList->GetNumberOfColumns(); ++column) {
            sum += m_pxList->GetColumn(column)->m_fWidth;
        }
        // The widths are shares of the list, so they must add up to 1; less leaves a gap and more
        // runs over the edge.
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
        EXPECT_EQ(m_pxList->GetColumn(0)->m_uFormatFlags, KX_MenuElement_PlayerList::kNameTitleFormat);
    }
}

TEST_F(PlayerListTest, CellsOfUnknownCharactersAndUnderslungTypesAreEmpty) {
    KX_PlayerInfo* player = mp_test::AddPlayer(2000, u"Ann", 0);
    // Values outside the known ranges, above for both fields and below zero for the character,
    // must give an empty cell and not index past a name table.
    player->m_eUnderslungType = 7;
    player->m_eCharacter = 9;
    player->m_uKills = 5;
    player->m_uShotsFired = 12;
    EXPECT_EQ(std::u16string(m_pxList->GetTextForColumn(0, KX_PLAYERLIST_COLUMN_UNDERSLUNG, player)), u"");
    EXPECT_EQ(std::u16string(m_pxList->GetTextForColumn(0, KX_PLAYERLIST_COLUMN_CHARACTER, player)), u"");
    player->m_eCharacter = -1;
    EXPECT_EQ(std::u16string(m_pxList->GetTextForColumn(0, KX_PLAYERLIST_COLUMN_CHARACTER, player)), u"");
    // Columns 6 and 10 are counters 1 (kills) and 16 (shots fired).
    EXPECT_EQ(std::u16string(m_pxList->GetTextForColumn(0, 6, player)), u"5");
    EXPECT_EQ(std::u16string(m_pxList->GetTextForColumn(0, 10, player)), u"12");
    // A missing player gives an empty text too, not a crash.
    EXPECT_EQ(std::u16string(m_pxList->GetTextForColumn(0, KX_PLAYERLIST_COLUMN_NAME, nullptr)), u"");
    // A name that looks like a format is shown as it stands.
    player->SetPlayerName(u"%s%n%d");
    EXPECT_EQ(std::u16string(m_pxList->GetTextForColumn(0, KX_PLAYERLIST_COLUMN_NAME, player)), u"%s%n%d");
}

}  // namespace KX_MenuElement_PlayerList_test_scope
}  // namespace
