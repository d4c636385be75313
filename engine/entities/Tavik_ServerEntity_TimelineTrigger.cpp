#include "engine/entities/Tavik_ServerEntity_TimelineTrigger.h"

Tavik_ServerEntity_TimelineTrigger::Tavik_ServerEntity_TimelineTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
