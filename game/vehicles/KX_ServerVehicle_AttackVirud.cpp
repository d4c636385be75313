#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerVehicle_AttackVirud::KX_ServerVehicle_AttackVirud(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerVehicle_AttackVirud* KX_ServerVehicle_AttackVirud::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerVehicle_AttackVirud* const pxEntity = new (std::nothrow) KX_ServerVehicle_AttackVirud(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
