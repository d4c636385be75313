#include "engine/entities/Tavik_ServerEntity_Template.h"

Tavik_ServerEntity_Template::Tavik_ServerEntity_Template(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
