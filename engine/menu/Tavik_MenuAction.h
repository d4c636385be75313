// One step of menu navigation. Buttons, back keys and game code hand chains of these to
// Tavik_MenuSystem::HandleMessage; the game adds its own types (100 and up) through the system's hook.
// The record is plain data, usually kept in static storage or inside the element that triggers it; it
// holds real pointers, so it is only ever handed around by pointer, never copied as raw bytes.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_MenuLayer;

enum TAVIK_MENUACTION_TYPE : uint32_t {
    TAVIK_MENUACTION_NONE = 0,
    TAVIK_MENUACTION_CLOSE_ALL_THEN = 1,
    TAVIK_MENUACTION_PUSH = 2,
    TAVIK_MENUACTION_GOTO = 3,
    TAVIK_MENUACTION_SWITCH = 4,
    TAVIK_MENUACTION_GOTO_SIBLING = 5,
    TAVIK_MENUACTION_BACK = 6,
    TAVIK_MENUACTION_CLOSE_ALL = 7,
    TAVIK_MENUACTION_CLOSE_ALL_NOW = 8,
    TAVIK_MENUACTION_CALL_LAYER_FUNCTION = 9,
    TAVIK_MENUACTION_CALL_FUNCTION = 10,
    TAVIK_MENUACTION_ITEM_ACTION = 11,
    TAVIK_MENUACTION_RAISE = 12,
    // The game's own types start here.
    TAVIK_MENUACTION_FIRST_PROJECT_TYPE = 100,
};

struct Tavik_MenuAction {
    // Called by type 9 with the caller layer and the parameter.
    using LayerFunction = bool (*)(Tavik_MenuLayer* pxCaller, uint32_t uParameter);
    // Called by type 10.
    using Function = bool (*)();

    uint32_t m_uType = TAVIK_MENUACTION_NONE;
    // The layer to go to (types 1 to 5).
    Tavik_MenuLayer* m_pxTarget = nullptr;
    // The function to call (types 9 and 10); kept apart from the layer so that no pointer changes type.
    LayerFunction m_pfnLayerFunction = nullptr;
    Function m_pfnFunction = nullptr;
    // Item index for type 11, callback argument for type 9, page id for the game's types.
    uint32_t m_uParameter = 0;
    // The next action of the chain, or null.
    const Tavik_MenuAction* m_pxNext = nullptr;
};
