/*
 * Supplies its own statistics and damage to the pistol base class but borrows the Rivu rifle's
 * sound table, so a change to that table is heard on this pistol as well.
 */
#include "game/weapons/KX_Weapon_DuzarerRiderPistol.h"

#include "game/weapons/KX_WeaponID.h"
#include "game/weapons/KX_Weapon_RivuRifle.h"

const KX_WeaponStatistics KX_Weapon_DuzarerRiderPistol::s_xStatistics = {
    12, 80.0f, 2.3f, 0.6f, 0.25f, 0.0125f, 0.04f, 1, 0.0f, 17.0f, 25.0f, 1, 1, 1.5f,
    0xc51c7177u, 2, 3, KX_Weapon_Tabled::kBaseMuzzleFlash};
const KX_DamageBlock KX_Weapon_DuzarerRiderPistol::s_xDamage(4.0f, 0.0f, 0.0f, 0.0f, 0.0f);

KX_Weapon_DuzarerRiderPistol::KX_Weapon_DuzarerRiderPistol(uint32_t ownerGuid)
    : KX_Weapon_Pistol(ownerGuid, KX_WEAPON_DUZARER_RIDER_PISTOL, s_xStatistics, s_xDamage,
                       KX_Weapon_RivuRifle::s_axSounds) {}
