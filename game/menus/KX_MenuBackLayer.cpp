/*
 * Chooses between two backdrops with one test, ShouldShowCutsceneBackground, which is asked again
 * in each call and not remembered. For the menu world, OnActivate sets up messaging, environment,
 * animation and camera in that order, Update steps it and Render draws it. Drawing also waits for
 * s_bCutsceneStarted. StartMenuCutscene therefore has to come after activation, which clears that
 * flag and loads the environment searched for the cutscene.
 */
#include "game/menus/KX_MenuBackLayer.h"

#include "engine/core/Tavik_Debugging.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Msg_CutsceneController.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/fx/Tavik_Skybox.h"
#include "engine/fx/Tavik_SpecialFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "game/actors/KX_Animation_System.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_LoadEnvironment.h"
#include "game/core/KX_Server.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_Menus.h"

namespace {
constexpr uint32_t kToServer = 0;
const Tavik_Bounding_Rectangle kBackRect{0.06f, 0.067f, 0.94f, 0.99f};
}  // namespace

// Holds back only the drawing of the menu world; Update steps it without asking this flag.
bool KX_MenuBackLayer::s_bCutsceneStarted = false;

// The page registers its own address, so the destructor has to take it out again before the object
// is gone.
KX_MenuBackLayer::KX_MenuBackLayer() { KX_Menus::RegisterPage(KX_MENUPAGE_MENU_BACK, this); }

KX_MenuBackLayer::~KX_MenuBackLayer() { KX_Menus::UnregisterPage(this); }

const char* KX_MenuBackLayer::Platform_GetMenuEnvName(bool credits) {
    return credits ? "envs\\menu_2b.wii" : "envs\\menu_lab.wii";
}

const Tavik_Bounding_Rectangle* KX_MenuBackLayer::GetBackRect() { return &kBackRect; }

// Outside the in-game state the menu world is shown. In game it is shown only once another state
// is pending, and not when that comes from a request to quit to the lobby. The debug skip setting
// overrides both.
bool KX_MenuBackLayer::ShouldShowCutsceneBackground() {
    if (KX_Menus::Platform_AllowDebugMenus() && KX_Menu_DbgSkipProfile::s_eSkipSetting == 1) {
        return false;
    }
    if (KX_Core::s_eGameState != KX_Core::GAME_STATE_INGAME) {
        return true;
    }
    return KX_Core::s_ePendingGameState != KX_Core::GAME_STATE_INGAME && !KX_Connection::QuitToLobbyRequested();
}

bool KX_MenuBackLayer::OnActivate() {
    // Cleared before the test, so a flag left from an earlier menu world does not survive into a
    // pause page either.
    s_bCutsceneStarted = false;
    if (!ShouldShowCutsceneBackground()) {
        return true;
    }
    // Messaging that is already running is kept as it is.
    if (Tavik_Network::s_pxMessagePool == nullptr) {
        // The menu world's entities and its cutscene talk through messages like a level's: a local
        // server with its own client.
        Tavik_Network::Initialise(false, true, KX_Server::MessageHandler, KX_Client::MessageHandler, kLocalPlayers,
                                  kMaxPlayers, kMaxMachines, nullptr);
    }
    if (Tavik_Environment_System::s_pxCurrentEnvironment != nullptr) {
        // Every way into the front end unloads the level it leaves; should one not, loading on top of it
        // would make every entity of the menu world twice.
        KX_Core::UnloadLevel();
    }
    // The name goes into a global buffer, so what DefaultFileToLoad is given outlasts this call.
    Tavik_PrintfToBfr(g_szFileToLoad, "%s", sizeof g_szFileToLoad, true,
                      Platform_GetMenuEnvName(KX_Menus::s_bLoadingCreditsEnvironment));
    KX_LoadEnvironment::DefaultFileToLoad = g_szFileToLoad;
    m_bEnvironmentLoaded = KX_LoadEnvironment::Load();
    // On failure the animation system and camera are left alone, and the false flag keeps Update
    // from stepping a world that is not there.
    if (!m_bEnvironmentLoaded) {
        return false;
    }
    KX_Animation_System::Initialise();
    Tavik_Camera::SetNumberOfCameras(1);
    // The defaults and the field of view go to camera 0, whichever camera a split-screen game left current.
    Tavik_Camera::SetCurrentCamera(0);
    // The defaults come first, so that the reset cannot undo the field of view set after it.
    Tavik_Camera::SetToDefaults();
    Tavik_Camera::SetHorizontalFieldOfView(kCameraFieldOfView, kCameraAreaAspect);
    return Tavik_MenuLayer::OnActivate();
}

void KX_MenuBackLayer::StartMenuCutscene() {
    if (!ShouldShowCutsceneBackground()) {
        return;
    }
    Tavik_Msg_CutsceneProfileRequest request;
    request.m_uCutsceneHash = Tavik_GetHashID("menu_1");
    // The request is sent only if the loaded environment has the cutscene, so this lookup needs
    // OnActivate to have run.
    if (Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(request.m_uCutsceneHash) != nullptr) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(kStartCutsceneMessage,
                                                                    Tavik_Msg_CutsceneProfileRequest::kDataSize, 0,
                                                                    nullptr);
        if (message != nullptr && Tavik_MessageData::Write(request, *message)) {
            message->m_uDestination = kToServer;
            message->m_uSource = kMessageSource;
            Tavik_Network::Send(message, true, true);
        }
        s_bCutsceneStarted = true;
    } else if (KX_Menus::s_bLoadingCreditsEnvironment) {
        // The credits environment may lack the cutscene; the flag is set all the same, because
        // Render would otherwise draw the blank background instead of it.
        s_bCutsceneStarted = true;
    }
}

bool KX_MenuBackLayer::Update() {
    // Does not wait for the cutscene flag, so the world is already being stepped while Render
    // still shows the blank background.
    if (ShouldShowCutsceneBackground() && m_bEnvironmentLoaded) {
        Tavik_Environment_System::Update();
        Tavik_Cutscene_System::Update();
        Tavik_Entity_System::Update();
        Tavik_SpecialFX_System::Update();
        Tavik_Module_System::Update(nullptr, nullptr);
    }
    return Tavik_MenuLayer::Update();
}

// Has three outcomes: the menu world, a full blank background in the front end, or a half-strength
// one with blur over the game.
bool KX_MenuBackLayer::Render() {
    if (s_bCutsceneStarted && ShouldShowCutsceneBackground() &&
        Tavik_Environment_System::s_pxCurrentEnvironment != nullptr) {
        if (m_bEnvironmentLoaded) {
            // Wireframe and mirroring are global render settings, so they are reset here to keep
            // values left by the game out of the menu picture.
            Tavik_Debugging::Wireframe = false;
            if (Tavik_Render::CurrentStates.m_bWireFrame) {
                Tavik_Render::CurrentStates.SetWireFrameMode(false);
            }
            Tavik_Module_System::UseModLinks = true;
            Tavik_Render::s_bRenderMirrored = false;
            // Drawn from back to front: sky, world, entities and effects, then the flat effects on
            // top.
            Tavik_Skybox::Render();
            Tavik_Module_System::Render();
            KX_Entity_System::Render();
            Tavik_SpecialFX_System::Render();
            Tavik_SpecialFX_System::Render2DEffects();
            Tavik_SpecialFX_System::RenderHUDEffects();
            Tavik_Render::Platform_AllowFullScreenRendering();
        }
        return true;
    }
    if (KX_Core::s_eGameState == KX_Core::GAME_STATE_FRONTEND) {
        KX_Menus::DrawBlankBackground(1.0f);
        return true;
    }
    // Under the pause pages the game darkens and blurs as the page fades in.
    KX_Menus::DrawBlankBackground(0.5f * m_fAlpha);
    // Goes through all cameras, so each split-screen view is blurred.
    for (int32_t camera = 0; camera < Tavik_Camera::s_iNumberOfCameras; ++camera) {
        KX_SFX_Blur::UpdateScopeBlur(static_cast<uint32_t>(camera), m_fTransitionProgress, false);
    }
    return true;
}

// The flag and the blurs are cleared in both modes, the rest only for the menu world. The
// environment itself is not unloaded here; if it is still current at the next activation,
// OnActivate unloads it first.
bool KX_MenuBackLayer::OnDeactivate() {
    s_bCutsceneStarted = false;
    KX_SFX_Blur::DisableAllBlurs();
    if (!ShouldShowCutsceneBackground()) {
        return true;
    }
    Tavik_Skybox::Reset();
    KX_Animation_System::Shutdown();
    m_bEnvironmentLoaded = false;
    return Tavik_MenuLayer::OnDeactivate();
}
