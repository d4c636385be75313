#include "game/weapons/KX_ClientEntity_ZovadazBolt.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_ZovadazBolt::KX_ClientEntity_ZovadazBolt(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_ZovadazBolt* KX_ClientEntity_ZovadazBolt::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_ZovadazBolt(*message) : nullptr;
}
