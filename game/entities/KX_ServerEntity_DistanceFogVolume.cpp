#include "game/entities/KX_ServerEntity_DistanceFogVolume.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_DistanceFogVolume::KX_ServerEntity_DistanceFogVolume(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_DistanceFogVolume* KX_ServerEntity_DistanceFogVolume::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_DistanceFogVolume* const pxEntity = new (std::nothrow) KX_ServerEntity_DistanceFogVolume(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
