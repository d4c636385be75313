#include "game/weapons/KX_ClientEntity_Grenade.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_Grenade::KX_ClientEntity_Grenade(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_Grenade::KX_ClientEntity_Grenade(const Tavik_Message& message, uint16_t classification)
    : KX_ClientEntity_Projectile(message, classification) {}

KX_ClientEntity_Grenade* KX_ClientEntity_Grenade::Create(const Tavik_Message* message) {
    if (message == nullptr) {
        return nullptr;
    }
    KX_ClientEntity_Grenade* const grenade = new (std::nothrow) KX_ClientEntity_Grenade(*message);
    if (grenade != nullptr) {
        grenade->StartFromMessage(*message);
    }
    return grenade;
}
