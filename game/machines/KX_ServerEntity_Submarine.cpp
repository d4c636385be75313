#include "game/machines/KX_ServerEntity_Submarine.h"

KX_ServerEntity_Submarine::KX_ServerEntity_Submarine(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
