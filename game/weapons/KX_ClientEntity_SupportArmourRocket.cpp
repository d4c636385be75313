#include "game/weapons/KX_ClientEntity_SupportArmourRocket.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_SupportArmourRocket::KX_ClientEntity_SupportArmourRocket(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_SupportArmourRocket* KX_ClientEntity_SupportArmourRocket::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_SupportArmourRocket(*message) : nullptr;
}
