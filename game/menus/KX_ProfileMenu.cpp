/*
 * Shows a three-row menu for the profile in slot 0 and writes that profile back once it is marked
 * changed. Loading and deleting only set a mode on KX_ProfilePage and send the player there.
 * Renaming stays here: the keyboard edits s_wszTempPlayerName, the row's action calls Rename, and
 * Rename marks the profile, so the next Update stores it. OnActivate must run before a rename,
 * because it fills the buffer with the present name and titles the keyboard page.
 */
#include "game/menus/KX_ProfileMenu.h"

#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_ProfileSystem.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_ConsoleTextEntry.h"
#include "game/menus/KX_Menus.h"
#include "game/menus/KX_ProfilePage.h"

namespace {

constexpr uint32_t kNameExistsDialog = 0;
constexpr const char16_t* kTitleSeparator = u" : ";

// The option keeps a pointer to s_wszTempPlayerName, not the text, so the keyboard row works on
// the same buffer that OnActivate fills and Rename reads.
KX_MenuOption MakeOption(int32_t label, uint32_t item, uint32_t kind) {
    KX_MenuOption option;
    option.m_iStringId = label;
    option.m_xAction.m_uType = TAVIK_MENUACTION_ITEM_ACTION;
    option.m_xAction.m_uParameter = item;
    option.m_uKind = kind;
    if (kind == KX_MENUOPTION_TEXT_ENTRY) {
        option.m_pValue = KX_ProfileMenu::s_wszTempPlayerName;
        option.m_uMaximum = KX_PlayerProfile::kNameLength;
    }
    return option;
}

// Appends text at length, never past capacity - 1; always terminated. Returns the new length.
uint32_t Append(char16_t* buffer, uint32_t capacity, uint32_t length, const char16_t* text, uint32_t maximum) {
    // length must be below capacity on entry, since the terminator is written at length even when
    // nothing is added. With capacity 16 and a text of 20 characters, 15 are copied and the
    // terminator lands at index 15. A null text adds nothing.
    for (uint32_t i = 0; text != nullptr && i < maximum && text[i] != 0 && length + 1 < capacity; ++i) {
        buffer[length++] = text[i];
    }
    buffer[length] = 0;
    return length;
}

void CopyName(char16_t* destination, const char16_t* source) {
    const uint32_t length = Append(destination, KX_PlayerProfile::kNameLength, 0, source, KX_PlayerProfile::kNameLength);
    // The rest of the array is cleared so that no tail of a longer earlier name stays behind the
    // terminator.
    for (uint32_t i = length; i < KX_PlayerProfile::kNameLength; ++i) {
        destination[i] = 0;
    }
}

}  // namespace

// Rows are shown as load, rename, delete, while the item numbers are 0, 2, 1. DoItemAction gets
// the number and not the row, so the rows can be reordered freely.
KX_MenuOption KX_ProfileMenu::s_axProfileMenuOptions[KX_ProfileMenu::kNumItems] = {
    MakeOption(94, ITEM_LOAD, KX_MENUOPTION_BUTTON),
    MakeOption(95, ITEM_RENAME, KX_MENUOPTION_TEXT_ENTRY),
    MakeOption(96, ITEM_DELETE, KX_MENUOPTION_BUTTON),
};
char16_t KX_ProfileMenu::s_wszTempPlayerName[KX_PlayerProfile::kNameLength] = {};

KX_ProfileMenu::KX_ProfileMenu()
    : KX_StdMenu(KX_MENUPAGE_PROFILES, s_axProfileMenuOptions, kNumItems, kTitleString, 0, kMaxVisibleRows) {}

KX_ProfileMenu::~KX_ProfileMenu() = default;

void KX_ProfileMenu::RefreshTitle() {
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        SetTitle(kTitleString);
        m_xTitle.SetText(kTitleString);
        return;
    }
    // Built by copying: a name is the player's text and never goes through a format.
    uint32_t length = Append(m_wszTitle, kTitleLength, 0, Tavik_LocalisedText::GetString(kTitleString), kTitleLength);
    length = Append(m_wszTitle, kTitleLength, length, kTitleSeparator, kTitleLength);
    Append(m_wszTitle, kTitleLength, length, profile->GetName(), KX_PlayerProfile::kNameLength);
    // The list's refills must not put the bare title string back.
    SetTitle(-1);
    m_xTitle.SetText(m_wszTitle);
}

bool KX_ProfileMenu::OnActivate() {
    SetOptions(s_axProfileMenuOptions, kNumItems);
    const bool result = KX_StdMenu::OnActivate();
    m_bSaveFailed = false;
    RefreshTitle();
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    if (profile != nullptr) {
        // Without a profile the buffer keeps what it held before.
        CopyName(s_wszTempPlayerName, profile->GetName());
    }
    auto* const keyboard = static_cast<KX_ConsoleTextEntry*>(KX_Menus::GetPage(KX_MENUPAGE_TEXT_ENTRY));
    if (keyboard != nullptr) {
        keyboard->SetTitle(kKeyboardTitleString);
    }
    return result;
}

bool KX_ProfileMenu::Update() {
    const bool result = KX_StdMenu::Update();
    const KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    // One try per change: a store that cannot take the profile is not rewritten every frame.
    if (profile != nullptr && profile->GetIsChanged() && !m_bSaveFailed) {
        // A failed save blocks further tries until Rename or a new activation clears
        // m_bSaveFailed. The changed flag itself is not touched here.
        m_bSaveFailed = !KX_ProfileSystem::Platform_SaveProfile(0, false);
    }
    return result;
}

bool KX_ProfileMenu::DoItemAction(uint32_t item) {
    switch (item) {
        case ITEM_LOAD:
            // Rename leaves old names in this table for the save to look up, so they are all wiped
            // before another profile is chosen.
            for (auto& name : KX_ProfileSystem::s_wszOldProfileName) {
                for (char16_t& character : name) {
                    character = 0;
                }
            }
            // The mode is set before the page is opened: its OnActivate leaves a phase of
            // PHASE_START alone, and the first step then begins this mode.
            KX_ProfilePage::StartMode(KX_ProfilePage::MODE_LOAD, KX_ProfilePage::kLoadTitleString,
                                      &KX_Menus::s_xBackAction);
            KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_PROFILE);
            return true;
        case ITEM_DELETE:
            KX_ProfilePage::StartMode(KX_ProfilePage::MODE_CHOOSE_DELETE, KX_ProfilePage::kDeleteTitleString,
                                      &KX_Menus::s_xBackAction);
            KX_Menus::SendMenuAction(KX_MENUACTION_GOTO_PAGE, this, nullptr, KX_MENUPAGE_PROFILE);
            return true;
        case ITEM_RENAME:
            Rename();
            return true;
        default:
            return KX_StdMenu::DoItemAction(item);
    }
}

void KX_ProfileMenu::Rename() {
    KX_PlayerProfile* const profile = KX_Settings::GetPlayerProfile(0);
    // Whatever the keyboard left, the name ends within its room.
    s_wszTempPlayerName[KX_PlayerProfile::kNameLength - 1] = 0;
    // A profile without a name could never be stored again.
    if (profile == nullptr || s_wszTempPlayerName[0] == 0) {
        return;
    }
    if (KX_ProfileSystem::DoesProfileExistWithName(s_wszTempPlayerName)) {
        KX_Menus::ShowModalDialog(this, KX_DIALOG_OK, kNameExistsDialog,
                                  Tavik_LocalisedText::GetString(kNameExistsString), nullptr);
        return;
    }
    // The save finds the profile's place in the file by its old name.
    const uint32_t selected = KX_ProfilePage::s_uSelectedProfile;
    if (selected < KX_ProfileSystem::kMaxProfiles) {
        // This has to happen before SetName, which replaces the only other copy of the old name.
        CopyName(KX_ProfileSystem::s_wszOldProfileName[selected], profile->GetName());
    }
    profile->SetName(s_wszTempPlayerName);
    profile->m_bChanged = true;
    // Lets Update try again at once, even if the save of an earlier change had failed.
    m_bSaveFailed = false;
    RefreshTitle();
}
