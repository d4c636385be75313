#include "game/weapons/KX_ServerEntity_PosSeekingSunLegionBomb.h"

KX_ServerEntity_PosSeekingSunLegionBomb::KX_ServerEntity_PosSeekingSunLegionBomb(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(uGuid, kClassification) {
}

bool KX_ServerEntity_PosSeekingSunLegionBomb::InitialiseFromChunkBuffer(Tavik_Chunk_Stream& xData) { return m_xCreationData.Keep(xData); }
