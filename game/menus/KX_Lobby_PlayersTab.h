// The lobby's players tab: every player of the game (and those who left), with the selected player's
// character, underslung weapon and statistics below the list.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_LobbyTab.h"

class KX_MenuElement_PlayerList;
class KX_PlayerInfo;

class KX_Lobby_PlayersTab : public KX_LobbyTab {
public:
    // No title of its own is given for it: the player column's header names it.
    static constexpr int32_t kTitleString = 306;
    static constexpr uint32_t kDetailLines = 5;
    // Per line: left label, left value (0 the character, else a counter), right label, right value
    // (0 the underslung type, else a counter).
    struct DetailLine {
        int32_t m_iLeftLabel;
        uint32_t m_uLeftCounter;
        int32_t m_iRightLabel;
        uint32_t m_uRightCounter;
    };
    static constexpr DetailLine kDetails[kDetailLines] = {
        {626, 0, 443, 0}, {627, 1, 628, 4}, {629, 2, 630, 3}, {631, 5, 632, 6}, {633, 7, 634, 11}};

    KX_Lobby_PlayersTab();
    ~KX_Lobby_PlayersTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Render() override;

    // The record whose details are shown: the selected player's (playing, else departed); without one,
    // outside lobby states 0 and 8, the first row's. Null when there is none.
    const KX_PlayerInfo* GetShownRecord();
    // One value text of the details: line 0's are the character's name and the underslung type.
    static void WriteDetail(const KX_PlayerInfo& record, uint32_t line, bool right, char16_t* text, uint32_t capacity);

    void Platform_RenderLobbyFooter() {}

    KX_MenuElement_PlayerList* m_pxPlayerList = nullptr;
};
