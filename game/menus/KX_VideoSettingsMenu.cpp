/*
 * Edits five display settings of player profile 0 through a list of rows. OnActivate copies the
 * profile into unsigned members, the rows work on those members through pointers, and DoItemAction
 * notes a change and rewrites the value texts. The profile's fields stay untouched until
 * AcceptSettings writes all five back; RejectSettings leaves them as they were.
 */
#include "game/menus/KX_VideoSettingsMenu.h"

#include "engine/core/Tavik_Round.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuStyle.h"

// Text buffers handed to the on/off rows and refilled by UpdateValueTexts. They are globals, so
// all instances of the menu share them; the level's text is a member instead.
char16_t g_wszHintsString[kSettingTextLength] = {};
char16_t g_wszGoreString[kSettingTextLength] = {};
char16_t g_wszTrailString[kSettingTextLength] = {};
char16_t g_wszSplitString[kSettingTextLength] = {};

namespace {

// The items and the parameter each one's action hands to DoItemAction.
enum VideoAction : uint32_t {
    // These values identify actions, not rows: there is no 1, and hints (3) is listed above blood
    // (2). Code handling an action must use these names, never the row index.
    ACTION_LEVEL = 0,
    ACTION_BLOOD = 2,
    ACTION_HINTS = 3,
    ACTION_TRAILS = 4,
    ACTION_SPLIT = 5,
};

constexpr int32_t kLevelString = 80;
constexpr int32_t kHintsString = 640;
constexpr int32_t kBloodString = 83;
constexpr int32_t kTrailsString = 22;
constexpr int32_t kSplitString = 84;
constexpr int32_t kOnString = 641;
constexpr int32_t kOffString = 642;
constexpr int32_t kSplitSetString = 85;
constexpr int32_t kSplitClearString = 86;

// The level is stored as (level + 3) tenths: the lowest step is 30 %.
constexpr int32_t kLevelOffset = 3;
constexpr float kLevelScale = 10.0f;

void CopyText(char16_t* buffer, const char16_t* text) { KX_WriteValueText(buffer, kSettingTextLength, text); }

// The row receives the address of the value, so that variable must outlive the row. The maximum is
// itself a valid value: 1 makes an on/off row.
KX_MenuOption ItemOption(uint32_t action, int32_t label, uint32_t* value, uint32_t maximum, uint32_t flags,
                         const char16_t* valueText) {
    return KX_MenuOption::Numeric({.m_uType = TAVIK_MENUACTION_ITEM_ACTION, .m_uParameter = action}, label, value,
                                  maximum, flags, valueText);
}

}  // namespace

// The base starts with no options because m_axOptions isn't constructed until the base constructor
// has finished; SetOptions supplies them at the end. The options point into this object, so it
// must stay where it is.
KX_VideoSettingsMenu::KX_VideoSettingsMenu()
    : KX_StdMenu(KX_MENUPAGE_VIDEO_SETTINGS, nullptr, 0, kTitleString, KX_STDMENU_SETTINGS_LIST, kMaxVisibleRows) {
    m_axOptions[0] =
        ItemOption(ACTION_LEVEL, kLevelString, &m_uLevel, kMaxLevel, KX_MENUOPTION_FLAG_SLIDER, m_wszLevelText);
    m_axOptions[1] = ItemOption(ACTION_HINTS, kHintsString, &m_uHints, 1, KX_MENUOPTION_FLAG_WRAP, g_wszHintsString);
    m_axOptions[2] = ItemOption(ACTION_BLOOD, kBloodString, &m_uBlood, 1, KX_MENUOPTION_FLAG_WRAP, g_wszGoreString);
    m_axOptions[3] =
        ItemOption(ACTION_TRAILS, kTrailsString, &m_uTrails, 1, KX_MENUOPTION_FLAG_WRAP, g_wszTrailString);
    m_axOptions[4] = ItemOption(ACTION_SPLIT, kSplitString, &m_uSplit, 1, KX_MENUOPTION_FLAG_WRAP, g_wszSplitString);
    SetOptions(m_axOptions, kNumOptions);
}

KX_VideoSettingsMenu::~KX_VideoSettingsMenu() = default;

// Rounds to the nearest tenth, then takes off the offset: 0.25 gives 2.5, rounds to 3 and becomes
// step 0. StepToLevel turns that into 0.3, so accepting an untouched page can still change a
// stored level that lies between steps.
uint32_t KX_VideoSettingsMenu::LevelToStep(float level) {
    // Stored data may hold any float: the step stays on the slider (a level under 0.3 must not wrap to a
    // huge unsigned step).
    const int32_t step = Tavik_RoundHalfAwayFromZero(level * kLevelScale) - kLevelOffset;
    if (step <= 0) {
        return 0;
    }
    return step >= static_cast<int32_t>(kMaxLevel) ? kMaxLevel : static_cast<uint32_t>(step);
}

// Inverse of LevelToStep for steps on the slider: step 0 gives 0.3, step 4 gives 0.7.
float KX_VideoSettingsMenu::StepToLevel(uint32_t step) {
    return static_cast<float>(static_cast<int32_t>(step) + kLevelOffset) / kLevelScale;
}

// Without a profile the members keep their earlier values and the page still opens.
bool KX_VideoSettingsMenu::OnActivate() {
    const KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    if (profile != nullptr) {
        m_uLevel = LevelToStep(profile->m_fHUDBrightness);
        // Only exactly 1 counts as shown, while any nonzero split layout counts as set. A stored
        // hints value of 2 reads as off here and is written back as 0 on accept.
        m_uHints = profile->m_iHintsShown == 1 ? 1 : 0;
        m_uBlood = profile->m_bBloodEnabled ? 1 : 0;
        m_uTrails = profile->m_bTrailShown ? 1 : 0;
        m_uSplit = profile->m_ucSplitScreenLayout != 0 ? 1 : 0;
    }
    SetOptions(m_axOptions, kNumOptions);
    // Needs the members loaded first. The constructor doesn't fill the texts, so without this call
    // the rows would show empty or old ones.
    UpdateValueTexts();
    return KX_StdMenu::OnActivate();
}

bool KX_VideoSettingsMenu::Render() {
    const bool result = KX_StdMenu::Render();
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, g_xSettingsFooterPosition,
                     kCentredFooterFormat, true);
    return result;
}

// The new value isn't passed in: this relies on the row having already stored it in its member.
// All five items need the same handling, since UpdateValueTexts rewrites every text.
bool KX_VideoSettingsMenu::DoItemAction(uint32_t item) {
    switch (item) {
        case ACTION_LEVEL:
        case ACTION_BLOOD:
        case ACTION_HINTS:
        case ACTION_TRAILS:
        case ACTION_SPLIT:
            s_bChanged = true;
            UpdateValueTexts();
            return true;
        default:
            return KX_StdMenu::DoItemAction(item);
    }
}

// Returns false, with nothing stored, when there is no profile.
bool KX_VideoSettingsMenu::AcceptSettings() {
    KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return false;
    }
    const float level = StepToLevel(m_uLevel);
    const bool blood = m_uBlood != 0;
    const bool trails = m_uTrails != 0;
    const uint8_t split = m_uSplit != 0 ? 1 : 0;
    const int32_t hints = m_uHints != 0 ? 1 : 0;
    // Must be worked out before the assignments below, which would make both sides equal. The
    // exact float comparison is sound for a level this page stored earlier, because the same step
    // gives the same float again.
    const bool differs = profile->m_fHUDBrightness != level || profile->m_bBloodEnabled != blood ||
                         profile->m_bTrailShown != trails || profile->m_ucSplitScreenLayout != split ||
                         profile->m_iHintsShown != hints;
    profile->m_fHUDBrightness = level;
    profile->m_bBloodEnabled = blood;
    profile->m_bTrailShown = trails;
    profile->m_ucSplitScreenLayout = split;
    profile->m_iHintsShown = hints;
    // The blood setting also has a static copy in KX_Settings, which must be kept equal to the
    // profile's.
    KX_Settings::s_bBloodEnabled = blood;
    if (differs) {
        profile->SetIsChanged(true);
    }
    // Runs even when nothing differs; only the changed mark depends on the comparison.
    profile->RestoreSettings(0, false);
    return true;
}

// The members keep the rejected values; the next OnActivate reloads them from the profile.
bool KX_VideoSettingsMenu::RejectSettings() {
    KX_PlayerProfile* profile = KX_Settings::GetPlayerProfile(0);
    if (profile == nullptr) {
        return false;
    }
    profile->RestoreSettings(0, false);
    return true;
}

// The percentage comes from the step, not from the profile, so it follows the slider before
// anything is accepted: step 4 gives (4 + 3) * 100 / 10 = 70.
void KX_VideoSettingsMenu::UpdateValueTexts() {
    const double percent = static_cast<double>(static_cast<int32_t>(m_uLevel) + kLevelOffset) * 100.0 / kLevelScale;
    KX_WritePercentText(m_wszLevelText, kSettingTextLength, percent);
    CopyText(g_wszHintsString, Tavik_LocalisedText::GetString(m_uHints != 0 ? kOnString : kOffString));
    CopyText(g_wszGoreString, Tavik_LocalisedText::GetString(m_uBlood != 0 ? kOnString : kOffString));
    CopyText(g_wszTrailString, Tavik_LocalisedText::GetString(m_uTrails != 0 ? kOnString : kOffString));
    CopyText(g_wszSplitString, Tavik_LocalisedText::GetString(m_uSplit != 0 ? kSplitSetString : kSplitClearString));
}
