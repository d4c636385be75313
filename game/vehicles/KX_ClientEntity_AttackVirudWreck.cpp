#include "game/vehicles/KX_ClientEntity_AttackVirudWreck.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_AttackVirudWreck::KX_ClientEntity_AttackVirudWreck(const Tavik_Message& message)
    : KX_ClientEntity_VehicleWreck(message, kTrailTemplateHash, kTrailMarkerHash) {}

KX_ClientEntity_AttackVirudWreck* KX_ClientEntity_AttackVirudWreck::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_AttackVirudWreck(*message) : nullptr;
}
