// The split-screen player count page: one to four local players, each count usable only while that many
// controllers are active (re-read every frame, so plugging one in enables its row at once). A choice
// sets up a local server on the first map and opens the lobby.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_MP_SS_PlayersMenu : public KX_StdMenu {
public:
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr uint32_t kNumItems = 4;
    static constexpr int32_t kItemStrings[kNumItems] = {366, 320, 321, 322};

    KX_MP_SS_PlayersMenu();
    ~KX_MP_SS_PlayersMenu() override;

    bool OnActivate() override;
    bool Update() override;
    // The number of players (1 to 4).
    bool DoItemAction(uint32_t players) override;

    KX_MenuOption m_axOptions[kNumItems];
    // Active controllers at the last update; 0 after activation so the first update sets the rows.
    uint32_t m_uLastActiveControllers = 0;
};
