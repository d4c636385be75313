#include "engine/entities/Tavik_ClientEntity_SoundController.h"

Tavik_ClientEntity_SoundController::Tavik_ClientEntity_SoundController(Tavik_Chunk_Stream& xData) {
    m_usClassification = kClassification;
    m_xCreationData.Keep(xData);
}
