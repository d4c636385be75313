#include "game/entities/KX_ClientEntity_Shield.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Shield::KX_ClientEntity_Shield(const Tavik_Message& message) : KX_ClientEntity_StaticObject(false) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
}

KX_ClientEntity_Shield* KX_ClientEntity_Shield::Create(const Tavik_Message* message) {
    KX_ClientEntity_Shield* const object = message != nullptr ? new (std::nothrow) KX_ClientEntity_Shield(*message) : nullptr;
    if (object != nullptr) {
        object->HandleMessage(message);
    }
    return object;
}
