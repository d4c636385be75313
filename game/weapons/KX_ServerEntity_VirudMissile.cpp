#include "game/weapons/KX_ServerEntity_VirudMissile.h"

KX_ServerEntity_VirudMissile::KX_ServerEntity_VirudMissile(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
