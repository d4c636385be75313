#include "game/weapons/KX_ServerEntity_BoatMortarShell.h"

KX_ServerEntity_BoatMortarShell::KX_ServerEntity_BoatMortarShell(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
