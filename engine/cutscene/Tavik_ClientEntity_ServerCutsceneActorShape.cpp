#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorShape.h"

Tavik_ClientEntity_ServerCutsceneActorShape::Tavik_ClientEntity_ServerCutsceneActorShape(uint32_t cutsceneHash,
                                                                                         uint32_t shapeHash)
    : m_uCutsceneHash(cutsceneHash), m_uShapeHash(shapeHash) {
    m_usClassification = kClassification;
}
