// The story game-over pages (the player died, the level failed): restart from the last checkpoint,
// restart the level, or quit. While one is up the pause pages cannot be left for play; only a restart
// or quitting leaves it. Confirmation and acceptance are the pause page's.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_GameOverScreen : public KX_StdMenu {
public:
    static constexpr int32_t kDeathTitleString = 67;
    static constexpr int32_t kFailedTitleString = 683;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr uint32_t kMaxOptions = 3;
    static constexpr int32_t kRestartLevelQuestionString = 890;

    enum Item : uint32_t { ITEM_RESTART_CHECKPOINT = 0, ITEM_RESTART_LEVEL = 1 };

    KX_GameOverScreen(KX_MenuPageID pageId, int32_t titleStringId);
    ~KX_GameOverScreen() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t item) override;
    bool HandleControllerInput(int32_t device) override;
    bool AcceptSettings() override;
    bool RejectSettings() override;
    bool DialogReturn(uint32_t dialogId, uint32_t answer) override;

    KX_MenuOption m_axOptions[kMaxOptions];
    uint32_t m_uNumOptions = 0;
};
