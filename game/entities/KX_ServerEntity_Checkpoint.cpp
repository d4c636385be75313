#include "game/entities/KX_ServerEntity_Checkpoint.h"

KX_ServerEntity_Checkpoint::KX_ServerEntity_Checkpoint(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
