#include "game/vehicles/KX_ServerVehicle_AttackVirud.h"

KX_ServerVehicle_AttackVirud::KX_ServerVehicle_AttackVirud(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
