#include "game/entities/KX_ClientEntity_MicroMinePlacementVolume.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_MicroMinePlacementVolume::KX_ClientEntity_MicroMinePlacementVolume(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {}

KX_ClientEntity_MicroMinePlacementVolume* KX_ClientEntity_MicroMinePlacementVolume::Create(
    const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_MicroMinePlacementVolume(*message) : nullptr;
}
