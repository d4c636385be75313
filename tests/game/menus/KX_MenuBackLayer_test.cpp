// The bottom layer: its back panel, the menu environments' names, the menu cutscene's start and, in
// play, the blur of every camera that follows the layer's fade and goes when the layer closes.
#include "game/menus/KX_MenuBackLayer.h"

#include <gtest/gtest.h>

#include "engine/render/Tavik_Camera.h"
#include "game/fx/KX_SFX_Blur.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_MenuBackLayer_test_scope {

using menus_test::MenusTest;

TEST(MenuBackLayer, BackPanelAndEnvironmentNames) {
    const Tavik_Bounding_Rectangle* rect = KX_MenuBackLayer::GetBackRect();
    EXPECT_FLOAT_EQ(rect->m_fLeft, 0.06f);
    EXPECT_FLOAT_EQ(rect->m_fTop, 0.067f);
    EXPECT_FLOAT_EQ(rect->m_fRight, 0.94f);
    EXPECT_FLOAT_EQ(rect->m_fBottom, 0.99f);
    EXPECT_STREQ(KX_MenuBackLayer::Platform_GetMenuEnvName(false), "envs\\menu_lab.wii");
    EXPECT_STREQ(KX_MenuBackLayer::Platform_GetMenuEnvName(true), "envs\\menu_2b.wii");
}

TEST_F(MenusTest, MenuCutsceneCountsAsStartedWhileTheCreditsLoadEvenWithoutIt) {
    KX_MenuBackLayer::s_bCutsceneStarted = false;
    KX_Menus::s_bLoadingCreditsEnvironment = false;
    KX_MenuBackLayer::StartMenuCutscene();
    EXPECT_FALSE(KX_MenuBackLayer::s_bCutsceneStarted) << "no menu_1 cutscene loaded";
    KX_Menus::s_bLoadingCreditsEnvironment = true;
    KX_MenuBackLayer::StartMenuCutscene();
    EXPECT_TRUE(KX_MenuBackLayer::s_bCutsceneStarted);
    KX_Menus::s_bLoadingCreditsEnvironment = false;
    KX_MenuBackLayer::s_bCutsceneStarted = false;
}

TEST_F(MenusTest, InPlayEveryCameraBlursWithTheFadeUntilTheLayerCloses) {
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
    const int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
    Tavik_Camera::s_iNumberOfCameras = 4;
    KX_SFX_Blur::DisableAllBlurs();
    KX_Menus::RequestMenuGroups(5);
    Tavik_MenuLayer* layer = KX_Menus::GetPage(KX_MENUPAGE_MENU_BACK);
    ASSERT_TRUE(KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK));
    Frame();
    layer->Render();
    const float progress = layer->m_fTransitionProgress;
    ASSERT_GT(progress, 0.0f);
    for (uint32_t camera = 0; camera < 4; ++camera) {
        SCOPED_TRACE(camera);
        EXPECT_TRUE(KX_SFX_Blur::GetBlurInfo(camera).m_bActive);
        EXPECT_FLOAT_EQ(KX_SFX_Blur::GetBlurInfo(camera).m_fStrength, progress);
    }
    menu_test::CloseEverything();
    Frames(2);
    for (uint32_t camera = 0; camera < 4; ++camera) {
        EXPECT_FALSE(KX_SFX_Blur::GetBlurInfo(camera).m_bActive) << camera;
    }
    Tavik_Camera::s_iNumberOfCameras = cameras;
}

}  // namespace KX_MenuBackLayer_test_scope
}  // namespace
