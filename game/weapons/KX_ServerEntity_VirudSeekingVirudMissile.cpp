#include "game/weapons/KX_ServerEntity_VirudSeekingVirudMissile.h"

KX_ServerEntity_VirudSeekingVirudMissile::KX_ServerEntity_VirudSeekingVirudMissile(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
