#include "game/vehicles/KX_ServerEntity_VehicleWreck.h"

#include <new>

KX_ServerEntity_VehicleWreck::KX_ServerEntity_VehicleWreck(uint32_t uGuid, uint16_t usClassification)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = usClassification;
}

KX_ServerEntity_VehicleWreck* KX_ServerEntity_VehicleWreck::CreateFromChunkBuffer(uint32_t uGuid,
                                                                                  uint16_t usClassification,
                                                                                  Tavik_Chunk_Stream& xData) {
    return KeepCreationData(new (std::nothrow) KX_ServerEntity_VehicleWreck(uGuid, usClassification), xData);
}
