// The lookspring: levels the third-person camera's pitch after the player has kept moving for a while.
// One record per local player, owned by the player; the camera control reads and resets it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"

class KX_Lookspring {
public:
    // Back to no movement counted, not active, zero angles and no blend.
    void Reset();

    float m_fTime = 0.0f;
    uint8_t m_ucActive = 0;
    Tavik_Euler_3 m_xAngles;
    float m_fBlend = 0.0f;
};
