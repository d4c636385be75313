#include "game/entities/KX_ClientEntity_ScavPile.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_ScavPile::KX_ClientEntity_ScavPile(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {}

KX_ClientEntity_ScavPile* KX_ClientEntity_ScavPile::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_ScavPile(*message) : nullptr;
}
