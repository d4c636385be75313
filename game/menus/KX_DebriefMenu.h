// The debriefing's statistics page: how the story level went (time, cinematics and encyclopaedia pages
// unlocked, kills, accuracy, damage, salvage) and buttons to go on to the next level or back to the
// main menu. The game core hands it the level's figures as it shuts the level down.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuTab.h"

class KX_MenuElement_ListBox;
class KX_PlayerInfo;

class KX_DebriefMenu : public KX_MenuTab {
public:
    static constexpr uint32_t kLastLevel = 12;
    enum Item : uint32_t { ITEM_MAIN_MENU = 0, ITEM_CONTINUE = 1 };
    static constexpr uint32_t kCinematicsUnlocked[kLastLevel + 1] = {2, 2, 2, 2, 1, 1, 1, 3, 2, 1, 1, 2, 1};

    KX_DebriefMenu();
    ~KX_DebriefMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Render() override;
    bool DoItemAction(uint32_t item) override;
    bool DialogReturn(uint32_t /*dialogId*/, uint32_t /*result*/) override { return true; }
    bool HandleControllerInput(int32_t device) override;

    // Copies the level's figures from a player's record (null: nothing changes).
    static void RecordDataFromPlayerInfo(const KX_PlayerInfo* info);
    // The statistics rows, from the figures.
    void FillListBox();
    // Back to the main menu: the menus close and the level is unloaded.
    bool HandleBack();
    // Console hook when the next level is chosen; nothing on this console.
    void Platform_OnStartButtonPressed() {}

    // The level's figures.
    static float s_fTimeTaken;
    static uint32_t s_uKills;
    static uint32_t s_uHeadshots;
    static uint32_t s_uTankshots;
    static uint32_t s_uKillmoves;
    static uint32_t s_uShotsFired;
    static uint32_t s_uShotsHit;
    static uint32_t s_uDamageTaken;
    static uint32_t s_uDamageDelivered;
    static uint32_t s_uSalvageCollected;
    static uint32_t s_uTotalSalvage;
    // Set by the game core as a story level completes.
    static uint32_t s_uPreviousTotalSalvageInProfile;
    static bool s_bJustCompletedGameForTheFirstTime;

    Tavik_MenuAction m_axItemActions[2]{};
    uint32_t m_uNumButtons = 0;
    uint32_t m_uLevelShown = 0;
    KX_MenuElement_ListBox* m_pxListBox = nullptr;
};
