// A debug aid that puts the demo disc's showcase props into a level: two crates and a pillar, placed in the
// hall in front of the player's start around the level's enemy soldier (an NPC of the level) and drawn in
// the entity render pass like any other client renderable. Switched on by the --showcase boot option; the
// level's own records place no such props. It also starts the demo disc's three looping particle effects
// (dust at the soldier's feet, sparks spurting from a crate and a fire by the pillar) and holds an electric
// arc over its two crates.
#pragma once

#include "engine/entity/Tavik_Entity_Renderable.h"
#include "engine/render/Tavik_Shape_Instance.h"

class KX_DebugShowcase : public Tavik_Entity_Renderable {
public:
    // A classification of its own, so that the render list walks it.
    static constexpr uint16_t kClassification = 0x80FF;
    // The names the demo disc carries the models under.
    static constexpr const char* kCrate = "demo_crate";
    static constexpr const char* kSmallCrate = "demo_crate_small";
    static constexpr const char* kPillar = "demo_pillar";
    static constexpr uint32_t kNumProps = 3;
    static constexpr const char* kDustEffect = "demo_dust";
    static constexpr const char* kSparksEffect = "demo_sparks";
    static constexpr const char* kFireEffect = "demo_fire";
    static constexpr uint32_t kNumEffects = 3;

    // Called when a level has loaded: with the option on, places the models. The entity system deletes
    // the showcase with the level's other client entities.
    static void StartLevel();
    // Whether the boot options ask for the showcase (the console half).
    static bool Platform_IsRequested();
    // The showcase of the current level, null when there is none.
    static KX_DebugShowcase* GetCurrent() { return s_pxCurrent; }

    ~KX_DebugShowcase() override;
    void Render() override;

    const Tavik_Shape_Instance& GetProp(uint32_t index) const { return m_axProps[index]; }
    // The ids of the effects it started (0 where the level had no such template).
    uint32_t GetEffect(uint32_t index) const { return m_auEffects[index]; }
    // The arc's handle (-1 when none could be made).
    int32_t GetArc() const { return m_iArc; }
    // The id of the fire on the soldier (0 while none burns).
    uint32_t GetSoldierFire() const { return m_uSoldierFire; }
    // The arc's ends: above the large crate and above the small one.
    static const Tavik_Vector_3 kArcStart;
    static const Tavik_Vector_3 kArcEnd;

private:
    KX_DebugShowcase();
    void StartEffects();
    // Keeps a bone fire on the level's soldier, fed with the soldier's pose each frame.
    void BurnSoldier();

    Tavik_Shape_Instance m_axProps[kNumProps];
    uint32_t m_auEffects[kNumEffects] = {};
    int32_t m_iArc = -1;
    uint32_t m_uSoldierFire = 0;

    static KX_DebugShowcase* s_pxCurrent;
};
