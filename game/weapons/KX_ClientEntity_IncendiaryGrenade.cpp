#include "game/weapons/KX_ClientEntity_IncendiaryGrenade.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_IncendiaryGrenade::KX_ClientEntity_IncendiaryGrenade(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message, kClassification) {}

KX_ClientEntity_IncendiaryGrenade* KX_ClientEntity_IncendiaryGrenade::Create(const Tavik_Message* message) {
    if (message == nullptr) {
        return nullptr;
    }
    KX_ClientEntity_IncendiaryGrenade* const grenade = new (std::nothrow) KX_ClientEntity_IncendiaryGrenade(*message);
    if (grenade != nullptr) {
        grenade->StartGrenadeFromMessage(*message, false);
    }
    return grenade;
}
