#include "game/weapons/KX_ServerEntity_VirudSeekingVirudMissile.h"

KX_ServerEntity_VirudSeekingVirudMissile::KX_ServerEntity_VirudSeekingVirudMissile(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
