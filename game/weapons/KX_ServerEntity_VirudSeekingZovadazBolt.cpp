#include "game/weapons/KX_ServerEntity_VirudSeekingZovadazBolt.h"

KX_ServerEntity_VirudSeekingZovadazBolt::KX_ServerEntity_VirudSeekingZovadazBolt(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
