#include "game/weapons/KX_ServerEntity_VirudSeekingZovadazBolt.h"

KX_ServerEntity_VirudSeekingZovadazBolt::KX_ServerEntity_VirudSeekingZovadazBolt(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
