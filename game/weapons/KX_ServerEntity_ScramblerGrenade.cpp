#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"

KX_ServerEntity_ScramblerGrenade::KX_ServerEntity_ScramblerGrenade(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
