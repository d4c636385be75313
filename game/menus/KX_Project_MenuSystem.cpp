// The game's side of the engine menu system's hooks: the game's menu action types.
#include "engine/menu/Tavik_MenuSystem.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_WarningMenu.h"

namespace {

constexpr uint32_t kGameTypeMultiplayer = 1;

void CloseAll() { KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL); }

// Closes, from the top down, every current layer above the target (all of them when the target is not
// current).
void CloseAbove(const Tavik_MenuLayer* target) {
    // The walk stops at the target, which stays open, or at the end of the layers.
    for (uint32_t i = 0;; ++i) {
        Tavik_MenuLayer* layer = Tavik_MenuSystem::GetLayer(i);
        if (layer == nullptr || layer == target) {
            return;
        }
        // Cleared before the close is requested, so no successor is set when the layer transitions
        // out.
        layer->m_pxNextLayer = nullptr;
        layer->RequestTransitionOut();
    }
}

}  // namespace

bool Tavik_MenuSystem::Project_Initialise() { return PlatformProject_Initialise(); }

// True means the action has been dealt with here. False is returned for an unknown type or when a
// needed page or target is missing. Cases that leave the menus close the layers first and then
// record a delayed request for what should follow.
bool Tavik_MenuSystem::Project_HandleMessage(const Tavik_MenuAction& action, Tavik_MenuLayer* caller) {
    switch (action.m_uType) {
        case TAVIK_MENUACTION_BACK:
            // The sound plays even when the step back is then swallowed.
            KX_Menus::PlayMenuSound(KX_Menus::kSoundBack, KX_Menus::s_fMenuSoundVolume);
            // Going back does nothing while the game is starting.
            return KX_Menus::s_uDelayedRequest == KX_Menus::kRequestStartGame;
        case KX_MENUACTION_START_GAME:
            // Any game type other than multiplayer ends the online side before the game starts.
            if (static_cast<uint32_t>(KX_Settings::s_eGameType) != kGameTypeMultiplayer) {
                KX_Core::Platform_EndOnline();
            }
            KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL, caller);
            // From now on TAVIK_MENUACTION_BACK is swallowed, because it tests for this request.
            KX_Menus::SetDelayedRequest(KX_Menus::kRequestStartGame);
            return true;
        case KX_MENUACTION_GOTO_PAGE: {
            Tavik_MenuLayer* page = KX_Menus::GetPage(static_cast<int32_t>(action.m_uParameter));
            if (page == nullptr) {
                return false;
            }
            if (caller != nullptr) {
                // A calling layer is the one navigated from; without a caller the page is pushed
                // instead.
                KX_Menus::SendMenuAction(TAVIK_MENUACTION_GOTO, caller, page);
            } else {
                KX_Menus::SendMenuAction(TAVIK_MENUACTION_PUSH, nullptr, page);
            }
            return true;
        }
        case KX_MENUACTION_CLOSE_MENUS:
            CloseAll();
            return true;
        case KX_MENUACTION_LOAD_CHECKPOINT:
            KX_LoadAndSave::QueueLoad(KX_QUEUED_LOAD_MENU);
            CloseAll();
            return true;
        case KX_MENUACTION_QUIT_TO_FRONTEND:
        case KX_MENUACTION_END_LEVEL:
        case KX_MENUACTION_QUIT:
            CloseAll();
            // The action type itself is passed on as the request, so the values of these three
            // types must also be valid request values.
            KX_Menus::SetDelayedRequest(action.m_uType);
            return true;
        case KX_MENUACTION_RESUME:
            CloseAll();
            // Written directly, so anything SetDelayedRequest does beyond storing the value does
            // not apply to resuming.
            KX_Menus::s_uDelayedRequest = KX_Menus::kRequestResume;
            return true;
        case KX_MENUACTION_QUIT_NOW:
            KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL_NOW);
            KX_Menus::SetDelayedRequest(KX_Menus::kRequestQuit);
            return true;
        case KX_MENUACTION_SET_BACK_PAGE: {
            Tavik_MenuLayer* page = KX_Menus::GetPage(static_cast<int32_t>(action.m_uParameter));
            if (page == nullptr || action.m_pxTarget == nullptr) {
                return false;
            }
            // The parameter names the page that becomes the target's previous layer.
            action.m_pxTarget->m_pxPrevLayer = page;
            return true;
        }
        case KX_MENUACTION_CLOSE_ABOVE:
            // A null target matches no layer, so every layer is closed.
            CloseAbove(action.m_pxTarget);
            return true;
        case KX_MENUACTION_RESTART_LEVEL:
            CloseAll();
            KX_Menus::SetDelayedRequest(KX_Menus::kRequestRestartLevel);
            return true;
        case KX_MENUACTION_CLOSE_LAYER:
            // Without a caller there is nothing to close, yet the action still counts as handled.
            if (caller != nullptr) {
                caller->RequestTransitionOut();
            }
            return true;
        case KX_MENUACTION_ATTRACT: {
            // The background page stays open; should GetPage return null, all layers close.
            Tavik_MenuLayer* background = KX_Menus::GetPage(KX_MENUPAGE_MENU_BACK);
            CloseAbove(background);
            if (KX_WarningMenu::s_bActive) {
                CloseAbove(background);
            }
            KX_Menus::SetDelayedRequest(KX_Menus::kRequestAttract);
            return true;
        }
        default:
            return false;
    }
}

