#include "game/entities/KX_ClientEntity_AdvancedLight.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_AdvancedLight::KX_ClientEntity_AdvancedLight(const Tavik_Message& message)
    : KX_ClientEntity_DestructibleLight(message, kClassification) {}

KX_ClientEntity_AdvancedLight* KX_ClientEntity_AdvancedLight::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_AdvancedLight(*message) : nullptr;
}
