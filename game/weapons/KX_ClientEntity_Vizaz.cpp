#include "game/weapons/KX_ClientEntity_Vizaz.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Vizaz::KX_ClientEntity_Vizaz(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_Vizaz* KX_ClientEntity_Vizaz::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_Vizaz(*message) : nullptr;
}
