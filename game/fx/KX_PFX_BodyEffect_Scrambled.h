// The crackle over an armoured suit whose systems are scrambled: the beam rifle's body effect with a
// source template of its own.
#pragma once

#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"

class Tavik_Animation;

class KX_PFX_BodyEffect_Scrambled : public KX_PFX_BodyEffect_BeamRifle {
public:
    static constexpr uint32_t kSourceTemplateHash = 0xAC18EA47u;

    // The effect's id, 0 when it could not be made.
    static uint32_t Create(const Tavik_Vector_3& position);

    // Keeps a suit's effect in step with it, once a draw (hidden or not): made at the position when the
    // suit is scrambled and has none, refitted to the body's bones while it runs, and ended (the particle
    // system removes it) once the suit is scrambled no longer. Returns the effect's id now, 0 for none.
    static uint32_t Keep(uint32_t effect, bool scrambled, const Tavik_Animation* body, const Tavik_Vector_3& position);
    // Ends the effect of the id; nothing for 0 or an id whose effect is gone.
    static void End(uint32_t effect);

    ~KX_PFX_BodyEffect_Scrambled() override = default;
    void CreatePFXSource(const Tavik_Vector_3& position) override;
};
