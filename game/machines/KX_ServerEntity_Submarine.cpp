#include "game/machines/KX_ServerEntity_Submarine.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_Submarine::KX_ServerEntity_Submarine(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_Submarine* KX_ServerEntity_Submarine::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_Submarine* const pxEntity = new (std::nothrow) KX_ServerEntity_Submarine(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
