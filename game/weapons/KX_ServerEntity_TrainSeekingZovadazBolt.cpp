#include "game/weapons/KX_ServerEntity_TrainSeekingZovadazBolt.h"

KX_ServerEntity_TrainSeekingZovadazBolt::KX_ServerEntity_TrainSeekingZovadazBolt(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}
