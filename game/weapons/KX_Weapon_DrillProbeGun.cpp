/*
 * Provides one class for both guns of a probe, with m_bLeftGun telling them apart. The flag
 * selects the weapon type that is reported and the attachment that is looked up as the gun's
 * model, so it should be set before either is asked for. The model is found afresh through the
 * owner on each call, and this class does not own it.
 */
#include "game/weapons/KX_Weapon_DrillProbeGun.h"

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/entities/Tavik_ClientEntity_PhysicalObject.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_DrillProbeGun::s_xStatistics = {
    12, 20.0f, 2.3f, 0.1f, 0.04f, 0.015f, 0.04f, 10, 1.0f, 5.0f, 25.0f, -1, -1, 1.5f,
    0, 0, 0, 0x4d29c1c7u};
const KX_DamageBlock KX_Weapon_DrillProbeGun::s_xDamage(0.0f, 0.0f, 0.0f, 0.0f, 5.0f);
const KX_Weapon::StateSoundData KX_Weapon_DrillProbeGun::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0},
    {1369, false, 1.0f, 0.01f, 3},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_DrillProbeGun::KX_Weapon_DrillProbeGun(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_DRILL_PROBE_GUN_LEFT, s_xStatistics, s_xDamage, s_axSounds) {}

// The constructor gives the base the left gun's ID in either case, so the flag, not that ID,
// decides the type returned here.
uint32_t KX_Weapon_DrillProbeGun::GetType() const {
    return m_bLeftGun ? KX_WEAPON_DRILL_PROBE_GUN_LEFT : KX_WEAPON_DRILL_PROBE_GUN_RIGHT;
}

Tavik_Animation* KX_Weapon_DrillProbeGun::GetAnimation() const {
    // The gun model hangs on the owner probe's model under the gun's marker hash as attachment ID.
    const Tavik_ClientEntity_PhysicalObject* const probe =
        Tavik_ClientEntity_PhysicalObject::s_xList.FindObject(GetOwnerGuid());
    Tavik_Animation* const model = probe != nullptr ? probe->GetAnimation() : nullptr;
    if (model == nullptr) {
        return nullptr;
    }
    const Tavik_AnimationAttachment* const gun =
        model->GetAttachmentByID(static_cast<int>(m_bLeftGun ? kLeftGunAttachment : kRightGunAttachment));
    // A probe model that lacks this gun's attachment also gives null, so callers must be ready for
    // it.
    return gun != nullptr ? gun->GetAttachedAnimation() : nullptr;
}
