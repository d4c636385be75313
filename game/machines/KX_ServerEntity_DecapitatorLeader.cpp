#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"

KX_ServerEntity_DecapitatorLeader::KX_ServerEntity_DecapitatorLeader(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
