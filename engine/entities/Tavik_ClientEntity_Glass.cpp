/*
 * Passes a message to the pane the game returns, if there is one, and keeps every message but the
 * destroy one before the renderable base handles it.
 */
#include "engine/entities/Tavik_ClientEntity_Glass.h"

#include "engine/net/Tavik_Message.h"

void Tavik_ClientEntity_Glass::Create(const Tavik_Message* message) {
    if (Tavik_ClientEntity_Glass* const glass = Project_Create(message)) {
        glass->HandleMessage(message);
    }
}

bool Tavik_ClientEntity_Glass::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID != kMessageDestroy) {
        m_xCreationData.Keep(message);
    }
    return Tavik_Entity_Renderable::HandleMessage(message);
}

void Tavik_ClientEntity_Glass::Render() {}
