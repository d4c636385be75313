#include "game/machines/KX_ClientEntity_ZovadazEmplacement.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_ZovadazEmplacement::KX_ClientEntity_ZovadazEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {}

KX_ClientEntity_ZovadazEmplacement* KX_ClientEntity_ZovadazEmplacement::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_ZovadazEmplacement(*message) : nullptr;
}
