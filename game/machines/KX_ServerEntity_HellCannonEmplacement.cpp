#include "game/machines/KX_ServerEntity_HellCannonEmplacement.h"

KX_ServerEntity_HellCannonEmplacement::KX_ServerEntity_HellCannonEmplacement(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
