#include "game/actors/KX_ServerActor_DummyTolvo.h"

KX_ServerActor_DummyTolvo::KX_ServerActor_DummyTolvo(uint32_t uGuid) : Tavik_Entity_Server(uGuid) {
    m_usClassification = kClassification;
}
