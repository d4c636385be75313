// The controls settings page: one local player's look sensitivity and dead zone on both axes, crouch
// mode, zoom inversion and vertical look inversion, edited in statics copied from that player's profile
// and stored back when the page is left (it is built to accept on back).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class Tavik_MenuLayer;

constexpr uint32_t kPlayerSettingTextLength = 32;

// The value texts (horizontal first where there are two).
extern char16_t g_wszSensitivityString[2][kPlayerSettingTextLength];
extern char16_t g_wszDeadZoneString[2][kPlayerSettingTextLength];
extern char16_t g_wszCrouchString[kPlayerSettingTextLength];
extern char16_t g_wszInvertZoomString[kPlayerSettingTextLength];
extern char16_t g_wszYInvertString[kPlayerSettingTextLength];
extern char16_t g_wszLRInvertString[kPlayerSettingTextLength];
extern char16_t g_wszVibrationString[kPlayerSettingTextLength];
extern char16_t g_wszCoverString[kPlayerSettingTextLength];
extern char16_t g_wszLookspringString[kPlayerSettingTextLength];

class KX_PlayerSettingsMenu : public KX_StdMenu {
public:
    static constexpr uint32_t kNumItems = 9;
    static constexpr uint32_t kMaxVisibleRows = 9;
    static constexpr int32_t kTitleString = 27;
    static constexpr int32_t kFooterString = 594;
    static constexpr uint32_t kMaxSensitivityStep = 55;
    static constexpr uint32_t kMaxDeadZoneStep = 12;
    // A step is a twentieth; steps start at these many twentieths.
    static constexpr int32_t kSensitivityStepOffset = 5;
    static constexpr int32_t kDeadZoneStepOffset = 4;

    KX_PlayerSettingsMenu();
    ~KX_PlayerSettingsMenu() override;

    bool OnActivate() override;
    bool Render() override;
    // Stores the edits in the edited player's profile and sets the player's rumble; always true.
    bool AcceptSettings() override;

    // The item callbacks; each runs after its value changed.
    static bool UpdateSensitivitySetting(Tavik_MenuLayer* layer, uint32_t axis);
    static bool UpdateDeadZoneSetting(Tavik_MenuLayer* layer, uint32_t axis);
    static bool UpdateCrouchSettings();
    static bool UpdateInvertZoomSetting(Tavik_MenuLayer* layer, uint32_t parameter);
    static bool UpdateYInvertSettings();

    // Rewrites every value text from the statics.
    static void UpdateAllTexts();
    static void UpdateFlagTexts();

    // A stored float as a step: value x 20 rounded, minus the offset, clamped to 0..maximum.
    static uint32_t FloatToStep(float value, int32_t offset, uint32_t maximum);
    static float StepToFloat(uint32_t step, int32_t offset);

    // The local player whose profile is edited.
    static uint32_t s_uCurrentPlayerNumber;

    static uint32_t s_uHorizSensitivity;
    static uint32_t s_uVertSensitivity;
    static uint32_t s_uHorizDeadZone;
    static uint32_t s_uVertDeadZone;
    static int32_t s_iCrouchMode;
    static uint32_t s_uInvertZoom;
    static int32_t s_iUpDownInverted;
    static int32_t s_iLeftRightInverted;
    static bool s_bUpDownAbsolute;
    static bool s_bWalkInverted;
    static bool s_bStrafeInverted;
    static int32_t s_iVibrationEnabled;
    static int32_t s_iCoverMode;
    static int32_t s_iLookspringEnabled;

    static KX_MenuOption s_axPlayerSettingsMenuItems[kNumItems];
};
