#include "game/vehicles/KX_ClientEntity_VirudWreck.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_VirudWreck::KX_ClientEntity_VirudWreck(const Tavik_Message& message)
    : KX_ClientEntity_VehicleWreck(message, kTrailTemplateHash, kTrailMarkerHash) {}

KX_ClientEntity_VirudWreck* KX_ClientEntity_VirudWreck::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_VirudWreck(*message) : nullptr;
}
