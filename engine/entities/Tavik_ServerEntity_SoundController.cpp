#include "engine/entities/Tavik_ServerEntity_SoundController.h"

Tavik_ServerEntity_SoundController::Tavik_ServerEntity_SoundController(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
