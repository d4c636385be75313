// The multiplayer page: the kind of multiplayer game. Split screen leads to the player count page; the
// network games need an adaptor this console never reports, so they only say so.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "game/menus/KX_MenuOption.h"
#include "game/menus/KX_StdMenu.h"

class KX_MultiplayerMenu : public KX_StdMenu {
public:
    static constexpr int32_t kTitleString = 63;
    static constexpr uint32_t kMaxVisibleRows = 7;
    static constexpr uint32_t kMaxItems = 2;
    static constexpr int32_t kSplitScreenString = 61;
    static constexpr int32_t kNetworkGameString = 319;
    // The one-button dialog that says the adaptor is missing.
    static constexpr uint32_t kNoAdaptorDialog = 3;

    enum GameKind : uint32_t { KIND_SPLIT_SCREEN = 0, KIND_ONLINE = 1, KIND_NETWORK = 2 };

    KX_MultiplayerMenu();
    ~KX_MultiplayerMenu() override;

    bool OnActivate() override;
    bool DoItemAction(uint32_t kind) override;
    bool HandleControllerInput(int32_t device) override;
    bool DialogReturn(uint32_t /*dialogId*/, uint32_t /*result*/) override { return true; }

    // Console hooks.
    void Platform_SetupOptionNames() {}
    static bool Platform_IsNetworkAdaptorPresent() { return false; }
    static const char16_t* Platform_GetNoAdaptorMessage() { return u""; }

    KX_MenuOption m_axOptions[kMaxItems];
    uint32_t m_uNumOptions = 0;

    // The last chosen kind of game (only split screen on this console).
    static uint32_t s_eLastSelection;
};
