#include "engine/entities/Tavik_ServerEntity_ClientVolumeTrigger.h"

Tavik_ServerEntity_ClientVolumeTrigger::Tavik_ServerEntity_ClientVolumeTrigger(uint32_t uGuid,
                                                                               Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
