#include "game/ai/KX_ServerEntity_AI_GuardZone.h"

KX_ServerEntity_AI_GuardZone::KX_ServerEntity_AI_GuardZone(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
