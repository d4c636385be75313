// The lookspring: levels the third-person camera's pitch after the player has kept moving for a while.
// One record per local player, owned by the player; the camera control reads and resets it.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_Lookspring {
public:
    // Back to no movement counted, not active, zero angles and no blend.
    void Reset();
    // Counts the time the player keeps moving (a squared speed above 1); after more than 3 s it becomes
    // active, keeping the camera angles of that moment, and its blend then runs from 0 to 1 in 2 s. True
    // while active; the frame the blend completes it resets and answers false.
    bool IsActive(const Tavik_Vector_3& velocity, const Tavik_Euler_3& cameraAngles, float timeStep);
    // The pitch of `angles` moved from the kept pitch toward level by the blend (the shorter way round);
    // yaw and roll stay. The player's angles are not used.
    void GetLookspringEuler(Tavik_Euler_3& angles, const Tavik_Euler_3& playerAngles) const;

    float m_fTime = 0.0f;
    uint8_t m_ucActive = 0;
    Tavik_Euler_3 m_xAngles;
    float m_fBlend = 0.0f;
};
