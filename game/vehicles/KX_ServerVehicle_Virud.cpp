#include "game/vehicles/KX_ServerVehicle_Virud.h"

KX_ServerVehicle_Virud::KX_ServerVehicle_Virud(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerVehicle_Virud::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
