// The difficulty page: easy, normal and (once unlocked) hard; choosing one stores it in the main
// profile and starts the story game from its first level.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_DifficultyMenu : public KX_StdMenu {
public:
    static constexpr int32_t kTitleString = 105;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr uint32_t kNumItems = 3;
    // Strings of difficulties 0, 1 and 2.
    static constexpr int32_t kFirstDifficultyString = 102;

    KX_DifficultyMenu();
    ~KX_DifficultyMenu() override;

    bool OnActivate() override;
    // item is the difficulty 0..2.
    bool DoItemAction(uint32_t item) override;

    KX_MenuOption m_axItems[kNumItems];
};
