// The multiplayer lobby page: a tabbed page over the console's lobby object, where a split-screen game
// is set up and started and where the players come back after each round. It watches the lobby's
// state (message boxes while joining, starting or left), and it alone asks the lobby to initialise,
// enter, leave, shut down and start.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/menu/Tavik_MenuAction.h"
#include "game/menus/KX_TabbedMenu.h"

class KX_LobbyMenu : public KX_TabbedMenu {
public:
    // Bits of s_xFlags.
    static constexpr uint32_t kFlagLeaving = 0x40;       // also set alone by the connection as it disconnects
    static constexpr uint32_t kFlagRootPage = 0x20;      // opened with no page behind it
    static constexpr uint32_t kFlagClearTabsBack = 0x10; // leave by clearing the tabs and going back
    // Item actions of the tabs' start and leave buttons.
    static constexpr uint32_t kItemStart = 101;
    static constexpr uint32_t kItemLeave = 104;
    static constexpr int32_t kLeaveReason = 107;
    // Message boxes by lobby state.
    static constexpr int32_t kJoinedString = 365;
    static constexpr int32_t kStartingString = 364;
    static constexpr int32_t kLeftString = 617;
    static constexpr const char* kMapPictureFile = "graphics\\frontend\\mplevel.tvkBE";
    static constexpr const char* kMapPictureFormat = "\\levelshots\\mp%02d.bmp";
    static constexpr uint32_t kNumMapPictures = 5;
    static constexpr uint32_t kMapPictureResetGroup = 1;

    KX_LobbyMenu();
    ~KX_LobbyMenu() override;

    bool OnActivate() override;
    bool OnDeactivate() override;
    bool Update() override;
    bool Render() override;
    bool DoItemAction(uint32_t action) override;
    bool HandleControllerInput(int32_t device) override;
    bool RequestTransitionOut() override;

    // The players tab's select callback.
    static void OnPlayerSelected(uint32_t player, void* userData);
    // The texture index of map picture `map` (0 to 4), -1 when it is not loaded.
    static int32_t GetMapPicture(uint32_t map);

    // Console hooks (nothing on this console; the transition hook allows the transition).
    void Platform_OnActivate() {}
    void Platform_OnDeactivate() {}
    void Platform_Update() {}
    void Platform_Render() {}
    static void Platform_OnPlayerSelected(uint32_t /*player*/, void* /*userData*/) {}
    bool Platform_OnTransitionOut() { return true; }

    Tavik_MenuAction m_xStartAction{};
    Tavik_MenuAction m_xLeaveAction{};
    // The lobby state seen at the last update.
    int32_t m_iLastLobbyState = 0;

    static uint32_t s_xFlags;

private:
    // The reaction of the page to a new lobby state.
    void OnLobbyStateChanged(int32_t state);
    // Leaves the page: by clearing the tabs and going back, or by closing above and showing page 35.
    void GoAway(bool clearTabsThenBack);
    // The layer message boxes go over: the current tab, else this page.
    Tavik_MenuLayer* MessageBoxOwner();
    Tavik_MenuAction m_xCloseAbove{};
    Tavik_MenuAction m_xGotoInitial{};
};
