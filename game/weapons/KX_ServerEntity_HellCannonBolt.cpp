#include "game/weapons/KX_ServerEntity_HellCannonBolt.h"

KX_ServerEntity_HellCannonBolt::KX_ServerEntity_HellCannonBolt(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
