/*
 * Defines the rifle's tables and hands them to the tabled weapon, which supplies the rest of the
 * behaviour apart from one corona added to the model.
 */
#include "game/weapons/KX_Weapon_RivuRifle.h"

#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_RivuRifle::s_xStatistics = {
    32, 80.0f, 3.0f, 0.2f, 0.04f, 0.015f, 0.04f, 3, 1.0f, 17.0f, 25.0f, 2, 8, 1.5f,
    0x2467b34cu, 1, 2, KX_Weapon_Tabled::kBaseMuzzleFlash};
const KX_DamageBlock KX_Weapon_RivuRifle::s_xDamage(8.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_RivuRifle::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},    {1300, false, 1.0f, 0.01f, 3}, {0, false, 1.0f, 0.0f, 0},
    {1303, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 0},     {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_RivuRifle::KX_Weapon_RivuRifle(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_RIVU_RIFLE, s_xStatistics, s_xDamage, s_axSounds) {}

// A derived gun brings its own type and statistics but shares this damage and sound table, so a
// change to either reaches it too.
KX_Weapon_RivuRifle::KX_Weapon_RivuRifle(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics)
    : KX_Weapon_Tabled(ownerGuid, type, statistics, s_xDamage, s_axSounds) {}

void KX_Weapon_RivuRifle::SetupAttachment() {
    // The base must run first, since the corona goes on the model it sets up.
    KX_Weapon_Tabled::SetupAttachment();
    static const uint32_t kMarkers[] = {kCoronaMarker};
    AddModelCoronas(kMarkers, 1, "\\SpecialFX\\corona_rifle.bmp");
}
