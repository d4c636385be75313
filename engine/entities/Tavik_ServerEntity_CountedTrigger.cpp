#include "engine/entities/Tavik_ServerEntity_CountedTrigger.h"

Tavik_ServerEntity_CountedTrigger::Tavik_ServerEntity_CountedTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
