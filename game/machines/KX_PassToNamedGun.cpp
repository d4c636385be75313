/*
 * Reads the weapon id out of a hit or tracer message and hands the message on to the first of two
 * guns whose id matches, reporting whether that gun took it.
 */
#include "game/machines/KX_PassToNamedGun.h"

#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_Weapon.h"

namespace {

// The weapon a hit or a tracer names; false when the message does not carry one whole.
bool ReadWeaponId(const Tavik_Message& message, uint8_t& weaponId) {
    if (message.m_usID == KX_Msg_WeaponHit::kMessageID) {
        KX_Msg_WeaponHit hit;
        const bool read = Tavik_MessageData::Read(message, hit);
        weaponId = hit.m_ucWeapon;
        return read;
    }
    KX_Msg_CreateTracerFire tracer;
    const bool read = Tavik_MessageData::Read(message, tracer);
    weaponId = tracer.m_ucWeapon;
    return read;
}

}  // namespace

bool KX_PassToNamedGun(const Tavik_Message& message, uint32_t firstWeaponId, KX_Weapon* firstGun,
                       uint32_t secondWeaponId, KX_Weapon* secondGun) {
    uint8_t weaponId = 0;
    if (!ReadWeaponId(message, weaponId)) {
        return false;
    }
    // The first gun wins when both ids are equal. The id read is eight bits wide, so a gun id
    // above 255 is never matched.
    KX_Weapon* const gun = weaponId == firstWeaponId    ? firstGun
                           : weaponId == secondWeaponId ? secondGun
                                                        : nullptr;
    return gun != nullptr && gun->HandleMessage(&message);
}
