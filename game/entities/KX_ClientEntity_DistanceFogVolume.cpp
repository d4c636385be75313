#include "game/entities/KX_ClientEntity_DistanceFogVolume.h"

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ClientEntity_DistanceFogVolume::KX_ClientEntity_DistanceFogVolume(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Client(uGuid) {
    m_usClassification = kClassification;
    if (!m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
}

void KX_ClientEntity_DistanceFogVolume::ApplyFogSettings() {}
