#include "engine/entities/Tavik_ServerEntity_LookAtTrigger.h"

Tavik_ServerEntity_LookAtTrigger::Tavik_ServerEntity_LookAtTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
