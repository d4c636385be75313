#include "game/core/KX_Game_Core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/flash.h"
#include "console/pad.h"
#include "engine/core/Tavik_CallTrace.h"
#include "engine/core/Tavik_Debugging.h"
#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_GameRules.h"
#include "game/core/KX_Lobby.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "tests/engine/cutscene/CutsceneTestSupport.h"
#include "tests/engine/menu/MenuTestSupport.h"
#include "tests/engine/platform/Tavik_Wii_DisplayUp.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tools/lib/ScratchDisc.h"

// The menus' watch on missing controllers: how long one has been missing, and how long its message
// stays after it came back.
extern float g_fDisconnectTimer;
extern float g_fReconnectTimer;

namespace {
namespace KX_Game_Core_test_scope {

constexpr float kFrame = 1.0f / 60.0f;

// The game's menu actions as the game core sends them, passed on to the game's own handling.
std::vector<uint32_t> g_menuActionsSent;
Tavik_MenuSystem::ProjectHooks g_gameMenuHooks{};
bool RecordMenuAction(const Tavik_MenuAction& action, Tavik_MenuLayer* caller) {
    g_menuActionsSent.push_back(action.m_uType);
    return g_gameMenuHooks.pfnProject_HandleMessage(action, caller);
}

// A story game with local players on remotes with Nunchuks, run frame by frame on a fixed clock.
class KXGameCoreTest : public testing::Test {
protected:
    void SetUp() override {
        // The level's end stores the profile: into a folder of the test's own.
        console::flash::ResetForTests();
        console::flash::SetFolder(saveFolder_.Path());
        KX_ProfileSystem::Reset();
        networkWasUp_ = Tavik_Network::s_pxMessagePool != nullptr;
        // A game on this console alone: the network's shutdown in an earlier test leaves the external flag
        // as that test's start set it, and a pure client of an external network draws only its connecting
        // screen.
        savedExternalNetwork_ = Tavik_Network::s_bExternalNetworkActive;
        Tavik_Network::s_bExternalNetworkActive = false;
        console::pad::ResetStandIn();
        Tavik_UserInput::Initialise();
        savedClientGuid_ = Tavik_Network::s_uInitialClientGuid;
        savedNextClientGuid_ = Tavik_Network::s_uNextClientGuid;
        Tavik_Network::s_uInitialClientGuid = 1000;
        // As at a level's start: the local players take this machine's player GUIDs from the first.
        Tavik_Network::ResetPlayerStatus();
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        // In play: the pause page's background keeps the level, as it does in a game, instead of loading
        // the front end's world over it (which frees what the players' cameras hold).
        KX_Core::s_eGameState = KX_Core::GAME_STATE_INGAME;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_INGAME;
        // Every controller present from the start: no message of a remote that went missing earlier.
        g_fDisconnectTimer = 0.0f;
        g_fReconnectTimer = 0.0f;
        KX_CheatSystem::Reset(true);
        menu_test::CloseEverything();
        g_gameMenuHooks = Tavik_MenuSystem::s_xProjectHooks;
        menuHooks_->pfnProject_HandleMessage = &RecordMenuAction;
        g_menuActionsSent.clear();
        KX_Menus::s_iLastPageLoaded = -1;
        KX_Menus::s_bNoUnpauseOrObjectives = false;
        // The pages of a game being played, as entering play requests them.
        KX_Menus::RequestMenuGroups(KX_Menus::kMenuGroupsInGame);
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        StartPlayers(1);
    }
    void TearDown() override {
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::SetNumberOfLocalPlayers(1);
        menu_test::CloseEverything();
        // A request the closed pages left waiting (the pause page's resume) would be carried out in a later
        // test's frame.
        KX_Menus::s_uDelayedRequest = KX_Menus::kRequestNone;
        KX_Menus::s_uDelayedRequest2 = 0;
        KX_Menus::RequestMenuGroups(0);
        KX_Core::s_eGameState = KX_Core::GAME_STATE_VOID;
        KX_Core::s_ePendingGameState = KX_Core::GAME_STATE_VOID;
        // A remote missing in the test leaves its message lingering for a later test's menus.
        g_fDisconnectTimer = 0.0f;
        g_fReconnectTimer = 0.0f;
        KX_CheatSystem::Reset(true);
        Tavik_Timers::s_fGameTimeScale = 1.0f;
        Tavik_UserInput::Shutdown();
        console::pad::ResetStandIn();
        KX_Game_Core::s_bIsInitialised = false;
        Tavik_Network::s_uInitialClientGuid = savedClientGuid_;
        Tavik_Network::s_uNextClientGuid = savedNextClientGuid_;
        KX_ProfileSystem::Reset();
        console::flash::ResetForTests();
        // The pause page's menu world brings up a local network as this console's server; a later test
        // finds it down, as this one did (a test that counts lives as a client would count the server's).
        if (!networkWasUp_ && Tavik_Network::s_pxMessagePool != nullptr) {
            const bool ready = Tavik_Network::s_bReadyForMessages;
            Tavik_Network::Shutdown();
            Tavik_Network::s_bReadyForMessages = ready;
        }
        Tavik_Network::s_bExternalNetworkActive = savedExternalNetwork_;
    }

    tools::ScratchDisc saveFolder_;
    bool networkWasUp_ = false;
    bool savedExternalNetwork_ = false;

    Tavik_ProjectHooksOverride<Tavik_MenuSystem::ProjectHooks> menuHooks_{Tavik_MenuSystem::s_xProjectHooks};

    void StartPlayers(uint32_t count) {
        KX_ClientActor_Player::DeleteAll();
        KX_Settings::DeleteAllPlayerProfiles();
        KX_Settings::SetNumberOfLocalPlayers(count);
        for (uint32_t slot = 0; slot < count; ++slot) {
            KX_Settings::SetPlayerProfile(new KX_PlayerProfile(slot, false), slot);
            Press(slot, 0);
        }
        KX_Game_Core::CreateLocalPlayers();
        Tavik_UserInput::Update();  // the controllers are seen from the first snapshot on
        KX_Game_Core::s_eLevelStatus = 0;
        KX_Game_Core::s_bGamePaused = false;
        KX_Game_Core::s_uPauser = 999;
        KX_Game_Core::s_bExitGameRequested = false;
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        KX_Game_Core::s_eCurrentFadeAction = KX_FADE_ACTION_NONE;
        KX_Game_Core::s_bDoingFadeAction = false;
        KX_Game_Core::s_fRespawnMenuTimer = 5.0f;
    }

    // Holds buttons on a connected remote with its Nunchuk.
    static void Press(int32_t channel, uint32_t hold) {
        console::pad::SetConnected(channel, true);
        console::pad::Status sample;
        sample.deviceType = console::pad::kDeviceNunchuk;
        sample.hold = hold;
        console::pad::SetSample(channel, sample);
    }

    static bool Frame() {
        Tavik_Timers::s_fFrameTime = kFrame;
        Tavik_Timers::s_fGameTime = Tavik_Timers::s_bSystemPause ? 0.0f : kFrame * Tavik_Timers::s_fGameTimeScale;
        return KX_Game_Core::Update();
    }

    // Runs frames while the menus close through their transitions (a second at most), then one more, in
    // which the front end acts on the menus being closed.
    static void FramesUntilTheMenusHaveClosed() {
        for (int frame = 0; frame < 120 && Tavik_MenuSystem::IsAnyCurrentLayers(); ++frame) {
            Frame();
        }
        Frame();
    }

    static std::vector<std::string> TraceFrame() {
        Tavik_CallTrace::Clear();
        Tavik_CallTrace::Enable(true);
        Frame();
        Tavik_CallTrace::Enable(false);
        std::vector<std::string> calls;
        for (uint32_t index = 0; index < Tavik_CallTrace::GetCount(); ++index) {
            calls.emplace_back(Tavik_CallTrace::Get(index));
        }
        return calls;
    }

    Tavik_Wii_DisplayUp display_;
    uint32_t savedClientGuid_ = 0;
    uint32_t savedNextClientGuid_ = 0;
};

const std::vector<std::string> kRenderOrder = {
    "player->SetCamera()",
    "Tavik_Module_System::Update(nullptr, nullptr)",
    "Tavik_Cutscene_System::SetWidescreenRatio(aspect + s_fWidescreenBarProgress * (kWidescreenBarRatio - aspect), "
    "1.0f)",
    "Tavik_Environment_System::Update()",
    "KX_Special_Skin_Renderer::UpdateFlicker()",
    "Tavik_Render::BeginFrame()",
    "Tavik_SpecialFX_System::RenderEarly()",
    "Platform_RenderEarly()",
    "Tavik_GX_Water::RenderReflectionTexture()",
    "Tavik_Module_System::Render()",
    "Tavik_SpecialFX_System::RenderDecals()",
    "Tavik_Decal_System::Render()",
    "Tavik_Skybox::Render()",
    "Tavik_SpecialFX_System::RenderSkyboxEffects()",
    "Tavik_PFX_System::Render(TAVIK_PFX_RENDER_SKYBOX)",
    "Tavik_PFX_System::RenderHeatHaze()",
    "KX_Entity_System::Render()",
    "Tavik_Render::Platform_RenderDynamicShadowsOntoEnvironment()",
    "Tavik_Render::Platform_EndMRT()",
    "Tavik_Shadow_System::Render()",
    "Tavik_SpecialFX_System::Render()",
    "Project_Render()",
    "Tavik_Shard_System::Render()",
    "Tavik_Water_System::Render()",
    "Tavik_Corona_System::Render()",
    "Tavik_Beam_System::Render()",
    "Platform_Render()",
    "Tavik_GX_Fog::Render()",
    "Tavik_PFX_System::Render(TAVIK_PFX_RENDER_WORLD)",
    "Tavik_PFX_System::RenderHeatHaze()",
    "Project_RenderLate()",
    "Tavik_DepthOfField_System::Render()",
    "Tavik_FullScreenSFX_System::Render_Early()",
    "Tavik_Weather_System::Render()",
    "Tavik_FullScreenSFX_System::Render_Late()",
    "Tavik_SpecialFX_System::Render2DEffects()",
    "Tavik_Cutscene_System::s_xHandler.RenderSubtitles()",
    "Tavik_SpecialFX_System::RenderHUDEffects()",
    "Tavik_PFX_System::Render(TAVIK_PFX_RENDER_HUD)",
    "Tavik_PFX_System::RenderHeatHaze()",
    "KX_SpecialFX_System::RenderAnyBlurs()",
    "KX_AI_System::RenderDebugInfo()",
    "KX_Sound_DialogueController::RenderDialogueStats()",
    "KX_ClientActor_Player::RenderAllPlayers()",
    "Tavik_Render::Platform_AllowFullScreenRendering()",
    "Tavik_Render::EndFrame()",
};

std::vector<std::string> StoryFrame(bool cutscene) {
    std::vector<std::string> order = {
        "KX_Game_Core::UpdateFade()",
        "KX_LoadAndSave::Update()",
        "Tavik_UserInput::Update()",
        "Tavik_Network::Update()",
        "Tavik_Cutscene_System::Update()",
        "KX_AI_UpdateScheduler::BeginFrame()",
        "Tavik_Entity_System::Update()",
        "KX_AI_UpdateScheduler::EndFrame()",
        "KX_ClientEntity_DistanceFogVolume::ApplyFogSettings()",
        "Tavik_SpecialFX_System::Update()",
        "Tavik_Shard_System::Update()",
        "Tavik_Weather_System::Update()",
        "Tavik_Beam_System::Update()",
        "Tavik_PFX_System::Update()",
        "Tavik_FullScreenSFX_System::Update()",
        "Tavik_DepthOfField_System::Update()",
        "Tavik_Water_System::Update(Tavik_Timers::s_fGameTime)",
        "Platform_Update()",
        "Project_Update()",
        "KX_SFX_Blur::Update()",
        "KX_ElectricArc_System::Update()",
        "KX_AI_Location_System::Update()",
        "Tavik_AI_Sound_System::Update()",
        "Tavik_Sound_DialogueController::Update()",
        "KX_Conversation_System::Update()",
        "KX_Sound_EQ::Update()",
    };
    if (!cutscene) {
        order.insert(order.end(), {"Tavik_Network::BeginClientToServerUpdates()", "player->HandleInput()",
                                   "Tavik_Network::EndClientToServerUpdates()", "KX_Dynamics::Update()",
                                   "Tavik_Physics_System::Update()"});
    }
    order.insert(order.end(), {"KX_GameStats::Update()", "KX_GameRules::Update()", "Tavik_Network::EndOfFrameUpdate()",
                               "KX_Game_Core::Platform_Update()", "KX_Game_Core::Render()"});
    if (cutscene) {
        order.insert(order.end(), {"Tavik_Camera::SetViewingArea(fullScreen)",
                                   "Tavik_Module_System::Update(nullptr, nullptr)",
                                   "Tavik_Camera::SetNumberOfCameras(1)", "KX_SFX_Blur::DisableAllBlurs()"});
        order.insert(order.end(), kRenderOrder.begin() + 2, kRenderOrder.end());
        // No players' displays while the cutscene holds the camera.
        order.erase(std::find(order.begin(), order.end(), "KX_ClientActor_Player::RenderAllPlayers()"));
    } else {
        order.insert(order.end(), kRenderOrder.begin(), kRenderOrder.end());
    }
    order.emplace_back("Tavik_Sound_System::Update()");
    return order;
}

TEST_F(KXGameCoreTest, AStoryFrameStepsEverySystemInItsOrderAndDraws) {
    EXPECT_EQ(TraceFrame(), StoryFrame(false));
    EXPECT_EQ(TraceFrame(), StoryFrame(false));
}

TEST_F(KXGameCoreTest, ThePositionDisplayOfCheatFiveIsDrawnOverThePlayersDisplaysAndUnderTheMenus) {
    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_CAMERA_POSITION] = true;
    std::vector<std::string> expected = StoryFrame(false);
    const auto menus = std::find(expected.begin(), expected.end(), "Tavik_Render::Platform_AllowFullScreenRendering()");
    expected.insert(menus, "KX_Game_Core::RenderCameraPosition()");
    EXPECT_EQ(TraceFrame(), expected);
}

TEST_F(KXGameCoreTest, ACutsceneHoldingTheCameraSkipsInputDynamicsAndTheDisplays) {
    Tavik_Render::s_bCutsceneHasCameraControl = true;
    Tavik_Camera::SetCurrentCamera(0);
    EXPECT_EQ(TraceFrame(), StoryFrame(true));
    EXPECT_EQ(KX_ClientActor_Player::GetPlayerByIndex(0)->m_uInputSteps, 0u);
    EXPECT_TRUE(KX_Game_Core::s_bCutsceneCameraControlThisUpdate);
}

TEST_F(KXGameCoreTest, LeavingEndsTheFrameAfterTheFlushWithoutAPicture) {
    KX_Game_Core::s_bExitGameRequested = true;
    Tavik_CallTrace::Clear();
    Tavik_CallTrace::Enable(true);
    EXPECT_FALSE(Frame());
    Tavik_CallTrace::Enable(false);
    EXPECT_STREQ(Tavik_CallTrace::Get(Tavik_CallTrace::GetCount() - 1), "KX_Game_Core::Platform_Update()");
}

// The cutscene letterbox: the bars slide in while a cutscene that wants them holds the camera and out
// after it, each over one second of frames, and the picture is letterboxed to a + p (1.95 - a).
class WidescreenBarsTest : public KXGameCoreTest {
protected:
    static constexpr float kFourByThree = 4.0f / 3.0f;

    void SetUp() override {
        KXGameCoreTest::SetUp();
        Tavik_Cutscene_System::Reset();
        savedRatio_ = Tavik_Cutscene_System::s_fWidescreenRatio;
        savedAspect_ = Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio;
        Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio = kFourByThree;
        KX_Game_Core::s_fWidescreenBarProgress = 0.0f;
    }
    void TearDown() override {
        Tavik_Cutscene_System::Reset();
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        KX_Game_Core::s_fWidescreenBarProgress = 0.0f;
        Tavik_Cutscene_System::s_fWidescreenRatio = savedRatio_;
        Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio = savedAspect_;
        KXGameCoreTest::TearDown();
    }
    // A cutscene with a camera that has started: the next update hands it the camera.
    static void StartLetterboxedCutscene() {
        auto* const scene = new cutscene_test::TestCutscene("letterboxed");
        ASSERT_TRUE(scene->AllocateSlots(1, 1));
        scene->SetDuration(0.0f);  // plays until stopped
        ASSERT_TRUE(Tavik_Cutscene_System::s_xHandler.AddCutscene(scene));
        ASSERT_TRUE(scene->AddActor(new cutscene_test::TestActor(scene, "camera", Tavik_Cutscene_Actor::kKindCamera)));
        scene->SetFlags(scene->GetFlags() | Tavik_Cutscene::kFlagWidescreenBars);
        scene->Initialise();
    }
    static float LetterboxFor(float progress) { return kFourByThree + progress * (1.95f - kFourByThree); }
    // Runs frames and says how often the last one drew the bars.
    static long FramesDrawingBars(int count) {
        std::vector<std::string> calls;
        for (int frame = 0; frame < count; ++frame) {
            calls = TraceFrame();
        }
        return std::count(calls.begin(), calls.end(), "Tavik_Cutscene_System::RenderWidescreenBars()");
    }

    float savedRatio_ = 0.0f;
    float savedAspect_ = 0.0f;
};

TEST_F(WidescreenBarsTest, SlideInOverASecondOfFramesDuringTheCutsceneAndOutOverASecondAfterIt) {
    // In slow motion the game step is a quarter of the frame: the bars still take one second of frames.
    Tavik_Timers::s_fGameTimeScale = 0.25f;
    StartLetterboxedCutscene();
    // While the cutscene holds the camera it draws the bars with its own effects, once a frame.
    EXPECT_EQ(FramesDrawingBars(1), 1);
    ASSERT_TRUE(Tavik_Render::s_bCutsceneHasCameraControl);
    EXPECT_NEAR(KX_Game_Core::s_fWidescreenBarProgress, kFrame, 1e-6f);
    EXPECT_EQ(FramesDrawingBars(29), 1);
    EXPECT_NEAR(KX_Game_Core::s_fWidescreenBarProgress, 0.5f, 1e-4f);
    EXPECT_NEAR(Tavik_Cutscene_System::s_fWidescreenRatio, LetterboxFor(0.5f), 1e-4f);
    FramesDrawingBars(40);
    EXPECT_FLOAT_EQ(KX_Game_Core::s_fWidescreenBarProgress, 1.0f) << "held fully in, never past";
    EXPECT_NEAR(Tavik_Cutscene_System::s_fWidescreenRatio, 1.95f, 1e-5f);

    // The cutscene ends: the game camera is live at once and the game draws the bars sliding away over it.
    Tavik_Cutscene_System::StopAllCutscenes();
    EXPECT_EQ(FramesDrawingBars(1), 1);
    EXPECT_FALSE(Tavik_Render::s_bCutsceneHasCameraControl);
    EXPECT_NEAR(KX_Game_Core::s_fWidescreenBarProgress, 1.0f - kFrame, 1e-6f);
    EXPECT_EQ(FramesDrawingBars(29), 1);
    EXPECT_NEAR(Tavik_Cutscene_System::s_fWidescreenRatio, LetterboxFor(0.5f), 1e-4f);
    FramesDrawingBars(31);
    EXPECT_EQ(KX_Game_Core::s_fWidescreenBarProgress, 0.0f) << "held fully out, never below";
    EXPECT_FLOAT_EQ(Tavik_Cutscene_System::s_fWidescreenRatio, kFourByThree) << "the whole screen again";
    EXPECT_EQ(FramesDrawingBars(1), 0);
}

TEST_F(KXGameCoreTest, TheWorldIsDrawnMirroredByTheRulesInMultiplayerAndByCheatTwoInAStoryGame) {
    const bool savedMirror = KX_GameRules::s_bMPMirrorWorld;
    const struct {
        const char* name;
        int32_t gameType;
        bool rulesMirror;
        bool cheatTwo;
        bool mirrored;
    } rows[] = {
        {"story game", 0, false, false, false},
        {"story game with cheat 2", 0, false, true, true},
        {"story game ignores the rules' flag", 0, true, false, false},
        {"multiplayer on a mirrored map", 1, true, false, true},
        {"multiplayer ignores cheat 2", 1, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        KX_Settings::s_eGameType = row.gameType;
        KX_GameRules::s_bMPMirrorWorld = row.rulesMirror;
        KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_MIRRORED_WORLD] = row.cheatTwo;
        Tavik_Render::s_bRenderMirrored = !row.mirrored;
        KX_Game_Core::Render();
        EXPECT_EQ(Tavik_Render::s_bRenderMirrored, row.mirrored);
    }
    KX_Settings::s_eGameType = 0;
    KX_GameRules::s_bMPMirrorWorld = savedMirror;
    Tavik_Render::s_bRenderMirrored = false;
}

TEST_F(KXGameCoreTest, ThePauseKeyPausesForItsPlayerAndTheClosedMenusUnpause) {
    StartPlayers(2);
    Frame();
    // Key 23 of the default scheme is the remote's "1" button; both players press it together.
    Press(0, console::pad::kButtonOne);
    Press(1, console::pad::kButtonOne);
    Frame();
    KX_ClientActor_Player* first = KX_ClientActor_Player::GetPlayerByIndex(0);
    KX_ClientActor_Player* second = KX_ClientActor_Player::GetPlayerByIndex(1);
    EXPECT_TRUE(KX_Game_Core::s_bGamePaused);
    EXPECT_EQ(KX_Game_Core::s_uPauser, first->GetGUID());
    EXPECT_EQ(KX_Menus::s_iLastPageLoaded, KX_Game_Core::kPagePause);
    EXPECT_EQ(KX_Menus::s_uPlayerInControl, 0u);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 0.0f);
    EXPECT_EQ(first->m_uStops, 1u);
    EXPECT_EQ(second->m_uInputSteps, 1u) << "the second player gets no input step in the pausing frame";

    // Still paused while the page is open.
    Press(0, 0);
    Press(1, 0);
    Frame();
    EXPECT_TRUE(KX_Game_Core::s_bGamePaused);
    // The same key again asks the menus to unpause; the game goes on once they have faded out.
    Press(0, console::pad::kButtonOne);
    Frame();
    EXPECT_TRUE(KX_Game_Core::s_bGamePaused);
    Press(0, 0);
    FramesUntilTheMenusHaveClosed();
    EXPECT_FALSE(Tavik_MenuSystem::IsAnyCurrentLayers());
    EXPECT_FALSE(KX_Game_Core::s_bGamePaused);
    EXPECT_EQ(KX_Game_Core::s_uPauser, 999u);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);
}

TEST_F(KXGameCoreTest, AMissingNunchukPausesWithThePausePage) {
    Frame();
    console::pad::Status sample;
    sample.deviceType = console::pad::kDeviceCore;
    console::pad::SetSample(0, sample);
    Frame();
    Frame();
    EXPECT_TRUE(KX_Game_Core::s_bGamePaused);
    EXPECT_EQ(KX_Menus::s_iLastPageLoaded, KX_Game_Core::kPagePause);
    EXPECT_EQ(KX_Menus::s_uPlayerInControl, KX_Game_Core::kAnyPlayer);
}

TEST_F(KXGameCoreTest, TheGameOverPageOpensFiveSecondsAfterEveryPlayerDiedAndKeepsTheGameRunning) {
    KX_ClientActor_Player::GetPlayerByIndex(0)->SetHealth(0.0f);
    int frames = 0;
    while (KX_Menus::s_iLastPageLoaded != KX_Game_Core::kPageGameOver && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 299);
    EXPECT_LE(frames, 301);
    EXPECT_FALSE(KX_Game_Core::s_bGamePaused);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);

    // A living player resets the prompt.
    menu_test::CloseEverything();
    KX_ClientActor_Player::GetPlayerByIndex(0)->SetHealth(50.0f);
    Frame();
    EXPECT_EQ(KX_Game_Core::s_fRespawnMenuTimer, 5.0f);
}

TEST_F(KXGameCoreTest, AMenuOpenWhenThePromptRunsOutSkipsThePageForThatDeath) {
    KX_ClientActor_Player::GetPlayerByIndex(0)->SetHealth(0.0f);
    KX_Menus::s_bNoUnpauseOrObjectives = true;  // keep the open page from being closed by the pause logic
    Tavik_MenuLayer openPage;
    ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&openPage));
    for (int frame = 0; frame < 320; ++frame) {
        Frame();
    }
    menu_test::CloseEverything();
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
    }
    EXPECT_NE(KX_Menus::s_iLastPageLoaded, KX_Game_Core::kPageGameOver);
    EXPECT_LE(KX_Game_Core::s_fRespawnMenuTimer, 0.0f);
}

TEST_F(KXGameCoreTest, AFadeOutRunsItsActionTheFrameAfterItEnds) {
    KX_Game_Core::StartFade(KX_FADE_OUT, KX_FADE_ACTION_LEVEL_COMPLETE);
    KX_Game_Core::StartFade(KX_FADE_OUT, KX_FADE_ACTION_RESTART);  // ignored while one runs
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeAction, KX_FADE_ACTION_LEVEL_COMPLETE);
    int frames = 0;
    while (!KX_Game_Core::s_bDoingFadeAction && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 39);  // 0.65 s at 60 frames a second
    EXPECT_EQ(KX_Game_Core::GetFadeOpacity(), 1.0f);
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 0);
    Frame();
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, KX_Game_Core::kLevelComplete);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_NONE);
    EXPECT_NE(std::find(g_menuActionsSent.begin(), g_menuActionsSent.end(), 105u), g_menuActionsSent.end())
        << "the level's end is handed to the menus";
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 0.0f);
}

TEST_F(KXGameCoreTest, ARestartFadeIsFollowedByAFadeIn) {
    KX_Game_Core::StartFade(KX_FADE_OUT, KX_FADE_ACTION_RESTART);
    for (int frame = 0; frame < 40; ++frame) {
        Frame();
    }
    EXPECT_TRUE(KX_Game_Core::s_bRestartRequested);
    EXPECT_EQ(KX_Game_Core::s_eCurrentFadeType, KX_FADE_IN);
    EXPECT_NEAR(KX_Game_Core::GetFadeOpacity(), 1.0f - kFrame / 0.65f, 1e-4f);
    EXPECT_TRUE(KX_Game_Core::Restart());
    EXPECT_FALSE(KX_Game_Core::s_bRestartRequested);
}

TEST_F(KXGameCoreTest, CompleteAndFailedExcludeEachOtherAndTheProfileAdvancesOnce) {
    KX_Settings::s_uLevel = 4;
    KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    profile->m_uTotalSalvage = 77;
    profile->SetName(u"Tester");
    KX_Game_Core::SetLevelComplete();
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 1);
    EXPECT_EQ(profile->m_iNextLevel, 5);
    EXPECT_EQ(profile->m_iHighestLevelCompleted, 4);
    EXPECT_TRUE(profile->m_abCheatAvailable[0]);
    // The advanced profile is stored at the level's end.
    EXPECT_FALSE(profile->m_bChanged);
    ASSERT_EQ(KX_ProfileSystem::s_uNumProfiles, 1u);
    EXPECT_EQ(g_axProfiles[0].m_iNextLevel, 5);
    EXPECT_EQ(console::flash::GetFolder(), saveFolder_.Path());
    profile->m_iNextLevel = 0;
    KX_Game_Core::SetLevelComplete();
    EXPECT_EQ(profile->m_iNextLevel, 0) << "a second call must not update the profile again";
    KX_Game_Core::SetLevelFailed();
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, 1);

    KX_Game_Core::ResetLevelStatus();
    KX_Game_Core::SetLevelFailed();
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, -1);
    EXPECT_EQ(KX_Menus::s_iLastPageLoaded, KX_Game_Core::kPageLevelFailed);
    KX_Game_Core::SetLevelComplete();
    EXPECT_EQ(KX_Game_Core::s_eLevelStatus, -1);
}

// A pure client whose player has had no state from the server yet draws the connecting screen in place
// of the level: its dots count up, except while the lobby rests after a round.
TEST_F(KXGameCoreTest, TheConnectingScreenIsStillOnlyWhileTheLobbyRestsAfterARound) {
    const bool savedExternal = Tavik_Network::s_bExternalNetworkActive;
    const Tavik_ProjectMessageHandler savedHandler = Tavik_Network::s_pfnProject_ServerMessageHandler;
    const float savedTime = Tavik_Timers::s_fLocalUnscaledTime;
    KX_Lobby* const lobby = KX_Lobby::Platform_GetLobby();
    ASSERT_NE(lobby, nullptr);
    const uint32_t savedState = lobby->m_eState;
    Tavik_Font_System::Shutdown();
    Tavik_Font_System::s_fPixelSpacing = 0.0f;
    Tavik_Font_System::s_uCharacterFormat = 0;
    ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
    Tavik_Network::s_bExternalNetworkActive = true;
    Tavik_Network::s_pfnProject_ServerMessageHandler = nullptr;
    Tavik_Timers::s_fLocalUnscaledTime = 3.0f;  // "..."
    const KX_ClientActor_Player* const own = KX_ClientActor_Player::GetPlayerByGUID(Tavik_Network::GetClientID());
    ASSERT_NE(own, nullptr);
    ASSERT_FALSE(own->HasReceivedServerState());

    for (uint32_t state = KX_Lobby::LOBBY_STATE_NONE; state <= KX_Lobby::LOBBY_STATE_LEFT; ++state) {
        SCOPED_TRACE(state);
        lobby->m_eState = state;
        std::vector<std::string> calls;
        size_t dots = 0;
        {
            text_test::QuadRecorder recorder;
            calls = TraceFrame();
            const std::u16string printed = recorder.Characters();
            dots = static_cast<size_t>(std::count(printed.begin(), printed.end(), u'.'));
        }
        EXPECT_NE(std::find(calls.begin(), calls.end(), "KX_Connection::RenderConnectingScreen(animate)"),
                  calls.end());
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "KX_Game_Core::Render()"), calls.end());
        EXPECT_EQ(dots, state == KX_Lobby::LOBBY_STATE_ROUND_OVER ? 0u : 3u);
    }

    lobby->m_eState = savedState;
    Tavik_Font_System::Shutdown();
    Tavik_Timers::s_fLocalUnscaledTime = savedTime;
    Tavik_Network::s_pfnProject_ServerMessageHandler = savedHandler;
    Tavik_Network::s_bExternalNetworkActive = savedExternal;
}

TEST_F(KXGameCoreTest, LocalPlayersAreFoundByGuid) {
    int32_t index = 7;
    EXPECT_FALSE(KX_Game_Core::IsLocalPlayer(999, &index));
    EXPECT_EQ(index, -1);
    const uint32_t guid = KX_ClientActor_Player::GetPlayerByIndex(0)->GetGUID();
    EXPECT_TRUE(KX_Game_Core::IsLocalPlayer(guid, &index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(KX_Game_Core::GetFirstInactiveController(), -1);
}

// The free camera, flown one frame (1/60 s) from the origin with the inputs of one row held.
class KXFlyCamTest : public KXGameCoreTest {
protected:
    void SetUp() override {
        KXGameCoreTest::SetUp();
        Tavik_Camera::SetCurrentCamera(0);
        savedPosition_ = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
        savedAngles_ = Tavik_Camera::s_pxCurrentCamera->m_xAngles;
    }
    void TearDown() override {
        Tavik_Camera::SetPosition(savedPosition_);
        Tavik_Camera::SetOrientation(savedAngles_);
        Tavik_Module_System::UseModLinks = true;
        Tavik_Debugging::Wireframe = false;
        KXGameCoreTest::TearDown();
    }

    // Holds buttons and the Nunchuk stick on a connected remote.
    static void Hold(int32_t channel, uint32_t buttons, float stickX = 0.0f, float stickY = 0.0f) {
        console::pad::SetConnected(channel, true);
        console::pad::Status sample;
        sample.deviceType = console::pad::kDeviceNunchuk;
        sample.hold = buttons;
        sample.stick.x = stickX;
        sample.stick.y = stickY;
        console::pad::SetSample(channel, sample);
    }
    // Presses buttons for one frame, then lets go for one.
    static void Tap(uint32_t buttons) {
        Hold(0, buttons);
        Frame();
        Hold(0, 0);
        Frame();
    }
    static void Place(const Tavik_Vector_3& position, const Tavik_Euler_3& angles) {
        Tavik_Camera::SetPosition(position);
        Tavik_Camera::SetOrientation(angles);
    }

    Tavik_Vector_3 savedPosition_;
    Tavik_Euler_3 savedAngles_;
};

TEST_F(KXFlyCamTest, TheCameraFliesWithTheHeldStickAndButtons) {
    constexpr float kWalk = 5.0f * kFrame;
    constexpr float kFast = 30.0f * kFrame;
    constexpr float kTurn = 1.5f * kFrame;
    constexpr float kQuarterTurn = 1.5707964f;
    struct Case {
        const char* name;
        int32_t cheat;  // -1: none
        int32_t channel;
        uint32_t buttons;
        float stickX, stickY;
        float startYaw;
        Tavik_Vector_3 position;
        float pitch, yaw;
    };
    const Case cases[] = {
        {"stick forward", 10, 0, 0, 0.0f, 1.0f, 0.0f, {0.0f, 0.0f, kWalk}, 0.0f, 0.0f},
        {"stick back with the fast button", 10, 0, console::pad::kButtonB, 0.0f, -1.0f, 0.0f, {0.0f, 0.0f, -kFast},
         0.0f, 0.0f},
        {"stick right strafes", 10, 0, 0, 1.0f, 0.0f, 0.0f, {kWalk, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"forward after a quarter turn", 10, 0, 0, 0.0f, 1.0f, kQuarterTurn, {kWalk, 0.0f, 0.0f}, 0.0f,
         kQuarterTurn},
        {"C rises against y", 10, 0, console::pad::kButtonC, 0.0f, 0.0f, 0.0f, {0.0f, -kWalk, 0.0f}, 0.0f, 0.0f},
        {"Z sinks", 10, 0, console::pad::kButtonZ, 0.0f, 0.0f, 0.0f, {0.0f, kWalk, 0.0f}, 0.0f, 0.0f},
        {"pad right turns right", 10, 0, console::pad::kButtonRight, 0.0f, 0.0f, 0.0f, {}, 0.0f, kTurn},
        {"pad up looks up", 10, 0, console::pad::kButtonUp, 0.0f, 0.0f, 0.0f, {}, kTurn, 0.0f},
        {"cheat 11: the second controller flies", 11, 1, 0, 0.0f, 1.0f, 0.0f, {0.0f, 0.0f, kWalk}, 0.0f, 0.0f},
        {"cheat 11: the first controller does not", 11, 0, 0, 0.0f, 1.0f, 0.0f, {}, 0.0f, 0.0f},
        {"without the cheats nothing flies", -1, 0, 0, 0.0f, 1.0f, 0.0f, {}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KX_CheatSystem::Reset(true);
        if (c.cheat >= 0) {
            KX_CheatSystem::s_abCheatStatus[c.cheat] = true;
        }
        Hold(0, 0);
        Hold(1, 0);
        Frame();
        Place({}, Tavik_Euler_3(0.0f, c.startYaw, 0.0f));
        Hold(c.channel, c.buttons, c.stickX, c.stickY);
        Frame();
        const Tavik_CameraData& camera = *Tavik_Camera::s_pxCurrentCamera;
        // Without a flying camera the player's own game camera holds the view.
        const Tavik_Vector_3 expected =
            c.cheat < 0 ? KX_ClientActor_Player::GetPlayerByIndex(0)->GetCamera()->GetPosition() : c.position;
        EXPECT_NEAR(camera.m_xPosition.x, expected.x, 1e-5f);
        EXPECT_NEAR(camera.m_xPosition.y, expected.y, 1e-5f);
        EXPECT_NEAR(camera.m_xPosition.z, expected.z, 1e-5f);
        // Without a flying camera the view turns as the player's camera control placed it.
        const Tavik_Euler_3 angles =
            c.cheat < 0
                ? KX_ClientActor_Player::ToEuler(KX_ClientActor_Player::GetPlayerByIndex(0)->GetCamera()->GetOrientation())
                : Tavik_Euler_3(c.pitch, c.yaw, 0.0f);
        EXPECT_NEAR(camera.m_xAngles.x, angles.x, 1e-5f);
        EXPECT_NEAR(camera.m_xAngles.y, angles.y, 1e-5f);
    }
}

TEST_F(KXFlyCamTest, ThePitchStopsShortOfStraightUpAndDown) {
    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_FREE_CAMERA] = true;
    for (const auto& [button, limit] : {std::pair{console::pad::kButtonUp, 1.5533430f},
                                        std::pair{console::pad::kButtonDown, -1.5533430f}}) {
        Place({}, Tavik_Euler_3(limit * 0.99f, 0.0f, 0.0f));
        Hold(0, button);
        for (int frame = 0; frame < 10; ++frame) {
            Frame();
        }
        EXPECT_FLOAT_EQ(Tavik_Camera::s_pxCurrentCamera->m_xAngles.x, limit);
    }
}

TEST_F(KXFlyCamTest, ItsButtonsPauseStopTimeAndSwitchTheDebugDrawing) {
    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_FREE_CAMERA] = true;
    Frame();
    // 1 pauses with the pause page; pressed again it asks the menus to unpause, which they do in the
    // next frame's update.
    Tap(console::pad::kButtonOne);
    EXPECT_TRUE(KX_Game_Core::s_bGamePaused);
    EXPECT_EQ(KX_Menus::s_iLastPageLoaded, KX_Game_Core::kPagePause);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 0.0f);
    // The camera flies on while game time stands still.
    Place({}, Tavik_Euler_3());
    Hold(0, 0, 0.0f, 1.0f);
    Frame();
    EXPECT_NEAR(Tavik_Camera::s_pxCurrentCamera->m_xPosition.z, 5.0f * kFrame, 1e-5f);
    Hold(0, 0);
    Frame();
    Tap(console::pad::kButtonOne);
    FramesUntilTheMenusHaveClosed();
    EXPECT_FALSE(KX_Game_Core::s_bGamePaused);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);

    // A stops game time and starts it again.
    Tap(console::pad::kButtonA);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 0.0f);
    Tap(console::pad::kButtonA);
    EXPECT_EQ(Tavik_Timers::s_fGameTimeScale, 1.0f);

    // Minus switches the module links off, plus the wireframe drawing on; the frame applies both.
    Tap(console::pad::kButtonMinus);
    EXPECT_TRUE(KX_CheatSystem::IsCheatActive(KX_CheatSystem::CHEAT_NO_MODULE_LINKS));
    EXPECT_FALSE(Tavik_Module_System::UseModLinks);
    Tap(console::pad::kButtonPlus);
    EXPECT_TRUE(KX_CheatSystem::IsCheatActive(KX_CheatSystem::CHEAT_WIREFRAME));
    EXPECT_TRUE(Tavik_Debugging::Wireframe);
    Tap(console::pad::kButtonMinus);
    EXPECT_TRUE(Tavik_Module_System::UseModLinks);
}

// Between levels there may be no current camera: there is then nothing to fly, and nothing is read.
TEST_F(KXFlyCamTest, WithoutACurrentCameraNothingFlies) {
    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_FREE_CAMERA] = true;
    Frame();
    Hold(0, 0, 0.0f, 1.0f);
    Tavik_CameraData* const camera = Tavik_Camera::s_pxCurrentCamera;
    Place({}, Tavik_Euler_3());
    Tavik_Camera::s_pxCurrentCamera = nullptr;
    KX_Game_Core::UpdateFlyCam();
    Tavik_Camera::s_pxCurrentCamera = camera;
    EXPECT_EQ(camera->m_xPosition, Tavik_Vector_3());
    Hold(0, 0);
}

TEST_F(KXFlyCamTest, WithCheatSixteenThePauseHoldsWhenTheMenusClose) {
    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_FREE_CAMERA] = true;
    KX_CheatSystem::s_abCheatStatus[16] = true;
    Frame();
    Tap(console::pad::kButtonOne);
    Tap(console::pad::kButtonOne);
    FramesUntilTheMenusHaveClosed();
    EXPECT_FALSE(Tavik_MenuSystem::IsAnyCurrentLayers());
    EXPECT_TRUE(KX_Game_Core::s_bGamePaused);
}

TEST(KXGameCoreKeys, TheDefaultSchemeMovesOntoTheControllersKeysAndAxes) {
    struct Case {
        uint32_t controller;
        uint32_t slot;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 14, 449}, {2, 14, 481}, {2, 2, 11},  {2, 0, 14},  {3, 19, 509},
        {2, 4, 0},    {2, 59, 96},  {1, 23, 475}, {1, 39, 8},
    };
    for (const Case& c : cases) {
        KX_PlayerKeyConfig config;
        KX_Game_Core::Platform_FillOutDefaultKeyConfig(config, 0, c.controller);
        EXPECT_EQ(config.m_auKeys[c.slot], c.expected) << "controller " << c.controller << " slot " << c.slot;
    }
}

}  // namespace KX_Game_Core_test_scope
}  // namespace
