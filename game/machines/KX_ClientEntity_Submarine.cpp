#include "game/machines/KX_ClientEntity_Submarine.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Submarine::KX_ClientEntity_Submarine(const Tavik_Message& message) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
    m_xCreationData.Keep(&message);
}

KX_ClientEntity_Submarine* KX_ClientEntity_Submarine::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_Submarine(*message) : nullptr;
}

void KX_ClientEntity_Submarine::Render() {}
