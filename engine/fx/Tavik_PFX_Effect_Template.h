// A whole effect: its sources with their placement, its cycle length, its point light and its sound.
// Read from an FXET chunk by version.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Graph.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/fx/Tavik_PFX_Volume.h"

class Tavik_Chunk_Stream;

// One source's placement within the effect. Offset and orientation are relative to the effect and
// are combined with its own when the source is placed.
struct Tavik_PFX_Effect_SourceProperties {
    uint32_t m_uSourceTemplateHash = 0;
    Tavik_Vector_3 m_xOffset;
    Tavik_Matrix_3x3 m_xOrientation;
    Tavik_Vector_3 m_xVelocity;
    // In seconds from the start of the cycle, not as a fraction of it.
    float m_fStartTime = 0.0f;
    Tavik_PFX_Volume m_xVolume;
    // SetOrientation turns only the sources whose group matches; group 0 also turns the effect
    // itself.
    int32_t m_iGroup = 0;
};

// Owns its hash array, so copying is deleted: two copies would free the same array.
struct Tavik_PFX_Effect_SoundSettings {
    uint32_t m_uNumSounds = 0;
    uint32_t* m_puSoundHashes = nullptr;
    float m_fMinPitch = 1.0f;
    float m_fMaxPitch = 1.0f;
    float m_fInnerRadius = 1.0f;
    float m_fOuterRadius = 20.0f;
    float m_fVolume = 1.0f;
    // Bounds in seconds of the random wait before a sound starts. With a repeating sound, a
    // maximum of 0 makes it loop without gaps.
    float m_fMinDelay = 0.0f;
    float m_fMaxDelay = 0.0f;

    Tavik_PFX_Effect_SoundSettings() = default;
    ~Tavik_PFX_Effect_SoundSettings() { delete[] m_puSoundHashes; }
    Tavik_PFX_Effect_SoundSettings(const Tavik_PFX_Effect_SoundSettings&) = delete;
    Tavik_PFX_Effect_SoundSettings& operator=(const Tavik_PFX_Effect_SoundSettings&) = delete;
};

class Tavik_PFX_Effect_Template {
public:
    static constexpr uint32_t FLAG_LIGHTS = 0x80000000u;
    static constexpr uint32_t FLAG_LOOPING = 0x40000000u;
    static constexpr uint32_t FLAG_IMMEDIATE = 0x20000000u;
    static constexpr uint32_t FLAG_LOCAL = 0x10000000u;
    static constexpr uint32_t FLAG_SOUND = 0x04000000u;
    static constexpr uint32_t FLAG_PREWARM = 0x02000000u;
    static constexpr uint32_t FLAG_REPEAT_SOUND = 0x01000000u;
    static constexpr uint32_t FLAG_LIGHT_PER_PARTICLE = 0x00800000u;
    static constexpr uint32_t FLAG_HUD = 0x00400000u;
    static constexpr uint32_t FLAG_SOUND_SETTINGS = 0x00200000u;

    Tavik_PFX_Effect_Template() = default;
    ~Tavik_PFX_Effect_Template();
    Tavik_PFX_Effect_Template(const Tavik_PFX_Effect_Template&) = delete;
    Tavik_PFX_Effect_Template& operator=(const Tavik_PFX_Effect_Template&) = delete;

    // Reads an FXET body of the version; false on anything malformed.
    bool Read(Tavik_Chunk_Stream& xStream, uint32_t uVersion);

    uint32_t m_uNumSources = 0;
    // Owned array of m_uNumSources entries, null when there are none. Live effects index their own
    // sources in step with it.
    Tavik_PFX_Effect_SourceProperties* m_pxSources = nullptr;
    // Sampled by the effect's age, or by a particle's age when lights are per particle.
    Tavik_Graph<Tavik_RGBA> m_xLightColourCurve;
    Tavik_Graph<float> m_xLightRangeCurve;
    // Index of the only source that gives light, or -1 for all of them.
    int32_t m_iLightSource = -1;
    // Cycle length in seconds.
    float m_fDuration = 1.0f;
    Tavik_PFX_Effect_SoundSettings* m_pxSound = nullptr;
    uint32_t m_uFlags = 0;
    // Number of live effects built from this template, kept by their constructor and destructor.
    uint32_t m_uUseCount = 0;
};
