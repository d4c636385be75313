#include "engine/entities/Tavik_ServerEntity_FMVTrigger.h"

Tavik_ServerEntity_FMVTrigger::Tavik_ServerEntity_FMVTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
