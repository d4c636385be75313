#include "game/machines/KX_ServerEntity_TrainMachineGunEmplacement.h"

KX_ServerEntity_TrainMachineGunEmplacement::KX_ServerEntity_TrainMachineGunEmplacement(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
