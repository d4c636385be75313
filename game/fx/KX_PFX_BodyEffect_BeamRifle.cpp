#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"

#include "engine/fx/Tavik_PFX_Record.h"

uint32_t KX_PFX_BodyEffect_BeamRifle::Create(const Tavik_Vector_3& position, uint32_t guid) {
    Tavik_PFX_Record::Add(Tavik_PFX_Record::Kind::BodyEffect, position, guid);
    return 0;
}

void KX_PFX_BodyEffect_BeamRifle::UpdatePosition(const Tavik_Animation* /*animation*/) {}
