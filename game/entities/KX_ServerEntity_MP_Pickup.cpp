#include "game/entities/KX_ServerEntity_MP_Pickup.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_MP_Pickup::KX_ServerEntity_MP_Pickup(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_MP_Pickup* KX_ServerEntity_MP_Pickup::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_MP_Pickup* const pxEntity = new (std::nothrow) KX_ServerEntity_MP_Pickup(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
