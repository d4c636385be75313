/*
 * Supplies the fixed statistics row, damage block and per-state sounds of one gun and passes them
 * to the KX_Weapon_Tabled constructor, which keeps references and a pointer to them, so they must
 * outlive each instance, as these statics do.
 */
#include "game/weapons/KX_Weapon_SniperRifle.h"

#include "game/weapons/KX_WeaponID.h"

// The burst minimum and maximum are both 1, so GetNPCBurstLength returns 1 without drawing a
// random number.
const KX_WeaponStatistics KX_Weapon_SniperRifle::s_xStatistics = {
    6, 200.0f, 2.3f, 2.0f, 0.04f, 0.0125f, 0.04f, 1, 0.0f, 60.0f, 80.0f, 1, 1, 1.5f,
    0x0823f674u, 1, 2, KX_Weapon_Tabled::kBaseMuzzleFlash};
const KX_DamageBlock KX_Weapon_SniperRifle::s_xDamage(60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_SniperRifle::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},
    {1402, false, 1.0f, 0.01f, 1},
    {0, false, 1.0f, 0.0f, 0},
    {1312, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_SniperRifle::KX_Weapon_SniperRifle(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_SNIPER_RIFLE, s_xStatistics, s_xDamage, s_axSounds) {}
