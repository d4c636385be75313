#include "game/entities/KX_ClientEntity_Corpse.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Corpse::KX_ClientEntity_Corpse(const Tavik_Message& message) : KX_ClientEntity_StaticObject(false) {
    m_usClassification = message.m_usClassification != 0 ? message.m_usClassification : kClassification;
}

KX_ClientEntity_Corpse* KX_ClientEntity_Corpse::Create(const Tavik_Message* message) {
    KX_ClientEntity_Corpse* const object = message != nullptr ? new (std::nothrow) KX_ClientEntity_Corpse(*message) : nullptr;
    if (object != nullptr) {
        object->HandleMessage(message);
    }
    return object;
}
