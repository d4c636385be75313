#include "game/entities/KX_ServerEntity_DamageVolume.h"

KX_ServerEntity_DamageVolume::KX_ServerEntity_DamageVolume(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerEntity_DamageVolume::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
