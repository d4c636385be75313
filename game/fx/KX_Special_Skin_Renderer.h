// The special skins: characters drawn as a depth-only silhouette, as a plain translucent model or as a
// hologram (an additive, unlit, texture-coloured copy that now and then wobbles in size about its centre).
// The game half keeps the set of entities drawn as holograms (the decoy double, and the player while he
// is the hologram) and the one flicker clock that all holograms share; the console half draws.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class Tavik_Animation;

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

    // The frame's stretch about the centre as a 3 x 4 matrix: translate(centre) x scale(s, 1 / s, s) x
    // translate(-centre). False (the matrix untouched) while no flicker is on.
    static bool GetFlickerMatrix(const Tavik_Vector_3& centre, float matrix[3][4]);

    // ---- The console half, chosen among by the skeleton draw hooks ----
    // Empty on this console: the late pass's depth-only passes need no silhouette of their own.
    static void Platform_RenderDepthOnlySkin(const Tavik_Animation* instance, float alpha, int32_t textureOverride,
                                             uint32_t cameraMask, uint32_t flags, const Tavik_Vector_3& centre,
                                             float radius, bool justCurrentCamera);
    static void Platform_RenderDepthOnlyHierarchy(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t flags,
                                                  const Tavik_Vector_3& centre, float radius, bool justCurrentCamera);
    // The normal skin and hierarchy draws, with the given alpha.
    static void Platform_RenderTranslucentSkin(const Tavik_Animation* instance, float alpha, int32_t textureOverride,
                                               uint32_t cameraMask, uint32_t flags, const Tavik_Vector_3& centre,
                                               float radius, bool justCurrentCamera);
    static void Platform_RenderTranslucentHierarchy(const Tavik_Animation* instance, uint32_t cameraMask,
                                                    uint32_t flags, const Tavik_Vector_3& centre, float radius,
                                                    bool justCurrentCamera);
    // A depth pass, then an additive unlit colour pass, cameras last to first; nothing without the console
    // mesh of the instance's skin.
    static void Platform_RenderHologramSkin(const Tavik_Animation* instance, float alpha, int32_t textureOverride,
                                            uint32_t cameraMask, uint32_t flags, const Tavik_Vector_3& centre,
                                            float radius, bool justCurrentCamera);
    static void Platform_RenderHologramHierarchy(const Tavik_Animation* instance, uint32_t cameraMask, uint32_t flags,
                                                 const Tavik_Vector_3& centre, float radius, bool justCurrentCamera);
    // Empty on this console.
    static void Platform_RenderDestructibleHierarchy(const Tavik_Animation* instance, uint32_t cameraMask,
                                                     uint32_t flags, const Tavik_Vector_3& centre, float radius,
                                                     bool justCurrentCamera);
    // The colour pass's state for one material: its texture (scrolled by its texture animation), unlit, a
    // constant alpha of trunc(255 x alpha), added to what is behind.
    static void SetupHologramRenderState(int32_t materialIndex, float alpha);

    static uint32_t s_auHolographicEntities[kMaxHolographicEntities];
    static uint32_t s_uNumHolographicEntities;
    static bool s_bRenderDepthOnly;
    static float s_fFlickerRate;
    static float s_fFlickerRateVariance;
    static float s_fTimeTillNextFlicker;
    static float s_fFlickerLengthRemaining;
    static float s_fThisFrameFlicker;
};
