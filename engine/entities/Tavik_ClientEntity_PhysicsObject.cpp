/*
 * Feeds the server's update records to the physical object, stamped with the message's time and
 * with takePosition true.
 */
#include "engine/entities/Tavik_ClientEntity_PhysicsObject.h"

#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"

Tavik_ClientEntity_PhysicsObject::Tavik_ClientEntity_PhysicsObject() { m_usClassification = kClassification; }

Tavik_ClientEntity_PhysicsObject::~Tavik_ClientEntity_PhysicsObject() = default;

bool Tavik_ClientEntity_PhysicsObject::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != kMessageClientUpdate) {
        // The physical object's own handler is not called, so a derived class that wants its
        // messages must call it.
        return false;
    }
    Tavik_Message_PhysicalObject_ClientUpdate update;
    if (Tavik_MessageData::Read(*message, update)) {
        ProcessClientUpdate(&update, message->m_fTime, true);
    }
    return true;
}

void Tavik_ClientEntity_PhysicsObject::Update() {}
