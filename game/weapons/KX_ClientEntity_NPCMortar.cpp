#include "game/weapons/KX_ClientEntity_NPCMortar.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_NPCMortar::KX_ClientEntity_NPCMortar(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_NPCMortar* KX_ClientEntity_NPCMortar::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_NPCMortar(*message) : nullptr;
}
