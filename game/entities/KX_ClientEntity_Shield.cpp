#include "game/entities/KX_ClientEntity_Shield.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Shield::KX_ClientEntity_Shield(const Tavik_Message& message)
    : KX_ClientEntity_StaticObject(message, kClassification) {}

KX_ClientEntity_Shield* KX_ClientEntity_Shield::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_Shield(*message) : nullptr;
}
