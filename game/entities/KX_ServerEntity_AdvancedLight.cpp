#include "game/entities/KX_ServerEntity_AdvancedLight.h"

KX_ServerEntity_AdvancedLight::KX_ServerEntity_AdvancedLight(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
