#include "game/entities/KX_ServerEntity_ScavPile.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_ScavPile::KX_ServerEntity_ScavPile(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_ScavPile* KX_ServerEntity_ScavPile::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_ScavPile* const pxEntity = new (std::nothrow) KX_ServerEntity_ScavPile(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
