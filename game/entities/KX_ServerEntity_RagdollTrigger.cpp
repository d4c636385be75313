#include "game/entities/KX_ServerEntity_RagdollTrigger.h"

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_RagdollTrigger::KX_ServerEntity_RagdollTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    if (!m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
}
