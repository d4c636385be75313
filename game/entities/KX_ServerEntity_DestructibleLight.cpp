#include "game/entities/KX_ServerEntity_DestructibleLight.h"

KX_ServerEntity_DestructibleLight::KX_ServerEntity_DestructibleLight(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
