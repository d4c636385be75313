#include "engine/entities/Tavik_ServerEntity_MetaMusicTrigger.h"

Tavik_ServerEntity_MetaMusicTrigger::Tavik_ServerEntity_MetaMusicTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
