#include "engine/entities/Tavik_ClientEntity_Tannoy.h"

Tavik_ClientEntity_Tannoy::Tavik_ClientEntity_Tannoy(uint32_t uGuid) : Tavik_Entity_Client(uGuid) {
    m_usClassification = kClassification;
}

bool Tavik_ClientEntity_Tannoy::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) {
    return m_xCreationData.Keep(xData);
}

void Tavik_ClientEntity_Tannoy::LoadTannoySounds() {}
