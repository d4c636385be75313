#include "game/weapons/KX_ServerEntity_SupportArmourRocket.h"

KX_ServerEntity_SupportArmourRocket::KX_ServerEntity_SupportArmourRocket(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
