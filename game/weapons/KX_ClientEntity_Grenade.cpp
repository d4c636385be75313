#include "game/weapons/KX_ClientEntity_Grenade.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Grenade::KX_ClientEntity_Grenade(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_Grenade::KX_ClientEntity_Grenade(const Tavik_Message& message, uint16_t classification)
    : KX_ClientEntity_Projectile(message, classification) {}

KX_ClientEntity_Grenade* KX_ClientEntity_Grenade::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_Grenade(*message) : nullptr;
}
