#include "game/entities/KX_ClientEntity_Door.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Door::KX_ClientEntity_Door(const Tavik_Message& message) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
    m_xCreationData.Keep(&message);
}

KX_ClientEntity_Door* KX_ClientEntity_Door::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_Door(*message) : nullptr;
}

void KX_ClientEntity_Door::Render() {}
