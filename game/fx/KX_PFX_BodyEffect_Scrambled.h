// The crackle over an armoured suit whose systems are scrambled: the beam rifle's body effect with a
// source template of its own.
#pragma once

#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"

class KX_PFX_BodyEffect_Scrambled : public KX_PFX_BodyEffect_BeamRifle {
public:
    static constexpr uint32_t kSourceTemplateHash = 0xAC18EA47u;

    // The effect's id, 0 when it could not be made.
    static uint32_t Create(const Tavik_Vector_3& position);

    ~KX_PFX_BodyEffect_Scrambled() override = default;
    void CreatePFXSource(const Tavik_Vector_3& position) override;
};
