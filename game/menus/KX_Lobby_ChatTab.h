// The lobby's chat tab: a tab page with its title only. This console has no chat, and the lobby does
// not offer the tab.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_LobbyTab.h"

class KX_Lobby_ChatTab : public KX_LobbyTab {
public:
    static constexpr int32_t kTitleString = 601;

    KX_Lobby_ChatTab();
    ~KX_Lobby_ChatTab() override;
};
