#include "game/entities/KX_ServerEntity_UsableStaticObject.h"

KX_ServerEntity_UsableStaticObject::KX_ServerEntity_UsableStaticObject(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
