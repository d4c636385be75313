#include "game/weapons/KX_ServerEntity_TrainSeekingZovadazBolt.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_TrainSeekingZovadazBolt::KX_ServerEntity_TrainSeekingZovadazBolt(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}

KX_ServerEntity_TrainSeekingZovadazBolt* KX_ServerEntity_TrainSeekingZovadazBolt::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_TrainSeekingZovadazBolt* const pxEntity = new (std::nothrow) KX_ServerEntity_TrainSeekingZovadazBolt(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
