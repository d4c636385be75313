#include "game/machines/KX_ClientEntity_DrillProbe.h"

KX_ClientEntity_DrillProbe::KX_ClientEntity_DrillProbe(const uint8_t* data, uint32_t size, float messageTime)
    : m_fCreationTime(messageTime) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(data, size);
}

void KX_ClientEntity_DrillProbe::Render() {}
