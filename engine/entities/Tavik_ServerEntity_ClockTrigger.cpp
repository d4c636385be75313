#include "engine/entities/Tavik_ServerEntity_ClockTrigger.h"

Tavik_ServerEntity_ClockTrigger::Tavik_ServerEntity_ClockTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
