#include "game/weapons/KX_ServerEntity_MicroMine.h"

KX_ServerEntity_MicroMine::KX_ServerEntity_MicroMine(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerEntity_MicroMine::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
