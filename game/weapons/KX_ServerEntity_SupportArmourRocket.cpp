#include "game/weapons/KX_ServerEntity_SupportArmourRocket.h"

KX_ServerEntity_SupportArmourRocket::KX_ServerEntity_SupportArmourRocket(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
