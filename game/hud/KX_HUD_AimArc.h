// The aim arc the HUD draws while the player aims a throw: the path a grenade or a micro mine would take.
// Not built yet beyond its kinds and its place in the frame: the HUD records which one is shown, and the
// effects' late pass draws it (a shell).
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_HUD_AimArc {
public:
    enum TYPE : int32_t {
        TYPE_GRENADE = 0,
        TYPE_MICRO_MINE = 1,
    };

    // Called in the HUD's update (the launch follows the player's aim) and reset.
    void Update() {}
    void Reset() {}
    // Drawn over the translucent effects, once per frame.
    void Render() {}
};
