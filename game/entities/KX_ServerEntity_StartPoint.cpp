#include "game/entities/KX_ServerEntity_StartPoint.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_StartPoint::KX_ServerEntity_StartPoint(uint32_t uGuid)
    : Tavik_ServerEntity_StartPoint(uGuid, kClassification) {
}

KX_ServerEntity_StartPoint* KX_ServerEntity_StartPoint::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_StartPoint* const pxEntity = new (std::nothrow) KX_ServerEntity_StartPoint(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
