#include "game/machines/KX_ClientEntity_HellCannonEmplacement.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_HellCannonEmplacement::KX_ClientEntity_HellCannonEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {}

KX_ClientEntity_HellCannonEmplacement* KX_ClientEntity_HellCannonEmplacement::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_HellCannonEmplacement(*message) : nullptr;
}
