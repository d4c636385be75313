// The lobby's main tab: the players of the game, the current map's picture and a summary of the game
// settings. A primary press (not the pointer's) starts the game.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_LobbyTab.h"

class KX_MenuElement_PlayerList;

class KX_Lobby_MainTab : public KX_LobbyTab {
public:
    // No title of its own is given for it: the multiplayer page's title names it.
    static constexpr int32_t kTitleString = 63;
    static constexpr int32_t kMapLabelString = 618;
    static constexpr int32_t kMapNameString = 619;
    static constexpr int32_t kMapTypeString = 919;
    static constexpr int32_t kMirrorString = 50;
    static constexpr int32_t kPlayersString = 311;
    static constexpr int32_t kLivesString = 315;
    static constexpr int32_t kFriendlyFireString = 313;
    static constexpr int32_t kTimeLimitString = 312;
    static constexpr int32_t kMinutesString = 316;
    static constexpr int32_t kNoLimitString = 317;
    static constexpr int32_t kOnString = 641;
    static constexpr int32_t kOffString = 642;
    static constexpr int32_t kFrontEndPromptString = 625;
    static constexpr int32_t kInGamePromptString = 962;
    static constexpr uint32_t kValueLength = 32;

    KX_Lobby_MainTab();
    ~KX_Lobby_MainTab() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Render() override;
    bool HandleControllerInput(int32_t device) override;

    // Console hooks.
    bool Platform_HandleControllerInput(int32_t /*device*/) { return false; }
    void Platform_Render() {}
    void Platform_RenderLobbyFooter() {}

    // The value texts of the settings summary, in table order (map, type, mirror, players, lives,
    // friendly fire, time limit); each fits kValueLength characters.
    static void WriteSummaryValue(uint32_t line, char16_t* text, uint32_t capacity);
    static constexpr uint32_t kSummaryLines = 7;
    static constexpr int32_t kSummaryLabels[kSummaryLines] = {618, 919, 50, 311, 315, 313, 312};

    KX_MenuElement_PlayerList* m_pxPlayerList = nullptr;
};
