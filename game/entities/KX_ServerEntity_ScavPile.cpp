#include "game/entities/KX_ServerEntity_ScavPile.h"

KX_ServerEntity_ScavPile::KX_ServerEntity_ScavPile(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
