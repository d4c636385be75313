#include "engine/entities/Tavik_ServerEntity_PFX_Effect.h"

Tavik_ServerEntity_PFX_Effect::Tavik_ServerEntity_PFX_Effect(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
