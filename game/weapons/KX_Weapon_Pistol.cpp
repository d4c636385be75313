/*
 * Supplies the pistol's tables and overrides three steps of the tabled weapon: camera recoil, the
 * air-tank test and the hit report. The public constructor delegates to the protected one, through
 * which a derived gun can bring its own statistics, damage and sounds. A hit goes through
 * ProcessHit, which asks CanGetTankshot and may change the identifier before the base class
 * handles it.
 */
#include "game/weapons/KX_Weapon_Pistol.h"

#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_Pistol::s_xStatistics = {
    12, 80.0f, 2.3f, 0.225f, 0.04f, 0.0125f, 0.04f, 1, 0.0f, 17.0f, 25.0f, 1, 1, 1.5f,
    0xc51c7177u, 2, 3, KX_Weapon_Tabled::kBaseMuzzleFlash};
const KX_DamageBlock KX_Weapon_Pistol::s_xDamage(16.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_Pistol::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},
    {1336, false, 1.0f, 0.01f, 1},
    {0, false, 1.0f, 0.0f, 0},
    {1335, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};
const uint32_t KX_Weapon_Pistol::s_auWeaponAnims[NUM_BASE_STATES] = {
    KX_Weapon::kStandardRestAnim, 0x5feb2357u, 0x9b98c961u, KX_Weapon::kStandardRestAnim,
    KX_Weapon::kStandardRestAnim, KX_Weapon::kStandardRestAnim, KX_Weapon::kStandardRestAnim};

KX_Weapon_Pistol::KX_Weapon_Pistol(uint32_t ownerGuid)
    : KX_Weapon_Pistol(ownerGuid, KX_WEAPON_PISTOL, s_xStatistics, s_xDamage, s_axSounds) {}

KX_Weapon_Pistol::KX_Weapon_Pistol(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics,
                                   const KX_DamageBlock& damage, const StateSoundData* sounds)
    : KX_Weapon_Tabled(ownerGuid, type, statistics, damage, sounds) {
    // Set here because the base constructor takes no animation table; a gun built through this
    // constructor starts with the pistol's animations too.
    m_puWeaponAnims = s_auWeaponAnims;
}

void KX_Weapon_Pistol::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration,
                                             bool /*reduced*/) const {
    amplitude = 0.1f;
    frequency = 2.0f;
    // GetRateOfFire serves as a length of time here: a value of 0.225 gives a shake of 0.1125.
    duration = 0.5f * GetRateOfFire();
}

bool KX_Weapon_Pistol::CanGetTankshot() const { return IsOnTarget() && KX_Weapon_Tabled::CanGetTankshot(); }

Tavik_Message* KX_Weapon_Pistol::ProcessHit(uint32_t identifier, const Tavik_Vector_3& hitPoint,
                                            const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                            bool tracer) {
    // The tank hangs on the body as an attachment, so the hit names it in its sub-part (-1: none; the
    // tank's hash reads as a negative number).
    const bool tankShot = CanGetTankshot() && output.m_iSubPart != -1 &&
                          static_cast<uint32_t>(output.m_iSubPart) == kAirTankAttachment;
    // Only the identifier changes. The hit point, ray data and tracer flag reach the base as
    // given, and an ordinary hit keeps the caller's identifier.
    return KX_Weapon_Tabled::ProcessHit(tankShot ? static_cast<uint32_t>(KX_WEAPON_TANK_SHOT) : identifier, hitPoint,
                                        input, output, tracer);
}
