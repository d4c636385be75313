#include "game/entities/KX_ServerEntity_TeleportTrigger.h"

KX_ServerEntity_TeleportTrigger::KX_ServerEntity_TeleportTrigger(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
