// The main menu: single player, multiplayer, options, profiles (when profiles are stored) and extras.
// It never goes back, runs the attract timer while it is up and stores the first profile when it has
// changed.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_Menu_Main : public KX_StdMenu {
public:
    static constexpr uint32_t kMaxOptions = 6;

    // Item actions of the page's options.
    enum MAIN_MENU_ITEM : uint32_t {
        MAIN_ITEM_MULTIPLAYER = 0,
        MAIN_ITEM_SINGLE_PLAYER = 1,
        MAIN_ITEM_CONFIRM = 2,
        MAIN_ITEM_ATTRACT = 3,
    };

    KX_Menu_Main();
    ~KX_Menu_Main() override;

    bool Update() override;
    bool OnActivate() override;
    bool OnDeactivate() override;
    bool DoItemAction(uint32_t item) override;

    // Console half: nothing on this console.
    void Platform_Update() {}

    Tavik_MenuAction m_xDoNothingAction{};
    KX_MenuOption m_axOptions[kMaxOptions];
    uint32_t m_uNumOptions = 0;
};
