/*
 * Shows the figures of the level just played and leads on to the next level or the main menu.
 * RecordDataFromPlayerInfo fills static figures before the page opens; OnActivate notes the level,
 * has FillListBox turn the figures into rows and sets up the buttons, and OnDeactivate zeroes the
 * figures and frees the list. A button's action comes back through DoItemAction with its item
 * number, and the back key reaches HandleBack, the same way out as the main menu button.
 */
#include "game/menus/KX_DebriefMenu.h"

#include <new>

#include "engine/core/Tavik_PrintfToBfr.h"
#include "engine/core/Tavik_Round.h"
#include "engine/menu/Tavik_MenuInputDevice.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuElement_Frame.h"
#include "game/menus/KX_MenuElement_ListBox.h"
#include "game/menus/KX_MenuStyle.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_PediaData.h"
#include "game/menus/KX_StdMenuElement_TextButton.h"
#include "game/menus/KX_WarningMenu.h"

namespace {
constexpr int32_t kTitleString = 466;
constexpr int32_t kTabTitleString = 467;
constexpr int32_t kFirstCompletionString = 1014;
constexpr int32_t kMainMenuString = 593;
constexpr int32_t kContinueString = 64;
constexpr int32_t kFooterString = 479;
constexpr float kRowSpacing = 0.038f;
constexpr int32_t kLastLevelFooterString = 534;
constexpr int32_t kShutdownReasonQuit = 107;
constexpr uint32_t kValueLength = 32;
constexpr uint32_t kTimeLength = 20;
constexpr uint32_t kRowColour = 0x40777777u;
constexpr uint32_t kLabelFormat = 0x1C3;
constexpr uint32_t kValueFormat = 0x1C9;

void SaveMainProfile() { KX_ProfileSystem::Platform_SaveProfile(0, false); }
}  // namespace

// Static, so that the figures can be recorded without a page object. OnDeactivate clears them all
// but the profile's previous salvage total and the first-completion flag.
float KX_DebriefMenu::s_fTimeTaken = 0.0f;
uint32_t KX_DebriefMenu::s_uKills = 0;
uint32_t KX_DebriefMenu::s_uHeadshots = 0;
uint32_t KX_DebriefMenu::s_uTankshots = 0;
uint32_t KX_DebriefMenu::s_uKillmoves = 0;
uint32_t KX_DebriefMenu::s_uShotsFired = 0;
uint32_t KX_DebriefMenu::s_uShotsHit = 0;
uint32_t KX_DebriefMenu::s_uDamageTaken = 0;
uint32_t KX_DebriefMenu::s_uDamageDelivered = 0;
uint32_t KX_DebriefMenu::s_uSalvageCollected = 0;
uint32_t KX_DebriefMenu::s_uTotalSalvage = 0;
uint32_t KX_DebriefMenu::s_uPreviousTotalSalvageInProfile = 0;
bool KX_DebriefMenu::s_bJustCompletedGameForTheFirstTime = false;

KX_DebriefMenu::KX_DebriefMenu() : KX_MenuTab(KX_MENUPAGE_DEBRIEF, KX_MENUPAGE_DEBRIEF_BASE) {
    // Each action carries its own index, which DoItemAction receives as the item, so the order has
    // to match the Item enum.
    for (uint32_t item = 0; item < 2; ++item) {
        m_axItemActions[item].m_uType = TAVIK_MENUACTION_ITEM_ACTION;
        m_axItemActions[item].m_uParameter = item;
    }
}

KX_DebriefMenu::~KX_DebriefMenu() {
    // OnDeactivate deletes the list too and nulls the pointer, so after a normal close this
    // deletes null, which does nothing.
    delete m_pxListBox;
    m_pxListBox = nullptr;
}

void KX_DebriefMenu::RecordDataFromPlayerInfo(const KX_PlayerInfo* info) {
    if (info == nullptr) {
        return;
    }
    // The time and the level's total salvage come from KX_GameStats, the rest from the player's
    // record, so both must still hold the level's values when this is called.
    s_fTimeTaken = KX_GameStats::s_fTimeTaken;
    s_uKills = info->m_uKills;
    s_uHeadshots = info->m_uHeadshots;
    s_uTankshots = info->m_uTankShots;
    s_uKillmoves = info->m_uKillMoves;
    s_uShotsFired = info->m_uShotsFired;
    s_uShotsHit = info->m_uShotsHit;
    s_uDamageTaken = info->m_uDamageTaken;
    s_uDamageDelivered = info->m_uDamageDealt;
    s_uSalvageCollected = info->m_uSalvageCollected;
    s_uTotalSalvage = KX_GameStats::s_uTotalSalvage;
}

// Rebuilds the list from nothing, so it may be called again. Columns 1 and 2 hold label and value;
// columns 0 and 3 are left empty as narrow margins.
void KX_DebriefMenu::FillListBox() {
    if (m_pxListBox == nullptr) {
        return;
    }
    KX_MenuElement_ListBox& list = *m_pxListBox;
    list.Clear();
    const float widths[] = {0.1f, 2.0f, 1.0f, 0.1f};
    list.SetColumns(4, widths);
    // The list starts right under the tab strip, its rows a little closer than a list's usual 0.04
    // (still a blank line's worth apart), so that its fifteen rows end above the footer and the footer
    // above the buttons.
    list.SetPositionAndExtent({0.12f, 0.17f}, {0.76f, 0.63f});
    list.SetItemSpacing(kRowSpacing);
    list.m_uFlags = 0;
    list.SetBackgroundColours(kRowColour, kRowColour);
    list.SetColumnTextFormat(1, kLabelFormat);
    list.SetColumnTextFormat(2, kValueFormat);

    // A negative label gives an empty one, which makes the blank lines between groups. When no
    // item can be added the row is left out and the rest go on.
    auto row = [&list](int32_t label, const char16_t* value) {
        KX_List_Item* const item = list.AddItem(true);
        if (item == nullptr) {
            return;
        }
        item->SetColumnText(1, label >= 0 ? Tavik_LocalisedText::GetString(label) : u"", false);
        // Most values are built in local buffers that are gone once this method returns, while the
        // list stays; here the last argument differs from the label's.
        item->SetColumnText(2, value != nullptr ? value : u"", true);
    };
    auto number = [&row](int32_t label, uint32_t value) {
        char16_t text[kValueLength];
        Tavik_PrintfToBfr(text, u"%d", kValueLength, true, static_cast<int32_t>(value));
        row(label, text);
    };

    // Held to 12 only for the table of cinematics, which has entries 0 to 12; the page counts
    // below use the level as it is.
    const uint32_t level = m_uLevelShown <= kLastLevel ? m_uLevelShown : kLastLevel;
    // A negative time, or one that is not a number, fails the comparison and counts as 0. A time
    // of 754.6 seconds is cut to 754 and shown as 12m 34s.
    const int32_t seconds = Tavik_TruncateToInt32(s_fTimeTaken > 0.0f ? s_fTimeTaken : 0.0f);
    char16_t time[kTimeLength];
    Tavik_PrintfToBfr(time, u"%dm %ds", kTimeLength, true, seconds / 60, seconds % 60);
    row(483, time);
    number(702, kCinematicsUnlocked[level]);
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile != nullptr) {
        // The pages gained are those open now, with this level and the profile's salvage, less
        // those open one level earlier with the salvage held before. With 20 now and 14 before the
        // row shows 6. Level 0 asks for level -1 as its earlier state.
        const uint32_t now = KX_PediaData::GetTotalUnlockedPages(static_cast<int32_t>(m_uLevelShown),
                                                                 profile->m_uTotalSalvage);
        const uint32_t before = KX_PediaData::GetTotalUnlockedPages(static_cast<int32_t>(m_uLevelShown) - 1,
                                                                    s_uPreviousTotalSalvageInProfile);
        // The values are unsigned, so without the test a lower count now would wrap round to a
        // huge number.
        number(703, now > before ? now - before : 0);
    } else {
        row(703, u"");
    }
    row(-1, u"");
    number(468, s_uKills);
    number(704, s_uHeadshots);
    number(705, s_uTankshots);
    number(471, s_uKillmoves);
    number(478, s_uShotsFired);
    // No shots means no accuracy row, which also avoids dividing by zero. With 30 hits out of 120
    // shots the row shows 25%.
    if (s_uShotsFired != 0) {
        char16_t accuracy[kValueLength];
        const float percent = 100.0f * static_cast<float>(s_uShotsHit) / static_cast<float>(s_uShotsFired);
        Tavik_PrintfToBfr(accuracy, u"%2.0f%%", kValueLength, true, static_cast<double>(percent));
        row(706, accuracy);
    }
    number(707, s_uDamageTaken);
    number(708, s_uDamageDelivered);
    row(-1, u"");
    number(477, s_uSalvageCollected);
    number(709, s_uTotalSalvage);
    // The rows are only for reading; the selection belongs to the buttons.
    list.SetSelectable(false);
}

bool KX_DebriefMenu::OnActivate() {
    m_xTitle.SetText(Tavik_LocalisedText::GetString(kTitleString));
    m_xTitle.SetCentrePos(g_xTabbedMenuTitleTextPosition);
    // Kept for as long as the page is up, because choosing to continue raises s_uLevel while the
    // page may still be drawn.
    m_uLevelShown = KX_Settings::s_uLevel;
    if (m_pxListBox == nullptr) {
        m_pxListBox = new (std::nothrow) KX_MenuElement_ListBox(this);
    }
    FillListBox();
    const bool result = KX_MenuTab::OnActivate();
    if (m_pxFrame != nullptr) {
        m_pxFrame->SetPositionAndExtent(g_xTabbedMenuFramePosition, g_xTabbedMenuFrameExtents);
    }
    // Cleared after the base class's activation; HandleControllerInput deals with the back key
    // itself.
    m_pxBackAction = nullptr;
    const char16_t* const tabTitle = Tavik_LocalisedText::GetString(kTabTitleString);
    m_pwszTabTitle = tabTitle != nullptr ? tabTitle : u"";

    const bool lastLevel = m_uLevelShown == kLastLevel;
    if (lastLevel && s_bJustCompletedGameForTheFirstTime) {
        KX_Menus::ShowModalDialog(this, KX_DIALOG_OK, 0, Tavik_LocalisedText::GetString(kFirstCompletionString),
                                  nullptr);
        // Cleared as the dialog goes up, so the message is not repeated when the page is opened
        // again.
        s_bJustCompletedGameForTheFirstTime = false;
    }
    // The last level has nothing to continue to, so it gets one button in the middle at 0.5; other
    // levels get two, at 0.3 and 0.7. The count guards against creating them twice.
    if (m_uNumButtons == 0 && CreateExtraButtons(lastLevel ? 1 : 2)) {
        m_uNumButtons = lastLevel ? 1 : 2;
        SetupExtraButton(0, Tavik_LocalisedText::GetString(kMainMenuString), &m_axItemActions[ITEM_MAIN_MENU],
                         {lastLevel ? 0.5f : 0.3f, 0.88f}, true);
        if (!lastLevel) {
            SetupExtraButton(1, Tavik_LocalisedText::GetString(kContinueString), &m_axItemActions[ITEM_CONTINUE],
                             {0.7f, 0.88f}, true);
        }
    }
    // Continue is selected at first, or the main menu button when it is the only one.
    SetSelectedItem(GetExtraButton(lastLevel ? 0 : 1), 0);
    return result;
}

// The figures last for one showing, so they have to be recorded again before the next. With the
// button count back at 0, the next activation can build a different number of buttons.
bool KX_DebriefMenu::OnDeactivate() {
    s_fTimeTaken = 0.0f;
    s_uKills = 0;
    s_uHeadshots = 0;
    s_uTankshots = 0;
    s_uKillmoves = 0;
    s_uShotsFired = 0;
    s_uShotsHit = 0;
    s_uDamageTaken = 0;
    s_uDamageDelivered = 0;
    s_uSalvageCollected = 0;
    s_uTotalSalvage = 0;
    RemoveExtraButtons();
    m_uNumButtons = 0;
    delete m_pxListBox;
    m_pxListBox = nullptr;
    return KX_MenuTab::OnDeactivate();
}

bool KX_DebriefMenu::Render() {
    // Calls the layer's Render directly rather than KX_MenuTab's, then adds the footer with the
    // page's own alpha.
    const bool result = Tavik_MenuLayer::Render();
    RenderFooterText(Tavik_LocalisedText::GetString(m_uLevelShown == kLastLevel ? kLastLevelFooterString
                                                                                 : kFooterString),
                     m_fAlpha, g_xTabbedMenuFooterPosition, kCentredFooterFormat, true);
    return result;
}

bool KX_DebriefMenu::DoItemAction(uint32_t item) {
    if (KX_Menus::GetPage(KX_MENUPAGE_DEBRIEF) == nullptr) {
        return false;
    }
    if (item == ITEM_CONTINUE) {
        Platform_OnStartButtonPressed();
        // The level moves on before the save and the start action, so after level 3 both happen
        // with s_uLevel at 4. The last level offers no such button, which keeps this from counting
        // past 12.
        ++KX_Settings::s_uLevel;
        SaveMainProfile();
        KX_Menus::SendMenuAction(KX_MENUACTION_START_GAME, this);
        return true;
    }
    if (item == ITEM_MAIN_MENU) {
        return HandleBack();
    }
    return KX_MenuTab::DoItemAction(item);
}

bool KX_DebriefMenu::HandleBack() {
    KX_Menus::ClearAll();
    KX_Game_Core::ResetLevelStatus();
    // With the credits' environment loaded, only its flag is dropped; otherwise the connection is
    // shut down and the profile saved as well. Both ways end by asking for the unload to the front
    // end and closing the menus.
    if (KX_Menus::s_bLoadingCreditsEnvironment) {
        KX_Menus::s_bLoadingCreditsEnvironment = false;
        KX_Menus::SetDelayedRequest(KX_Menus::kRequestUnloadToFrontEnd);
        KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL, this);
    } else {
        KX_Connection::Shutdown(kShutdownReasonQuit);
        KX_Menus::SetDelayedRequest(KX_Menus::kRequestUnloadToFrontEnd);
        SaveMainProfile();
        KX_Menus::SendMenuAction(TAVIK_MENUACTION_CLOSE_ALL, this);
    }
    return true;
}

bool KX_DebriefMenu::HandleControllerInput(int32_t deviceIndex) {
    // A dialog up over the page has the input.
    if (KX_WarningMenu::s_bActive) {
        // Reporting the input as handled keeps the back key and the buttons from acting beneath
        // the dialog.
        return true;
    }
    Tavik_MenuInputDevice* const device = Tavik_MenuSystem::GetInputDevice(deviceIndex);
    if (device != nullptr && device->IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED)) {
        HandleBack();
        return true;
    }
    return KX_MenuTab::HandleControllerInput(deviceIndex);
}
