#include "game/vehicles/KX_ServerEntity_VirudWreck.h"

KX_ServerEntity_VirudWreck::KX_ServerEntity_VirudWreck(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
