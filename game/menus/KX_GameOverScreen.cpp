/*
 * Offers two or three ways out of a failed game and routes most of the work through the pause
 * page's code. OnActivate rebuilds the option list, DoItemAction runs the two restart items, and
 * quitting goes straight to a pause page function. A level restart that needs confirming comes
 * back through AcceptSettings or RejectSettings. KX_Menus::s_bNoUnpauseOrObjectives is set on
 * activation and cleared on deactivation or acceptance.
 */
#include "game/menus/KX_GameOverScreen.h"

#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_LoadAndSave.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_PauseMenu.h"
#include "game/menus/KX_WarningMenu.h"

namespace {
constexpr int32_t kStoryGame = 0;
}  // namespace

KX_GameOverScreen::KX_GameOverScreen(KX_MenuPageID pageId, int32_t titleStringId)
    : KX_StdMenu(pageId, nullptr, 0, titleStringId, KX_STDMENU_NO_BACK, kMaxVisibleRows) {}

// The base was given a pointer into m_axOptions, which is destroyed before the base is, so the
// pointer is dropped here first.
KX_GameOverScreen::~KX_GameOverScreen() { SetOptions(nullptr, 0); }

bool KX_GameOverScreen::OnActivate() {
    for (KX_MenuOption& option : m_axOptions) {
        option = KX_MenuOption{};
    }
    uint32_t count = 0;
    // The checkpoint item is listed only when it would differ from a level restart. It then takes
    // row 0 and pushes the others down, giving three options instead of two.
    if (KX_Settings::s_eGameType == kStoryGame && !KX_LoadAndSave::s_bCheckPointIsLevelStart) {
        KX_MenuOption& checkpoint = m_axOptions[count++];
        checkpoint.m_iStringId = KX_PauseMenu::kRestartCheckpointString;
        checkpoint.m_xAction = {.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = ITEM_RESTART_CHECKPOINT};
    }
    KX_MenuOption& restart = m_axOptions[count++];
    restart.m_iStringId = KX_PauseMenu::kRestartLevelString;
    restart.m_xAction = {.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = ITEM_RESTART_LEVEL};
    KX_MenuOption& quit = m_axOptions[count++];
    quit.m_iStringId = KX_PauseMenu::kQuitString;
    quit.m_xAction = {.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
                      .m_pfnLayerFunction = &KX_PauseMenu::HandleConfirmItemSelection,
                      .m_uParameter = KX_PauseMenu::CONFIRM_QUIT};
    m_uNumOptions = count;
    SetOptions(m_axOptions, m_uNumOptions);
    KX_Menus::s_bNoUnpauseOrObjectives = true;
    return KX_StdMenu::OnActivate();
}

bool KX_GameOverScreen::OnDeactivate() {
    KX_Menus::s_bNoUnpauseOrObjectives = false;
    return KX_StdMenu::OnDeactivate();
}

bool KX_GameOverScreen::DoItemAction(uint32_t item) {
    switch (item) {
        case ITEM_RESTART_CHECKPOINT:
            KX_Game_Core::StartFade(1, 3);
            return true;
        case ITEM_RESTART_LEVEL: {
            // Set before either path below, because StaticAcceptSetting takes no argument that
            // says which choice was accepted.
            KX_PauseMenu::s_uConfirmMenuItem = KX_PauseMenu::CONFIRM_RESTART_LEVEL;
            // Restarting throws away a reached checkpoint (or the other players' game): ask first.
            if (KX_Settings::s_eGameType != kStoryGame || !KX_LoadAndSave::s_bCheckPointIsLevelStart) {
                const Tavik_MenuAction noAction{};
                KX_ConfirmMenu::SetData(Tavik_LocalisedText::GetString(KX_PauseMenu::kConfirmTitleString), &noAction,
                                        false, Tavik_LocalisedText::GetString(kRestartLevelQuestionString), nullptr);
                KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_CONFIRM);
                return true;
            }
            return KX_PauseMenu::StaticAcceptSetting();
        }
        default:
            return false;
    }
}

bool KX_GameOverScreen::HandleControllerInput(int32_t device) {
    // Input is swallowed while a warning is up, so the items of this page do not react beneath it.
    if (KX_WarningMenu::s_bActive) {
        return true;
    }
    return KX_StdMenu::HandleControllerInput(device);
}

bool KX_GameOverScreen::AcceptSettings() {
    KX_Menus::s_bNoUnpauseOrObjectives = false;
    return KX_PauseMenu::StaticAcceptSetting();
}

bool KX_GameOverScreen::RejectSettings() {
    // The back action is addressed to the confirm page, not to this page, which is built with no
    // back of its own.
    return Tavik_MenuSystem::HandleMessage(&KX_Menus::s_xBackAction, KX_Menus::GetPage(KX_MENUPAGE_CONFIRM));
}

// Only answer 1 starts the fade; other answers are consumed without further effect.
bool KX_GameOverScreen::DialogReturn(uint32_t /*dialogId*/, uint32_t answer) {
    if (answer == 1) {
        KX_Game_Core::StartFade(1, 2);
    }
    return true;
}
