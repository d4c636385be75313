/*
 * Sets up one tabled weapon class that serves both turrets: a side flag picks the weapon id it
 * reports and the attachment it looks up on the owner machine. The constructor hands the base the
 * left id for either side, so the real side is known only through the flag, which must be set
 * before GetType or GetAnimation is asked.
 */
#include "game/weapons/KX_Weapon_ZizadozorTurret.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_ZizadozorTurret::s_xStatistics = {
    12, 40.0f, 2.3f, 0.03f, 0.1f, 0.1f, 0.04f, 36, 1.0f, 17.0f, 25.0f, -1, -1, 1.5f,
    0, 0, 0, 0xdc4a13ecu};
const KX_DamageBlock KX_Weapon_ZizadozorTurret::s_xDamage(0.0f, 0.0f, 0.0f, 0.0f, 25.0f);
const KX_Weapon::StateSoundData KX_Weapon_ZizadozorTurret::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},
    {1395, true, 1.0f, 0.01f, 1},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_ZizadozorTurret::KX_Weapon_ZizadozorTurret(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_ZIZADOZOR_TURRET_LEFT, s_xStatistics, s_xDamage, s_axSounds) {}

uint32_t KX_Weapon_ZizadozorTurret::GetType() const {
    return m_bLeftGun ? KX_WEAPON_ZIZADOZOR_TURRET_LEFT : KX_WEAPON_ZIZADOZOR_TURRET_RIGHT;
}

// Looks the model up afresh on each call, so no pointer is kept that could outlive the machine. A
// missing machine, body or turret attachment gives null, which callers must accept.
Tavik_Animation* KX_Weapon_ZizadozorTurret::GetAnimation() const {
    // The turret model hangs on the owner machine's body under the turret's bone hash as attachment ID.
    const Tavik_ClientEntity_PhysicalObject* const machine =
        Tavik_ClientEntity_PhysicalObject::s_xList.FindObject(GetOwnerGuid());
    Tavik_Animation* const body = machine != nullptr ? machine->GetAnimation() : nullptr;
    if (body == nullptr) {
        return nullptr;
    }
    // The right turret's hash is above the signed range, so the cast turns it into a negative ID.
    const Tavik_AnimationAttachment* const turret =
        body->GetAttachmentByID(static_cast<int>(m_bLeftGun ? kLeftTurretAttachment : kRightTurretAttachment));
    return turret != nullptr ? turret->GetAttachedAnimation() : nullptr;
}
