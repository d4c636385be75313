/*
 * Fills the option rows each time the page opens and turns a chosen row into a page change.
 * OnActivate resets shared fields of KX_Settings and hands the rows to the KX_StdMenu base. Most
 * rows carry a go-to-page action of their own, while single player and multiplayer carry item
 * numbers that DoItemAction receives, so that the game type is set before the page changes. Update
 * and OnDeactivate switch the attract mode flag on and off between them.
 */
#include "game/menus/KX_Menu_Main.h"

#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ConfirmMenu.h"
#include "game/menus/KX_MenuPageID.h"
#include "game/menus/KX_Menus.h"

namespace {

constexpr int32_t kTitleString = 593;
constexpr uint32_t kListFlags = KX_STDMENU_NO_BACK;
constexpr uint32_t kMaxVisibleRows = 7;

constexpr int32_t kStringSinglePlayer = 56;
constexpr int32_t kStringMultiplayer = 57;
constexpr int32_t kStringOptions = 58;
constexpr int32_t kStringProfiles = 68;
constexpr int32_t kStringExtras = 535;
constexpr int32_t kConfirmQuestionString = 48;
constexpr int32_t kConfirmSecondString = 896;

constexpr int32_t kStoryGame = 0;
constexpr int32_t kMultiplayerGame = 1;

// A row is labelled by a string id or by a literal text: the debug row passes id 0 with a text,
// the others an id and a null text. The pointer is stored as it is, so the text must outlive the
// row, as a literal does.
KX_MenuOption MakeOption(uint32_t type, uint32_t parameter, int32_t stringId, const char16_t* text = nullptr) {
    KX_MenuOption option;
    option.m_xAction.m_uType = type;
    option.m_xAction.m_uParameter = parameter;
    option.m_iStringId = stringId;
    option.m_pwszText = text;
    return option;
}

bool GotoPage(int32_t pageId, Tavik_MenuLayer* caller) {
    Tavik_MenuAction action;
    action.m_uType = KX_MENUACTION_GOTO_PAGE;
    action.m_uParameter = static_cast<uint32_t>(pageId);
    return Tavik_MenuSystem::HandleMessage(&action, caller);
}

}  // namespace

// The base gets no options here because m_axOptions belongs to this class and is not constructed
// yet; OnActivate supplies them.
KX_Menu_Main::KX_Menu_Main() : KX_StdMenu(KX_MENUPAGE_MAIN, nullptr, 0, -1, kListFlags, kMaxVisibleRows) {
    // The main menu never goes back.
    m_pxBackAction = &m_xDoNothingAction;
}

KX_Menu_Main::~KX_Menu_Main() = default;

bool KX_Menu_Main::OnActivate() {
    KX_Settings::SetNumberOfLocalPlayers(1);
    KX_Settings::s_bUseExternalNetwork = false;
    SetTitle(kTitleString);

    // Restarting the count refills the array from its first slot on each activation. With both
    // conditional rows present there are six rows, exactly kMaxOptions, so one more row needs a
    // larger array.
    m_uNumOptions = 0;
    if (KX_Menus::Platform_AllowDebugMenus()) {
        m_axOptions[m_uNumOptions++] =
            MakeOption(KX_MENUACTION_GOTO_PAGE, KX_MENUPAGE_DBG_LEVEL_SELECT, 0, u"DBG level select");
    }
    m_axOptions[m_uNumOptions++] = MakeOption(TAVIK_MENUACTION_ITEM_ACTION, MAIN_ITEM_SINGLE_PLAYER, kStringSinglePlayer);
    m_axOptions[m_uNumOptions++] = MakeOption(TAVIK_MENUACTION_ITEM_ACTION, MAIN_ITEM_MULTIPLAYER, kStringMultiplayer);
    m_axOptions[m_uNumOptions++] = MakeOption(KX_MENUACTION_GOTO_PAGE, KX_MENUPAGE_OPTIONS, kStringOptions);
    if (!KX_ProfileSystem::s_bLoadSaveDisabled) {
        m_axOptions[m_uNumOptions++] = MakeOption(KX_MENUACTION_GOTO_PAGE, KX_MENUPAGE_PROFILES, kStringProfiles);
    }
    m_axOptions[m_uNumOptions++] = MakeOption(KX_MENUACTION_GOTO_PAGE, KX_MENUPAGE_EXTRAS, kStringExtras);
    SetOptions(m_axOptions, m_uNumOptions);
    return KX_StdMenu::OnActivate();
}

bool KX_Menu_Main::OnDeactivate() {
    KX_Menus::s_bEnableAttractMode = false;
    return KX_StdMenu::OnDeactivate();
}

bool KX_Menu_Main::Update() {
    KX_Menus::s_bEnableAttractMode = true;
    const KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    // Asking for the save here means that a change made on another page, such as the read mark a
    // pedia entry tab sets, is stored once this menu updates again.
    if (profile != nullptr && profile->GetIsChanged()) {
        KX_ProfileSystem::Platform_SaveProfile(0, false);
    }
    Platform_Update();
    return KX_StdMenu::Update();
}

bool KX_Menu_Main::DoItemAction(uint32_t item) {
    switch (item) {
        case MAIN_ITEM_MULTIPLAYER:
            KX_Settings::s_eGameType = kMultiplayerGame;
            KX_Settings::s_bOnlineGame = false;
            KX_Core::Platform_BeginOnline();
            return GotoPage(KX_MENUPAGE_MP_SS_PLAYERS, this);
        case MAIN_ITEM_SINGLE_PLAYER:
            KX_Settings::s_bUseExternalNetwork = false;
            KX_Settings::s_bIsServer = true;
            KX_Settings::s_eGameType = kStoryGame;
            return GotoPage(KX_MENUPAGE_SINGLE_PLAYER, this);
        case MAIN_ITEM_CONFIRM: {
            // Static so that the address given to SetData stays valid after this function returns.
            static const Tavik_MenuAction s_xDoNothing{};
            KX_ConfirmMenu::SetData(Tavik_LocalisedText::GetString(kConfirmQuestionString), &s_xDoNothing, false,
                                    Tavik_LocalisedText::GetString(kConfirmSecondString), nullptr);
            return GotoPage(KX_MENUPAGE_CONFIRM, this);
        }
        case MAIN_ITEM_ATTRACT:
            KX_Menus::PlayAttractFMV();
            return true;
        default:
            return false;
    }
}
