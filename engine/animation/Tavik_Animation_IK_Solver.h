// The inverse kinematics of one animation instance: runs its chains once per frame after the bones are
// evaluated, fades them out with distance from the camera and lifts or lowers the root bone so that
// ground beyond a leg's reach can still be met.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_AVector3.h"

class Tavik_Animation;
class Tavik_Animation_IK_Chain;

class Tavik_Animation_IK_Solver {
public:
    // Full strength within this distance of the camera, none beyond FADE_FAR.
    static constexpr float FADE_NEAR = 15.0f;
    static constexpr float FADE_FAR = 30.0f;

    Tavik_Animation_IK_Solver() = default;
    ~Tavik_Animation_IK_Solver() = default;
    Tavik_Animation_IK_Solver(const Tavik_Animation_IK_Solver&) = delete;
    Tavik_Animation_IK_Solver& operator=(const Tavik_Animation_IK_Solver&) = delete;

    // Appends the chain unless it is already in the list (not owned).
    void AddChain(Tavik_Animation_IK_Chain& chain);
    void UpdateBones(Tavik_Animation& instance);

    // The strength factor for a squared distance from the camera: 1 within FADE_NEAR, 0 beyond FADE_FAR.
    static float GetDistanceFade(float distanceSquared);

    float m_fStrength = 1.0f;
    Tavik_Animation_IK_Chain* m_pxFirstChain = nullptr;
    // The current smoothed shift of the root bone.
    Tavik_AVector3 m_xHipOffset;
};
