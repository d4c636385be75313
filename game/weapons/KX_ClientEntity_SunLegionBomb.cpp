#include "game/weapons/KX_ClientEntity_SunLegionBomb.h"

#include <new>

#include "engine/net/Tavik_Message.h"

KX_ClientEntity_SunLegionBomb::KX_ClientEntity_SunLegionBomb(const Tavik_Message& message)
    : KX_ClientEntity_Projectile(message, kClassification) {}

KX_ClientEntity_SunLegionBomb* KX_ClientEntity_SunLegionBomb::Create(const Tavik_Message* message) {
    return message != nullptr ? new (std::nothrow) KX_ClientEntity_SunLegionBomb(*message) : nullptr;
}
