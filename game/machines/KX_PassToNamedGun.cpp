#include "game/machines/KX_PassToNamedGun.h"

#include "engine/net/Tavik_Message.h"
#include "game/weapons/KX_Weapon.h"

bool KX_PassToNamedGun(const Tavik_Message& message, uint32_t firstWeaponId, KX_Weapon* firstGun,
                       uint32_t secondWeaponId, KX_Weapon* secondGun) {
    constexpr uint32_t kWeaponIdByte = 12;
    if (!message.HasData(kWeaponIdByte + 1)) {
        return false;
    }
    const uint8_t weaponId = message.m_pData[kWeaponIdByte];
    KX_Weapon* const gun = weaponId == firstWeaponId    ? firstGun
                           : weaponId == secondWeaponId ? secondGun
                                                        : nullptr;
    return gun != nullptr && gun->HandleMessage(&message);
}
