// The digipad page: its "new" markers held on the page, the exit tab's pointer area and the closing chain.
#include "game/menus/KX_Digipad_Menu.h"

#include <gtest/gtest.h>

#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_Digipad_Menu_test_scope {

using menus_test::MenusTest;

TEST(DigipadExitTab, PointerAreaIncludesItsBounds) {
    struct Case {
        const char* name;
        Tavik_Vector_2 pointer;
        bool inside;
    };
    const Case cases[] = {
        {"left edge", {0.725f, 0.9f}, true},   {"right edge", {0.913f, 0.9f}, true},
        {"left of it", {0.724f, 0.9f}, false}, {"right of it", {0.914f, 0.9f}, false},
        {"top edge", {0.8f, 0.84f}, true},     {"bottom edge", {0.8f, 0.94f}, true},
        {"above", {0.8f, 0.839f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KX_Digipad_Menu::IsOnExitTab(c.pointer), c.inside) << c.name;
    }
}

TEST_F(MenusTest, DigipadMarkersLiveOnThePage) {
    KX_Digipad_Menu::SetNewItems(true);
    EXPECT_FALSE(KX_Digipad_Menu::GetNewItems()) << "no page: nothing is kept";
    KX_Menus::RequestMenuGroups(5);
    auto* page = dynamic_cast<KX_Digipad_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD));
    ASSERT_NE(page, nullptr);
    KX_Digipad_Menu::SetNewItems(true);
    KX_Digipad_Menu::SetNewUpgrade(true);
    KX_Digipad_Menu::SetObjectiveChanged(true);
    EXPECT_TRUE(KX_Digipad_Menu::GetNewItems());
    EXPECT_TRUE(KX_Digipad_Menu::GetNewUpgrade());
    EXPECT_TRUE(page->m_bObjectiveChanged);
    KX_Digipad_Menu::SetNewItems(false);
    EXPECT_FALSE(KX_Digipad_Menu::GetNewItems());
}

TEST_F(MenusTest, DigipadOpensOnTheMapOnTheFirstLevelAndClosesStraightToPlay) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Menus::RequestMenuGroups(5);
    for (uint32_t level : {0u, 3u}) {
        SCOPED_TRACE(level);
        KX_Settings::s_uLevel = level;
        KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK);
        KX_Menus::LoadPage(KX_MENUPAGE_DIGIPAD);
        auto* page = static_cast<KX_Digipad_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_DIGIPAD));
        ASSERT_TRUE(FramesUntil([page] { return page->m_ePhase == TAVIK_MENULAYER_ACTIVE; }));
        EXPECT_EQ(page->m_iRequestedTab, level == 0 ? KX_Digipad_Menu::TAB_MAP : KX_Digipad_Menu::TAB_MANUFACTURE);
        EXPECT_EQ(page->m_pxBackAction, &page->m_xClearAction);
        page->Close();
        EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestResume);
        EXPECT_FALSE(KX_Menus::s_bMenuSoundsEnabled) << "silenced by the closing sound";
        KX_Menus::s_bMenuSoundsEnabled = true;
        ASSERT_TRUE(FramesUntil([] { return !Tavik_MenuSystem::IsAnyCurrentLayers(); }));
        Frame();
    }
    KX_Settings::s_uLevel = 0;
}

}  // namespace KX_Digipad_Menu_test_scope
}  // namespace
