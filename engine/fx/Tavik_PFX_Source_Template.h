// How one emitter creates and moves particles: launch speed and direction, rate and chance, forces,
// drag, turbulence and collisions, the particle template its particles use. Read from an FXST chunk.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Graph.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Chunk_Stream;

class Tavik_PFX_Source_Template {
public:
    static constexpr uint32_t FLAG_COLLIDE = 0x40000000u;
    static constexpr uint32_t FLAG_BALLISTIC = 0x20000000u;
    static constexpr uint32_t FLAG_TIME_SCALE = 0x10000000u;
    static constexpr uint32_t FLAG_ATTACHED = 0x08000000u;
    static constexpr uint32_t FLAG_BURST = 0x04000000u;
    static constexpr uint32_t FLAG_TURBULENCE = 0x01000000u;
    static constexpr uint32_t FLAG_SIZE_DRAG = 0x00800000u;
    static constexpr uint32_t FLAG_DRAG = 0x00400000u;
    static constexpr uint32_t FLAG_FORCE = 0x00200000u;
    static constexpr uint32_t FLAG_ATTRACT = 0x00100000u;
    static constexpr uint32_t FLAG_INHERIT = 0x00080000u;
    static constexpr uint32_t FLAG_GATING = 0x00020000u;
    static constexpr uint32_t FLAG_VELOCITY_SCALE = 0x00010000u;
    static constexpr uint32_t FLAG_STOP_REMOVES = 0x00008000u;
    // Maximum particles sizes each source's particle array (and, summed, an effect's lights): a larger
    // claim from the file is cut to this.
    static constexpr uint32_t kMaxParticlesLimit = 4096;

    // Reads an FXST body of the version; false on anything malformed.
    bool Read(Tavik_Chunk_Stream& xStream, uint32_t uVersion);
    // Time step of the source and its particles: the frame step, scaled when the template asks.
    float ScaleTime(float fStep) const { return (m_uFlags & FLAG_TIME_SCALE) != 0 ? fStep * m_fTimeScale : fStep; }

    Tavik_Graph<float> m_xSpeedCurve;
    Tavik_Graph<Tavik_Vector_3> m_xDirectionCurve;
    Tavik_Graph<float> m_xSpeedVarianceCurve;
    Tavik_Graph<Tavik_Vector_3> m_xSpreadCurve;
    Tavik_Graph<float> m_xRateCurve;
    Tavik_Graph<float> m_xChanceCurve;
    Tavik_Graph<float> m_xForceCurve;
    Tavik_Graph<float> m_xTurbulenceCurve;
    Tavik_Vector_3 m_xForceVector;
    uint32_t m_uParticleTemplateHash = 0;
    float m_fDuration = 1.0f;
    float m_fDrag = 0.0f;
    float m_fRestitution = 0.0f;
    float m_fSourceBounce = 0.0f;
    float m_fFriction = 0.0f;
    float m_fTimeScale = 1.0f;
    float m_fInheritVelocity = 0.0f;
    float m_fTurbulenceFrequency = 1.0f;
    float m_fNearDistance = 0.0f;
    float m_fFarDistance = 0.0f;
    float m_fGatingDelay = 0.0f;
    uint32_t m_uMaxParticles = 0;
    int32_t m_iParentSource = -1;
    uint32_t m_uFlags = 0;
};
