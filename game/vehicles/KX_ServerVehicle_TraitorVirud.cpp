#include "game/vehicles/KX_ServerVehicle_TraitorVirud.h"

KX_ServerVehicle_TraitorVirud::KX_ServerVehicle_TraitorVirud(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
