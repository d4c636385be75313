#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_HeavyMachineGunEmplacement::KX_ClientEntity_HeavyMachineGunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {}

KX_ClientEntity_HeavyMachineGunEmplacement::KX_ClientEntity_HeavyMachineGunEmplacement(const Tavik_Message& message,
                                                                                       uint16_t classification)
    : KX_ClientEntity_GunEmplacement(message, classification) {}

KX_ClientEntity_HeavyMachineGunEmplacement* KX_ClientEntity_HeavyMachineGunEmplacement::Create(
    const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_HeavyMachineGunEmplacement(*message) : nullptr;
}
