// Not built yet: the inverse kinematics of one animation instance (ground-probing leg chains and the
// root shift). The instance calls it once per frame after its bones are evaluated; it changes nothing.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Animation;

class Tavik_Animation_IK_Solver {
public:
    Tavik_Animation_IK_Solver() = default;
    ~Tavik_Animation_IK_Solver() = default;

    void UpdateBones(Tavik_Animation& instance);

    float m_fStrength = 1.0f;
};
