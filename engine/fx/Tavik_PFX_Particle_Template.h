// How one particle looks over its life: colour, size, rotation and texture frames, its life, fades and
// facing, read from an FXPT chunk by version and registered by name hash with the particle system.
#pragma once

#include <cmath>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Graph.h"
#include "engine/core/Tavik_RGBA.h"

class Tavik_Chunk_Stream;
struct Tavik_PFX_QueuedRenderCommand;

struct Tavik_PFX_TextureFrame {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    float time = 0.0f;  // the normalised age at which a time-keyed frame starts
};

class Tavik_PFX_Particle_Template {
public:
    static constexpr uint32_t FLAG_LIT = 0x80000000u;
    static constexpr uint32_t FLAG_STRETCHED = 0x40000000u;
    static constexpr uint32_t FLAG_RANDOM_ANGLE = 0x20000000u;
    static constexpr uint32_t FLAG_FRAMES_LOOP = 0x10000000u;
    static constexpr uint32_t FLAG_FRAME_RATE = 0x08000000u;
    static constexpr uint32_t FLAG_RANDOM_MIRROR = 0x00800000u;
    static constexpr uint32_t FLAG_TUMBLE = 0x00400000u;
    static constexpr uint32_t FLAG_RANDOM_SPIN = 0x00200000u;
    static constexpr uint32_t FLAG_PLANE_YZ = 0x00080000u;
    static constexpr uint32_t FLAG_PLANE_XZ = 0x00040000u;
    static constexpr uint32_t FLAG_PLANE_XY = 0x00020000u;
    static constexpr uint32_t FLAG_FIXED_ANGLE = 0x00010000u;
    static constexpr uint32_t FLAG_NEAR_FADE = 0x00008000u;
    static constexpr uint32_t FLAG_LIFE_VARIANCE = 0x00004000u;
    static constexpr uint32_t FLAG_SIZE_SCALE = 0x00002000u;
    static constexpr uint32_t FLAG_LIGHT_ONCE = 0x00001000u;
    static constexpr uint32_t FLAG_FAR_FADE = 0x00000800u;
    static constexpr uint32_t FLAG_CROSSFADE = 0x00000400u;
    static constexpr uint32_t FLAG_AXIAL_EFFECT_Y = 0x00000100u;
    static constexpr uint32_t FLAG_AXIAL_EFFECT_Z = 0x00000080u;
    static constexpr uint32_t FLAG_KEEP_ASPECT = 0x00000040u;
    static constexpr uint32_t BLEND_HEAT_HAZE = 11;

    Tavik_PFX_Particle_Template() = default;
    ~Tavik_PFX_Particle_Template() { delete[] m_pxFrames; }
    Tavik_PFX_Particle_Template(const Tavik_PFX_Particle_Template&) = delete;
    Tavik_PFX_Particle_Template& operator=(const Tavik_PFX_Particle_Template&) = delete;

    // Reads an FXPT body of the version. False on anything malformed (short data, counts the chunk
    // cannot hold, samples that are not finite numbers, no memory); the template is then not usable.
    bool Read(Tavik_Chunk_Stream& xStream, uint32_t uVersion);

    // Frames A and B around the age and the weight of A (rate-driven or time-keyed, as the flags say).
    void GetTextureFramesForCrossfadeAtTime(float fAge, const Tavik_PFX_TextureFrame*& pxFrameA,
                                            const Tavik_PFX_TextureFrame*& pxFrameB, float& fWeight) const;
    // The particle's life: life, plus the variance scaled by its random value's fraction when asked.
    // Inline: the drawing asks it for every particle.
    float GetParticleLife(float fRandom) const {
        if ((m_uFlags & FLAG_LIFE_VARIANCE) == 0) {
            return m_fLife;
        }
        const float fTen = 10.0f * fRandom;
        return m_fLife + m_fLifeVariance * (fTen - std::floor(fTen));
    }
    // The longest life any of its particles may have.
    float GetMaximumLife() const;
    bool IsHeatHaze() const { return m_uBlendMode == BLEND_HEAT_HAZE; }

    Tavik_Graph<Tavik_RGBA> m_xColourCurve;
    Tavik_Graph<float> m_xSizeCurve;
    Tavik_Graph<float> m_xRotationCurve;
    Tavik_Graph<float> m_xSizeVarianceCurve;
    uint32_t m_uBlendMode = 0;
    float m_fLife = 1.0f;
    float m_fLifeVariance = 0.0f;
    uint32_t m_uNumFrames = 0;
    float m_fStretchTime = 0.0f;
    float m_fFixedAngle = 0.0f;
    float m_fLightingAmount = 0.0f;
    uint32_t m_uAngleCount = 0;
    float m_fNearFadeFull = 0.0f;
    float m_fNearFadeZero = 0.0f;
    float m_fFarFadeStart = 100.0f;
    float m_fFarFadeEnd = 200.0f;
    float m_fFrameRate = 1.0f;
    int32_t m_iTextureIndex = -1;
    Tavik_PFX_TextureFrame* m_pxFrames = nullptr;
    uint32_t m_uFlags = 0;
    float m_fSpare = 0.0f;
    // Batches queued for this template in the current flush (the particle system's render queue).
    Tavik_PFX_QueuedRenderCommand* m_pxRenderList = nullptr;
};
