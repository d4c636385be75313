// A chain that finds its own target by probing the level under its end bone, so that a foot lands on the
// ground and lies along its slope.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/animation/Tavik_Animation_IK_Chain.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

class Tavik_Animation_IK_Chain_LOS : public Tavik_Animation_IK_Chain {
public:
    // Surfaces with this polygon flag let the probe through.
    static constexpr uint32_t PROBE_POLY_FLAGS_TO_IGNORE = 0x20u;
    // How far below the end bone's rest height the probe reaches.
    static constexpr float PROBE_REACH = 3.0f;

    // offset: the probe's direction and step in the instance's space.
    Tavik_Animation_IK_Chain_LOS(unsigned linkCount, const Tavik_AVector3& offset);
    ~Tavik_Animation_IK_Chain_LOS() override;

    bool CalculateTarget() override;

    Tavik_LOS_InputData m_xProbeInput;
    Tavik_LOS_OutputData m_xProbeResult;
    uint32_t m_uProbeFrameStamp = 0;
    Tavik_AVector3 m_xProbeOffset;
    // Probe entities as well as the level.
    bool m_bTestEverything = false;
};
