#include "engine/entities/Tavik_ServerEntity_EnvTextureAnimControl.h"

Tavik_ServerEntity_EnvTextureAnimControl::Tavik_ServerEntity_EnvTextureAnimControl(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool Tavik_ServerEntity_EnvTextureAnimControl::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) {
    return m_xCreationData.Keep(xData);
}
