#include "game/weapons/KX_ClientEntity_FragmentMortar_Shell.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_FragmentMortar_Shell::KX_ClientEntity_FragmentMortar_Shell(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_FragmentMortar_Shell* KX_ClientEntity_FragmentMortar_Shell::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_FragmentMortar_Shell(*message) : nullptr;
}
