#include "game/menus/KX_MenuBackLayer.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Camera.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Core.h"
#include "game/fx/KX_SFX_Blur.h"
#include "game/menus/KX_Menu_DbgSkipProfile.h"
#include "game/menus/KX_Menus.h"

namespace {
constexpr uint32_t kToServer = 0;
const Tavik_Bounding_Rectangle kBackRect{0.06f, 0.067f, 0.94f, 0.99f};
}  // namespace

bool KX_MenuBackLayer::s_bCutsceneStarted = false;

KX_MenuBackLayer::KX_MenuBackLayer() { KX_Menus::RegisterPage(KX_MENUPAGE_MENU_BACK, this); }

KX_MenuBackLayer::~KX_MenuBackLayer() { KX_Menus::UnregisterPage(this); }

const char* KX_MenuBackLayer::Platform_GetMenuEnvName(bool credits) {
    return credits ? "envs\\menu_2b.wii" : "envs\\menu_lab.wii";
}

const Tavik_Bounding_Rectangle* KX_MenuBackLayer::GetBackRect() { return &kBackRect; }

bool KX_MenuBackLayer::ShouldShowCutsceneBackground() {
    if (KX_Menus::Platform_AllowDebugMenus() && KX_Menu_DbgSkipProfile::s_eSkipSetting == 1) {
        return false;
    }
    if (KX_Core::s_eGameState != KX_Core::GAME_STATE_INGAME) {
        return true;
    }
    return KX_Core::s_ePendingGameState != KX_Core::GAME_STATE_INGAME && !KX_Connection::QuitToLobbyRequested();
}

void KX_MenuBackLayer::StartMenuCutscene() {
    if (!ShouldShowCutsceneBackground()) {
        return;
    }
    const uint32_t nameHash = Tavik_GetHashID("menu_1");
    if (Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(nameHash) != nullptr) {
        Tavik_Message* const message = Tavik_Network::CreateMessage(kStartCutsceneMessage, 4, 0, nullptr);
        if (message != nullptr && message->HasData(4)) {
            // Engine message data is big-endian on the wire, like every other field.
            message->m_pData[0] = static_cast<uint8_t>(nameHash >> 24);
            message->m_pData[1] = static_cast<uint8_t>(nameHash >> 16);
            message->m_pData[2] = static_cast<uint8_t>(nameHash >> 8);
            message->m_pData[3] = static_cast<uint8_t>(nameHash);
            message->m_uDestination = kToServer;
            message->m_uSource = kMessageSource;
            Tavik_Network::Send(message, true, true);
        }
        s_bCutsceneStarted = true;
    } else if (KX_Menus::s_bLoadingCreditsEnvironment) {
        s_bCutsceneStarted = true;
    }
}

bool KX_MenuBackLayer::Render() {
    if (KX_Core::s_eGameState == KX_Core::GAME_STATE_FRONTEND) {
        KX_Menus::DrawBlankBackground(1.0f);
        return true;
    }
    // Under the pause pages the game darkens and blurs as the page fades in.
    KX_Menus::DrawBlankBackground(0.5f * m_fAlpha);
    for (int32_t camera = 0; camera < Tavik_Camera::s_iNumberOfCameras; ++camera) {
        KX_SFX_Blur::UpdateScopeBlur(static_cast<uint32_t>(camera), m_fTransitionProgress, false);
    }
    return true;
}

bool KX_MenuBackLayer::OnDeactivate() {
    s_bCutsceneStarted = false;
    KX_SFX_Blur::DisableAllBlurs();
    return Tavik_MenuLayer::OnDeactivate();
}
