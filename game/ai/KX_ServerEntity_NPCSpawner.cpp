#include "game/ai/KX_ServerEntity_NPCSpawner.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_NPCSpawner::KX_ServerEntity_NPCSpawner(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_NPCSpawner* KX_ServerEntity_NPCSpawner::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_NPCSpawner* const pxEntity = new (std::nothrow) KX_ServerEntity_NPCSpawner(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
