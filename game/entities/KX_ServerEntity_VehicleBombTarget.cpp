#include "game/entities/KX_ServerEntity_VehicleBombTarget.h"

KX_ServerEntity_VehicleBombTarget::KX_ServerEntity_VehicleBombTarget(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
