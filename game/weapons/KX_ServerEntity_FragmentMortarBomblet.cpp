#include "game/weapons/KX_ServerEntity_FragmentMortarBomblet.h"

KX_ServerEntity_FragmentMortarBomblet::KX_ServerEntity_FragmentMortarBomblet(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
