#include "game/machines/KX_ClientEntity_VirudSideGunEmplacement.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_VirudSideGunEmplacement::KX_ClientEntity_VirudSideGunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {}

KX_ClientEntity_VirudSideGunEmplacement* KX_ClientEntity_VirudSideGunEmplacement::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_VirudSideGunEmplacement(*message) : nullptr;
}
