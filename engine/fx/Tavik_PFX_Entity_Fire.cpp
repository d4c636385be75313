#include "engine/fx/Tavik_PFX_Entity_Fire.h"

#include "engine/fx/Tavik_PFX_Record.h"

uint32_t Tavik_PFX_Entity_Fire::Create(const Tavik_Vector_3& position, uint32_t guid) {
    Tavik_PFX_Record::Add(Tavik_PFX_Record::Kind::Fire, position, guid);
    return 0;
}

void Tavik_PFX_Entity_Fire::UpdatePosition(const Tavik_Vector_3& position) { SetPosition(position, m_xOrientation, false); }
