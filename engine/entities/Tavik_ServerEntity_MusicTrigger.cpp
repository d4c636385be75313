#include "engine/entities/Tavik_ServerEntity_MusicTrigger.h"

Tavik_ServerEntity_MusicTrigger::Tavik_ServerEntity_MusicTrigger(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
