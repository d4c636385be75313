#include "engine/entities/Tavik_ClientEntity_LookAtTrigger.h"

#include <new>

Tavik_ClientEntity_LookAtTrigger::Tavik_ClientEntity_LookAtTrigger(uint32_t uGuid) : Tavik_Entity_Client(uGuid) {
    m_usClassification = kClassification;
}

Tavik_ClientEntity_LookAtTrigger* Tavik_ClientEntity_LookAtTrigger::Create(uint32_t uGuid) {
    return new (std::nothrow) Tavik_ClientEntity_LookAtTrigger(uGuid);
}
