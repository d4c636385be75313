/*
 * Drives a cannon with a fixed statistics row and a separate set of rocket tubes that share its
 * owner. FireRocketAtTarget turns a GUID into a head position and passes it to FireRocket, which
 * asks GetRocketLaunchFrame for a body to launch from, adds the offset of the current tube and
 * creates the projectile. The tube counter is the state that links one launch to the next, and
 * Reset puts it back to the first tube. Muzzle effects and casings are placed separately, from the
 * client actor found by the owner's GUID.
 */
#include "game/weapons/KX_Weapon_SupportArmourCannon.h"

#include <initializer_list>

#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/entities/KX_ClientEntity_ShellCasing.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_SupportArmourRocket.h"
#include "game/weapons/KX_WeaponID.h"

// The burst minimum of -1 comes back from GetNPCBurstLength unchanged, as no limit. The endless
// clip goes with GetAmmoUsagePerShot returning 0, and the zero skin with the empty attachment
// overrides.
const KX_WeaponStatistics KX_Weapon_SupportArmourCannon::s_xStatistics = {
    KX_Weapon_Tabled::kEndlessClip, 40.0f, 1.0f, 0.2f, 0.035f, 0.01f, 0.0f, 4, 2.0f, 12.5f, 20.0f, -1, -1, 2.0f,
    0, 0, 0, 0xF8E74051u};
const KX_DamageBlock KX_Weapon_SupportArmourCannon::s_xDamage(20.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_SupportArmourCannon::s_axCannonSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0}, {1334, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 0}, {1303, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},     {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_SupportArmourCannon::KX_Weapon_SupportArmourCannon(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_SUPPORT_ARMOUR_CANNON, s_xStatistics, s_xDamage, s_axCannonSounds) {}

void KX_Weapon_SupportArmourCannon::GetTracerFireParams(float /*distance*/, uint32_t& beamTemplate, float& /*speed*/,
                                                        float& streak) const {
    SetTracer(2, 3.0f, beamTemplate, streak);
}

void KX_Weapon_SupportArmourCannon::Reset() {
    KX_Weapon_Tabled::Reset();
    // Without this a reused weapon would carry on from whichever tube came next before the reset.
    m_ucRocketTube = 0;
}

void KX_Weapon_SupportArmourCannon::UpdateMuzzleFlashPosition() {
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        return;
    }
    // A handle of 0 means no effect was started, so the handler is not asked. Either effect may be
    // missing while the other still needs placing.
    Tavik_PFX_Entity_Effect* const flash =
        m_uMuzzleFlashEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uMuzzleFlashEffect) : nullptr;
    Tavik_PFX_Entity_Effect* const smoke =
        m_uMuzzleSmokeEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uMuzzleSmokeEffect) : nullptr;
    if (flash == nullptr && smoke == nullptr) {
        return;
    }
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (owner != nullptr && owner->GetCharacterType() == kSupportArmourCharacterType) {
        Tavik_Vector_3 position;
        owner->GetWeaponMuzzlePosition(position);
        // The cannon's own aim, not the suit's facing: the arm swings the barrel.
        PlaceMuzzleEffects(position, m_xOrientation);
        return;
    }
    // Only the suit knows where its arm's muzzle is: anywhere else the flash and smoke go out.
    for (Tavik_PFX_Entity_Effect* const effect : {flash, smoke}) {
        if (effect != nullptr) {
            effect->Stop(true);
        }
    }
}

void KX_Weapon_SupportArmourCannon::CreateShellCasing() {
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    if (owner == nullptr) {
        return;
    }
    // A model without the casing marker still ejects one: the query answers with the body's own place
    // and turn.
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    owner->GetMarkerPositionAndOrientation(kCasingMarker, &position, &orientation, 0);
    // The casing leaves against the marker's second axis. The tactical cannon uses the same speed
    // draw but throws along the third axis, so the two directions are not interchangeable.
    const Tavik_Vector_3 velocity = orientation.GetColumn(1) * -DrawCasingSpeed();
    KX_ClientEntity_ShellCasing::Create(kCasingModel, orientation, position, velocity, true, 5.0f, 2.0f);
}

// A draw of 0.5 gives 1.8 + 0.2 = 2.0. The tactical cannon calls this too, so one more draw here
// would shift the seeded sequence for both.
float KX_Weapon_SupportArmourCannon::DrawCasingSpeed() {
    const float speed = 1.8f + 0.4f * Tavik_Random::s_xSeededGenerator.GetUniformFloat();
    // A draw of 1 - 2^-24 would round up to the range's end.
    return speed < 2.2f ? speed : 2.1999998f;
}

Tavik_Vector_3 KX_Weapon_SupportArmourCannon::GetTubeOffset(uint32_t tube) {
    // The remainder picks the column and the comparison picks the row: tube 0 gives (-0.2, 0.1),
    // tube 2 gives (0.2, 0.1) and tube 4 gives (0, -0.1). Numbers of 6 and above would repeat the
    // second row.
    return Tavik_Vector_3(-0.2f + 0.2f * static_cast<float>(tube % 3), tube < 3 ? 0.1f : -0.1f, 0.0f);
}

// Looks for the owner among the client actors first, then among the wave NPCs. A body without the
// rocket marker still launches, from its own position and facing. When neither list knows the
// owner, the outputs are left unwritten, so the caller must test the result before using them.
bool KX_Weapon_SupportArmourCannon::GetRocketLaunchFrame(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const {
    if (KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid)) {
        if (!owner->GetMarkerPositionAndOrientation(kRocketMarker, &position, &orientation, 0)) {
            position = owner->GetCurrentPosition();
            orientation = owner->GetCurrentOrientation();
        }
        return true;
    }
    if (const KX_ClientEntity_WaveNPC* const wave = KX_ClientEntity_WaveNPC::FindEntity(m_uOwnerGuid)) {
        if (!wave->GetMarkerPosAndOri(kRocketMarker, &position, &orientation)) {
            position = wave->GetCurrentPosition();
            orientation = wave->GetCurrentOrientation();
        }
        return true;
    }
    return false;
}

KX_ServerEntity_Projectile* KX_Weapon_SupportArmourCannon::FireRocket(const Tavik_Vector_3& target) {
    Tavik_Vector_3 frame;
    Tavik_Matrix_3x3 orientation;
    if (!GetRocketLaunchFrame(frame, orientation)) {
        return nullptr;
    }
    // Read before the counter moves on, so the launch effect and the rocket both use the tube that
    // is being spent.
    const Tavik_Vector_3 offset = GetTubeOffset(m_ucRocketTube);
    // The offset is in the launch frame. Scaling the frame's three axes by its components turns it
    // into world space, so the tubes stay in formation however the body is turned.
    const Tavik_Vector_3 launch = frame + orientation.GetColumn(0) * offset.x + orientation.GetColumn(1) * offset.y +
                                  orientation.GetColumn(2) * offset.z;
    // Rockets from all the tubes leave parallel to the frame's third axis, not towards the target,
    // which is passed to the projectile separately.
    const Tavik_Vector_3 velocity = orientation.GetColumn(2) * KX_ServerEntity_SupportArmourRocket::s_fLaunchVelocity;
    // Wraps from tube 5 back to 0, which keeps the counter inside the range GetTubeOffset lays
    // out.
    m_ucRocketTube = static_cast<uint8_t>((m_ucRocketTube + 1) % kNumTubes);
    KX_SpecialFX_System::MakeGlobalPFX(kLaunchEffect, launch, Tavik_Quat::FromRotationMatrix(orientation), kGuidNone,
                                       15);
    return KX_ServerEntity_Projectile::CreateAndLaunch(kRocketType, launch, velocity, m_uOwnerGuid, true, target);
}

void KX_Weapon_SupportArmourCannon::FireRocketAtTarget(uint32_t targetGuid) {
    const KX_ServerEntity_HittableObject* const target =
        targetGuid != kGuidNone ? KX_ServerEntity_HittableObject::s_xList.FindObject(targetGuid) : nullptr;
    if (target == nullptr) {
        return;
    }
    // Without a client twin there is no head to read: the target's own position, when it has a body,
    // stands in.
    Tavik_Vector_3 head;
    if (const auto* const body = dynamic_cast<const Tavik_ServerEntity_PhysicalObject*>(target)) {
        head = body->GetPosition();
    }
    // Must come after the fallback above, which would otherwise overwrite the head position.
    target->GetHeadPosition(head);
    // The cast yields null both when FireRocket returned nothing and when the projectile is of
    // another class, so one test covers both. The rocket has already been launched at the head
    // point by the time it is given a GUID to follow.
    if (auto* const rocket = dynamic_cast<KX_ServerEntity_SupportArmourRocket*>(FireRocket(head))) {
        rocket->SetTargetGuid(targetGuid);
    }
}
