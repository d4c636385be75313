#include "game/fx/KX_PFX_BodyEffect_BeamRifle.h"

#include "engine/fx/Tavik_PFX_Record.h"

uint32_t KX_PFX_BodyEffect_BeamRifle::Create(const Tavik_Vector_3& position, uint32_t guid) {
    Tavik_PFX_Record::Entry xEntry;
    xEntry.eKind = Tavik_PFX_Record::Kind::BodyEffect;
    xEntry.xPosition = position;
    xEntry.uGuid = guid;
    Tavik_PFX_Record::Add(xEntry);
    return 0;
}

void KX_PFX_BodyEffect_BeamRifle::UpdatePosition(const Tavik_Animation* /*animation*/) {}
