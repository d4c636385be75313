#include "game/machines/KX_ServerEntity_VirudSideGunEmplacement.h"

KX_ServerEntity_VirudSideGunEmplacement::KX_ServerEntity_VirudSideGunEmplacement(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
