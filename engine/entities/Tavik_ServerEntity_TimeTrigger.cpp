#include "engine/entities/Tavik_ServerEntity_TimeTrigger.h"

Tavik_ServerEntity_TimeTrigger::Tavik_ServerEntity_TimeTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
