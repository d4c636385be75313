#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"

KX_ServerEntity_ZovadazBolt::KX_ServerEntity_ZovadazBolt(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
