// The bottom layer: its back panel, the menu environments' names, the menu cutscene's start and, in
// play, the blur of every camera that follows the layer's fade and goes when the layer closes. In the
// front end it runs the demo disc's menu world: it loads it, sets up the camera, plays "menu_1" through
// the server and the cutscene controller's client twin, draws the world behind the pages, and on
// closing resets the sky and the animation system.
#include "game/menus/KX_MenuBackLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/graphics_recorder.h"
#include "console/os.h"
#include "engine/core/Tavik_Core.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_CutsceneEntity_Factory.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entities/Tavik_EngineEntity_Factory.h"
#include "engine/entity/Tavik_ClassifiedList_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_GI_Solution.h"
#include "engine/render/Tavik_Lighting_System.h"
#include "engine/render/Tavik_Material_System.h"
#include "engine/render/Tavik_Shape_System.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/actors/KX_Animation_System.h"
#include "game/core/KX_ChunkParser.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Server.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/menus/KX_Menus.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/game/menus/MenusTestSupport.h"
#include "tools/lib/DemoMenuWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_MenuBackLayer_test_scope {

using menus_test::MenusTest;

TEST(MenuBackLayer, BackPanelAndEnvironmentNames) {
    const Tavik_Bounding_Rectangle* rect = KX_MenuBackLayer::GetBackRect();
    EXPECT_FLOAT_EQ(rect->m_fLeft, 0.06f);
    EXPECT_FLOAT_EQ(rect->m_fTop, 0.067f);
    EXPECT_FLOAT_EQ(rect->m_fRight, 0.94f);
    EXPECT_FLOAT_EQ(rect->m_fBottom, 0.99f);
    // The flag chooses between the usual menu world (false) and the credits' world (true). The
    // load tests below expect the same two names in g_szFileToLoad.
    EXPECT_STREQ(KX_MenuBackLayer::Platform_GetMenuEnvName(false), "envs\\menu_lab.wii");
    EXPECT_STREQ(KX_MenuBackLayer::Platform_GetMenuEnvName(true), "envs\\menu_2b.wii");
}

TEST_F(MenusTest, MenuCutsceneCountsAsStartedWhileTheCreditsLoadEvenWithoutIt) {
    // Both flags are static and may carry a value from an earlier test, so they are set before the
    // first call.
    KX_MenuBackLayer::s_bCutsceneStarted = false;
    KX_Menus::s_bLoadingCreditsEnvironment = false;
    KX_MenuBackLayer::StartMenuCutscene();
    EXPECT_FALSE(KX_MenuBackLayer::s_bCutsceneStarted) << "no menu_1 cutscene loaded";
    // Only this flag changes between the two calls, so it alone makes the cutscene count as
    // started without one being loaded.
    KX_Menus::s_bLoadingCreditsEnvironment = true;
    KX_MenuBackLayer::StartMenuCutscene();
    EXPECT_TRUE(KX_MenuBackLayer::s_bCutsceneStarted);
    KX_Menus::s_bLoadingCreditsEnvironment = false;
    KX_MenuBackLayer::s_bCutsceneStarted = false;
}

TEST_F(MenusTest, InPlayEveryCameraBlursWithTheFadeUntilTheLayerCloses) {
    // The current and the pending state are set alike, so no change of state is waiting while the
    // frames run.
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
    // The camera count is global, so the old value is kept and put back at the end.
    const int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
    Tavik_Camera::s_iNumberOfCameras = 4;
    // Clears blurs left from before, so the active ones found below were switched on by the layer.
    KX_SFX_Blur::DisableAllBlurs();
    KX_Menus::RequestMenuGroups(5);
    Tavik_MenuLayer* layer = KX_Menus::GetPage(KX_MENUPAGE_MENU_BACK);
    ASSERT_TRUE(KX_Menus::LoadPage(KX_MENUPAGE_MENU_BACK));
    // One frame starts the fade without finishing it. The strength is then compared with the
    // progress read straight after Render, so a blur that jumped to full strength would fail.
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
    // Closing takes effect as frames run. Afterwards each of the four cameras must have lost its
    // blur, not just the current one.
    Frames(2);
    for (uint32_t camera = 0; camera < 4; ++camera) {
        EXPECT_FALSE(KX_SFX_Blur::GetBlurInfo(camera).m_bActive) << camera;
    }
    Tavik_Camera::s_iNumberOfCameras = cameras;
}

// ---- The front end's menu world ---------------------------------------------------------------------

std::string g_strLog;

// A disc holding the demo menu world (as the lab, and as the credits' world when asked), the graphics
// back end, and the engine systems whose readers a level load needs; the game in its front end.
class MenuWorld : public BackEndTest {
protected:
    void SetUp() override {
        // The world is built in memory and stored without compression, so the tests need no game
        // data.
        const std::vector<uint8_t> world =
            tools::ResourceFileWriter::Store(tools::DemoMenuWriter::Chunks(), tools::ResourceFileWriter::Storage::Plain);
        disc_.WriteFile(tools::DemoMenuNames::kFile, world);
        if (WithCreditsWorld()) {
            // The credits' world has the same bytes under the other name, so only the file name
            // can tell the two loads apart.
            disc_.WriteFile(tools::DemoMenuNames::kCreditsFile, world);
        }
        // The disc is filled and its folder set before the base set-up runs, so the files are in
        // place when the back end starts.
        discFolder_ = disc_.Path();
        BackEndTest::SetUp();
        g_strLog.clear();
        // The lambda captures nothing and so reaches the log through a global. The log is cleared
        // first, so it holds this test's reports only.
        console::os::SetReportSink([](const char* text) { g_strLog += text; });
        Tavik_FileAccess::Initialise();
        // The game's parser is set before a load can happen, so it is there for chunks that belong
        // to the game and not to the engine.
        SetProjectSpecificChunkParser(KX_ChunkParser);
        // The systems start in this order and TearDown shuts them down in exactly the reverse
        // order. A system added here needs its shutdown at the mirrored place there.
        Tavik_Environment_System::Initialise();
        Tavik_Module_System::Initialise();
        Tavik_Material_System::Initialise();
        Tavik_Animation_System::Initialise();
        Tavik_GI_Solution::Initialise();
        Tavik_Lighting_System::Initialise();
        Tavik_SpecialFX_System::Initialise();
        Tavik_ClassifiedList_System::Initialise();
        Tavik_Entity_System::Initialise();
        // The factories are registered once the entity system exists and before a world is loaded,
        // because the load creates its entities through them.
        Tavik_EngineEntity_Factory::Register();
        Tavik_CutsceneEntity_Factory::Register();
        Tavik_StaticMessage_System::Initialise();
        Tavik_Cutscene_System::Initialise();
        Tavik_Shape_System::Initialise();
        KX_Core::s_eGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_FRONTEND;
        KX_Menus::s_bLoadingCreditsEnvironment = false;
        KX_MenuBackLayer::s_bCutsceneStarted = false;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        // The clock is set by hand instead of being read from real time, so the passes always
        // advance by the same step.
        Tavik_Timers::s_fGameTime = kStep;
        Tavik_Timers::s_fFrameTime = kStep;
    }
    void TearDown() override {
        // The layer closes first, while the systems that it used are still running. A test that
        // has already closed it makes this a second call.
        layer_.Deactivate();
        KX_Menus::s_bLoadingCreditsEnvironment = false;
        Tavik_Entity_System::DestroyAllEntities();
        Tavik_Core::Reset();
        // Activation in the front end starts messaging, but the in-play test never does. The
        // pool's presence tells whether there is a network to shut down.
        if (Tavik_Network::s_pxMessagePool != nullptr) {
            Tavik_Network::Shutdown();
        }
        Tavik_Shape_System::Shutdown();
        Tavik_Cutscene_System::Shutdown();
        Tavik_StaticMessage_System::Shutdown();
        Tavik_Entity_System::Shutdown();
        Tavik_ClassifiedList_System::Shutdown();
        Tavik_SpecialFX_System::Shutdown();
        Tavik_Lighting_System::Shutdown();
        Tavik_GI_Solution::Shutdown();
        Tavik_Animation_System::Shutdown();
        Tavik_Material_System::Shutdown();
        Tavik_Module_System::Shutdown();
        Tavik_Environment_System::Shutdown();
        SetProjectSpecificChunkParser(nullptr);
        Tavik_FileAccess::Shutdown();
        // Detaches the log, so reports from later tests do not end up in this one's string.
        console::os::SetReportSink(nullptr);
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_VOID;
        BackEndTest::TearDown();
    }
    // Chooses the disc's contents for a derived fixture. SetUp calls it after construction is
    // complete, so the override is the one that runs; a call from the constructor would not reach
    // it.
    virtual bool WithCreditsWorld() const { return false; }

    // One front-end pass: the messages, the layer's update, and its picture.
    void Pass() {
        // Messages are handled before the layer updates, so those left waiting by the previous
        // pass take effect in this pass's update and picture.
        Tavik_Network::Update();
        layer_.Update();
        Tavik_Render::BeginFrame();
        layer_.Render();
        Tavik_Render::EndFrame();
    }
    // Renders one picture and counts the display lists (the world's geometry) it called.
    size_t DisplayListsDrawn() {
        // Earlier passes have filled the graphics log too, so it is cleared to count this one
        // picture. The layer is not updated here, so counting does not move the cutscene on.
        console::gfx::ClearLog();
        Tavik_Render::BeginFrame();
        layer_.Render();
        Tavik_Render::EndFrame();
        return console::gfx::GetLogged(console::gfx::Op::CallDisplayList).size();
    }
    static Tavik_Cutscene* MenuCutscene() {
        // Cutscenes are looked up by the hash of their name. The callers check the result against
        // null before using it.
        return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(Tavik_GetHashID("menu_1"));
    }

    // One frame at thirty per second, so thirty passes cover one second of the cutscene.
    static constexpr float kStep = 1.0f / 30.0f;
    tools::ScratchDisc disc_;
    KX_MenuBackLayer layer_;
};

TEST_F(MenuWorld, ActivationLoadsTheWorldStartsMessagingAndSetsTheOneCamera) {
    // Starts with three cameras, so the count of one below must come from the activation.
    Tavik_Camera::SetNumberOfCameras(3);
    ASSERT_TRUE(layer_.Activate()) << g_strLog;
    EXPECT_TRUE(layer_.m_bEnvironmentLoaded);
    EXPECT_STREQ(g_szFileToLoad, "envs\\menu_lab.wii");
    EXPECT_NE(Tavik_Environment_System::s_pxCurrentEnvironment, nullptr);
    EXPECT_NE(MenuCutscene(), nullptr);
    EXPECT_NE(Tavik_Skybox::s_axTextureName[0].GetLength(), 0u) << "the world's sky was read";
    // A local server with its own client.
    ASSERT_NE(Tavik_Network::s_pxMessagePool, nullptr);
    // The layer has to install the game's own server handler, since the cutscene's start travels
    // through the server.
    EXPECT_EQ(Tavik_Network::s_pfnProject_ServerMessageHandler, &KX_Server::MessageHandler);
    EXPECT_NE(Tavik_Network::s_pfnProject_ClientMessageHandler, nullptr);
    EXPECT_NE(KX_Animation_System::s_pxStandardRestAnim, nullptr);
    EXPECT_EQ(Tavik_Camera::s_iNumberOfCameras, 1);
    EXPECT_EQ(Tavik_Camera::s_uCameraIndex, 0u);
    // The camera stores half the horizontal angle in radians: 1.3089969 is 75 degrees, so the
    // field holds about 0.6545, or 37.5 degrees.
    EXPECT_NEAR(Tavik_Camera::s_pxCurrentCamera->m_fHalfHorizontalFOV, 1.3089969f / 2.0f, 1e-5f);
    // Also looks for a load error in the reports, which a successful return value alone would not
    // rule out.
    EXPECT_EQ(g_strLog.find("Level load failed"), std::string::npos) << g_strLog;
}

TEST_F(MenuWorld, TheCutsceneCirclesTheCameraThroughTheWorldAndTheWorldIsDrawnOnlyOnceItStarted) {
    ASSERT_TRUE(layer_.Activate()) << g_strLog;
    Pass();
    // The world is already loaded here, so a count of zero shows that drawing waits for the
    // cutscene and not for the data.
    EXPECT_EQ(DisplayListsDrawn(), 0u) << "black until the start-up sequence starts the cutscene";

    // This must follow the activation, because menu_1 arrives with the world. Called earlier, it
    // would find nothing to start.
    KX_MenuBackLayer::StartMenuCutscene();
    ASSERT_TRUE(KX_MenuBackLayer::s_bCutsceneStarted);
    for (int pass = 0; pass < 30; ++pass) {
        Pass();
    }
    Tavik_Cutscene* const cutscene = MenuCutscene();
    ASSERT_NE(cutscene, nullptr);
    EXPECT_TRUE(cutscene->IsPlaying()) << g_strLog;
    // Thirty passes are worth about one second. Asking for only half of that leaves room for the
    // passes the start message needs.
    EXPECT_GT(cutscene->GetCurrentTime(), 0.5f);
    EXPECT_TRUE(Tavik_Render::s_bCutsceneHasCameraControl);
    // The camera is on its circle of radius 4.5 round the soldier, a second of its twelve along.
    const Tavik_Vector_3 position = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
    EXPECT_NEAR(std::sqrt(position.x * position.x + position.z * position.z), 4.5f, 0.3f);
    // After one second of twelve the camera has turned 30 degrees, so x is about 4.5 * sin 30 =
    // 2.25. Even at half a second it would be about 1.16, still above the limit.
    EXPECT_GT(position.x, 1.0f) << "moved off its start at (0, 4.5)";
    EXPECT_GT(DisplayListsDrawn(), 0u) << "the lab's floor and walls are drawn";
}

TEST_F(MenuWorld, DeactivationResetsTheSkyAndTheAnimationSystem) {
    ASSERT_TRUE(layer_.Activate()) << g_strLog;
    KX_MenuBackLayer::StartMenuCutscene();
    Pass();
    // The world is closed while the cutscene is running, so the checks below cover a layer that
    // was in full use.
    ASSERT_TRUE(layer_.Deactivate());
    // The flag is static, so if it stayed set, a later activation would draw its world before its
    // own cutscene had begun.
    EXPECT_FALSE(KX_MenuBackLayer::s_bCutsceneStarted);
    EXPECT_FALSE(layer_.m_bEnvironmentLoaded);
    // An empty texture name stands for no sky. The activation test finds the same name filled
    // after a load.
    EXPECT_EQ(Tavik_Skybox::s_axTextureName[0].GetLength(), 0u);
    EXPECT_EQ(KX_Animation_System::s_pxStandardRestAnim, nullptr);
}

TEST_F(MenuWorld, AMissingWorldFailsActivationAndLeavesTheFrontEndBlack) {
    KX_Menus::s_bLoadingCreditsEnvironment = true;  // this disc has no credits world
    EXPECT_FALSE(layer_.Activate());
    EXPECT_FALSE(layer_.m_bEnvironmentLoaded);
    // The name of the world that was asked for stays in the global even though its load failed.
    EXPECT_STREQ(g_szFileToLoad, "envs\\menu_2b.wii");
    EXPECT_NE(g_strLog.find("Level load failed: envs\\menu_2b.wii: not found"), std::string::npos) << g_strLog;
    KX_MenuBackLayer::StartMenuCutscene();
    EXPECT_TRUE(KX_MenuBackLayer::s_bCutsceneStarted) << "the credits count as started without menu_1";
    // Started but not loaded: the flag alone must not make the layer draw a world that is not
    // there.
    EXPECT_EQ(DisplayListsDrawn(), 0u);
}

// Differs from its base only in what the disc holds, so the credits' load that fails there
// succeeds here.
class CreditsWorld : public MenuWorld {
protected:
    bool WithCreditsWorld() const override { return true; }
};

TEST_F(CreditsWorld, TheCreditsLoadTheirOwnWorld) {
    KX_Menus::s_bLoadingCreditsEnvironment = true;
    ASSERT_TRUE(layer_.Activate()) << g_strLog;
    EXPECT_STREQ(g_szFileToLoad, "envs\\menu_2b.wii");
    EXPECT_TRUE(layer_.m_bEnvironmentLoaded);
}

TEST_F(MenuWorld, InPlayTheLayerLoadsNothing) {
    // SetUp has put the game in its front end, so both states are changed before the layer is
    // activated.
    KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
    KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
    // With nothing to load, activation still succeeds; a false result is for a world that could
    // not be loaded.
    EXPECT_TRUE(layer_.Activate());
    EXPECT_FALSE(layer_.m_bEnvironmentLoaded);
    EXPECT_EQ(Tavik_Environment_System::s_pxCurrentEnvironment, nullptr);
    // No local server is started either, which is the case the pool check in TearDown allows for.
    EXPECT_EQ(Tavik_Network::s_pxMessagePool, nullptr);
}

}  // namespace KX_MenuBackLayer_test_scope
}  // namespace
