#include "game/entities/KX_ClientEntity_MP_Pickup.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_MP_Pickup::KX_ClientEntity_MP_Pickup(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {}

KX_ClientEntity_MP_Pickup* KX_ClientEntity_MP_Pickup::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_MP_Pickup(*message) : nullptr;
}
