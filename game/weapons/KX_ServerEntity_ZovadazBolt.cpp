#include "game/weapons/KX_ServerEntity_ZovadazBolt.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_ZovadazBolt::KX_ServerEntity_ZovadazBolt(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}

KX_ServerEntity_ZovadazBolt* KX_ServerEntity_ZovadazBolt::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_ZovadazBolt* const pxEntity = new (std::nothrow) KX_ServerEntity_ZovadazBolt(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
