#include "game/weapons/KX_ServerEntity_IncendiaryGrenade.h"

KX_ServerEntity_IncendiaryGrenade::KX_ServerEntity_IncendiaryGrenade(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
