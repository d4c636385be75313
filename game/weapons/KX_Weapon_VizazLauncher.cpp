/*
 * Runs the underslung launcher whose round is a creature shown on the owner until it is fired.
 * Firing hides the creature, spends a round and sends a hit message that carries the launch point,
 * direction and target. HandleHitMessage turns that message into a Vizaz projectile with the
 * target and the damage of the current upgrade level. Reloading shows the creature again and
 * starts its animation along with those of the backpack and the rifle. The creature exists only
 * for copies with neither the server nor the AI flag. The save methods keep the weapon state and
 * upgrade levels.
 */
#include "game/weapons/KX_Weapon_VizazLauncher.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_GameStats.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/weapons/KX_Msg_WeaponHit.h"
#include "game/weapons/KX_ServerEntity_Vizaz.h"
#include "game/weapons/KX_Weapon_Dodeza.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"

const KX_DamageBlock KX_Weapon_VizazLauncher::s_xLowDamage(0.0f, 150.0f, 0.0f, 0.0f, 0.0f);
const KX_DamageBlock KX_Weapon_VizazLauncher::s_xHighDamage(0.0f, 300.0f, 0.0f, 0.0f, 0.0f);

const KX_Weapon::StateSoundData KX_Weapon_VizazLauncher::s_axWeaponSounds[kNumStates] = {
    {0, false, 1.0f, 0.0f, 1},    {1314, false, 1.0f, 0.01f, 1}, {0, false, 1.0f, 0.0f, 1},
    {1312, false, 1.0f, 0.0f, 1}, {0, false, 1.0f, 0.0f, 1},     {0, false, 1.0f, 0.0f, 1},
    {0, false, 1.0f, 0.0f, 1},    {0, false, 1.0f, 0.0f, 1},     {0, false, 1.0f, 0.0f, 1},
};

const uint32_t KX_Weapon_VizazLauncher::s_auVizazWeaponAnims[kNumStates] = {
    0x4AAC699Fu, 0x4AAC699Fu, 0x4AAC699Fu, 0x4AAC699Fu, 0x4AAC699Fu,
    0x4AAC699Fu, 0x4AAC699Fu, 0x4AAC699Fu, 0x4AAC699Fu,
};

const uint32_t KX_Weapon_VizazLauncher::s_auVizazTolvoAnims[kNumStates] = {0, 0, 5, 0, 0, 0, 0, 0, 0};

Tavik_Hashed_List<KX_ClientEntity_HittableObject> KX_Weapon_VizazLauncher::s_xVizazTargetList(8);

namespace {

// Handed to the projectile as its target when the hit report names no entity.
constexpr uint32_t kNoGuid = 999;
constexpr uint32_t kMuzzleMarker = 0xC0AA4661u;
constexpr float kMuzzleFlashTime = 0.1f;
constexpr float kRifleReloadBlend = 0.2f;
constexpr uint32_t kRifleReloadMode = 2;
constexpr uint32_t kLogFlags = 0x1;

}  // namespace

KX_Weapon_VizazLauncher::KX_Weapon_VizazLauncher(uint32_t ownerGuid, KX_Weapon_Dodeza* parent)
    : KX_Weapon(ownerGuid, KX_WEAPON_VIZAZ_LAUNCHER), KX_Weapon_Underslung(parent), KX_Upgradeable_Object(kUpgradeType, ownerGuid, 1) {
    m_pxSoundTable = s_axWeaponSounds;
    m_puWeaponAnims = s_auVizazWeaponAnims;
    m_puOwnerAnims = s_auVizazTolvoAnims;
    // The weapon starts with a full clip, so the creature is visible from the first
    // SetupAttachment.
    m_uAmmoInWeapon = GetClipSize();
}

KX_Weapon_VizazLauncher::~KX_Weapon_VizazLauncher() = default;

void KX_Weapon_VizazLauncher::AddToVizazTargetList(KX_ClientEntity_HittableObject* target) {
    if (target == nullptr) {
        return;
    }
    // The whole list is walked first, comparing addresses, so adding the same target twice leaves
    // a single entry.
    for (Tavik_Hashed_List_ConstIt<KX_ClientEntity_HittableObject> it(s_xVizazTargetList); !it.Done(); it.Next()) {
        if (it.GetCurrent() == target) {
            return;
        }
    }
    s_xVizazTargetList.AddToList(target);
}

void KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(KX_ClientEntity_HittableObject* target) {
    s_xVizazTargetList.Remove(target);
}

void KX_Weapon_VizazLauncher::Reset() {
    // The underslung part is reset first, then the lock, which belongs to this class.
    KX_Weapon_Underslung::Reset();
    m_ucLockedOn = 0;
}

void KX_Weapon_VizazLauncher::ResetToIdle() {
    KX_Weapon::ResetToIdle();
    m_ucLockedOn = 0;
}

const KX_DamageBlock* KX_Weapon_VizazLauncher::GetDamage() const {
    // Level 2 doubles the block from 150 to 300, and higher levels stay at 300.
    return GetUpgradeLevel(0) >= kHighLevel ? &s_xHighDamage : &s_xLowDamage;
}

int32_t KX_Weapon_VizazLauncher::GetNPCBurstLength() const {
    // The burst is one round whatever is drawn, but the step still moves the shared generator on;
    // removing it would shift the numbers its later users get.
    Tavik_Random::s_xSharedGenerator.Step();
    return 1;
}

void KX_Weapon_VizazLauncher::GetRecoilCameraParams(float& amplitude, float& frequency, float& duration,
                                                    bool /*reduced*/) const {
    // The same kick is given for full and reduced recoil, as the last argument is ignored.
    amplitude = 0.02f;
    frequency = 4.0f;
    duration = 0.6f;
}

// ---- The creature on the owner -------------------------------------------------------------------------

namespace {

// The attachment system of the owner's client actor, for client copies only.
KX_Actor_Attachment_System* CreatureHost(const KX_Weapon& weapon, KX_ClientEntity_Actor** ownerOut) {
    // This exit comes before the owner is written out, so callers that ask for the owner must
    // start their pointer at null.
    if ((weapon.GetFlags() & (KX_Weapon::FLAG_SERVER | KX_Weapon::FLAG_AI)) != 0) {
        return nullptr;
    }
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(weapon.GetOwnerGuid());
    if (ownerOut != nullptr) {
        *ownerOut = owner;
    }
    // A non-null result therefore also means that the owner was found, which SetupAttachment
    // relies on when it uses the owner without a test of its own.
    return owner != nullptr ? owner->GetAttachments() : nullptr;
}

}  // namespace

void KX_Weapon_VizazLauncher::SetupAttachment() {
    KX_Weapon::SetupAttachment();
    KX_ClientEntity_Actor* owner = nullptr;
    KX_Actor_Attachment_System* const attachments = CreatureHost(*this, &owner);
    // The attachments are tested first because the owner may be null when they are.
    if (attachments == nullptr || owner->GetPosableAnimation() == nullptr) {
        return;
    }
    if (attachments->AttachmentExists(kCreatureAttachment)) {
        // A creature already on the owner is moved to its marker, so repeated setup does not build
        // a second one.
        attachments->MoveAttachment(owner->GetPosableAnimation(), kCreatureAttachment, kCreatureMarker);
    } else if (Tavik_Animation_System::s_xHandler.GetSkinByHash(kCreatureAttachment) != nullptr) {
        // Reached only when the creature's skin is loaded; the same hash names the skin and the
        // attachment. Without the skin, or without memory, the weapon carries on with no creature.
        Tavik_Animation* const creature = new (std::nothrow) Tavik_Animation(kCreatureAttachment);
        if (creature != nullptr) {
            creature->StartAnim(kCreatureRestAnim, true, 0.0f, false, 0.0f);
            // If the attachment system refuses the creature, it still belongs to this method and
            // has to be deleted here.
            if (!attachments->AddAttachment(owner->GetPosableAnimation(), kCreatureAttachment, kCreatureMarker, creature)) {
                delete creature;
            }
        }
    }
    // Covers setup with an empty weapon, where the creature has already been launched and must not
    // reappear before the reload.
    attachments->HideAttachment(kCreatureAttachment, m_uAmmoInWeapon == 0);
}

void KX_Weapon_VizazLauncher::RemoveAttachment() {
    KX_Weapon::RemoveAttachment();
    // The owner or its attachments may be gone by now, and then there is no creature to delete.
    if (KX_Actor_Attachment_System* const attachments = CreatureHost(*this, nullptr)) {
        attachments->DeleteAttachment(kCreatureAttachment);
    }
}

void KX_Weapon_VizazLauncher::HideAttachment(bool hide) {
    KX_Weapon::HideAttachment(hide);
    // The creature is an attachment separate from the weapon's model, so it has to be hidden or
    // shown along with it.
    if (KX_Actor_Attachment_System* const attachments = CreatureHost(*this, nullptr)) {
        attachments->HideAttachment(kCreatureAttachment, hide);
    }
}

bool KX_Weapon_VizazLauncher::EnterState_Firing() {
    // The creature on the weapon vanishes as the shot begins; UpdateAnimation brings it back in
    // the reloading state.
    if (KX_Actor_Attachment_System* const attachments = CreatureHost(*this, nullptr)) {
        attachments->HideAttachment(kCreatureAttachment, true);
    }
    return KX_Weapon_Underslung::EnterState_Firing();
}

void KX_Weapon_VizazLauncher::UpdateAnimation() {
    KX_ClientEntity_Actor* owner = nullptr;
    KX_Actor_Attachment_System* const attachments = CreatureHost(*this, &owner);
    auto* const tolvo = dynamic_cast<KX_ClientActor_Tolvo*>(owner);
    // The started flag limits this block to one run per reload, since a second would restart all
    // the animations. It applies only to a Tolvo owner with attachments.
    if (m_uState == STATE_RELOADING && tolvo != nullptr && attachments != nullptr &&
        !HasFlag(FLAG_STATE_ANIM_STARTED)) {
        if (Tavik_Animation* const creature = attachments->GetAnimAttachment(kCreatureAttachment)) {
            // Shown before its animation starts, because EnterState_Firing left it hidden.
            attachments->HideAttachment(kCreatureAttachment, false);
            tolvo->StartDazidiAnim(kBackpackReloadAnim, false, true);
            creature->StartAnim(kCreatureReloadAnim, false, 0.0f, false, 0.0f);
            // The rifle's part is optional: with no parent, the creature and backpack still play
            // theirs.
            if (GetParent() != nullptr) {
                GetParent()->SetAnim(kRifleReloadAnim, kRifleReloadMode, kRifleReloadBlend);
            }
            // Set only once the creature was found, so while it is missing the next update tries
            // again.
            m_uFlags |= FLAG_STATE_ANIM_STARTED;
        }
    }
    // The underslung update is skipped while firing. During a reload it still runs, after the flag
    // above has been set.
    if (m_uState != STATE_FIRING) {
        KX_Weapon_Underslung::UpdateAnimation();
    }
}

// ---- The round ------------------------------------------------------------------------------------------

bool KX_Weapon_VizazLauncher::FireRound() {
    m_uFlags |= FLAG_ROUND_FIRED;
    m_fMuzzleFlashTimer = kMuzzleFlashTime;
    MakeGunshotSoundForAI();
    // Server copies, and copies that belong to neither an AI nor a player, stop here with success:
    // they get the flash and the gunshot noise for the AI but spend no ammunition and send no
    // message.
    if (IsServer() || (m_uFlags & (FLAG_AI | FLAG_PLAYER)) == 0) {
        return true;
    }
    m_ucLockedOn = 0;
    // Tested before the decrement, as the count is unsigned and would wrap from 0 to its largest
    // value.
    if (m_uAmmoInWeapon == 0) {
        return false;
    }
    --m_uAmmoInWeapon;
    // Without a local player's muzzle marker the creature leaves along the weapon's forward axis from the
    // muzzle's reach ahead of where the weapon is held, clear of the holder's own body.
    Tavik_Vector_3 launchPoint = m_xPosition + m_xOrientation.GetColumn(2) * KX_Weapon_GrenadeLauncher::kMuzzleReach;
    Tavik_Matrix_3x3 launchOrientation = m_xOrientation;
    if (KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(m_uOwnerGuid)) {
        Tavik_Vector_3 marker;
        Tavik_Matrix_3x3 markerOrientation;
        // Position and orientation are replaced together or not at all, so the creature does not
        // leave the marker along the weapon's axis. Without a posable animation the marker is not
        // asked for.
        if (player->GetPosableAnimation() != nullptr &&
            player->GetMarkerPositionAndOrientation(kMuzzleMarker, &marker, &markerOrientation, 0)) {
            launchPoint = marker;
            launchOrientation = markerOrientation;
        }
    }
    const Tavik_Vector_3 direction = launchOrientation.GetColumn(2);
    // Here the hit message describes a launch: HandleHitMessage reads its hit point as the
    // starting place and its normal as the direction of flight. The auto-aim target and index
    // travel along as the entity and the extra value.
    Tavik_Message* const message =
        KX_Msg_WeaponHit::CreateMsgAndFillInData(this, launchPoint, direction, m_uAutoAimTarget, 0, 0, -1, false,
                                                 GetType(), m_uAutoAimIndex);
    if (IsPlayer() && KX_Settings::s_eGameType == 0) {
        KX_GameStats::RegisterShotFired(m_uOwnerGuid, m_ucLockedOn != 0);
    }
    // If no message could be made, the round is still spent and the recoil still plays, but
    // nothing is launched.
    if (message != nullptr) {
        SendMessageFromOwner(message, m_uOwnerGuid);
    }
    AddRecoilFX(false);
    return true;
}

bool KX_Weapon_VizazLauncher::HandleHitMessage(const Tavik_Message* message) {
    KX_Msg_WeaponHit hit;
    // A missing or unreadable report is consumed without effect: true is returned and no
    // projectile is made.
    if (message == nullptr || !Tavik_MessageData::Read(*message, hit)) {
        return true;
    }
    Tavik_Vector_3 direction;
    Tavik_NetMsg_Data_CompressedNormal::From16Bits(hit.m_usNormal, &direction);
    // The direction was packed into 16 bits, so its length is restored to 1 before scaling;
    // otherwise the rounding would alter the launch speed.
    direction.Normalise();
    const Tavik_Vector_3 velocity = direction * kLaunchSpeed;
    m_uFlags |= FLAG_ROUND_FIRED;
    KX_ServerEntity_Projectile* const projectile =
        KX_ServerEntity_Projectile::CreateAndLaunch(kProjectileType, hit.m_xHitPoint, velocity, m_uOwnerGuid, true,
                                                    Tavik_Vector_3());
    // One test covers two cases: a launch that gave no projectile, and a projectile of some other
    // class, which has no target to set.
    auto* const vizaz = dynamic_cast<KX_ServerEntity_Vizaz*>(projectile);
    if (vizaz == nullptr) {
        return true;
    }
    // Each field is used only if its flag says the report carries it. A report with neither flag
    // gives target 999 and point 0.
    const uint32_t target = (hit.m_usFlags & KX_Msg_WeaponHit::FLAG_ENTITY) != 0 ? hit.m_uEntityGUID : kNoGuid;
    const uint32_t point = (hit.m_usFlags & KX_Msg_WeaponHit::FLAG_EXTRA) != 0 ? hit.m_uExtra : 0u;
    vizaz->SetTarget(target, point);
    // The damage comes from this copy's own upgrade level and not from the message.
    vizaz->SetDamage(*GetDamage());
    KX_Connection::Log(kLogFlags, u"Vizaz %u launched by %u at target %u", vizaz->GetGuid(), m_uOwnerGuid, target);
    return true;
}

// ---- Save block -----------------------------------------------------------------------------------------

uint32_t KX_Weapon_VizazLauncher::GetChunkBufferSize() const {
    // The 4 covers the version word, which both methods below must keep between the weapon's part
    // and the upgrade levels.
    return KX_Weapon::GetChunkBufferSize() + 4 + KX_Upgradeable_Object::GetChunkBufferSize();
}

bool KX_Weapon_VizazLauncher::FillInChunkBuffer(Tavik_DataWriter& writer) const {
    return KX_Weapon::FillInChunkBuffer(writer) && writer.WriteU32(kSaveVersion) &&
           KX_Upgradeable_Object::FillInChunkBuffer(writer);
}

bool KX_Weapon_VizazLauncher::InitialiseFromChunkBuffer(uint32_t version, Tavik_DataReader& reader) {
    uint32_t ownVersion = 0;
    // The order mirrors the writer's and stops at the first failure, though parts read before it
    // have already been applied. The version read is not compared with anything.
    return KX_Weapon::InitialiseFromChunkBuffer(version, reader) && reader.ReadU32(ownVersion) &&
           KX_Upgradeable_Object::InitialiseFromChunkBuffer(reader);
}
