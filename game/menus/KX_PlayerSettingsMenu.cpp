/*
 * Runs the settings page of one player on a working copy kept in static members. Activation turns
 * the profile's floats and bools into slider steps and 0/1 words, the rows are tied to those
 * statics and to the text buffers here, and a row's callback rewrites its text after a change. The
 * profile itself is written only by AcceptSettings, which converts the steps back and marks the
 * profile as changed if a value differs. s_uCurrentPlayerNumber selects the profile and has to
 * keep the same value from activation to acceptance, or one player's settings would be stored for
 * another.
 */
#include "game/menus/KX_PlayerSettingsMenu.h"

#include "engine/core/Tavik_Round.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_MenuStyle.h"

// One text for each axis, indexed by Axis. The rows are given the buffers' addresses once, so a
// new text is written in place.
char16_t g_wszSensitivityString[2][kPlayerSettingTextLength] = {};
char16_t g_wszDeadZoneString[2][kPlayerSettingTextLength] = {};
char16_t g_wszCrouchString[kPlayerSettingTextLength] = {};
char16_t g_wszInvertZoomString[kPlayerSettingTextLength] = {};
char16_t g_wszYInvertString[kPlayerSettingTextLength] = {};
// No row built below shows this text or the three after it, but the flag behind each is still
// loaded, turned into text and stored with the rest.
char16_t g_wszLRInvertString[kPlayerSettingTextLength] = {};
char16_t g_wszVibrationString[kPlayerSettingTextLength] = {};
char16_t g_wszCoverString[kPlayerSettingTextLength] = {};
char16_t g_wszLookspringString[kPlayerSettingTextLength] = {};

namespace {

constexpr int32_t kHorizSensitivityString = 16;
constexpr int32_t kVertSensitivityString = 17;
constexpr int32_t kHorizDeadZoneString = 18;
constexpr int32_t kVertDeadZoneString = 19;
constexpr int32_t kCrouchString = 20;
constexpr int32_t kInvertZoomString = 23;
constexpr int32_t kHeadingString = 26;
constexpr int32_t kYInvertString = 13;
constexpr int32_t kOnString = 641;
constexpr int32_t kOffString = 642;
constexpr int32_t kZoomInvertedString = 24;
constexpr int32_t kZoomNormalString = 25;

// Steps are twentieths; the texts show them as percentages.
constexpr float kStepsPerUnit = 20.0f;
// Has to stay 100 / kStepsPerUnit, or the percentage shown and the float stored drift apart. With
// an offset of 5, step 15 shows 100 and is stored as 1.0.
constexpr double kPercentPerStep = 5.0;

// Serves both as the index into the two-element text buffers and as the parameter of the slider
// actions.
enum Axis : uint32_t { AXIS_HORIZONTAL = 0, AXIS_VERTICAL = 1 };

void CopyText(char16_t* buffer, const char16_t* text) { KX_WriteValueText(buffer, kPlayerSettingTextLength, text); }

void WriteOnOff(char16_t* buffer, bool on) {
    CopyText(buffer, Tavik_LocalisedText::GetString(on ? kOnString : kOffString));
}

// The offset is the number of twentieths that step 0 stands for. The step is made signed before
// the sum, so that the addition is not carried out in unsigned arithmetic.
void WritePercent(char16_t* buffer, uint32_t step, int32_t offset) {
    KX_WritePercentText(buffer, kPlayerSettingTextLength,
                        static_cast<double>(static_cast<int32_t>(step) + offset) * kPercentPerStep);
}

// Rewrites both axes whichever one moved, which is why the slider callback can ignore its axis
// parameter.
void WriteSensitivityTexts() {
    WritePercent(g_wszSensitivityString[AXIS_HORIZONTAL], KX_PlayerSettingsMenu::s_uHorizSensitivity,
                 KX_PlayerSettingsMenu::kSensitivityStepOffset);
    WritePercent(g_wszSensitivityString[AXIS_VERTICAL], KX_PlayerSettingsMenu::s_uVertSensitivity,
                 KX_PlayerSettingsMenu::kSensitivityStepOffset);
}

void WriteDeadZoneTexts() {
    WritePercent(g_wszDeadZoneString[AXIS_HORIZONTAL], KX_PlayerSettingsMenu::s_uHorizDeadZone,
                 KX_PlayerSettingsMenu::kDeadZoneStepOffset);
    WritePercent(g_wszDeadZoneString[AXIS_VERTICAL], KX_PlayerSettingsMenu::s_uVertDeadZone,
                 KX_PlayerSettingsMenu::kDeadZoneStepOffset);
}

// The value and its text are handed over by address, so both have to outlive the row; the callers
// pass static members and global buffers.
void SetSlider(KX_MenuOption& option, Tavik_MenuAction::LayerFunction callback, uint32_t axis, int32_t label,
               uint32_t* value, uint32_t maximum, const char16_t* valueText) {
    const Tavik_MenuAction action{
        .m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION, .m_pfnLayerFunction = callback, .m_uParameter = axis};
    option = KX_MenuOption::Numeric(action, label, value, maximum, KX_MENUOPTION_FLAG_SLIDER, valueText);
}

// A 0/1 setting that wraps; the option reads the value as an unsigned word, which a signed one shares.
void SetFlag(KX_MenuOption& option, const Tavik_MenuAction& action, int32_t label, void* value,
             const char16_t* valueText) {
    option = KX_MenuOption::Numeric(action, label, value, 1, KX_MENUOPTION_FLAG_WRAP, valueText);
}

// Fills indexes 0 to 8, so the array needs at least nine elements. Rows 0 to 3 are sliders, 4, 5
// and 8 are flags, and 6 and 7 only divide the list.
void BuildItems(KX_MenuOption* items) {
    SetSlider(items[0], &KX_PlayerSettingsMenu::UpdateSensitivitySetting, AXIS_HORIZONTAL, kHorizSensitivityString,
              &KX_PlayerSettingsMenu::s_uHorizSensitivity, KX_PlayerSettingsMenu::kMaxSensitivityStep,
              g_wszSensitivityString[AXIS_HORIZONTAL]);
    SetSlider(items[1], &KX_PlayerSettingsMenu::UpdateSensitivitySetting, AXIS_VERTICAL, kVertSensitivityString,
              &KX_PlayerSettingsMenu::s_uVertSensitivity, KX_PlayerSettingsMenu::kMaxSensitivityStep,
              g_wszSensitivityString[AXIS_VERTICAL]);
    SetSlider(items[2], &KX_PlayerSettingsMenu::UpdateDeadZoneSetting, AXIS_HORIZONTAL, kHorizDeadZoneString,
              &KX_PlayerSettingsMenu::s_uHorizDeadZone, KX_PlayerSettingsMenu::kMaxDeadZoneStep,
              g_wszDeadZoneString[AXIS_HORIZONTAL]);
    SetSlider(items[3], &KX_PlayerSettingsMenu::UpdateDeadZoneSetting, AXIS_VERTICAL, kVertDeadZoneString,
              &KX_PlayerSettingsMenu::s_uVertDeadZone, KX_PlayerSettingsMenu::kMaxDeadZoneStep,
              g_wszDeadZoneString[AXIS_VERTICAL]);

    // The braces clear the fields that are not set here. The type has to agree with the function
    // pointer that is filled in: a plain function takes no arguments, while a layer function takes
    // the layer and a parameter.
    Tavik_MenuAction crouch{};
    crouch.m_uType = TAVIK_MENUACTION_CALL_FUNCTION;
    crouch.m_pfnFunction = &KX_PlayerSettingsMenu::UpdateCrouchSettings;
    SetFlag(items[4], crouch, kCrouchString, &KX_PlayerSettingsMenu::s_iCrouchMode, g_wszCrouchString);

    Tavik_MenuAction zoom{};
    zoom.m_uType = TAVIK_MENUACTION_CALL_LAYER_FUNCTION;
    zoom.m_pfnLayerFunction = &KX_PlayerSettingsMenu::UpdateInvertZoomSetting;
    SetFlag(items[5], zoom, kInvertZoomString, &KX_PlayerSettingsMenu::s_uInvertZoom, g_wszInvertZoomString);

    // A gap and a heading: no action, so the list passes over them.
    items[6] = KX_MenuOption{};
    items[6].m_pwszText = u"";
    items[7] = KX_MenuOption{};
    items[7].m_iStringId = kHeadingString;

    Tavik_MenuAction yInvert{};
    yInvert.m_uType = TAVIK_MENUACTION_CALL_FUNCTION;
    yInvert.m_pfnFunction = &KX_PlayerSettingsMenu::UpdateYInvertSettings;
    SetFlag(items[8], yInvert, kYInvertString, &KX_PlayerSettingsMenu::s_iUpDownInverted, g_wszYInvertString);
}

// Widens a bool to a whole 0/1 word, because the rows work on words and not on single bytes.
int32_t Flag(bool value) { return value ? 1 : 0; }

}  // namespace

// Index of the profile to edit. A number at or above kMaxLocalPlayers yields no profile, so
// nothing is loaded or stored for it.
uint32_t KX_PlayerSettingsMenu::s_uCurrentPlayerNumber = 0;
// These defaults are slider steps, not the values themselves: with an offset of 5, step 15 is a
// sensitivity of 1.0. They last until an activation finds a profile, and the values loaded then
// stay in place after the page closes.
uint32_t KX_PlayerSettingsMenu::s_uHorizSensitivity = 15;
uint32_t KX_PlayerSettingsMenu::s_uVertSensitivity = 15;
uint32_t KX_PlayerSettingsMenu::s_uHorizDeadZone = 8;
uint32_t KX_PlayerSettingsMenu::s_uVertDeadZone = 8;
int32_t KX_PlayerSettingsMenu::s_iCrouchMode = 1;
uint32_t KX_PlayerSettingsMenu::s_uInvertZoom = 1;
int32_t KX_PlayerSettingsMenu::s_iUpDownInverted = 0;
int32_t KX_PlayerSettingsMenu::s_iLeftRightInverted = 0;
// This flag and the next two have neither a row nor a text. They are copied from the profile on
// activation and back on acceptance, so they come through the page unaltered.
bool KX_PlayerSettingsMenu::s_bUpDownAbsolute = false;
bool KX_PlayerSettingsMenu::s_bWalkInverted = false;
bool KX_PlayerSettingsMenu::s_bStrafeInverted = false;
int32_t KX_PlayerSettingsMenu::s_iVibrationEnabled = 1;
int32_t KX_PlayerSettingsMenu::s_iCoverMode = 1;
int32_t KX_PlayerSettingsMenu::s_iLookspringEnabled = 1;
// Shared by all instances of the page; each constructor fills it again with the same rows.
KX_MenuOption KX_PlayerSettingsMenu::s_axPlayerSettingsMenuItems[kNumItems];

// The base starts with no options, since the rows have to be built before they can be handed over.
KX_PlayerSettingsMenu::KX_PlayerSettingsMenu()
    : KX_StdMenu(KX_MENUPAGE_PLAYER_SETTINGS, nullptr, 0, kTitleString, KX_STDMENU_SETTINGS_LIST, kMaxVisibleRows) {
    // Nine rows: the standard list height fits seven.
    GrowToStandardRowPitch();
    BuildItems(s_axPlayerSettingsMenuItems);
    SetOptions(s_axPlayerSettingsMenuItems, kNumItems);
}

KX_PlayerSettingsMenu::~KX_PlayerSettingsMenu() = default;

// With an offset of 5, 1.0 becomes 20 - 5 = step 15. A value between two twentieths is rounded:
// 0.97 gives 19.4, then 19, hence step 14.
uint32_t KX_PlayerSettingsMenu::FloatToStep(float value, int32_t offset, uint32_t maximum) {
    // The stored float may be anything: below the first step (a sensitivity of 0.1 is step -3) it must
    // not wrap round to a huge unsigned step, nor pass the slider's end above.
    const int32_t step = Tavik_RoundHalfAwayFromZero(value * kStepsPerUnit) - offset;
    if (step <= 0) {
        return 0;
    }
    return static_cast<uint32_t>(step) >= maximum ? maximum : static_cast<uint32_t>(step);
}

// Undoes FloatToStep for values that lie on a twentieth and within the slider's range. A stored
// 0.97 comes back as 19 / 20 = 0.95, so accepting the page counts that as a change even if the
// player touched nothing.
float KX_PlayerSettingsMenu::StepToFloat(uint32_t step, int32_t offset) {
    // A division rather than a product of 0.05, so the result is the float nearest the exact value (the
    // same float a stored 0.6 or 1.0 is), and an unchanged setting compares equal.
    return static_cast<float>(static_cast<int32_t>(step) + offset) / kStepsPerUnit;
}

// Loads the working copy afresh, which drops edits from an earlier visit that were not accepted.
// Without a profile the statics keep the values they had.
bool KX_PlayerSettingsMenu::OnActivate() {
    // The number is checked before it is used to look up a profile.
    const KX_PlayerProfile* profile = s_uCurrentPlayerNumber < KX_Settings::kMaxLocalPlayers
                                          ? KX_Settings::GetPlayerProfile(s_uCurrentPlayerNumber)
                                          : nullptr;
    if (profile != nullptr) {
        s_uHorizSensitivity =
            FloatToStep(profile->m_fHorizontalSensitivity, kSensitivityStepOffset, kMaxSensitivityStep);
        s_uVertSensitivity = FloatToStep(profile->m_fVerticalSensitivity, kSensitivityStepOffset, kMaxSensitivityStep);
        s_uHorizDeadZone = FloatToStep(profile->m_fHorizontalDeadZone, kDeadZoneStepOffset, kMaxDeadZoneStep);
        s_uVertDeadZone = FloatToStep(profile->m_fVerticalDeadZone, kDeadZoneStepOffset, kMaxDeadZoneStep);
        s_iCrouchMode = Flag(profile->m_bCrouchMode);
        s_uInvertZoom = profile->m_bInvertZoom ? 1 : 0;
        s_iUpDownInverted = Flag(profile->m_bUpDownInverted);
        s_iLeftRightInverted = Flag(profile->m_bLeftRightInverted);
        s_bUpDownAbsolute = profile->m_bUpDownAbsolute;
        s_bWalkInverted = profile->m_bWalkInverted;
        s_bStrafeInverted = profile->m_bStrafeInverted;
        s_iVibrationEnabled = Flag(profile->m_bVibration);
        s_iCoverMode = Flag(profile->m_bCoverMode);
        s_iLookspringEnabled = Flag(profile->m_bLookspring);
        // Has to follow the assignments above, because the texts are made from the statics.
        UpdateAllTexts();
    } else {
        UpdateFlagTexts();
    }
    SetOptions(s_axPlayerSettingsMenuItems, kNumItems);
    // Set here before the player has edited anything, so it does not show whether a setting was
    // altered; AcceptSettings compares the values for that.
    s_bChanged = true;
    // Comes last, so that the base page starts with the rows in place and the loaded values behind
    // them.
    return KX_StdMenu::OnActivate();
}

// The footer is drawn after the list, with the page's own alpha, and does not affect the result.
bool KX_PlayerSettingsMenu::Render() {
    const bool result = KX_StdMenu::Render();
    RenderFooterText(Tavik_LocalisedText::GetString(kFooterString), m_fAlpha, g_xSettingsFooterPosition,
                     kCentredFooterFormat, true);
    return result;
}

// Converts the working copy back to the profile's types first, so that comparison and storage use
// the same values. Returns true even when there is no profile to store into.
bool KX_PlayerSettingsMenu::AcceptSettings() {
    KX_PlayerProfile* profile = s_uCurrentPlayerNumber < KX_Settings::kMaxLocalPlayers
                                    ? KX_Settings::GetPlayerProfile(s_uCurrentPlayerNumber)
                                    : nullptr;
    if (profile != nullptr) {
        const float horizSensitivity = StepToFloat(s_uHorizSensitivity, kSensitivityStepOffset);
        const float vertSensitivity = StepToFloat(s_uVertSensitivity, kSensitivityStepOffset);
        const float horizDeadZone = StepToFloat(s_uHorizDeadZone, kDeadZoneStepOffset);
        const float vertDeadZone = StepToFloat(s_uVertDeadZone, kDeadZoneStepOffset);
        const bool crouch = s_iCrouchMode != 0;
        const bool invertZoom = s_uInvertZoom != 0;
        const bool upDown = s_iUpDownInverted != 0;
        const bool leftRight = s_iLeftRightInverted != 0;
        const bool vibration = s_iVibrationEnabled != 0;
        const bool cover = s_iCoverMode != 0;
        const bool lookspring = s_iLookspringEnabled != 0;
        // Has to be worked out before the assignments below, after which both sides would be
        // equal. The floats are compared exactly, which works because an unchanged step converts
        // to the same float each time.
        const bool differs =
            profile->m_fHorizontalSensitivity != horizSensitivity ||
            profile->m_fVerticalSensitivity != vertSensitivity || profile->m_fHorizontalDeadZone != horizDeadZone ||
            profile->m_fVerticalDeadZone != vertDeadZone || profile->m_bCrouchMode != crouch ||
            profile->m_bInvertZoom != invertZoom || profile->m_bUpDownInverted != upDown ||
            profile->m_bLeftRightInverted != leftRight || profile->m_bUpDownAbsolute != s_bUpDownAbsolute ||
            profile->m_bWalkInverted != s_bWalkInverted || profile->m_bStrafeInverted != s_bStrafeInverted ||
            profile->m_bVibration != vibration || profile->m_bCoverMode != cover ||
            profile->m_bLookspring != lookspring;
        profile->m_fHorizontalSensitivity = horizSensitivity;
        profile->m_fVerticalSensitivity = vertSensitivity;
        profile->m_fHorizontalDeadZone = horizDeadZone;
        profile->m_fVerticalDeadZone = vertDeadZone;
        profile->m_bCrouchMode = crouch;
        profile->m_bInvertZoom = invertZoom;
        profile->m_bUpDownInverted = upDown;
        profile->m_bLeftRightInverted = leftRight;
        profile->m_bUpDownAbsolute = s_bUpDownAbsolute;
        profile->m_bWalkInverted = s_bWalkInverted;
        profile->m_bStrafeInverted = s_bStrafeInverted;
        profile->m_bVibration = vibration;
        profile->m_bCoverMode = cover;
        profile->m_bLookspring = lookspring;
        // Only ever sets the mark: a profile already changed elsewhere stays so when nothing
        // differs here.
        if (differs) {
            profile->SetIsChanged(true);
        }
    }
    // Applied on each acceptance, whether or not the flag changed, and taken from the static. A
    // multiplier of 0 turns the rumble off.
    Tavik_Rumble_System::SetPlayerRumbleMultiplier(s_uCurrentPlayerNumber, s_iVibrationEnabled != 0 ? 1.0f : 0.0f);
    return true;
}

// The text is made from the static step, so the row must have stored the new value before this
// runs. The profile is not touched.
bool KX_PlayerSettingsMenu::UpdateSensitivitySetting(Tavik_MenuLayer* /*layer*/, uint32_t /*axis*/) {
    s_bChanged = true;
    WriteSensitivityTexts();
    return true;
}

bool KX_PlayerSettingsMenu::UpdateDeadZoneSetting(Tavik_MenuLayer* /*layer*/, uint32_t /*axis*/) {
    s_bChanged = true;
    WriteDeadZoneTexts();
    return true;
}

bool KX_PlayerSettingsMenu::UpdateCrouchSettings() {
    WriteOnOff(g_wszCrouchString, s_iCrouchMode != 0);
    s_bChanged = true;
    return true;
}

// Inverted zoom has its own pair of words instead of on and off. UpdateFlagTexts makes the same
// choice, so a change to the wording belongs in both places.
bool KX_PlayerSettingsMenu::UpdateInvertZoomSetting(Tavik_MenuLayer* /*layer*/, uint32_t /*parameter*/) {
    CopyText(g_wszInvertZoomString,
             Tavik_LocalisedText::GetString(s_uInvertZoom != 0 ? kZoomInvertedString : kZoomNormalString));
    s_bChanged = true;
    return true;
}

// Renews only its own row's text; the other flags cannot have changed through this action.
bool KX_PlayerSettingsMenu::UpdateYInvertSettings() {
    WriteOnOff(g_wszYInvertString, s_iUpDownInverted != 0);
    s_bChanged = true;
    return true;
}

// Used once a profile is loaded, when steps and flags may all have new values.
void KX_PlayerSettingsMenu::UpdateAllTexts() {
    WriteSensitivityTexts();
    WriteDeadZoneTexts();
    UpdateFlagTexts();
}

// The buffers hold copies of the localised words, so a change of language shows only after they
// are written again, as happens on activation.
void KX_PlayerSettingsMenu::UpdateFlagTexts() {
    WriteOnOff(g_wszCrouchString, s_iCrouchMode != 0);
    CopyText(g_wszInvertZoomString,
             Tavik_LocalisedText::GetString(s_uInvertZoom != 0 ? kZoomInvertedString : kZoomNormalString));
    WriteOnOff(g_wszYInvertString, s_iUpDownInverted != 0);
    // From here on the texts belong to flags without a row on this page, so no callback here
    // renews them.
    WriteOnOff(g_wszLRInvertString, s_iLeftRightInverted != 0);
    WriteOnOff(g_wszVibrationString, s_iVibrationEnabled != 0);
    WriteOnOff(g_wszCoverString, s_iCoverMode != 0);
    WriteOnOff(g_wszLookspringString, s_iLookspringEnabled != 0);
}
