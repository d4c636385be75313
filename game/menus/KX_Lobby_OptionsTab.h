// The lobby's game options tab: map, mirror world, time limit, lives, friendly fire and number of
// players for the next round. Every change takes effect at once in the rules and settings; closing the
// tab saves the rules into the main profile.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "game/menus/KX_LobbyTab.h"
#include "game/menus/KX_MenuOption.h"

class KX_StdMenuElement_TextButton;

class KX_Lobby_OptionsTab : public KX_LobbyTab {
public:
    static constexpr int32_t kTitleString = 602;
    enum Row : uint32_t {
        ROW_MAP = 0,
        ROW_MAP_TYPE = 1,
        ROW_MIRROR = 2,
        ROW_TIME_LIMIT = 3,
        ROW_LIVES = 4,
        ROW_FRIENDLY_FIRE = 5,
        ROW_PLAYERS = 6,
        kNumRows = 7,
        kMaxRows = 8,  // with the console's own option
    };
    static constexpr int32_t kRowLabels[kNumRows] = {618, 919, 50, 312, 315, 313, 311};
    static constexpr uint32_t kRowMaxima[kNumRows] = {4, 4, 1, 3, 16, 2, 3};
    static constexpr uint32_t kMinLives = 4;
    static constexpr float kRowX = 0.18f;
    static constexpr float kFirstRowY = 0.3f;
    static constexpr float kRowStep = 0.05f;
    static constexpr uint32_t kTextLength = 16;
    static constexpr int32_t kNoFocusFooterString = 872;
    static constexpr int32_t kFocusFooterString = 594;

    KX_Lobby_OptionsTab();
    ~KX_Lobby_OptionsTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    uint32_t GetFlags() override { return 1; }
    void RecreateMenuItems();

    // Console hooks.
    bool Platform_CreatePlatformSpecificOption() { return false; }
    void Platform_Update() {}
    void Platform_SavePlatformSpecificOption() {}

    // Writes the edited values into the rules and settings.
    void ApplyValues();
    // The value texts (and the stronghold and lives corrections).
    void WriteValueTexts();

    uint32_t m_uMap = 0;
    uint32_t m_uMirrorWorld = 0;
    uint32_t m_uTimeLimitStep = 0;
    uint32_t m_uLives = 16;
    uint32_t m_uFriendlyFire = 0;
    uint32_t m_uPlayersLessOne = 0;
    int32_t m_iLastMapType = 0;
    bool m_bConsoleOption = false;
    uint32_t m_uNumOptions = 0;
    KX_MenuOption m_axOptions[kMaxRows];
    KX_StdMenuElement_TextButton* m_apxRows[kMaxRows] = {};
    char16_t m_aawcTexts[kMaxRows][kTextLength] = {};

private:
    void DeleteRows();
    Tavik_Bounding_Rectangle m_xClipRect{0.0f, 0.0f, 1.0f, 1.0f};
};
