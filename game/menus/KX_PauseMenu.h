// The pause page: the list page over play that returns to the game, restarts the level or from the last
// checkpoint, leads to the cheat, options and (multiplayer) score pages, ends a multiplayer game and
// quits. Every choice with consequences is asked on the confirm page; the code that carries an accepted
// choice out is shared with the game-over pages.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_PauseMenu : public KX_StdMenu {
public:
    static constexpr int32_t kTitleString = 41;
    static constexpr uint32_t kFlags = KX_STDMENU_NO_BACK;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr uint32_t kMaxOptions = 12;

    // The choices waiting for confirmation.
    enum CONFIRM_KIND : uint32_t {
        CONFIRM_RESTART_LEVEL = 0,
        CONFIRM_RESTART_CHECKPOINT = 1,
        CONFIRM_QUIT = 3,
        CONFIRM_END_GAME = 5,
        CONFIRM_NONE = 999,
    };

    // Labels (localised string ids).
    static constexpr int32_t kReturnString = 42;
    static constexpr int32_t kRestartLevelString = 43;
    static constexpr int32_t kRestartCheckpointString = 44;
    static constexpr int32_t kCheatsString = 37;
    static constexpr int32_t kOptionsString = 58;
    static constexpr int32_t kQuitString = 47;
    static constexpr int32_t kEndGameString = 921;
    static constexpr int32_t kScoresString = 318;
    static constexpr int32_t kConfirmTitleString = 48;

    // The game-end message to the server and its reason for a game ended from this page.
    static constexpr uint16_t kGameEndMessage = 0x8014;
    static constexpr uint8_t kEndedFromMenuReason = 4;

    KX_PauseMenu();
    ~KX_PauseMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool HandleControllerInput(int32_t device) override;
    bool DoItemAction(uint32_t item) override;
    bool AcceptSettings() override;
    bool RejectSettings() override;
    bool DialogReturn(uint32_t dialogId, uint32_t answer) override;

    // The function of a confirmed option: fills the confirm page for the kind and opens it.
    static bool HandleConfirmItemSelection(Tavik_MenuLayer* layer, uint32_t kind);
    // Carries out the kind in s_uConfirmMenuItem; the result of the final menu action.
    static bool StaticAcceptSetting();
    // The confirm page's message for a kind in the current game; -1 for none.
    static int32_t GetConfirmTextId(uint32_t kind);

    // Console half.
    static uint32_t Platform_GetMaxExtraPauseMenuItems() { return 0; }
    uint32_t Platform_InsertAdditionalPauseMenuItems(uint32_t /*first*/) { return 0; }
    static bool Platform_StaticAcceptSetting(Tavik_MenuAction* /*action*/) { return false; }
    static const char16_t* Platform_GetScoresItemName();
    bool Platform_DoItemAction(uint32_t /*item*/) { return false; }

    static uint32_t s_uConfirmMenuItem;

    // Room for the standard options and the console's extra ones.
    KX_MenuOption* m_paxPauseOptions = nullptr;
    uint32_t m_uOptionCapacity = 0;
};
