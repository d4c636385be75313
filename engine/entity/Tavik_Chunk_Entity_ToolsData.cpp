/*
 * Refuses every chunk without reading any of its body.
 */
#include "engine/entity/Tavik_Chunk_Entity_ToolsData.h"

bool Tavik_Chunk_Entity_ToolsData::Process(Tavik_Chunk_Stream& /*xStream*/) const {
    (void)m_xHeader;
    return false;
}
