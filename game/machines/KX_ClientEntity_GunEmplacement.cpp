#include "game/machines/KX_ClientEntity_GunEmplacement.h"

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_GunEmplacement::KX_ClientEntity_GunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {}

KX_ClientEntity_GunEmplacement::KX_ClientEntity_GunEmplacement(const Tavik_Message& message, uint16_t classification)
    : KX_ClientEntity_UsableStaticObject(message, classification) {}
