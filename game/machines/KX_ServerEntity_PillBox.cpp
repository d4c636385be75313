#include "game/machines/KX_ServerEntity_PillBox.h"

KX_ServerEntity_PillBox::KX_ServerEntity_PillBox(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
