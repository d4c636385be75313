#include "game/ai/KX_ServerEntity_AI_Openpoint.h"

KX_ServerEntity_AI_Openpoint::KX_ServerEntity_AI_Openpoint(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
