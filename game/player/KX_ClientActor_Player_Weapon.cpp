// The local player's held weapon and the events its animations raise: where the weapon is held and
// pointed each update (the aim point, the weak-point lock, the muzzle kept clear of walls), the melee
// blow, the grenade release, the attachments that appear and disappear with the animations, the mine
// laid at a placement volume and the health pack; and the small weapon queries.
#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Damage_System.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ServerEntity_BiochipPlacementVolume.h"
#include "game/actors/KX_ClientActor_DodezaTurret.h"
#include "game/core/KX_MessageSender.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Rumble_System.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Msg_MicroMines.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

const KX_DamageBlock KX_ClientActor_Player::s_xMeleeDamage(999999.875f, 0.0f, 0.0f, 0.0f, 0.0f);

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// Animation event bits of the player's animation.
constexpr uint32_t kEventMeleeBlow = 0x200000;
constexpr uint32_t kEventShowGrenade = 0x800000;
constexpr uint32_t kEventGrenadeRelease = 0x80000;
constexpr uint32_t kEventShowZoru = 0x1000;
constexpr uint32_t kEventShowDazidi = 0x2000;
constexpr uint32_t kEventSalvageSwap = 0x400000;
constexpr uint32_t kEventShowMine = 0x4000;
constexpr uint32_t kEventHideZoru = 0x200;
constexpr uint32_t kEventHideDazidi = 0x400;
constexpr uint32_t kEventToggleMoveFlag = 0x1000000;
// Of the mine-in-hand and Dazidi animation attachments.
constexpr uint32_t kEventMinePlaced = 0x8000;
constexpr uint32_t kEventHealthPack = 0x100000;
// The rifle taken from or set into its placement volume by the use animation.
constexpr uint32_t kEventTakeRifle = 0x800;
constexpr uint32_t kEventPlaceRifle = 0x100;
// The use animations of the rifle's tripod that take no chip back.
constexpr uint32_t kPrimaryTripodUse = 91;
constexpr uint32_t kPrimaryTripodOther = 66;
constexpr uint32_t kAttachmentWeaponAnim = 0xD0CDC21Cu;
constexpr uint32_t kAnimRifleTaken = 0x4374AEDCu;
constexpr uint16_t kMessageActivate = 4;

// Attachments and markers.
constexpr uint32_t kAttachmentGrenade = 0x10ED0D4Eu;
constexpr uint32_t kAttachmentSalvage = 0x6F1BB9A7u;
constexpr uint32_t kAttachmentMine = 0x50C938EEu;
constexpr uint32_t kMarkerHand = 0x031E85D7u;
constexpr uint32_t kMarkerWeapon = 0xC0AA4661u;
const uint32_t kMarkerSalvageBack = Tavik_GetHashID("vorlet");
constexpr uint32_t kAnimMineInHand = 0x09838A76u;
constexpr uint32_t kAnimDazidiMine = 0x3E29B3DEu;

constexpr KX_WEAPON_ID kWeaponMelee = static_cast<KX_WEAPON_ID>(79);
constexpr int32_t kMeleeHitLocation = 6;
constexpr float kMeleeReach = 2.0f;
constexpr uint32_t kMeleeRumble = 3;
constexpr Tavik_Sound_ID kSoundMelee = 1339;
constexpr Tavik_Sound_ID kSoundRefused = 1704;
constexpr int32_t kHintMineAtVolume = 35;
constexpr int32_t kCheatKeepGrenades = 3;

// Grenade throws.
constexpr float kHandHeight = 1.5f;
constexpr float kBlindThrowSpeed = 15.0f;
constexpr float kBlindThrowHeight = -0.3f;
constexpr float kBlindThrowHighHeight = -1.0f;
constexpr float kBlindThrowYawLimit = kPi / 4.0f;
constexpr float kQuickThrowRaise = 0.1f;
constexpr float kQuickThrowMaxSpeed = 35.0f;
constexpr float kQuickThrowMinProduct = 1.0e-15f;

// Weapon pose.
constexpr float kAimHoldAiming = 1.5f;
constexpr float kAimHoldIdle = 0.5f;
constexpr float kStepOutEyeCrouched = 1.2f;
constexpr float kStepOutEyeStanding = 1.55f;
constexpr float kStepOutRightOffset = 0.2f;
constexpr float kStepOutLeftOffset = 0.1f;
constexpr float kEyeSideOffset = 0.2f;
constexpr float kEyeCrouched = 1.0f;
constexpr float kEyeStanding = 1.65f;
constexpr float kFarAimDistance = 10000.0f;
constexpr float kMovingSpeedSquared = 0.01f;
constexpr float kMuzzleClearance = 1.0f;
constexpr float kBlockedFiringTime = 0.1f;
constexpr float kWeakPointLockTime = 0.25f;
constexpr uint32_t kWeakPointBone = 0x0030CDE0u;
constexpr uint32_t kWeakPointAttachment = 0xC4E5F934u;

bool InRange(uint32_t value, uint32_t first, uint32_t last) { return value >= first && value <= last; }

// The yaw of a direction, brought into [0, 2 pi).
float YawOf(const Tavik_Vector_3& direction) {
    // Zero along +z and growing towards +x: the direction (-1, 0, 0) gives -pi/2 from atan2 and
    // comes out as 3 pi/2, about 4.71. The length does not matter, so the vector need not be a
    // unit one.
    float yaw = std::atan2(direction.x, direction.z);
    if (yaw < 0.0f) {
        yaw += kTwoPi;
    }
    return yaw;
}

bool HitSomething(const Tavik_LOS_OutputData& output) { return output.m_bHitEnvironment || output.m_uEntityGUID != 0; }

}  // namespace

// ---- Animation events ----------------------------------------------------------------------------------------

uint32_t KX_ClientActor_Player::GetAnimEventFlags() const {
    return m_pxAnimation != nullptr ? m_pxAnimation->GetFlagsForAllAnimsLastFrame(false) : 0;
}

uint32_t KX_ClientActor_Player::GetAttachmentAnimEventFlags(uint32_t attachment) const {
    const Tavik_Animation* const model = m_pxAttachments != nullptr ? m_pxAttachments->GetAnimAttachment(attachment)
                                                                    : nullptr;
    return model != nullptr ? model->GetFlagsForAllAnimsLastFrame(false) : 0;
}

bool KX_ClientActor_Player::IsAttachmentShown(uint32_t attachment) const {
    return m_pxAttachments != nullptr && m_pxAttachments->AttachmentExists(attachment) &&
           !m_pxAttachments->IsAttachmentHidden(attachment);
}

void KX_ClientActor_Player::ShowAttachment(uint32_t attachment, bool show) {
    if (m_pxAttachments != nullptr) {
        m_pxAttachments->HideAttachment(attachment, !show);
    }
}

// Runs the events raised by the animations of the player, of the Dazidi and of the mine in the
// hand. The first two sets of flags are copied before an event acts, so an animation started
// further down cannot change what this update sees. Each bit is tested by itself, and several may
// be set in one update.
void KX_ClientActor_Player::UpdateAnimFlagEvents() {
    const uint32_t flags = GetAnimEventFlags();
    const uint32_t dazidiFlags = GetAttachmentAnimEventFlags(KX_NameID::kDazidi);

    if ((flags & kEventMeleeBlow) != 0) {
        DoMeleeBlow();
    }
    if ((flags & kEventShowGrenade) != 0) {
        ShowAttachment(kAttachmentGrenade, true);
    }
    // Comes after the grenade is shown: if both bits arrive together, ReleaseGrenade hides it
    // again and it does not stay in the hand.
    if ((flags & kEventGrenadeRelease) != 0) {
        ReleaseGrenade();
    }
    if ((flags & kEventShowZoru) != 0) {
        ShowAttachment(KX_NameID::kZoru, true);
    }
    if ((flags & kEventShowDazidi) != 0) {
        ShowAttachment(KX_NameID::kDazidi, true);
    }
    if ((flags & kEventSalvageSwap) != 0 && m_pxAttachments != nullptr && m_pxAnimation != nullptr) {
        // Three events make a full round. Shown at kMarkerHand it moves to kMarkerSalvageBack and
        // stays visible; shown there it is hidden and put back to kMarkerHand; hidden in the hand
        // it is shown again. The marker is read first, since the moves change it.
        const uint32_t marker = m_pxAttachments->GetCurrentMarkerPointForAttachment(kAttachmentSalvage);
        if (IsAttachmentShown(kAttachmentSalvage) && marker == kMarkerHand) {
            m_pxAttachments->MoveAttachment(m_pxAnimation, kAttachmentSalvage, kMarkerSalvageBack);
        } else {
            m_pxAttachments->HideAttachment(kAttachmentSalvage, !m_pxAttachments->IsAttachmentHidden(kAttachmentSalvage));
            if (marker == kMarkerSalvageBack) {
                m_pxAttachments->MoveAttachment(m_pxAnimation, kAttachmentSalvage, kMarkerHand);
            }
        }
    }
    if ((flags & kEventShowMine) != 0) {
        // The mine's own animation and the Dazidi's start in the same update so that they run
        // together; the first later raises kEventMinePlaced.
        ShowAttachment(kAttachmentMine, true);
        if (m_pxAttachments != nullptr) {
            if (Tavik_Animation* const mine = m_pxAttachments->GetAnimAttachment(kAttachmentMine)) {
                mine->StartAnim(kAnimMineInHand, false, false, false);
            }
        }
        StartDazidiAnim(kAnimDazidiMine, false, true);
    }
    if ((flags & kEventHideZoru) != 0) {
        ShowAttachment(KX_NameID::kZoru, false);
    }
    if ((flags & kEventHideDazidi) != 0) {
        ShowAttachment(KX_NameID::kDazidi, false);
    }
    // This bit comes from the mine's animation, not the player's. Hiding the mine before sending
    // makes the shown test fail if the bit is seen again, so one mine sends one message. The
    // volume is still m_uSelectedUsableGUID because the selection is frozen during a use.
    if ((GetAttachmentAnimEventFlags(kAttachmentMine) & kEventMinePlaced) != 0 && IsAttachmentShown(kAttachmentMine)) {
        ShowAttachment(kAttachmentMine, false);
        KX_Msg_MicroMineAtVolume mine;
        mine.m_uVolumeGUID = m_uSelectedUsableGUID;
        KX_MessageSender::Send(mine, GetGuid(), GetGuid(), false);
        if (m_pxHUD != nullptr) {
            m_pxHUD->RemoveHintMessage(kHintMineAtVolume, false, false);
        }
    }
    if ((dazidiFlags & kEventHealthPack) != 0) {
        ApplyHealthPack();
    }
    if ((flags & kEventToggleMoveFlag) != 0 && m_pxMovementSystem != nullptr) {
        m_pxMovementSystem->ToggleRunningMoveFlags(KX_Player_Movement_System::kMoveToggledByAnimFlag);
    }
    UpdateBiochipVolumeEvents(flags);
}

// Tells the placement volume that a chip was taken or placed, and changes the player's own
// kChipCarried bit at once, without waiting for an answer. The selected GUID is looked up in the
// volume list, so a use of some other kind of object finds nothing and ends here.
void KX_ClientActor_Player::UpdateBiochipVolumeEvents(uint32_t flags) {
    // Only the use of an enabled placement volume moves a chip between the player and the volume.
    if (!TestPlayerFlag(kFlagUseRequested)) {
        return;
    }
    KX_ClientEntity_BiochipPlacementVolume* const volume =
        KX_ClientEntity_BiochipPlacementVolume::s_xList.FindObject(m_uSelectedUsableGUID);
    if (volume == nullptr || !volume->IsUsableActive()) {
        return;
    }
    const uint32_t volumeGuid = volume->GetGuid();
    const uint32_t own = GetGuid();
    // The rifle has its own event bits and a turret to deal with; the other chips share theirs
    // with showing and hiding the attachment.
    if (volume->GetChipType() == KX_BIOCHIP_DODEZA) {
        if ((flags & kEventTakeRifle) != 0 && m_uPrimaryAnim != kPrimaryTripodUse && m_uPrimaryAnim != kPrimaryTripodOther) {
            KX_MessageSender::SendEmpty(KX_ServerEntity_BiochipPlacementVolume::kMessageTakeChip, volumeGuid, own, true);
            if (m_pxAttachments != nullptr) {
                if (Tavik_Animation* const weaponAnim = m_pxAttachments->GetAnimAttachment(kAttachmentWeaponAnim)) {
                    weaponAnim->StartAnim(kAnimRifleTaken, false, false, false);
                }
            }
            if (m_uTurretGUID == volumeGuid) {
                KX_MessageSender::SendEmpty(kMessageActivate, m_uTurretGUID, own, false);
            }
            m_axBiochips[KX_BIOCHIP_DODEZA].m_uWord |= kChipCarried;
        } else if ((flags & kEventPlaceRifle) != 0) {
            // The planted turret fires as quietly as the rifle did.
            const auto* const rifle = dynamic_cast<const KX_Weapon_Dodeza*>(m_pxWeapon);
            // A static member, so the setting holds for the class and not for one turret. The
            // dynamic cast gives null for another weapon or for none, and the turret then counts
            // as unsilenced.
            KX_ClientActor_DodezaTurret::s_bSilenced =
                rifle != nullptr && rifle->GetBarrelAttachment() == KX_Weapon_Dodeza::BARREL_SILENCER;
            if (m_pxWeapon != nullptr) {
                m_pxWeapon->HideAttachment(true);
            }
            KX_MessageSender::SendEmpty(KX_ServerEntity_BiochipPlacementVolume::kMessagePlaceChip, volumeGuid, own, false);
            m_axBiochips[KX_BIOCHIP_DODEZA].m_uWord &= ~kChipCarried;
        }
        return;
    }
    // The bits that show or hide the attachments mean taking or placing here. Taking is tested
    // before placing, and Zoru before Dazidi, so one update moves one chip at most.
    if ((flags & (kEventShowZoru | kEventShowDazidi)) != 0) {
        KX_MessageSender::SendEmpty(KX_ServerEntity_BiochipPlacementVolume::kMessageTakeChip, volumeGuid, own, false);
        m_axBiochips[(flags & kEventShowZoru) != 0 ? KX_BIOCHIP_ZORU : KX_BIOCHIP_DAZIDI].m_uWord |= kChipCarried;
    } else if ((flags & (kEventHideZoru | kEventHideDazidi)) != 0) {
        KX_MessageSender::SendEmpty(KX_ServerEntity_BiochipPlacementVolume::kMessagePlaceChip, volumeGuid, own, false);
        m_axBiochips[(flags & kEventHideZoru) != 0 ? KX_BIOCHIP_ZORU : KX_BIOCHIP_DAZIDI].m_uWord &= ~kChipCarried;
    }
}

// Strikes the target UpdateMeleeAttackTarget chose. The GUID is copied and cleared before anything
// happens, and that method picks no new one while the melee animation plays, so a repeated event
// cannot strike twice.
void KX_ClientActor_Player::DoMeleeBlow() {
    if (m_uMeleeTargetGUID == kGuidNone) {
        return;
    }
    KX_ClientEntity_PhysicalObject* const target = KX_ClientEntity_PhysicalObject::s_xList.FindObject(m_uMeleeTargetGUID);
    const uint32_t targetGuid = m_uMeleeTargetGUID;
    m_uMeleeTargetGUID = kGuidNone;
    if (target == nullptr) {
        return;
    }
    Tavik_Vector_3 head;
    target->GetHeadPosition(head);
    Tavik_Vector_3 eye;
    GetAutoTargetPosition(eye, 0);
    Tavik_Vector_3 direction = head - eye;
    direction.Normalise();
    KX_Damage_System::DealDamage(GetGuid(), targetGuid, direction, s_xMeleeDamage, kWeaponMelee, kMeleeHitLocation, 0,
                                 head, 0);

    // No ray is cast here: the two records are filled in by hand so that MakeImpactEffect sees a
    // hit on the target at kMeleeHitLocation, with a normal pointing back at the player.
    Tavik_LOS_InputData input;
    input.Initialise(eye, direction, GetGuid(), kMeleeReach);
    Tavik_LOS_OutputData output;
    output.Reset(kMeleeReach);
    output.m_uEntityGUID = targetGuid;
    output.m_iPart = kMeleeHitLocation;
    output.m_xNormal = -direction;
    target->MakeImpactEffect(kWeaponMelee, head, input, output, GetGuid(), false);

    if (const Tavik_HUDRumble_Template* const rumble = KX_Rumble_System::GetHUDRumbleTemplate(kMeleeRumble)) {
        Tavik_Rumble_System::AddHUDRumble(static_cast<int32_t>(m_uLocalPlayerIndex + 1), *rumble, false);
    }
    if (KX_ClientActor_Sounds* const sounds = GetSounds()) {
        sounds->PlayGeneralSound(kSoundMelee, 1.0f, false, 1.0f);
    }
}

// The answer depends on the state: while aiming it is the start that belongs to the aimed throw,
// otherwise the hand marker, or a point 1.5 above the player's position if the marker cannot be
// found. Call it before GetGrenadeLaunchVelocity, which ends the aiming state.
Tavik_Vector_3 KX_ClientActor_Player::GetGrenadeReleasePosition() const {
    if (m_ePlayerState == KX_PLAYER_STATE_AIMING_GRENADE) {
        Tavik_Vector_3 start;
        GetAimGrenadeStartPosition(start);
        return start;
    }
    Tavik_Vector_3 start = GetCurrentPosition();
    start.y -= kHandHeight;
    Tavik_Vector_3 hand;
    if (const_cast<KX_ClientActor_Player*>(this)->GetMarkerPositionAndOrientation(kMarkerHand, &hand, nullptr, 0)) {
        start = hand;
    }
    return start;
}

// Besides giving the velocity this leaves the aiming state, so it is meant to run once for a
// throw. Cover comes first, then the aimed throw, then the quick throw with or without a target.
Tavik_Vector_3 KX_ClientActor_Player::GetGrenadeLaunchVelocity(const Tavik_Vector_3& start) {
    if (IsHugging()) {
        // A blind throw over cover: no more than an eighth of a turn off the wall's outward normal.
        const float wallYaw = YawOf(m_xWallData.m_xNormal);
        float aimYaw = YawOf(m_xAimDirection);
        // Both yaws lie in [0, 2 pi), so their difference can come out a whole turn off. With the
        // wall at 350 degrees and the aim at 20 it is -330, which becomes 30 and is within the
        // limit; an aim at 100 gives -250, then 110, and is held to 350 + 45 = 395, which sine and
        // cosine take as 35.
        float difference = aimYaw - wallYaw;
        if (difference > kPi) {
            difference -= kTwoPi;
        } else if (difference < -kPi) {
            difference += kTwoPi;
        }
        if (difference > kBlindThrowYawLimit) {
            aimYaw = wallYaw + kBlindThrowYawLimit;
        } else if (difference < -kBlindThrowYawLimit) {
            aimYaw = wallYaw - kBlindThrowYawLimit;
        }
        const float horizontal = std::sqrt(m_xAimDirection.x * m_xAimDirection.x + m_xAimDirection.z * m_xAimDirection.z);
        Tavik_Vector_3 direction(std::sin(aimYaw) * horizontal, m_xAimDirection.y, std::cos(aimYaw) * horizontal);
        direction.Normalise();
        const bool high = m_uPrimaryAnim == 85 || m_uPrimaryAnim == 88 || m_uPrimaryAnim == 101;
        // Negative y is upwards. The pitch of the aim is replaced, then the length is made one
        // again: a level aim with -0.3 leaves at about 14.4 forward and 4.3 up, with -1 at 10.6
        // each way, 15 in total in both cases.
        direction.y = high ? kBlindThrowHighHeight : kBlindThrowHeight;
        direction.Normalise();
        return direction * kBlindThrowSpeed;
    }
    if (m_ePlayerState == KX_PLAYER_STATE_AIMING_GRENADE) {
        EnterState(KX_PLAYER_STATE_NORMAL);
        return m_xThrowVelocity;
    }
    // A quick throw: lobbed to land on an auto-aim target below, otherwise along the aim.
    const uint32_t targetGuid = m_pxWeapon != nullptr ? m_pxWeapon->GetAutoAimTarget() : kGuidNone;
    if (const KX_ClientEntity_PhysicalObject* const target =
            targetGuid != kGuidNone ? KX_ClientEntity_PhysicalObject::s_xList.FindObject(targetGuid) : nullptr) {
        const Tavik_Vector_3 offset = target->GetCurrentPosition() - start;
        // y points down, so a positive offset is a target below the release point. For one level
        // with it or higher the throw goes along the aim instead.
        if (offset.y > 0.0f) {
            const float product =
                (offset.x * offset.x + offset.z * offset.z) * Tavik_Dynamics_System::s_fGravity / offset.y;
            float speed = product > kQuickThrowMinProduct ? std::sqrt(product) : 0.0f;
            speed = speed > kQuickThrowMaxSpeed ? kQuickThrowMaxSpeed : speed;
            Tavik_Vector_3 horizontal(offset.x, 0.0f, offset.z);
            horizontal.Normalise();
            return horizontal * speed;
        }
    }
    Tavik_Vector_3 direction = m_xAimDirection;
    // The raised vector is not normalised again: a level aim of (0, 0, 1) becomes (0, -0.1, 1),
    // with a length of 1.005, so that throw is about half a percent faster than m_fThrowSpeed.
    direction.y -= kQuickThrowRaise;
    return direction * m_fThrowSpeed;
}

void KX_ClientActor_Player::ReleaseGrenade() {
    if (!CanThrowGrenade()) {
        Tavik_Sound_System::PlayOneShotSound(kSoundRefused, nullptr, -1.0f, -1.0f, 1.0f, 1.0f);
    } else {
        KX_Msg_Actor_ThrownGrenade grenade;
        // The position has to be asked for first. GetGrenadeLaunchVelocity switches from aiming to
        // NORMAL, after which the release position would come from the hand marker and no longer
        // fit the aimed velocity.
        grenade.m_xPosition = GetGrenadeReleasePosition();
        grenade.m_xVelocity = GetGrenadeLaunchVelocity(grenade.m_xPosition);
        // A missing record skips the sending, not the rest of the throw.
        if (Tavik_Message* const message = Tavik_Network::CreateMessage(
                KX_Msg_Actor_ThrownGrenade::kMessageID, KX_Msg_Actor_ThrownGrenade::kDataSize,
                static_cast<uint16_t>(m_uSelectedGrenadeType), nullptr)) {
            // Once created, the record is either handed to Send or destroyed; a failed write must
            // not leave it behind.
            if (Tavik_MessageData::Write(grenade, *message)) {
                message->m_uDestination = GetGuid();
                message->m_uSource = GetGuid();
                message->m_uFlags |= Tavik_Message::kFlagReliable;
                Tavik_Network::Send(message, true, true);
            } else {
                Tavik_Network::DestroyMessage(message);
            }
        }
        if (!KX_CheatSystem::IsCheatActive(kCheatKeepGrenades) && m_pxInventory != nullptr) {
            const int32_t item = KX_Player_Dazidi::GetInvItemFromEntityClass(m_uSelectedGrenadeType);
            if (item >= 0) {
                m_pxInventory->DeductItemsFromInventory(static_cast<uint32_t>(item), 1);
            }
        }
    }
    // These steps end a refused throw as well as a real one. Mine aiming changes the same speed
    // field, so it is set back here.
    m_fThrowSpeed = kGrenadeThrowSpeed;
    ShowAttachment(kAttachmentGrenade, false);
    EnterState(KX_PLAYER_STATE_NORMAL);
}

// ---- Weapon pose ---------------------------------------------------------------------------------------------

Tavik_Vector_3 KX_ClientActor_Player::GetWeaponEyePoint() {
    const Tavik_Vector_3 position = GetCurrentPosition();
    const uint32_t anim = m_uPrimaryAnim;
    // Only a timer of exactly 1.0 counts as stepped out; until then the rules further down place
    // the eye.
    if ((InRange(anim, 47, 54) || InRange(anim, 111, 114)) && GetPrimaryAnimTimer() == 1.0f) {
        // Stepped out from cover: the eye is round the corner, on the camera's side.
        Tavik_Vector_3 eye = position;
        eye.y -= IsCrouched() ? kStepOutEyeCrouched : kStepOutEyeStanding;
        // In the two ranges the odd numbers are the right-hand steps. Both offsets go along the
        // right axis, 0.2 for these and 0.1 for the others.
        const bool rightSide = anim == 47 || anim == 49 || anim == 51 || anim == 53 || anim == 111 || anim == 113;
        const Tavik_Vector_3 right = m_pxCamera != nullptr ? m_pxCamera->GetOrientation().GetColumn(0)
                                                           : m_xPlayerOrientation.GetColumn(0);
        return eye + right * (rightSide ? kStepOutRightOffset : kStepOutLeftOffset);
    }
    Tavik_Vector_3 eye = position + m_xPlayerOrientation.GetColumn(0) * kEyeSideOffset;
    // A peek moves the eye to the wall point plus its shift, but y is overwritten below, so only x
    // and z of it count.
    if (m_fPeekSideBlend != 0.0f) {
        eye = m_xWallData.m_xPoint + GetPeekShift();
    }
    // Four animations keep the standing height although the player is crouched. With y downwards,
    // a player at y = 0 has the eye at -1.65, or at -1.0 when low.
    const bool lowEye = IsCrouched() && anim != 26 && anim != 27 && anim != 89 && anim != 90;
    eye.y = position.y - (lowEye ? kEyeCrouched : kEyeStanding);
    return eye;
}

// Places the weapon in one of three ways: at the camera while sniping, at the weapon marker while
// the pose is held, otherwise at the eye point turned to the aim point. The last two are then
// tested for a wall at the muzzle, unless a move runs.
void KX_ClientActor_Player::UpdateWeaponPosAndOri() {
    KX_Weapon* const weapon = m_pxWeapon;
    if (weapon == nullptr) {
        return;
    }
    const bool aiming = IsInAimingAnimState();
    const Tavik_Vector_3 cameraPosition = m_pxCamera != nullptr ? m_pxCamera->GetPosition() : GetCurrentPosition();
    Tavik_Vector_3 posePosition = cameraPosition;
    Tavik_Matrix_3x3 poseOrientation = m_pxCamera != nullptr ? m_pxCamera->GetOrientation() : m_xPlayerOrientation;

    // Returns before UpdateAimPoint and the muzzle test, so this method leaves m_xAimPoint alone
    // while the scope is up.
    if (m_ePlayerState == KX_PLAYER_STATE_SNIPING) {
        Tavik_Matrix_3x3 scope;
        Tavik_Maths::OrientationFromDirection(scope, m_xAimDirection);
        weapon->SetPositionAndOrientation(cameraPosition, scope);
        if (aiming) {
            m_fAimHoldTime = kAimHoldAiming;
        }
        return;
    }
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    if (GetMarkerPositionAndOrientation(kMarkerWeapon, &markerPosition, &markerOrientation, 0)) {
        posePosition = markerPosition;
        poseOrientation = markerOrientation;
    }

    // Points at whichever orientation the weapon was given. built is declared out here, not in the
    // else block, because the pointer is still used after that block ends.
    const Tavik_Matrix_3x3* muzzleOrientation = &poseOrientation;
    Tavik_Matrix_3x3 built;
    if (TestPlayerFlag(kFlagWeaponPoseHeld)) {
        weapon->SetPositionAndOrientation(posePosition, poseOrientation);
        // The held pose is used once more in the update in which the move has ended; the eye point
        // takes over from the next.
        if (!IsMoveRunning()) {
            m_uPlayerFlags &= ~kFlagWeaponPoseHeld;
        }
    } else {
        const Tavik_Vector_3 eye = GetWeaponEyePoint();
        UpdateAimPoint(eye, cameraPosition, aiming);
        Tavik_Vector_3 towardAim = m_xAimPoint - eye;
        if (towardAim.Normalise() == 0.0f) {
            towardAim = m_xAimDirection;
        }
        Tavik_Maths::OrientationFromDirection(built, towardAim);
        weapon->SetPositionAndOrientation(eye, built);
        muzzleOrientation = &built;
    }

    // A wall right at the muzzle: the weapon comes down and may not fire for a moment.
    if (!IsMoveRunning()) {
        Tavik_LOS_InputData input;
        input.Initialise(weapon->GetPosition(), muzzleOrientation->GetColumn(2), GetGuid(), weapon->GetRange());
        const Tavik_LOS_OutputData* const output = LOSTestAgainstEverything(&input);
        if (output != nullptr && output->m_bHitEnvironment && output->m_fDistance < kMuzzleClearance) {
            if (aiming) {
                ChangeAnimState(weapon->GetAnimState(false));
            }
            m_fAimHoldTime = kAimHoldIdle;
            // Set again at each update while the wall is there, so firing stays barred until 0.1
            // after the muzzle is clear.
            weapon->SetDisableFiringTimer(kBlockedFiringTime);
        }
    }
}

// Sets m_xAimPoint and m_xAimNormal. With an auto-aim target there are three sources in order: a
// weak point still locked, the spot where the camera ray meets the target, and the weapon's own
// target position. Without one it is whatever the ray meets. The weapon is used unchecked; the
// caller has tested it.
void KX_ClientActor_Player::UpdateAimPoint(const Tavik_Vector_3& eye, const Tavik_Vector_3& cameraPosition,
                                           bool aiming) {
    KX_Weapon* const weapon = m_pxWeapon;
    const Tavik_Vector_3& direction = m_xAimDirection;
    const uint32_t targetGuid = weapon->GetAutoAimTarget();
    if (targetGuid != kGuidNone) {
        Tavik_LOS_InputData input;
        input.Initialise(cameraPosition, direction, GetGuid());
        const Tavik_LOS_OutputData* const output = LOSTestAgainstEverything(&input);
        uint32_t weakPoint = 0;
        if (output != nullptr) {
            const uint32_t part = static_cast<uint32_t>(output->m_iSubPart);
            if (part == kWeakPointBone || part == kWeakPointAttachment) {
                weakPoint = part;
            } else if (const KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(targetGuid)) {
                const int32_t location = KX_ServerEntity_Actor::ConvertBoneIDToHitLocation(actor->GetSkinInUse(),
                                                                                           output->m_iPart);
                // Hit locations 0 and 1 count as the weak-point bone, but only when the ray met
                // the auto-aim target itself.
                if (output->m_uEntityGUID == targetGuid && (location == 0 || location == 1)) {
                    weakPoint = kWeakPointBone;
                }
            }
        }
        const KX_ClientEntity_HittableObject* const target = KX_ClientEntity_HittableObject::s_xList.FindObject(targetGuid);
        const bool hostile = target != nullptr && target->IsHostile(GetGuid());
        // The lock bridges short slips: as long as time is left and the target is the same, the
        // aim stays on the weak point although the ray no longer meets one. Meeting one again can
        // lead to the branch below, which renews the time.
        if (m_fWeakPointLockTime > 0.0f && m_uWeakPointTargetGUID == targetGuid && weakPoint == 0) {
            GetWeakpointTargetPosition(m_xAimPoint);
        } else if (output != nullptr && output->m_uEntityGUID == targetGuid && weapon->UseOverridableAutoAim()) {
            m_xAimPoint = cameraPosition + direction * output->m_fDistance;
            if (aiming) {
                if (target == nullptr || hostile) {
                    m_fAimHoldTime = kAimHoldAiming;
                }
            } else {
                const bool moving = m_pxClientBody != nullptr &&
                                    m_pxClientBody->GetLinVelocity().LengthSquared() > kMovingSpeedSquared;
                if (moving || (target != nullptr && !hostile)) {
                    m_fAimHoldTime = kAimHoldIdle;
                }
            }
            // Done after m_xAimPoint is set, because the offset from the weak point is worked out
            // from it.
            if (weakPoint != 0) {
                m_fWeakPointLockTime = kWeakPointLockTime;
                m_uWeakPointTargetGUID = targetGuid;
                m_uWeakPointIndex = weakPoint;
                CalculateWeakpointTargetOffset(weakPoint, m_xAimPoint);
            }
        } else {
            weapon->GetAutoAimTargetPosition(m_xAimPoint);
            if (!aiming) {
                m_fAimHoldTime = kAimHoldIdle;
            }
        }
        // The normal is made to point back at the eye; if the two points coincide the earlier one
        // is kept.
        Tavik_Vector_3 normal = eye - m_xAimPoint;
        if (normal.Normalise() != 0.0f) {
            m_xAimNormal = normal;
        }
        return;
    }

    // No target: whatever the aim ray meets first, past the player.
    const Tavik_Vector_3 player = GetCurrentPosition();
    const float dx = cameraPosition.x - player.x;
    const float dz = cameraPosition.z - player.z;
    // The ray starts as far ahead of the camera as the player stands from it on the ground, so
    // that things between the two are not aimed at: 1.2 and 1.6 apart gives sqrt(1.44 + 2.56) = 2.
    const float skip = std::sqrt(dx * dx + dz * dz);
    Tavik_LOS_InputData input;
    input.Initialise(cameraPosition + direction * skip, direction, GetGuid());
    if (const Tavik_LOS_OutputData* const output = LOSTestAgainstEverything(&input)) {
        // Distances count from the moved origin, not from the camera. A miss puts the point 10000
        // ahead; without an output, point and normal keep their values.
        m_xAimPoint = HitSomething(*output) ? input.m_xOrigin + direction * output->m_fDistance
                                            : input.m_xOrigin + direction * kFarAimDistance;
        m_xAimNormal = output->m_xNormal;
    }
    if (!aiming) {
        m_fAimHoldTime = kAimHoldIdle;
    }
}

// ---- Weapon queries and swap ---------------------------------------------------------------------------------

KX_Weapon* KX_ClientActor_Player::GetUnderslungWeapon() const {
    if (m_pxWeapon == nullptr) {
        return nullptr;
    }
    const uint32_t type = m_pxWeapon->GetType();
    // Makes the cast below valid; for a weapon of another type the answer is null, as it is for no
    // weapon.
    if (type != kRifleWeaponId && type != kRifleSniperWeaponId) {
        return nullptr;
    }
    return static_cast<const KX_Weapon_Dodeza*>(m_pxWeapon)->GetUnderslungWeapon();
}

uint32_t KX_ClientActor_Player::GetUnderslungWeaponType() const {
    const KX_Weapon* const attachment = GetUnderslungWeapon();
    return attachment != nullptr ? attachment->GetType() : 0;
}

bool KX_ClientActor_Player::IsLoadingDodezaAttachment() const {
    for (const uint32_t layer : {3u, 4u, 9u, 10u, 11u, 12u}) {
        if (IsSecondaryPlaying(layer)) {
            return true;
        }
    }
    return false;
}

bool KX_ClientActor_Player::IsBlindFiring(bool requireSecondary) const {
    return InRange(m_uPrimaryAnim, 72, 77) && (!requireSecondary || IsSecondaryPlaying(1));
}

bool KX_ClientActor_Player::IsBlindFiringGrenade() const {
    return InRange(m_uPrimaryAnim, 83, 88) || InRange(m_uPrimaryAnim, 99, 103);
}

bool KX_ClientActor_Player::CanBlindFire() {
    if (!IsHugging()) {
        return false;
    }
    // Both probes run (each on its own schedule) so that both flags stay fresh.
    const bool right = DetectRightWallEdge();
    const bool left = DetectLeftWallEdge();
    if (right || left) {
        return true;
    }
    const float height = m_xWallData.m_fHeight;
    // Without an edge to fire round, the top has to be low enough to fire over: a wall 1.8 high
    // can be fired over standing (limit 2.25) but not crouched (limit 1.5). One of 0.5 or lower is
    // refused.
    return height > 0.5f && height <= (IsCrouched() ? 1.5f : 2.25f);
}
