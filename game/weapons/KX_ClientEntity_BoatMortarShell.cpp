#include "game/weapons/KX_ClientEntity_BoatMortarShell.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_BoatMortarShell::KX_ClientEntity_BoatMortarShell(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_BoatMortarShell* KX_ClientEntity_BoatMortarShell::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_BoatMortarShell(*message) : nullptr;
}
