#include "game/ai/KX_ServerEntity_AI_Openpoint.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_AI_Openpoint::KX_ServerEntity_AI_Openpoint(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_AI_Openpoint* KX_ServerEntity_AI_Openpoint::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_AI_Openpoint* const pxEntity = new (std::nothrow) KX_ServerEntity_AI_Openpoint(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
