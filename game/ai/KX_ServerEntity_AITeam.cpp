#include "game/ai/KX_ServerEntity_AITeam.h"

KX_ServerEntity_AITeam::KX_ServerEntity_AITeam(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerEntity_AITeam::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
