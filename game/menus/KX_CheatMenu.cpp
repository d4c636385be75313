#include "game/menus/KX_CheatMenu.h"

#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"

namespace {
// The level-select cheat: a row of its own that leaves for the level-select page, never a switch.
constexpr int32_t kLevelSelectCheat = 0;
constexpr uint32_t kLevelSelectItem = 0;
// Where a settings list's option column normally sits, and how the fixed width moves it.
constexpr float kSettingsColumnX = 0.4f;
constexpr float kColumnShift = 0.155f;
}  // namespace

const KX_CheatData axCHEAT_DATA[KX_CheatMenu::kNumCheatData] = {
    {0, 36}, {1, 49}, {3, 51}, {4, 52}, {6, 668}, {7, 944},
};

bool KX_CheatMenu::s_abCheatStatus[kNumCheats] = {};
KX_MenuOption KX_CheatMenu::s_axCheatOptions[kNumCheats];
const Tavik_MenuAction KX_CheatMenu::s_xBackAction{.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
                                                   .m_pfnLayerFunction = &KX_CheatMenu::Finished};

KX_CheatMenu::KX_CheatMenu()
    : KX_StdMenu(KX_MENUPAGE_CHEATS, nullptr, 0, kTitleString, KX_STDMENU_SETTINGS_LIST, kMaxVisibleRows) {
    m_fTextWidth = kOptionTextWidth;
    // The column, as wide as the fixed text width, is centred at 0.4 - 0.155 + half that width, so its
    // labels start at 0.245, clear of the switches' values at 0.74. A settings list places its rows by
    // their left edge measured from the page's left, so the offset is that start less the page's left,
    // not the column's centre.
    m_fXOffset = kSettingsColumnX - kColumnShift - m_xPageRect.m_fLeft;
    // Eleven rows in the default list height would stand 13.5 pixels apart, less than a line of the menu
    // font, each printed over the next: the rows take the other settings pages' pitch, the list centred
    // where the default one is.
    m_fListHeight = kStandardRowPitch * static_cast<float>(kMaxVisibleRows);
    m_pxBackAction = &s_xBackAction;
}

KX_CheatMenu::~KX_CheatMenu() { SetOptions(nullptr, 0); }

const char16_t* KX_CheatMenu::GetCheatName(int32_t cheat) {
    for (const KX_CheatData& row : axCHEAT_DATA) {
        if (row.m_eCheat == cheat) {
            return Tavik_LocalisedText::GetString(row.m_iLabelStringId);
        }
    }
    return nullptr;
}

bool KX_CheatMenu::OnActivate() {
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    uint32_t count = 0;
    for (KX_MenuOption& option : s_axCheatOptions) {
        option = KX_MenuOption{};
    }
    if (profile != nullptr && profile->m_abCheatAvailable[kLevelSelectCheat] && !KX_Game_Core::s_bIsInitialised) {
        KX_MenuOption& levelSelect = s_axCheatOptions[count++];
        levelSelect.m_iStringId = kLevelSelectString;
        levelSelect.m_xAction = {.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = kLevelSelectItem};
    }
    for (uint32_t row = 1; row < kNumCheatData && profile != nullptr; ++row) {
        const int32_t cheat = axCHEAT_DATA[row].m_eCheat;
        if (!KX_CheatSystem::IsCheatAllowed(cheat) || !profile->m_abCheatAvailable[cheat]) {
            continue;
        }
        KX_MenuOption& option = s_axCheatOptions[count++];
        option.m_iStringId = axCHEAT_DATA[row].m_iLabelStringId;
        option.m_uKind = KX_MENUOPTION_TOGGLE;
        option.m_pValue = &s_abCheatStatus[cheat];
        option.m_xAction = {.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION,
                            .m_pfnLayerFunction = &KX_CheatMenu::CheatStatusChanged,
                            .m_uParameter = static_cast<uint32_t>(cheat)};
    }
    Platform_UpdateCheatStatus();
    for (uint32_t cheat = 0; cheat < kNumCheats; ++cheat) {
        s_abCheatStatus[cheat] = KX_CheatSystem::s_abCheatStatus[cheat];
    }
    SetOptions(s_axCheatOptions, count);
    return KX_StdMenu::OnActivate();
}

bool KX_CheatMenu::OnDeactivate() {
    SetOptions(nullptr, 0);
    return KX_StdMenu::OnDeactivate();
}

bool KX_CheatMenu::Render() {
    const bool result = KX_StdMenu::Render();
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, g_xSettingsFooterPosition,
                     kCentredFooterFormat, true);
    return result;
}

bool KX_CheatMenu::DoItemAction(uint32_t /*item*/) {
    AcceptSettings();
    return KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_SP_LEVEL);
}

bool KX_CheatMenu::AcceptSettings() {
    for (uint32_t cheat = 0; cheat < kNumCheats; ++cheat) {
        KX_CheatSystem::s_abCheatStatus[cheat] = s_abCheatStatus[cheat];
        Platform_CheatStatusChanged(static_cast<int32_t>(cheat));
    }
    return true;
}

bool KX_CheatMenu::CheatStatusChanged(Tavik_MenuLayer* /*layer*/, uint32_t /*cheat*/) {
    KX_StdMenuBase::s_bChanged = true;
    return true;
}

bool KX_CheatMenu::Finished(Tavik_MenuLayer* layer, uint32_t /*parameter*/) {
    auto* const page = static_cast<KX_CheatMenu*>(KX_Menus::GetPage(KX_MENUPAGE_CHEATS));
    if (KX_StdMenuBase::s_bChanged && page != nullptr) {
        page->AcceptSettings();
    }
    Tavik_MenuSystem::HandleMessage(&KX_Menus::s_xBackAction, layer);
    return true;
}
