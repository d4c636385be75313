#include "game/weapons/KX_ServerEntity_FragGrenade.h"

KX_ServerEntity_FragGrenade::KX_ServerEntity_FragGrenade(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
