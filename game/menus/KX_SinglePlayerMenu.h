// The single-player page: a new game, continuing the main profile's campaign, and the cheat page. A
// continue that waits for a profile load starts the game once the page is active again.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_PlayerProfile;

class KX_SinglePlayerMenu : public KX_StdMenu {
public:
    static constexpr int32_t kTitleString = 38;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr uint32_t kNumItems = 3;
    static constexpr int32_t kNewGameString = 34;
    static constexpr int32_t kContinueString = 355;
    static constexpr int32_t kCheatsString = 37;
    // The question before a new game replaces a campaign in progress.
    static constexpr int32_t kNewGameQuestionString = 891;

    enum Item : uint32_t { ITEM_NEW_GAME = 0, ITEM_CONTINUE = 1 };
    enum PendingStart : int32_t {
        PENDING_NONE = 0,
        PENDING_WAIT_FOR_LOAD = 1,  // a profile load must report before the start
        PENDING_START_GAME = 2,     // the next update sends the start-game action
    };

    KX_SinglePlayerMenu();
    ~KX_SinglePlayerMenu() override;

    bool OnActivate() override;
    bool DoItemAction(uint32_t item) override;
    bool DialogReturn(uint32_t dialogId, uint32_t result) override;
    bool HandleControllerInput(int32_t device) override;
    bool Update() override;

    // Whether the profile's campaign can be continued: a stored checkpoint, or a current level 1..12.
    static bool CanContinue(const KX_PlayerProfile* profile);
    // Whether starting a new game would replace the profile's campaign (and so asks first).
    static bool HasCampaignInProgress(const KX_PlayerProfile* profile);
    // Reads the main profile's stored game into the checkpoint block. The block is emptied first; the
    // game is taken only when the load reported 0..kCheckpointBlockSize bytes, and
    // s_bLoadGameAtLevelStart follows whether it was taken. True when taken.
    static bool LoadStoredGameIntoCheckpoint(KX_PlayerProfile* profile);
    // Takes bytesRead bytes of a finished game load into the emptied checkpoint block, with the same
    // size test; a negative or oversized count takes nothing and clears s_bLoadGameAtLevelStart.
    static bool TakeLoadedGame(const uint8_t* data, int32_t bytesRead);

    KX_MenuOption m_axItems[kNumItems];
    uint32_t m_uNumItems = 0;
    int32_t m_ePendingStart = PENDING_NONE;
};
