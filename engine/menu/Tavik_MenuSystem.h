// The engine's menu layers and actions.
// Not built yet beyond its layer count: a shell with its real name. Until the layers exist it only
// counts the layers opened and closes them on the close actions, so that the game's pause and level-end
// paths can see a menu open and closed again.
#pragma once

#include "engine/core/Tavik_Base.h"

// A menu action: its number and three words that the game passes as zero.
struct Tavik_MenuAction {
    int32_t m_iAction = 0;
    uint32_t m_auWords[3] = {};
};

class Tavik_MenuSystem {
public:
    enum ENGINE_ACTION : int32_t {
        ACTION_PUSH_PAGE = 2,
        ACTION_CLOSE_ALL_AT_ONCE = 7,
        ACTION_CLOSE_ALL = 8,
    };

    static bool HandleMessage(const Tavik_MenuAction& xAction, void* pxLayer);
    static void Update();
    static bool IsAnyCurrentLayers();

    // Layer bookkeeping of the shell.
    static void PushLayer();
    static void ClearLayers();

    static int32_t s_iNumCurrentLayers;
    // The last action handed over (the menus that act on game actions come later).
    static int32_t s_iLastAction;
};
