#include "engine/entities/Tavik_ServerEntity_Tannoy.h"

Tavik_ServerEntity_Tannoy::Tavik_ServerEntity_Tannoy(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool Tavik_ServerEntity_Tannoy::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) {
    return m_xCreationData.Keep(xData);
}
