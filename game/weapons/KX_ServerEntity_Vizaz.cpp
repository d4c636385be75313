#include "game/weapons/KX_ServerEntity_Vizaz.h"

KX_ServerEntity_Vizaz::KX_ServerEntity_Vizaz(uint32_t uGuid) : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
