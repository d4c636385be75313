#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"

KX_ServerEntity_ZovadazBolt::KX_ServerEntity_ZovadazBolt(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
