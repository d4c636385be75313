#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"

KX_ServerEntity_BiochipPlacementVolume::KX_ServerEntity_BiochipPlacementVolume(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
