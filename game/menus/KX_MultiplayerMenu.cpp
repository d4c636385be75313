/*
 * Offers the kinds of multiplayer game as rows and acts on the chosen one. The constructor fills
 * m_axOptions, OnActivate hands the rows to the base, and a chosen row's kind comes back as the
 * argument of DoItemAction. Split screen moves on to another page, while the network kinds end in
 * a dialog on this one.
 */
#include "game/menus/KX_MultiplayerMenu.h"

#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"

uint32_t KX_MultiplayerMenu::s_eLastSelection = KX_MultiplayerMenu::KIND_SPLIT_SCREEN;

namespace {
KX_MenuOption MakeItem(int32_t label, uint32_t kind) {
    KX_MenuOption option;
    option.m_iStringId = label;
    option.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    option.m_xAction.m_uParameter = kind;
    return option;
}
}  // namespace

KX_MultiplayerMenu::KX_MultiplayerMenu()
    : KX_StdMenu(KX_MENUPAGE_MULTIPLAYER, nullptr, 0, kTitleString, 0, kMaxVisibleRows) {
    // The rows are filled here because the array is constructed only after the base, which was
    // therefore given none. These two use up kMaxItems, so another row needs a larger array.
    m_axOptions[m_uNumOptions++] = MakeItem(kSplitScreenString, KIND_SPLIT_SCREEN);
    m_axOptions[m_uNumOptions++] = MakeItem(kNetworkGameString, KIND_NETWORK);
    Platform_SetupOptionNames();
}

KX_MultiplayerMenu::~KX_MultiplayerMenu() = default;

bool KX_MultiplayerMenu::OnActivate() {
    SetOptions(m_axOptions, m_uNumOptions);
    KX_Core::Platform_BeginOnline();
    return KX_StdMenu::OnActivate();
}

bool KX_MultiplayerMenu::DoItemAction(uint32_t kind) {
    switch (kind) {
        case KIND_SPLIT_SCREEN:
            s_eLastSelection = KIND_SPLIT_SCREEN;
            // Cleared before the page change, so the pages that follow already see a local game.
            KX_Settings::s_bOnlineGame = false;
            KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_MP_SS_PLAYERS);
            return true;
        case KIND_ONLINE:
        case KIND_NETWORK:
            if (!Platform_IsNetworkAdaptorPresent()) {
                KX_Menus::ShowModalDialog(this, KX_DIALOG_CANCEL, kNoAdaptorDialog, Platform_GetNoAdaptorMessage(),
                                          nullptr);
            }
            return true;
        default:
            return KX_StdMenu::DoItemAction(kind);
    }
}

bool KX_MultiplayerMenu::HandleControllerInput(int32_t deviceIndex) {
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    // Back is handled here and returns true without reaching the base, so the press leads to the
    // main page and is not acted on twice.
    if (device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        KX_Menus::PlayMenuSound(KX_Menus::kSoundBack);
        KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_MAIN);
        return true;
    }
    return KX_StdMenu::HandleControllerInput(deviceIndex);
}
