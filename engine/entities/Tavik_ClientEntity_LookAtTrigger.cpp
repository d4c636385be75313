#include "engine/entities/Tavik_ClientEntity_LookAtTrigger.h"

#include <new>

#include "engine/net/Tavik_Message.h"

Tavik_ClientEntity_LookAtTrigger::Tavik_ClientEntity_LookAtTrigger(uint32_t uGuid) : Tavik_Entity_Client(uGuid) {
    m_usClassification = kClassification;
}

Tavik_ClientEntity_LookAtTrigger* Tavik_ClientEntity_LookAtTrigger::Create(uint32_t uGuid) {
    return new (std::nothrow) Tavik_ClientEntity_LookAtTrigger(uGuid);
}

bool Tavik_ClientEntity_LookAtTrigger::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID != kMessageDestroy) {
        m_xCreationData.Keep(message);
    }
    return Tavik_Entity_Client::HandleMessage(message);
}
