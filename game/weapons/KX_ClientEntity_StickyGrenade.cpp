#include "game/weapons/KX_ClientEntity_StickyGrenade.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_StickyGrenade::KX_ClientEntity_StickyGrenade(const Tavik_Message& message)
    : KX_ClientEntity_Grenade(message, kClassification) {}

KX_ClientEntity_StickyGrenade* KX_ClientEntity_StickyGrenade::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_StickyGrenade(*message) : nullptr;
}
