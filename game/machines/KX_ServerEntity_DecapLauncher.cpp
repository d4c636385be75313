#include "game/machines/KX_ServerEntity_DecapLauncher.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_DecapLauncher::KX_ServerEntity_DecapLauncher(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_DecapLauncher* KX_ServerEntity_DecapLauncher::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_DecapLauncher* const pxEntity = new (std::nothrow) KX_ServerEntity_DecapLauncher(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
