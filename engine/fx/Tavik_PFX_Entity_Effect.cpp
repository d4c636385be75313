#include "engine/fx/Tavik_PFX_Entity_Effect.h"

#include "engine/fx/Tavik_PFX_Record.h"

uint32_t Tavik_PFX_Entity_Effect::Create(const Tavik_Vector_3& position, const Tavik_Vector_3& direction,
                                         uint32_t templateHash, const Tavik_PFX_Volume* /*volume*/, uint16_t flags) {
    Tavik_PFX_Record::Entry xEntry;
    xEntry.eKind = Tavik_PFX_Record::Kind::Effect;
    xEntry.uTemplateHash = templateHash;
    xEntry.xPosition = position;
    xEntry.xDirection = direction;
    xEntry.uFlags = flags;
    Tavik_PFX_Record::Add(xEntry);
    return 0;
}
void Tavik_PFX_Entity_Effect::Stop(bool /*now*/) {}

void Tavik_PFX_Entity_Effect::SetPosition(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                          bool /*teleport*/) {
    m_xPosition = position;
    m_xOrientation = orientation;
}
