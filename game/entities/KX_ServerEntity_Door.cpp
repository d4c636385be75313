#include "game/entities/KX_ServerEntity_Door.h"

KX_ServerEntity_Door::KX_ServerEntity_Door(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
