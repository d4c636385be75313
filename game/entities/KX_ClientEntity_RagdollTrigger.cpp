#include "game/entities/KX_ClientEntity_RagdollTrigger.h"

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ClientEntity_RagdollTrigger::KX_ClientEntity_RagdollTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Client(uGuid) {
    m_usClassification = kClassification;
    if (!m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
}
