#include "engine/entities/Tavik_ClientEntity_ClientVolumeTrigger.h"

Tavik_ClientEntity_ClientVolumeTrigger::Tavik_ClientEntity_ClientVolumeTrigger(uint32_t uGuid,
                                                                               Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Client(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
