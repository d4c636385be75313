#include "game/weapons/KX_ServerEntity_Vizaz.h"

KX_ServerEntity_Vizaz::KX_ServerEntity_Vizaz(uint32_t uGuid) : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
