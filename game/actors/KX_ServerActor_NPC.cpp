#include "game/actors/KX_ServerActor_NPC.h"

KX_ServerActor_NPC::KX_ServerActor_NPC(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerActor_NPC::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
