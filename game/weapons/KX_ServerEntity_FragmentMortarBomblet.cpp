#include "game/weapons/KX_ServerEntity_FragmentMortarBomblet.h"

KX_ServerEntity_FragmentMortarBomblet::KX_ServerEntity_FragmentMortarBomblet(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
