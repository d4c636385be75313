#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"

Tavik_ClientEntity_PFX_Effect::Tavik_ClientEntity_PFX_Effect(Tavik_Chunk_Stream& xData) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
