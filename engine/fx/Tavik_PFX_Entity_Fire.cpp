#include "engine/fx/Tavik_PFX_Entity_Fire.h"

#include "engine/fx/Tavik_PFX_Record.h"

uint32_t Tavik_PFX_Entity_Fire::Create(const Tavik_Vector_3& position, uint32_t guid) {
    Tavik_PFX_Record::Entry xEntry;
    xEntry.eKind = Tavik_PFX_Record::Kind::Fire;
    xEntry.xPosition = position;
    xEntry.uGuid = guid;
    Tavik_PFX_Record::Add(xEntry);
    return 0;
}

void Tavik_PFX_Entity_Fire::UpdatePosition(const Tavik_Vector_3& position) { SetPosition(position, m_xOrientation, false); }
