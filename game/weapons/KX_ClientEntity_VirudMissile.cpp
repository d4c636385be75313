#include "game/weapons/KX_ClientEntity_VirudMissile.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_VirudMissile::KX_ClientEntity_VirudMissile(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_VirudMissile* KX_ClientEntity_VirudMissile::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_VirudMissile(*message) : nullptr;
}
