#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"

#include <new>

#include "engine/resource/Tavik_Chunk_Stream.h"

KX_ServerEntity_ScramblerGrenade::KX_ServerEntity_ScramblerGrenade(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}

KX_ServerEntity_ScramblerGrenade* KX_ServerEntity_ScramblerGrenade::CreateFromChunkBuffer(
    uint32_t uGuid, Tavik_Chunk_Stream& xData) {
    KX_ServerEntity_ScramblerGrenade* const pxEntity = new (std::nothrow) KX_ServerEntity_ScramblerGrenade(uGuid);
    if (pxEntity != nullptr && !pxEntity->m_xCreationData.Keep(xData)) {
        xData.SetError();
    }
    return pxEntity;
}
