#include "game/entities/KX_ServerEntity_CountedVolumeTrigger.h"

KX_ServerEntity_CountedVolumeTrigger::KX_ServerEntity_CountedVolumeTrigger(uint32_t uGuid)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
