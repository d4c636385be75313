/*
 * Lists the cutscenes the main profile has reached and plays the one chosen. Each list item
 * carries its index in g_xCinematics as the action parameter, not its place in the list, so
 * DoItemAction finds the right entry even when rows were skipped. The list box lives from
 * OnActivate to OnDeactivate, with the destructor as a fallback.
 */
#include "game/menus/KX_CinematicsMenu.h"

#include <new>

#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_MiniCredits_Menu.h"

// Rows appear on the page in this order. The last number is the level IsReached tests; it may
// repeat or skip a value, as from 8 to 10.
const KX_Cinematic g_xCinematics[KX_CinematicsMenu::kNumCinematics] = {
    {"prologue", 977, 0}, {"CS_01_I", 978, 0},  {"CS_01_M", 979, 1},  {"CS_01_O", 980, 1},  {"CS_02_O", 1017, 2},
    {"CS_03_I", 981, 2},  {"CS_03_O", 982, 3},  {"CS_04_I", 983, 3},  {"CS_04_O", 984, 4},  {"CS_05_O", 985, 5},
    {"CS_06_O", 986, 6},  {"CS_07_M", 987, 7},  {"CS_07_O", 988, 7},  {"CS_08_I", 989, 7},  {"CS_08_O", 990, 8},
    {"CS_09_O", 1000, 8}, {"CS_10_I", 991, 10}, {"CS_10_O", 1018, 10}, {"CS_11_O", 1019, 11}, {"CS_12_O", 992, 12},
    {"CS_13_O", 993, 13},
};

namespace {
// 0.325 plus half the 0.35 width is 0.5, which centres the list across the page.
constexpr Tavik_Vector_2 kListPosition{0.325f, 0.25f};
constexpr Tavik_Vector_2 kListExtent{0.35f, 0.4f};
constexpr float kRowSpacing = 0.04f;
constexpr uint32_t kListFlags = 0x7;  // inner frame, selectable, scroll bar
constexpr const char* kVideoFolder = "cutscene";
}  // namespace

KX_CinematicsMenu::KX_CinematicsMenu() : KX_StdMenuBase(KX_MENUPAGE_CINEMATICS, nullptr, true) {}

KX_CinematicsMenu::~KX_CinematicsMenu() {
    delete m_pxListBox;
    m_pxListBox = nullptr;
}

bool KX_CinematicsMenu::IsReached(uint32_t row, int32_t highestLevel) {
    if (row >= kNumCinematics) {
        return false;
    }
    // Widening to 64 bits keeps the + 1 from overflowing and lets a negative level compare
    // correctly with an unsigned one. A highest level of 2 admits rows up to 3, so CS_04_I is
    // listed and CS_04_O is not; -1 still admits the two rows at 0.
    return static_cast<int64_t>(g_xCinematics[row].m_uRequiredLevel) <= static_cast<int64_t>(highestLevel) + 1;
}

bool KX_CinematicsMenu::OnActivate() {
    m_xTitle.SetText(Tavik_LocalisedText::GetString(kTitleString));
    m_xTitle.SetCentrePos(g_xOptionsTitleTextPosition);
    if (m_pxListBox == nullptr) {
        m_pxListBox = new (std::nothrow) KX_MenuElement_ListBox(this);
    }
    if (m_pxListBox == nullptr) {
        return false;
    }
    KX_MenuElement_ListBox& list = *m_pxListBox;
    // A box left by an activation that was not followed by OnDeactivate is reused, so its old
    // items must go.
    list.Clear();
    list.SetPositionAndExtent(kListPosition, kListExtent);
    const float width = 1.0f;
    list.SetColumns(1, &width);
    list.SetItemSpacing(kRowSpacing);
    list.m_uFlags = kListFlags;

    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        // The box stays allocated on this path, for the next activation to reuse or the destructor
        // to free.
        return false;
    }
    for (uint32_t row = 0; row < kNumCinematics; ++row) {
        if (!IsReached(row, profile->m_iHighestLevelCompleted)) {
            continue;
        }
        KX_List_Item* const item = list.AddItem(true);
        if (item == nullptr) {
            // Rows added so far are kept when an item cannot be had.
            break;
        }
        item->SetColumnText(0, Tavik_LocalisedText::GetString(g_xCinematics[row].m_iTitleString), false);
        Tavik_MenuAction action{};
        action.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        action.m_uParameter = row;
        item->SetAction(action);
    }
    if (list.GetNumberOfItems() > 0) {
        list.SetSelectedItem(0);
    }

    const bool result = KX_StdMenuBase::OnActivate();
    if (m_pxFrame != nullptr) {
        // Moving left by 0.125 and widening by twice that keeps the frame's centre in place. The
        // back button is given the frame only after this.
        m_pxFrame->SetPositionAndExtent({g_xMainMenuFramePosition.x - 0.125f, g_xMainMenuFramePosition.y},
                                        {g_xMainMenuFrameExtents.x + 0.25f, g_xMainMenuFrameExtents.y});
    }
    AddBackButton(m_pxBackAction, m_pxFrame);
    SetSelectedItem(m_pxListBox, 0);
    return result;
}

bool KX_CinematicsMenu::OnDeactivate() {
    delete m_pxListBox;
    // Null makes the next OnActivate build a new box and keeps the destructor from deleting this
    // one twice.
    m_pxListBox = nullptr;
    RemoveExtraButtons();
    return KX_StdMenuBase::OnDeactivate();
}

bool KX_CinematicsMenu::DoItemAction(uint32_t row) {
    if (row >= kNumCinematics) {
        return true;
    }
    const KX_Cinematic& cinematic = g_xCinematics[row];
    // Matched by title string, so the entry can move within the table.
    if (cinematic.m_iTitleString == kClosingVideoTitle) {
        // The closing video plays with its own subtitles and caption.
        if (KX_Menus::GetPage(KX_MENUPAGE_MINI_CREDITS) != nullptr) {
            KX_MiniCredits_Menu::PlayGameOutroFMV();
        }
        return true;
    }
    KX_Menus::PlayFMV(cinematic.m_pszVideo, kVideoFolder, true, true);
    return true;
}

bool KX_CinematicsMenu::Render() {
    // Names Tavik_MenuLayer directly, passing over KX_StdMenuBase; the footers are drawn
    // afterwards.
    const bool result = Tavik_MenuLayer::Render();
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, g_xButtonPromptTextPosition,
                     kCentredFooterFormat, true);
    RenderSelectFooter(nullptr);
    return result;
}
