#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_HeavyMachineGunEmplacement::KX_ServerEntity_HeavyMachineGunEmplacement(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}

KX_ServerEntity_HeavyMachineGunEmplacement* KX_ServerEntity_HeavyMachineGunEmplacement::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_HeavyMachineGunEmplacement* const pxEntity = new (std::nothrow) KX_ServerEntity_HeavyMachineGunEmplacement(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
