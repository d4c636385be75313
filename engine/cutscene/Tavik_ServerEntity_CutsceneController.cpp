#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"

Tavik_ServerEntity_CutsceneController::Tavik_ServerEntity_CutsceneController(uint32_t uGuid, Tavik_Chunk_Stream& xData)
    : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
