#include "game/vehicles/KX_ServerVehicle_PatrolBoat.h"

KX_ServerVehicle_PatrolBoat::KX_ServerVehicle_PatrolBoat(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

bool KX_ServerVehicle_PatrolBoat::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
