#include "game/machines/KX_ServerEntity_FlakCannonEmplacement.h"

KX_ServerEntity_FlakCannonEmplacement::KX_ServerEntity_FlakCannonEmplacement(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
