#include "game/entities/KX_ServerEntity_DestructibleLight.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_DestructibleLight::KX_ServerEntity_DestructibleLight(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_DestructibleLight* KX_ServerEntity_DestructibleLight::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_DestructibleLight* const pxEntity = new (std::nothrow) KX_ServerEntity_DestructibleLight(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
