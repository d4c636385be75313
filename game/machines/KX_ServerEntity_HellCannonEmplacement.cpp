#include "game/machines/KX_ServerEntity_HellCannonEmplacement.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_HellCannonEmplacement::KX_ServerEntity_HellCannonEmplacement(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_HellCannonEmplacement* KX_ServerEntity_HellCannonEmplacement::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_HellCannonEmplacement* const pxEntity = new (std::nothrow) KX_ServerEntity_HellCannonEmplacement(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
