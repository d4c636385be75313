#include "engine/entities/Tavik_ServerEntity_SplitterBlock.h"

Tavik_ServerEntity_SplitterBlock::Tavik_ServerEntity_SplitterBlock(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
