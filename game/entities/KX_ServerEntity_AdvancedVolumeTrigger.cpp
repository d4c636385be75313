#include "game/entities/KX_ServerEntity_AdvancedVolumeTrigger.h"

KX_ServerEntity_AdvancedVolumeTrigger::KX_ServerEntity_AdvancedVolumeTrigger(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
