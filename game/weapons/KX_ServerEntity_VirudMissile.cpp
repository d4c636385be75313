#include "game/weapons/KX_ServerEntity_VirudMissile.h"

KX_ServerEntity_VirudMissile::KX_ServerEntity_VirudMissile(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
