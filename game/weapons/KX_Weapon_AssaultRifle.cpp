/*
 * Feeds the assault rifle's fixed statistics, damage and per-state sounds to the tabled weapon
 * base through the constructor. Beyond those tables, only the glows on the model and the look of
 * the tracer are set in code.
 */
#include "game/weapons/KX_Weapon_AssaultRifle.h"

#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_AssaultRifle::s_xStatistics = {
    40, 40.0f, 2.0f, 0.125f, 0.1f, 0.0075f, 0.04f, 4, 2.0f, 12.5f, 20.0f, 6, 12, 2.0f,
    0x5bacc227u, 1, 2, 0x284f2c70u};
const KX_DamageBlock KX_Weapon_AssaultRifle::s_xDamage(8.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_AssaultRifle::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},
    {1398, false, 1.0f, 0.01f, 2},
    {0, false, 1.0f, 0.0f, 0},
    {1303, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_AssaultRifle::KX_Weapon_AssaultRifle(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_ASSAULT_RIFLE, s_xStatistics, s_xDamage, s_axSounds) {}

void KX_Weapon_AssaultRifle::SetupAttachment() {
    KX_Weapon_Tabled::SetupAttachment();
    static const uint32_t kMarkers[] = {0x9c15bd4du, 0xed9ba9c0u};
    // The 2 is the length of kMarkers, so a marker added to the array needs this count raised with
    // it.
    AddModelCoronas(kMarkers, 2, "\\SpecialFX\\corona_BFG.bmp");
}

void KX_Weapon_AssaultRifle::GetTracerFireParams(float /*distance*/, uint32_t& beamTemplate, float& /*speed*/,
                                                 float& streak) const {
    // The speed is not written, so the caller keeps the value it passed in.
    SetTracer(2, 3.0f, beamTemplate, streak);
}
