#include "game/ai/KX_ServerEntity_NPCSpawner.h"

KX_ServerEntity_NPCSpawner::KX_ServerEntity_NPCSpawner(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
