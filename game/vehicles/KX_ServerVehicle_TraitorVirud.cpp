#include "game/vehicles/KX_ServerVehicle_TraitorVirud.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerVehicle_TraitorVirud::KX_ServerVehicle_TraitorVirud(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerVehicle_TraitorVirud* KX_ServerVehicle_TraitorVirud::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerVehicle_TraitorVirud* const pxEntity = new (std::nothrow) KX_ServerVehicle_TraitorVirud(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
