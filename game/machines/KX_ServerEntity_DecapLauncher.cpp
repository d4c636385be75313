#include "game/machines/KX_ServerEntity_DecapLauncher.h"

KX_ServerEntity_DecapLauncher::KX_ServerEntity_DecapLauncher(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
