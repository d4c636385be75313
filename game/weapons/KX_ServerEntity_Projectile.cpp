#include "game/weapons/KX_ServerEntity_Projectile.h"

Tavik_Hashed_List<KX_ServerEntity_Projectile> KX_ServerEntity_Projectile::s_xList(64);

KX_ServerEntity_Projectile::KX_ServerEntity_Projectile(uint32_t guid, uint16_t classification)
    : Tavik_Entity_Server(guid) {
    m_usClassification = classification;
    s_xList.AddToList(this);
}

KX_ServerEntity_Projectile::~KX_ServerEntity_Projectile() { s_xList.Remove(this); }

KX_ServerEntity_Projectile* KX_ServerEntity_Projectile::CreateAndLaunch(uint16_t /*type*/,
                                                                        const Tavik_Vector_3& /*position*/,
                                                                        const Tavik_Vector_3& /*velocity*/,
                                                                        uint32_t /*firer*/, bool /*addFirerVelocity*/,
                                                                        const Tavik_Vector_3& /*extra*/) {
    return nullptr;
}
