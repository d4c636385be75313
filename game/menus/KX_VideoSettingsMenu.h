// The video settings page: the picture level, hints, blood, trails and the split-screen layout, edited
// as copies of the main profile's values and stored back when the page is left.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

constexpr uint32_t kSettingTextLength = 32;

// The value texts of the video page's flags, shared with other pages that show them.
extern char16_t g_wszHintsString[kSettingTextLength];
extern char16_t g_wszGoreString[kSettingTextLength];
extern char16_t g_wszTrailString[kSettingTextLength];
extern char16_t g_wszSplitString[kSettingTextLength];

class KX_VideoSettingsMenu : public KX_StdMenu {
public:
    static constexpr uint32_t kNumOptions = 5;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr int32_t kTitleString = 87;
    static constexpr uint32_t kMaxLevel = 7;
    static constexpr int32_t kFooterString = 594;

    KX_VideoSettingsMenu();
    ~KX_VideoSettingsMenu() override;

    bool OnActivate() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    // Stores the edited values in the main profile and applies them; false without a profile.
    bool AcceptSettings() override;
    bool RejectSettings() override;

    void UpdateValueTexts();

    // The stored level float (0.3..1.0) as a step 0..7, clamped; and back.
    static uint32_t LevelToStep(float level);
    static float StepToLevel(uint32_t step);

    uint32_t m_uLevel = kMaxLevel;
    uint32_t m_uHints = 1;
    uint32_t m_uBlood = 1;
    uint32_t m_uTrails = 1;
    uint32_t m_uSplit = 0;
    char16_t m_wszLevelText[kSettingTextLength] = {};
    KX_MenuOption m_axOptions[kNumOptions];
};
