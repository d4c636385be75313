#include "game/vehicles/KX_ServerEntity_VirudWreck.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_VirudWreck::KX_ServerEntity_VirudWreck(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_VirudWreck* KX_ServerEntity_VirudWreck::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_VirudWreck* const pxEntity = new (std::nothrow) KX_ServerEntity_VirudWreck(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
