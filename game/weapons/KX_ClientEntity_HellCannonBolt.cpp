#include "game/weapons/KX_ClientEntity_HellCannonBolt.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_HellCannonBolt::KX_ClientEntity_HellCannonBolt(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_HellCannonBolt* KX_ClientEntity_HellCannonBolt::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_HellCannonBolt(*message) : nullptr;
}
