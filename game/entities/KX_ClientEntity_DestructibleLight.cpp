#include "game/entities/KX_ClientEntity_DestructibleLight.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_DestructibleLight::KX_ClientEntity_DestructibleLight(const Tavik_Message& message)
    : KX_ClientEntity_DestructibleLight(message, kClassification) {}

KX_ClientEntity_DestructibleLight::KX_ClientEntity_DestructibleLight(const Tavik_Message& message,
                                                                     uint16_t classification) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : classification;
    m_xCreationData.Keep(&message);
}

KX_ClientEntity_DestructibleLight* KX_ClientEntity_DestructibleLight::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_DestructibleLight(*message) : nullptr;
}

void KX_ClientEntity_DestructibleLight::Render() {}
