#include "game/weapons/KX_ServerEntity_TrainSeekingZovadazBolt.h"

KX_ServerEntity_TrainSeekingZovadazBolt::KX_ServerEntity_TrainSeekingZovadazBolt(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}
