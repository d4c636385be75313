#include "game/entities/KX_ServerEntity_DistanceFogVolume.h"

KX_ServerEntity_DistanceFogVolume::KX_ServerEntity_DistanceFogVolume(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
