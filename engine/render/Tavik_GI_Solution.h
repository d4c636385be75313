// The level's global illumination: irradiance probes (a position and twelve quantised spherical-harmonics
// terms each) kept as the level's GI chunk delivers them, and the two lighting answers for a point that
// moving objects are lit by: the static irradiance interpolated from the six nearest probes, and the
// dynamic irradiance summed from every dynamic photon.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_SphericalHarmonics_Order2_RGB.h"
#include "engine/core/Tavik_Vector_3.h"

struct Tavik_GI_Probe {
    static constexpr uint32_t NUM_TERMS = 12;

    float m_fX = 0.0f;
    float m_fY = 0.0f;  // the two lowest bits of its pattern give the probe's split axis
    float m_fZ = 0.0f;
    uint8_t m_aucTerms[NUM_TERMS] = {};

    // 0 x, 1 y, 2 z; 3 is no axis (such a node cannot prune its search).
    uint32_t GetSplitAxis() const;
    float GetCoordinate(uint32_t uAxis) const { return uAxis == 0 ? m_fX : (uAxis == 1 ? m_fY : m_fZ); }
};

// The probes form an implicit k-d tree: probe 1 is the root, the children of probe b are 2b (at or below b
// on b's split axis) and 2b + 1 (above). Probe 0 is never visited, so fewer than two probes mean none.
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

    // Probes that the search can reach: at least two stored (probe 0 is never used).
    bool HasProbes() const { return m_pxProbes != nullptr && m_uNumProbes >= 2; }

    // The weighted average of the six nearest probes' terms (weight 1 / (squared distance + 0.001)).
    // Without probes the default light from above: every channel's y term -1, the rest 0.
    void GetStaticIrradiance(Tavik_SphericalHarmonics_Order2_RGB& xOut, const Tavik_Vector_3& xPoint);
    // The sum of every lit dynamic photon reaching the point, as spherical harmonics.
    void GetDynamicIrradiance(Tavik_SphericalHarmonics_Order2_RGB& xOut, const Tavik_Vector_3& xPoint);
    // The static (and when asked the dynamic) irradiance evaluated for the normal into red, green and
    // blue; then all four channels of the colour (alpha as the caller left it) are clamped to 0..1.
    void CalculateDiffuseAtPoint(Tavik_RGBA& xColour, const Tavik_Vector_3& xPoint, const Tavik_Vector_3& xNormal,
                                 bool bIncludeDynamic);

    // A probe's dequantised terms (term k = byte k x scale k + offset k).
    void GetProbeTerms(const Tavik_GI_Probe& xProbe, Tavik_SphericalHarmonics_Order2_RGB& xOut) const;

    uint32_t GetNumProbes() const { return m_uNumProbes; }
    const Tavik_GI_Probe* GetProbes() const { return m_pxProbes; }
    float GetOffset(uint32_t uTerm) const { return uTerm < NUM_TERMS ? m_afOffsets[uTerm] : 0.0f; }
    float GetScale(uint32_t uTerm) const { return uTerm < NUM_TERMS ? m_afScales[uTerm] : 0.0f; }

private:
    // Offers probe uIndex to the six-nearest scratch.
    void ConsiderProbe(uint32_t uIndex, const Tavik_Vector_3& xPoint);

    uint32_t m_uNumProbes = 0;
    Tavik_GI_Probe* m_pxProbes = nullptr;
    // The nearest-probe search's scratch: held probes, their squared distances, how many are held and
    // which is the farthest.
    const Tavik_GI_Probe* m_apxNearest[NUM_NEAREST] = {};
    float m_afNearestDistanceSquared[NUM_NEAREST] = {};
    uint32_t m_uNumNearest = 0;
    uint32_t m_uFarthest = 0;
    float m_afOffsets[NUM_TERMS] = {};
    float m_afScales[NUM_TERMS] = {};
};

class Tavik_GI_Solution {
public:
    // Entries of the probe search's stack. The search keeps only the far children waiting there; a tree
    // deeper than the stack loses the far branches that do not fit rather than writing past it.
    static constexpr uint32_t STACK_SIZE = 32;

    // Registers the GI chunk's reader; no probes.
    static void Initialise();
    static void Shutdown();
    static void Reset();

    static Tavik_GI_Solution_Handler s_xHandler;
    // The lighting of the object being drawn, read by the GPU light set-up.
    static Tavik_SphericalHarmonics_Order2_RGB s_xSHForCurrentRender;
    static uint32_t s_auStack[STACK_SIZE];
};
