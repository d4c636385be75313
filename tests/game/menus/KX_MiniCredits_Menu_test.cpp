// The mini credits: the closing video's caption fading in and out, and what the page does once the
// videos have played.
#include "game/menus/KX_MiniCredits_Menu.h"

#include <gtest/gtest.h>

#include "game/menus/KX_Credits_Menu.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_MiniCredits_Menu_test_scope {

// The caption shows only between 208.1 and 211.1 seconds, and -1 means there is nothing to draw,
// both outside that span and exactly at its ends. Each fade takes 0.2 seconds: at 208.15 a quarter
// of it has passed, so 0.25 * 255 = 63.75 gives 64, and 211.05 mirrors that on the way out.
TEST(MiniCreditsCaption, FadesInAndOutOverAFifthOfASecond) {
    struct Case {
        float time;
        int32_t alpha;
    };
    const Case cases[] = {{208.0f, -1}, {208.1f, -1}, {208.15f, 64}, {209.6f, 255}, {211.05f, 64}, {211.1f, -1},
                          {300.0f, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(KX_MiniCredits_Menu::GetCaptionAlpha(c.time), c.alpha) << c.time;
    }
}

using menus_test::MenusTest;

TEST_F(MenusTest, MiniCreditsHandOverToTheCreditsOnce) {
    KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsFrontEnd);
    auto* page = static_cast<KX_MiniCredits_Menu*>(KX_Menus::GetPage(KX_MENUPAGE_MINI_CREDITS));
    ASSERT_NE(page, nullptr);
    KX_Credits_Menu::s_bCameFromExtrasMenu = true;
    ASSERT_TRUE(page->OnActivate());
    page->Update();
    EXPECT_TRUE(page->m_bPlayed);
    EXPECT_TRUE(KX_Menus::s_bLoadingCreditsEnvironment);
    EXPECT_FALSE(KX_Credits_Menu::s_bCameFromExtrasMenu);
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, KX_Menus::kRequestUnloadToFrontEnd);
    // Cleared by hand so that a second request from the next Update would show up; m_bPlayed is
    // already set by then.
    KX_Menus::s_uDelayedRequest = 0;
    page->Update();
    EXPECT_EQ(KX_Menus::s_uDelayedRequest, 0u) << "the videos play once";
    page->OnDeactivate();
    KX_Menus::s_bLoadingCreditsEnvironment = false;
}

}  // namespace KX_MiniCredits_Menu_test_scope
}  // namespace
