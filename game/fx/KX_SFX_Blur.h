// Screen blurs.
// Not built yet: a shell with its real name, so the in-game frame runs in its order.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_SFX_Blur {
public:
    static void DisableAllBlurs();
    // Starts an explosion blur of a strength from 0 to 1 on one player's view.
    static void StartExplosionBlur(uint32_t uSlot, float fScale);
    // The sniper scope's blur on one player's view.
    static void UpdateScopeBlur(uint32_t uSlot, float fAmount, bool bOn);
};
