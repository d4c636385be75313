// The level's precomputed global illumination: irradiance probes (a position and twelve quantised
// spherical-harmonics terms each) with the terms' dequantisation offsets and scales, as the level's
// GI chunk delivers them. Only the keeping of the data is built; the probe searches and the lighting
// of objects come with the renderer's lighting work.
#pragma once

#include "engine/core/Tavik_Base.h"

struct Tavik_GI_Probe {
    static constexpr uint32_t NUM_TERMS = 12;

    float m_fX = 0.0f;
    float m_fY = 0.0f;  // the two lowest bits of its pattern give the probe's split axis
    float m_fZ = 0.0f;
    uint8_t m_aucTerms[NUM_TERMS] = {};
};

class Tavik_GI_Solution_Handler {
public:
    static constexpr uint32_t NUM_TERMS = Tavik_GI_Probe::NUM_TERMS;
    static constexpr uint32_t NUM_NEAREST = 6;

    Tavik_GI_Solution_Handler() = default;
    ~Tavik_GI_Solution_Handler() { Reset(); }
    Tavik_GI_Solution_Handler(const Tavik_GI_Solution_Handler&) = delete;
    Tavik_GI_Solution_Handler& operator=(const Tavik_GI_Solution_Handler&) = delete;

    // Frees the probes; count 0.
    void Reset();
    // Takes over a probe array of uCount entries (allocated with new[]) and the terms' offsets and
    // scales, freeing any earlier probes.
    void SetSolution(Tavik_GI_Probe* pxProbes, uint32_t uCount, const float (&afOffsets)[NUM_TERMS],
                     const float (&afScales)[NUM_TERMS]);

    uint32_t GetNumProbes() const { return m_uNumProbes; }
    const Tavik_GI_Probe* GetProbes() const { return m_pxProbes; }
    float GetOffset(uint32_t uTerm) const { return uTerm < NUM_TERMS ? m_afOffsets[uTerm] : 0.0f; }
    float GetScale(uint32_t uTerm) const { return uTerm < NUM_TERMS ? m_afScales[uTerm] : 0.0f; }

private:
    uint32_t m_uNumProbes = 0;
    Tavik_GI_Probe* m_pxProbes = nullptr;
    // The nearest-probe search's scratch (the search comes with the lighting work).
    [[maybe_unused]] const Tavik_GI_Probe* m_apxNearest[NUM_NEAREST] = {};
    [[maybe_unused]] float m_afNearestDistanceSquared[NUM_NEAREST] = {};
    float m_afOffsets[NUM_TERMS] = {};
    float m_afScales[NUM_TERMS] = {};
};

class Tavik_GI_Solution {
public:
    // Registers the GI chunk's reader.
    static void Initialise();
    static void Shutdown();
    static void Reset();

    static Tavik_GI_Solution_Handler s_xHandler;
};
