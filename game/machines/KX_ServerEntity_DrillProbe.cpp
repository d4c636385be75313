#include "game/machines/KX_ServerEntity_DrillProbe.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_DrillProbe::KX_ServerEntity_DrillProbe(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_DrillProbe* KX_ServerEntity_DrillProbe::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_DrillProbe* const pxEntity = new (std::nothrow) KX_ServerEntity_DrillProbe(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
