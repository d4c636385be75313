/*
 * Fires bolts in two halves joined by a launch message. On the firing copy, FireRound works out
 * the launch point and sends it with the stored target position, so SetTargetPosition has to run
 * before the shot. HandleHitMessage then reads that report, picks the bolt kind from the owner and
 * creates the projectile. The round-fired flag, set by either half, is what UpdateSFX reads to
 * restart the muzzle flash, and the owner's guid decides throughout whether a soldier, an
 * emplacement or a wave NPC is shooting.
 */
#include "game/weapons/KX_Weapon_Zovadaz.h"

#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"

#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Settings.h"
#include "game/machines/KX_ClientEntity_GunEmplacement.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/weapons/KX_Msg_WeaponLaunch.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_WeaponID.h"

const KX_WeaponStatistics KX_Weapon_Zovadaz::s_xStatistics = {
    1, 200.0f, 3.0f, 5.0f, 0.04f, 0.015f, 0.04f, 1, 1.0f, 75.0f, 200.0f, 1, 1, 1.5f,
    KX_Weapon_Zovadaz::kSkin, 1, 2, 0x14C0B138u};
const KX_DamageBlock KX_Weapon_Zovadaz::s_xDamage(80.0f, 0.0f, 0.0f, 0.0f, 0.0f);
const KX_Weapon::StateSoundData KX_Weapon_Zovadaz::s_axWeaponSounds[NUM_BASE_STATES] = {
    {0, false, 1.0f, 0.0f, 0}, {1364, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 0}, {1303, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 0}, {0, false, 1.0f, 0.0f, 0},    {0, false, 1.0f, 0.0f, 0}};

KX_Weapon_Zovadaz::KX_Weapon_Zovadaz(uint32_t ownerGuid)
    : KX_Weapon_Zovadaz(ownerGuid, KX_WEAPON_ZOVADAZ, s_xStatistics, s_axWeaponSounds) {}

// Lets a derived launcher bring its own id, statistics and sounds, while the damage block stays
// this class's own.
KX_Weapon_Zovadaz::KX_Weapon_Zovadaz(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics,
                                     const StateSoundData* sounds)
    : KX_Weapon_Tabled(ownerGuid, type, statistics, s_xDamage, sounds) {}

// The owner is sought among client actors only, so a bearer that is not one, such as a wave NPC,
// keeps the table's skin.
uint32_t KX_Weapon_Zovadaz::GetSkinHash() const {
    const KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    return owner != nullptr && owner->GetTakeFocusObject() != kGuidNone ? 0u : KX_Weapon_Tabled::GetSkinHash();
}

// The drawn number is thrown away, but the step still matters: without it, later draws from the
// shared generator would come out differently.
int32_t KX_Weapon_Zovadaz::GetNPCBurstLength() const {
    Tavik_Random::s_xSharedGenerator.Step();
    return 1;
}

Tavik_Vector_3 KX_Weapon_Zovadaz::GetLaunchPoint() const {
    // Without a body, an emplacement or a wave NPC to name a muzzle, the round leaves from the weapon
    // itself rather than from whatever the point last held.
    Tavik_Vector_3 point = m_xPosition;
    if (KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid)) {
        if (owner->GetTakeFocusObject() == kGuidNone) {
            // A soldier manning nothing fires from the marker on the body. An owner whose focus
            // object is not an emplacement matches neither branch and keeps the weapon's own
            // position.
            owner->GetMarkerPositionAndOrientation(kMuzzleMarker, &point, nullptr, 0);
        } else if (const KX_ClientEntity_GunEmplacement* const gun =
                       KX_ClientEntity_GunEmplacement::FindEntity(owner->GetTakeFocusObject())) {
            gun->GetMuzzleFlashPosition(point, 0, nullptr);
            // The lead follows the weapon's orientation, not the emplacement's: with a unit aim
            // along +Z, a muzzle at Z 10 gives a launch point at Z 15.
            point = point + m_xOrientation.GetColumn(2) * kEmplacementLead;
        }
    } else if (const KX_ClientEntity_WaveNPC* const wave = KX_ClientEntity_WaveNPC::FindEntity(m_uOwnerGuid)) {
        Tavik_Matrix_3x3 orientation;
        wave->GetMuzzlePositionAndOrientation(point, orientation);
    }
    return point;
}

// If no message can be made, nothing is sent and FireRound still reports success.
void KX_Weapon_Zovadaz::SendLaunch(const Tavik_Vector_3& launchPoint) const {
    if (Tavik_Message* const message = KX_Msg_WeaponLaunch::CreateMsgAndFillInData(launchPoint, m_xTargetPosition)) {
        SendMessageFromOwner(message, m_uOwnerGuid);
    }
}

// The flash timer, the fired flag and the noise for the AI come before the early return, so copies
// that send no report still get them. The clip is not checked here, and the answer is true on
// every path.
bool KX_Weapon_Zovadaz::FireRound() {
    m_fMuzzleFlashTimer = 0.1f;
    m_uFlags |= FLAG_ROUND_FIRED;
    MakeGunshotSoundForAI();
    // Only a non-server copy belonging to an AI or a player goes on to report. Letting others
    // through would send further reports for the same shot.
    if (IsServer() || (!IsAI() && !IsPlayer())) {
        return true;
    }
    const Tavik_Vector_3 launch = GetLaunchPoint();
    if (IsPlayer() && KX_Settings::s_eGameType == 0) {
        KX_GameStats::RegisterShotFired(m_uOwnerGuid, false);
    }
    SendLaunch(launch);
    return true;
}

// With no simple vehicle in the level, the answer is the train-seeking bolt, as it is for a
// vehicle whose first skin is not the dropship's.
uint16_t KX_Weapon_Zovadaz::GetWaveNPCBoltType() {
    const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const vehicle = KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
    return vehicle != nullptr && vehicle->GetFirstSkin() == kDropshipSkin ? kVirudSeekingBolt : kTrainSeekingBolt;
}

// True does not mean that a bolt was launched, since an unreadable report also returns true. The
// launch point and target come from the message, but the velocity comes from this copy's own
// orientation, so that must be up to date when the report arrives.
bool KX_Weapon_Zovadaz::HandleHitMessage(const Tavik_Message* message) {
    KX_Msg_WeaponLaunch launch;
    if (!KX_Msg_WeaponLaunch::ReadWhole(message, launch)) {
        return true;
    }
    const Tavik_Vector_3 velocity = GetBoltVelocity();
    // Owners with a server actor get the plain bolt, whether on foot or at an emplacement. Any
    // other owner falls through to the wave NPC's choice, which leaves the fired flag untouched.
    if (KX_ServerEntity_Actor::FindEntity(m_uOwnerGuid) != nullptr) {
        m_uFlags |= FLAG_ROUND_FIRED;
        KX_ServerEntity_Projectile::CreateAndLaunch(kBolt, launch.m_xLaunchPoint, velocity, m_uOwnerGuid, true,
                                                    launch.m_xTargetPosition);
        return true;
    }
    // A wave NPC fired it.
    KX_ServerEntity_Projectile::CreateAndLaunch(GetWaveNPCBoltType(), launch.m_xLaunchPoint, velocity, m_uOwnerGuid,
                                                true, launch.m_xTargetPosition);
    return true;
}

// Normalising first keeps the speed independent of the column's length: (0, 3, 4) has length 5,
// becomes (0, 0.6, 0.8) and leaves as (0, 9, 12). A zero column skips the division and yields zero
// velocity.
Tavik_Vector_3 KX_Weapon_Zovadaz::GetBoltVelocity() const {
    Tavik_Vector_3 velocity = m_xOrientation.GetColumn(2);
    const float length = velocity.Length();
    if (length > 0.0f) {
        velocity = velocity * (1.0f / length);
    }
    return velocity * kBoltSpeed;
}

void KX_Weapon_Zovadaz::UpdateMuzzleFlashPosition() {
    const KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGuid);
    // An owner who is no client actor gives a null gun here, as does one whose focus object is not
    // an emplacement, and both use the base's placement.
    if (const KX_ClientEntity_GunEmplacement* const gun =
            owner != nullptr ? KX_ClientEntity_GunEmplacement::FindEntity(owner->GetTakeFocusObject()) : nullptr) {
        Tavik_Vector_3 position;
        Tavik_Matrix_3x3 orientation;
        gun->GetMuzzleFlashPosition(position, 0, &orientation);
        PlaceMuzzleEffects(position, orientation);
        return;
    }
    // Carried by a soldier (or a wave NPC): the bearer's own muzzle marker.
    KX_Weapon_Tabled::UpdateMuzzleFlashPosition();
}

void KX_Weapon_Zovadaz::UpdateSFX() {
    KX_Weapon_Tabled::UpdateSFX();
    // Server and AI copies stop after the base's effects, as does any update without a fired
    // round.
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0 || !HasFlag(FLAG_ROUND_FIRED)) {
        return;
    }
    // Every shot restarts the flash rather than stretching the last one.
    if (m_uMuzzleFlashEffect != 0) {
        if (Tavik_PFX_Entity_Effect* const old = Tavik_PFX_System::s_xHandler.GetEffect(m_uMuzzleFlashEffect)) {
            // The old effect is told to end, and clearing the handle lets the block below create
            // its successor in the same update.
            old->m_uState = Tavik_PFX_Effect::STATE_ENDING;
            m_uMuzzleFlashEffect = 0;
        }
    }
    if (m_uMuzzleFlashEffect == 0) {
        m_uMuzzleFlashEffect = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f),
                                                               Tavik_Vector_3(0.0f, 0.0f, 1.0f),
                                                               GetMuzzleFlashEffectHash(), nullptr, kRestartedFlashFlags);
    }
}
