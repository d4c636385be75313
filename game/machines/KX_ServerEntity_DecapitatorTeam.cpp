#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"

KX_ServerEntity_DecapitatorTeam::KX_ServerEntity_DecapitatorTeam(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerEntity_DecapitatorTeam::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
