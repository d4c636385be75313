#include "game/entities/KX_ServerEntity_PlayerCountTrigger.h"

KX_ServerEntity_PlayerCountTrigger::KX_ServerEntity_PlayerCountTrigger(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
