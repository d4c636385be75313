#include "engine/entities/Tavik_ServerEntity_LogicTrigger.h"

Tavik_ServerEntity_LogicTrigger::Tavik_ServerEntity_LogicTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
