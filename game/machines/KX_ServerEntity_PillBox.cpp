#include "game/machines/KX_ServerEntity_PillBox.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_PillBox::KX_ServerEntity_PillBox(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_PillBox* KX_ServerEntity_PillBox::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_PillBox* const pxEntity = new (std::nothrow) KX_ServerEntity_PillBox(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
