#include "game/weapons/KX_ServerEntity_HellCannonBolt.h"

KX_ServerEntity_HellCannonBolt::KX_ServerEntity_HellCannonBolt(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
