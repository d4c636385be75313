// The game half of the special skins: the set of entities drawn as holograms (the decoy double, and the
// player while he is the hologram) and the one flicker clock that all holograms share. The drawing
// itself belongs to the console half, which is not built yet.
#pragma once

#include "engine/core/Tavik_Base.h"

class KX_Special_Skin_Renderer {
public:
    static constexpr uint32_t kMaxHolographicEntities = 5;
    static constexpr float kDefaultFlickerRate = 3.0f;
    static constexpr float kDefaultFlickerRateVariance = 2.0f;
    static constexpr float kShortestFlicker = 0.15f;
    static constexpr float kLongestFlicker = 0.35f;
    static constexpr float kFlickerScaleDeviation = 0.05f;

    // Back to the start: an empty set, the default rate and a flicker due at once.
    static void Initialise();

    // Appends without looking for a duplicate (callers ask IsEntityHolographic first). False, and the
    // GUID not added, when the set is full: a sixth hologram is drawn normally.
    static bool AddHolographicEntity(uint32_t guid);
    // The first entry with the GUID, the last entry taking its place; an absent GUID does nothing.
    static void RemoveHolographicEntity(uint32_t guid);
    static bool IsEntityHolographic(uint32_t guid);

    // Advances the clock by the frame's game time; the game core calls it only while game time runs.
    static void UpdateFlicker();
    // False while no flicker is on; otherwise the frame's stretch goes to `scale`.
    static bool ShouldFlickerThisFrame(float& scale);
    // Also cuts a running wait down to rate + variance.
    static void SetFlickerRate(float rate, float variance);
    // The default rate; a wait already running continues.
    static void ResetFlickerRate();
    // The next update that finds no flicker on starts one.
    static void TriggerFlicker();

    static uint32_t s_auHolographicEntities[kMaxHolographicEntities];
    static uint32_t s_uNumHolographicEntities;
    static bool s_bRenderDepthOnly;
    static float s_fFlickerRate;
    static float s_fFlickerRateVariance;
    static float s_fTimeTillNextFlicker;
    static float s_fFlickerLengthRemaining;
    static float s_fThisFrameFlicker;
};
