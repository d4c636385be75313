#include "game/entities/KX_ServerEntity_StaticObject.h"

KX_ServerEntity_StaticObject::KX_ServerEntity_StaticObject(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerEntity_StaticObject::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
