#include "game/machines/KX_ServerEntity_DrillProbe.h"

KX_ServerEntity_DrillProbe::KX_ServerEntity_DrillProbe(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
