#include "game/entities/KX_ServerEntity_DestructibleJigsawObject.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_DestructibleJigsawObject::KX_ServerEntity_DestructibleJigsawObject(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_DestructibleJigsawObject* KX_ServerEntity_DestructibleJigsawObject::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_DestructibleJigsawObject* const pxEntity = new (std::nothrow) KX_ServerEntity_DestructibleJigsawObject(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
