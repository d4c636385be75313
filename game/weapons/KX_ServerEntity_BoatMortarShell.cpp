#include "game/weapons/KX_ServerEntity_BoatMortarShell.h"

KX_ServerEntity_BoatMortarShell::KX_ServerEntity_BoatMortarShell(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
