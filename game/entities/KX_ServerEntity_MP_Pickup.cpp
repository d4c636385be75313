#include "game/entities/KX_ServerEntity_MP_Pickup.h"

KX_ServerEntity_MP_Pickup::KX_ServerEntity_MP_Pickup(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
