#include "game/machines/KX_ServerEntity_Decapitator.h"

KX_ServerEntity_Decapitator::KX_ServerEntity_Decapitator(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerEntity_Decapitator::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
