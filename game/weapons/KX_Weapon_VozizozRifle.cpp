/*
 * Supplies the statistics table and weapon id with which the constructor sets up the inherited
 * Rivu rifle, adding no firing logic of its own.
 */
#include "game/weapons/KX_Weapon_VozizozRifle.h"

#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_VozizozRifle::s_xStatistics = {
    32, 80.0f, 3.0f, 0.2f, 0.04f, 0.015f, 0.04f, 3, 1.0f, 17.0f, 25.0f, 2, 8, 1.5f,
    0xa76de583u, 1, 2, KX_Weapon_Tabled::kBaseMuzzleFlash};

KX_Weapon_VozizozRifle::KX_Weapon_VozizozRifle(uint32_t ownerGuid)
    : KX_Weapon_RivuRifle(ownerGuid, KX_WEAPON_VOZIZOZ_RIFLE, s_xStatistics) {}
