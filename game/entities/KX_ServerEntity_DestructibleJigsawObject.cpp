#include "game/entities/KX_ServerEntity_DestructibleJigsawObject.h"

KX_ServerEntity_DestructibleJigsawObject::KX_ServerEntity_DestructibleJigsawObject(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
