#include "game/machines/KX_ServerEntity_Zizadozor.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_Zizadozor::KX_ServerEntity_Zizadozor(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_Zizadozor* KX_ServerEntity_Zizadozor::CreateFromChunkBuffer(uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_Zizadozor* const pxEntity = new (std::nothrow) KX_ServerEntity_Zizadozor(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
