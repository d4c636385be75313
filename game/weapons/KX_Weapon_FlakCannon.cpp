/*
 * Fires shells that burst on a direct hit, near an entity they pass, or at the end of their range.
 * FireRound runs on the shooter's copy: it traces the shot, lets FindProximityBurst shorten it
 * when no entity was struck, shows the burst and sends the point in a hit message.
 * HandleHitMessage turns that message into the explosion, so the damage is dealt there and not in
 * FireRound. Update and UpdateState_OutOfAmmo keep the clip filled, using the time since the last
 * round, which FireRound resets.
 */
#include "game/weapons/KX_Weapon_FlakCannon.h"

#include <cmath>

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_FlakCannon::s_xStatistics = {
    8, 250.0f, 2.0f, 0.425f, 0.0f, 0.0f, 0.0f, 1, 0.0f, 100.0f, 999.9f, 1, 1, 1.5f, 0, 3, 3, 0x2d264167u};
const KX_DamageBlock KX_Weapon_FlakCannon::s_xDamage(0.0f, 20.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_FlakCannon::s_axSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0}, {1341, false, 1.0f, 0.01f, 1}, {1342, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 0},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},     {0, false, 1.0f, 0.0f, 0}};

namespace {

// A turn about the vertical axis by a random angle in [0, 2 pi).
Tavik_Matrix_3x3 RandomYaw() {
    const float angle = Tavik_Random::s_xSharedGenerator.GetFloatInRange(0.0f, 6.2831853f);
    const float sine = std::sin(angle);
    const float cosine = std::cos(angle);
    // The middle row and column leave y alone, so the burst stays upright. At a quarter turn the x
    // and z axes trade places, one of them with its sign changed.
    return Tavik_Matrix_3x3(cosine, 0.0f, sine, 0.0f, 1.0f, 0.0f, -sine, 0.0f, cosine);
}

}  // namespace

KX_Weapon_FlakCannon::KX_Weapon_FlakCannon(uint32_t ownerGuid)
    : KX_Weapon_Tabled(ownerGuid, KX_WEAPON_FLAK_CANNON, s_xStatistics, s_xDamage, s_axSounds) {}

// The recoil is the same for each shot, and the reduced flag makes no difference to it.
void KX_Weapon_FlakCannon::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration,
                                                 bool /*reduced*/) const {
    amplitude = 0.015f;
    frequency = 100.0f;
    duration = 0.5f;
}

void KX_Weapon_FlakCannon::Update() {
    m_fTimeSinceLastRound += Tavik_Timers::s_fGameTime;
    // The timer is not cleared here, so the request is repeated on each update until the clip is
    // full or another round is fired.
    if (m_fTimeSinceLastRound > kIdleReloadTime && m_uAmmoInWeapon < GetClipSize()) {
        RequestAutoReload();
    }
    KX_Weapon_Tabled::Update();
}

// An empty cannon goes straight on to reloading without waiting for the idle time in Update.
uint32_t KX_Weapon_FlakCannon::UpdateState_OutOfAmmo() { return STATE_RELOADING; }

// On entry distance is the farthest point the shell can reach; on return it is the nearest fuse
// point, or unchanged if the result is kGuidNone. Coming in at 100 with spheres entered at 80, 60
// and 60, all past the arming distance, it leaves 60 and the GUID of the first of the two, since
// an equal distance does not replace it.
uint32_t KX_Weapon_FlakCannon::FindProximityBurst(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction,
                                                  float range, uint32_t ownerGuid, uint32_t ignoredGuid,
                                                  float& distance) {
    uint32_t passed = kGuidNone;
    // Every listed entity, destroyed ones included; the GUID is the one the list filed it under (every
    // change of it is filed again), read from the node rather than through the entity's virtual base.
    for (Tavik_Hashed_List_It<KX_ClientEntity_HittableObject> it(KX_ClientEntity_HittableObject::s_xList, true);
         !it.Done(); it.Next(true)) {
        const uint32_t guid = it.GetCurrentGuid();
        if (guid == ownerGuid || guid == ignoredGuid) {
            continue;
        }
        const KX_ClientEntity_HittableObject* const entity = it.GetCurrent();
        if (!entity->IsCurrentlyHittable()) {
            continue;
        }
        float entry = 0.0f;
        if (!Tavik_Maths::RayIntersectsSphere(origin, direction, entity->GetCurrentPosition(), kFuseRadius, &entry)) {
            continue;
        }
        // A sphere entered before the arming distance is passed over altogether, even if the shell
        // is still inside it once armed.
        if (entry >= kArmingDistance && entry <= range && entry < distance) {
            distance = entry;
            passed = guid;
        }
    }
    return passed;
}

bool KX_Weapon_FlakCannon::FireRound() {
    m_uFlags |= FLAG_ROUND_FIRED;
    m_fMuzzleFlashTimer = 0.1f;
    m_fTimeSinceLastRound = 0.0f;
    MakeGunshotSoundForAI();
    // Other copies need only the flag, the timers and the AI sound above; ammo, trace and message
    // belong to the copy that controls the shooter.
    if (IsServer() || (!IsAI() && !IsPlayer())) {
        return true;
    }
    const uint32_t usage = GetAmmoUsagePerShot();
    // The count is unsigned, so it is clamped: a usage of 3 with 2 rounds left gives 0 instead of
    // wrapping to a huge number.
    m_uAmmoInWeapon = usage < m_uAmmoInWeapon ? m_uAmmoInWeapon - usage : 0u;
    Tavik_Vector_3 direction;
    GetRoundTrajectory(direction);
    // A local player on the emplacement shoots past the emplacement, not past himself.
    uint32_t ignored = m_uOwnerGuid;
    if (IsPlayer()) {
        const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid);
        // If the focus object is not an emplacement, the trace goes on ignoring the owner.
        if (player != nullptr && KX_ClientEntity_GunEmplacement::FindEntity(player->GetTakeFocusObject()) != nullptr) {
            ignored = player->GetTakeFocusObject();
        }
    }
    AddRecoilFX(false);
    Tavik_LOS_InputData input;
    input.Initialise(m_xPosition, direction, ignored, GetRange());
    const Tavik_LOS_OutputData output = *Tavik_LOS::TestAgainstEverything(input);
    uint32_t entity = output.m_uEntityGUID;
    // With nothing struck the shell flies its full range and bursts there.
    float distance = (output.m_bHitEnvironment || entity != 0) ? output.m_fDistance : GetRange();
    // Distance already stops at any scenery that was hit, so an entity behind a wall cannot set
    // off the fuse. Both the owner and the ignored object are passed, as the trace could leave out
    // only one. Only distance is taken from the search: entity stays 0, so a proximity burst is
    // sent without a struck entity and registered as a shot that did not hit.
    if (entity == 0) {
        FindProximityBurst(m_xPosition, direction, GetRange(), m_uOwnerGuid, ignored, distance);
    }
    if (IsPlayer() && KX_Settings::s_eGameType == 0) {
        KX_GameStats::RegisterShotFired(m_uOwnerGuid, entity != 0);
    }
    const Tavik_Vector_3 burst = m_xPosition + direction * distance;
    if (Tavik_Message* const message = KX_Msg_WeaponHit::CreateMsgAndFillInData(
            this, burst, Tavik_Vector_3(), entity, 0, 0, -1, false, GetType(), KX_Msg_WeaponHit::kNoExtra)) {
        SendMessageFromOwner(message, m_uOwnerGuid);
    }
    Tavik_PFX_Entity_Effect::Create(burst, RandomYaw(), kBurstEffect, nullptr, 0xF);
    return true;
}

// False means the message was null, of another kind or unreadable, and nothing has been changed.
// The struck entity may be 0, since a burst in the air is sent the same way.
bool KX_Weapon_FlakCannon::HandleHitMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != KX_Msg_WeaponHit::kMessageID) {
        return false;
    }
    KX_Msg_WeaponHit hit;
    if (!Tavik_MessageData::Read(*message, hit)) {
        return false;
    }
    m_uFlags |= FLAG_ROUND_FIRED;
    KX_Damage_System::CreateExplosion(hit.m_xHitPoint, Tavik_Vector_3(), kBlastRadius, *GetDamage(), hit.m_uEntityGUID,
                                      m_uOwnerGuid, static_cast<KX_WEAPON_ID>(hit.m_ucWeapon), kGuidNone);
    // The yaw is drawn anew here, so this burst need not be turned like the one FireRound showed.
    KX_SpecialFX_System::MakeGlobalPFX(kBurstEffect, hit.m_xHitPoint, Tavik_Quat::FromRotationMatrix(RandomYaw()),
                                       m_uOwnerGuid, 0xF);
    return true;
}

void KX_Weapon_FlakCannon::UpdateMuzzleFlashPosition() {
    const KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    // The muzzle belongs to the emplacement the owner is using, so without an owner or an
    // emplacement the effects are left where they were.
    if (const KX_ClientEntity_GunEmplacement* const gun =
            owner != nullptr ? KX_ClientEntity_GunEmplacement::FindEntity(owner->GetTakeFocusObject()) : nullptr) {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        gun->GetMuzzleFlashPosition(position, 0, &orientation);
        PlaceMuzzleEffects(position, orientation);
    }
}
