#include "game/machines/KX_ServerEntity_HeavyMachineGunEmplacement.h"

KX_ServerEntity_HeavyMachineGunEmplacement::KX_ServerEntity_HeavyMachineGunEmplacement(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
