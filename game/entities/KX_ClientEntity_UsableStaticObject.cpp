#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_UsableStaticObject::KX_ClientEntity_UsableStaticObject(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {}

KX_ClientEntity_UsableStaticObject::KX_ClientEntity_UsableStaticObject(const Tavik_Message& message,
                                                                       uint16_t classification) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : classification;
    m_xCreationData.Keep(&message);
}

KX_ClientEntity_UsableStaticObject* KX_ClientEntity_UsableStaticObject::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_UsableStaticObject(*message) : nullptr;
}

void KX_ClientEntity_UsableStaticObject::Render() {}
