#include "game/entities/KX_ServerEntity_MarkerPoint.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_MarkerPoint::KX_ServerEntity_MarkerPoint(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_MarkerPoint* KX_ServerEntity_MarkerPoint::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_MarkerPoint* const pxEntity = new (std::nothrow) KX_ServerEntity_MarkerPoint(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
