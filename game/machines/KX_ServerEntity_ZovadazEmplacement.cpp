#include "game/machines/KX_ServerEntity_ZovadazEmplacement.h"

KX_ServerEntity_ZovadazEmplacement::KX_ServerEntity_ZovadazEmplacement(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
