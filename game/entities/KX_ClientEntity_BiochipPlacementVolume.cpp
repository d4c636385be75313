#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_BiochipPlacementVolume::KX_ClientEntity_BiochipPlacementVolume(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {}

KX_ClientEntity_BiochipPlacementVolume* KX_ClientEntity_BiochipPlacementVolume::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_BiochipPlacementVolume(*message) : nullptr;
}
