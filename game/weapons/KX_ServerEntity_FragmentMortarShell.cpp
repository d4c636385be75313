#include "game/weapons/KX_ServerEntity_FragmentMortarShell.h"

KX_ServerEntity_FragmentMortarShell::KX_ServerEntity_FragmentMortarShell(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
