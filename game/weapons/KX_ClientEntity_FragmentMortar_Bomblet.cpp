#include "game/weapons/KX_ClientEntity_FragmentMortar_Bomblet.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_FragmentMortar_Bomblet::KX_ClientEntity_FragmentMortar_Bomblet(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_FragmentMortar_Bomblet* KX_ClientEntity_FragmentMortar_Bomblet::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_FragmentMortar_Bomblet(*message) : nullptr;
}
