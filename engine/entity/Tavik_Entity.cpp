/*
 * Implements the shared destroy protocol and message addressing: a destroy message leads to
 * SetAsDestroyed, which marks the entity and queues it with the entity system, and the destructor
 * takes it off that queue.
 */
#include "engine/entity/Tavik_Entity.h"

#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"

Tavik_Entity::~Tavik_Entity() { Tavik_Entity_System::RemoveFromDestroyList(this); }

void Tavik_Entity::SetAsDestroyed() {
    if (IsDestroyed()) {
        return;
    }
    // Once set, the mark makes later calls return early, so the entity is queued only once.
    m_usFlags |= kFlagDestroyed;
    Tavik_Entity_System::AddToDestroyList(this);
}

bool Tavik_Entity::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != kMessageDestroy) {
        return false;
    }
    SetAsDestroyed();
    return true;
}

void Tavik_Entity::Update() {}

bool Tavik_Entity::AllowOverwriteOnLoad() const { return false; }

void Tavik_Entity::Send(Tavik_Message* message, uint32_t destination) {
    if (message == nullptr) {
        return;
    }
    // The message must not be touched after the Send below, which hands it over.
    message->m_uDestination = destination == kGuidNone ? m_uGuid : destination;
    message->m_uSource = m_uGuid;
    Tavik_Network::Send(message, true, true);
}
