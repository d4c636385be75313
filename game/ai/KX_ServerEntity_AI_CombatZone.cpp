#include "game/ai/KX_ServerEntity_AI_CombatZone.h"

Tavik_Hashed_List<KX_ServerEntity_AI_CombatZone> KX_ServerEntity_AI_CombatZone::s_xList(16);

KX_ServerEntity_AI_CombatZone::KX_ServerEntity_AI_CombatZone(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

KX_ServerEntity_AI_CombatZone::~KX_ServerEntity_AI_CombatZone() { s_xList.Remove(this); }

bool KX_ServerEntity_AI_CombatZone::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
