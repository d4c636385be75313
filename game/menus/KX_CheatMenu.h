// The cheat page: switches for the cheats the main profile has unlocked. It edits a working copy of the
// game's cheat flags and writes all of them back when the player leaves after a change. Opened from the
// front end with the level-select cheat unlocked, its first row goes on to the level-select page.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/core/KX_CheatSystem.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

// One cheat the page can list, with the localised string that names it.
struct KX_CheatData {
    int32_t m_eCheat;
    int32_t m_iLabelStringId;
};

class KX_CheatMenu : public KX_StdMenu {
public:
    static constexpr uint32_t kNumCheatData = 6;
    static constexpr uint32_t kNumCheats = KX_CheatSystem::NUM_CHEATS;
    static constexpr int32_t kTitleString = 55;
    static constexpr uint32_t kMaxVisibleRows = 11;
    static constexpr int32_t kLevelSelectString = 36;
    static constexpr int32_t kFooterString = 594;
    static constexpr float kOptionTextWidth = 0.48714286f;

    KX_CheatMenu();
    ~KX_CheatMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    bool AcceptSettings() override;
    // The switches' column is as wide as the page's fixed text width, whatever the labels measure.
    void RecalculateTextWidth() override { m_fTextWidth = kOptionTextWidth; }

    // The cheat's localised name; null for a cheat the page does not list, or when the loaded language
    // data lacks the string.
    static const char16_t* GetCheatName(int32_t cheat);
    // Every switch's action: marks the page changed.
    static bool CheatStatusChanged(Tavik_MenuLayer* layer, uint32_t cheat);
    // The back action: writes the switches back after a change, then goes back.
    static bool Finished(Tavik_MenuLayer* layer, uint32_t parameter);

    // Console half; nothing on this console.
    static void Platform_UpdateCheatStatus() {}
    static void Platform_CheatStatusChanged(int32_t /*cheat*/) {}

    static bool s_abCheatStatus[kNumCheats];
    static KX_MenuOption s_axCheatOptions[kNumCheats];
    static const Tavik_MenuAction s_xBackAction;
};

// The cheats the page lists, in page order.
extern const KX_CheatData axCHEAT_DATA[KX_CheatMenu::kNumCheatData];
