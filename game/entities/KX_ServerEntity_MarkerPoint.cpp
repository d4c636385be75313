#include "game/entities/KX_ServerEntity_MarkerPoint.h"

KX_ServerEntity_MarkerPoint::KX_ServerEntity_MarkerPoint(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
