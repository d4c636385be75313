#include "game/weapons/KX_ServerEntity_StickyGrenade.h"

KX_ServerEntity_StickyGrenade::KX_ServerEntity_StickyGrenade(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
