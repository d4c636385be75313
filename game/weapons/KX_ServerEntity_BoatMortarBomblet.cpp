#include "game/weapons/KX_ServerEntity_BoatMortarBomblet.h"

KX_ServerEntity_BoatMortarBomblet::KX_ServerEntity_BoatMortarBomblet(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
