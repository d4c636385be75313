#include "game/ai/KX_ServerEntity_AI_CombatZone.h"

KX_ServerEntity_AI_CombatZone::KX_ServerEntity_AI_CombatZone(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerEntity_AI_CombatZone::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
