#include "game/weapons/KX_ServerEntity_BoatMortarBomblet.h"

KX_ServerEntity_BoatMortarBomblet::KX_ServerEntity_BoatMortarBomblet(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
