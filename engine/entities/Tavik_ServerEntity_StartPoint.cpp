#include "engine/entities/Tavik_ServerEntity_StartPoint.h"

#include <new>

Tavik_ServerEntity_StartPoint::Tavik_ServerEntity_StartPoint(uint32_t uGuid)
    : Tavik_ServerEntity_StartPoint(uGuid, kClassification) {}

Tavik_ServerEntity_StartPoint::Tavik_ServerEntity_StartPoint(uint32_t uGuid, uint16_t usClassification)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = usClassification;
}

Tavik_ServerEntity_StartPoint* Tavik_ServerEntity_StartPoint::CreateFromChunkBuffer(uint32_t uGuid,
                                                                                    Tavik_Chunk_Stream& xData) {
    Tavik_ServerEntity_StartPoint* const pxEntity = new (std::nothrow) Tavik_ServerEntity_StartPoint(uGuid);
    if (pxEntity != nullptr) {
        pxEntity->m_xCreationData.Keep(xData);
    }
    return pxEntity;
}
