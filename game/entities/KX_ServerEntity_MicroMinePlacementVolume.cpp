#include "game/entities/KX_ServerEntity_MicroMinePlacementVolume.h"

KX_ServerEntity_MicroMinePlacementVolume::KX_ServerEntity_MicroMinePlacementVolume(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
