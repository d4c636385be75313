#include "game/machines/KX_ClientEntity_TrainMachineGunEmplacement.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_TrainMachineGunEmplacement::KX_ClientEntity_TrainMachineGunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_HeavyMachineGunEmplacement(message, kClassification) {}

KX_ClientEntity_TrainMachineGunEmplacement* KX_ClientEntity_TrainMachineGunEmplacement::Create(
    const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_TrainMachineGunEmplacement(*message) : nullptr;
}
