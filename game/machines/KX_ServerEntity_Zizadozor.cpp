#include "game/machines/KX_ServerEntity_Zizadozor.h"

KX_ServerEntity_Zizadozor::KX_ServerEntity_Zizadozor(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
