#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"

KX_ServerEntity_FragmentMortarShell::KX_ServerEntity_FragmentMortarShell(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
