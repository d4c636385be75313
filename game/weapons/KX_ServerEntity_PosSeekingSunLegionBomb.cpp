#include "game/weapons/KX_ServerEntity_PosSeekingSunLegionBomb.h"

KX_ServerEntity_PosSeekingSunLegionBomb::KX_ServerEntity_PosSeekingSunLegionBomb(uint32_t uGuid)
    : KX_ServerEntity_Projectile(uGuid, kClassification) {
}

bool KX_ServerEntity_PosSeekingSunLegionBomb::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
