// The local player's own animation update: the input chooses the gait (not the body's measured speed, as
// for other humans), the aiming stance lasts as long as the aim-hold time, the grenade layers lead from
// raise to aim loop to throw, the weapon swap happens at the end of its layer, and the health pack has
// its body and companion animations.
#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds_Tolvo.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/core/KX_MessageSender.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/entities/KX_ClientEntity_UsableObject.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/player/KX_Player_Movement_System.h"
#include "game/player/KX_Player_Move.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr float kWallFacingTolerance = 0.001f;
constexpr float kWallTurnTime = 0.75f;
constexpr uint16_t kMoveKeepsOrientation = 0x40;
constexpr uint32_t kLayerFlagged = 1;
constexpr uint32_t kAnimFlagLayerOne = 39;
constexpr uint32_t kLayerHoldsAimA = 2;
constexpr uint32_t kLayerHoldsAimB = 7;
constexpr uint32_t kLayerHealthPack = 8;
constexpr uint32_t kLayerGrenadeRaise = 16;
constexpr uint32_t kLayerGrenadeThrow = 17;
constexpr uint32_t kLayerGrenadeAimLoop = 18;
constexpr uint32_t kLayerWeaponSwap = 20;
constexpr uint32_t kAnimSwapToPistol = 91;
constexpr uint32_t kSlotThrow = 19;
constexpr float kAimHold = 1.5f;
constexpr float kWeaponRaiseDelay = 0.15f;
constexpr uint32_t kPistolWeaponId = 8;
// The weapon's save record keeps a request of all bits set as "none".
constexpr uint32_t kNoRequest = 0xFFFFFFFFu;

// Gait limits in metres per second, and the lower limits that hold a faster gait once it runs.
constexpr float kWalkLimit = 1.9f;
constexpr float kJogLimit = 3.8f;
constexpr float kWalkLimitWhileJogging = 1.7f;
constexpr float kJogLimitWhileRunning = 3.6f;
constexpr float kGaitTween = 0.1f;

constexpr uint32_t kDazidiHealthPackAnim = 0x2C4906EEu;
constexpr uint32_t kAttachmentSyringe = 0x985EDD8Fu;
const uint32_t kSyringeJab = Tavik_GetHashID("Syringe_Jab");

// Primary animations whose footsteps follow the speed: the gaits, crouched gaits and first steps.
constexpr uint32_t kFootstepAnims[] = {1, 2, 3, 4, 7, 8, 9, 11, 12, 20, 21, 40, 43, 44};
constexpr uint32_t kRunAnim = 3;
constexpr uint32_t kCrouchRunAnim = 9;
// Feet within this of the ground count as on the floor for footsteps.
constexpr float kFootstepGroundDistance = 0.15f;

}  // namespace

bool KX_ClientActor_Player::IsLayerFinished(uint32_t layer) const {
    // A layer counts as finished while it is still tracked with its animation at its end (or gone):
    // the status update drops it later in the same animation update.
    const int32_t handle = GetSecondaryAnimHandle(layer);
    if (handle < 0 || m_pxAnimation == nullptr) {
        return false;
    }
    const Tavik_AnimationStatus* const status = m_pxAnimation->FindStatus(handle);
    return status == nullptr || status->HasFinished();
}

void KX_ClientActor_Player::UpdateAnimation() {
    if (IsHugging()) {
        const Tavik_Vector_3& normal = GetWallNormal();
        if ((GetCurrentOrientation().GetColumn(2) - normal).LengthSquared() > kWallFacingTolerance) {
            ResetAnimOrientation(FromEuler(Tavik_Euler_3(0.0f, std::atan2(normal.x, normal.z), 0.0f)), kWallTurnTime);
        }
    }

    UpdateSecondaryAnims();
    UpdateSecondaryAnimStatus();

    KX_Player_Move* const move = IsMoveRunning() ? m_pxMovementSystem->GetCurrentMove() : nullptr;
    if (move != nullptr && (m_pxMovementSystem->GetRunningMoveFlags() & kMoveKeepsOrientation) != 0) {
        ResetAnimOrientation(m_pxMovementSystem->GetOrientation(), 0.0f);
    } else {
        UpdateAnimOrientation();
    }

    if (IsSecondaryPlaying(kLayerFlagged)) {
        m_xAnimFlags.AddFlag(kAnimFlagLayerOne);
    }
    MakeFootstepDust();
    // The frame's animation events act before the aiming stance and the pistol swap are looked at.
    UpdateAnimFlagEvents();

    // The aiming stance drops once nothing has renewed it for its hold time.
    if (m_fAimHoldTime > 0.0f && m_ePlayerState != KX_PLAYER_STATE_SNIPING && !IsSecondaryPlaying(kLayerHoldsAimA) &&
        !IsSecondaryPlaying(kLayerHoldsAimB) && !IsMoveRunning()) {
        m_fAimHoldTime -= Tavik_Timers::GetGameTimeSlice();
        if (m_fAimHoldTime <= 0.0f) {
            if (!IsInAimingAnimState() && m_pxWeapon != nullptr) {
                m_pxWeapon->SetDisableFiringTimer(kWeaponRaiseDelay);
            }
            ChangeAnimState(GetWeaponState(!IsInAimingAnimState()));
        }
    }

    if (m_uPrimaryAnim == kAnimSwapToPistol && m_pxAnimation != nullptr) {
        const Tavik_AnimationStatus* const primary = m_pxAnimation->GetPrimaryStatus();
        if (primary == nullptr || primary->HasFinished()) {
            KX_Weapon::DestroyWeapon(m_pxWeapon);
            m_pxWeapon = KX_Weapon::CreateClientWeapon(kPistolWeaponId, GetGuid());
            if (m_pxWeapon != nullptr) {
                ChangeAnimState(m_pxWeapon->GetAnimState(false));
                m_pxWeapon->RequestDraw();
            }
        }
    }

    UpdateDazidiAnims();
}

void KX_ClientActor_Player::StartGrenadeThrow() {
    AddSecondaryAnim(kLayerGrenadeThrow, 1.0f, false, false, true);
    m_usPendingCommandBits |= kCommandGrenadeThrown;
}

void KX_ClientActor_Player::UpdateSecondaryAnims() {
    const bool throwHeld = ReadKeySlotValue(kSlotThrow) != 0.0f;
    if (IsLayerFinished(kLayerGrenadeRaise)) {
        if (m_ePlayerState == KX_PLAYER_STATE_AIMING_GRENADE || throwHeld) {
            AddSecondaryAnim(kLayerGrenadeAimLoop, 1.0f, true, false, false);
        } else {
            StartGrenadeThrow();
        }
    }
    if (IsSecondaryPlaying(kLayerGrenadeAimLoop) && m_ePlayerState != KX_PLAYER_STATE_AIMING_GRENADE && !throwHeld) {
        RemoveSecondaryAnim(kLayerGrenadeAimLoop, false);
        StartGrenadeThrow();
    }

    if (IsLayerFinished(kLayerWeaponSwap)) {
        bool swap = true;
        if (TestPlayerFlag(kFlagUseRequested)) {
            // Using a bio-chip volume swaps, except the rifle chip's own volume, which keeps the rifle in
            // hand.
            const auto* const volume = dynamic_cast<const KX_ClientEntity_BiochipPlacementVolume*>(
                KX_ClientEntity_UsableObject::s_xList.FindObject(m_uSelectedUsableGUID));
            swap = volume != nullptr && volume->GetChipType() != KX_BIOCHIP_DODEZA;
        }
        if (swap) {
            SwapWeapons();
        }
    }
}

void KX_ClientActor_Player::SwapWeapons() {
    KX_Weapon* const old = m_pxWeapon;
    m_pxWeapon = nullptr;
    if (m_pxStowedWeapon != nullptr) {
        if (old != nullptr) {
            old->RemoveAttachment();
        }
        m_pxWeapon = m_pxStowedWeapon;
        const uint32_t type = m_pxWeapon->GetType();
        if (type == kRifleWeaponId || type == kRifleSniperWeaponId) {
            auto* const rifle = static_cast<KX_Weapon_Dodeza*>(m_pxWeapon);
            const uint32_t underslung = rifle->GetRequestedUnderslung();
            const uint32_t barrel = rifle->GetRequestedBarrelAttach();
            rifle->Reset();
            if (underslung != kNoRequest) {
                rifle->SetRequestedUnderslung(underslung);
            }
            if (barrel != kNoRequest) {
                rifle->SetRequestedBarrelAttach(barrel);
            }
        } else {
            m_pxWeapon->Reset();
        }
        ChangeAnimState(m_pxWeapon->GetAnimState(false));
    } else {
        const bool rifleInHand = old != nullptr && old->GetType() == kRifleWeaponId;
        m_pxWeapon = KX_Weapon::CreateClientWeapon(rifleInHand ? kPistolWeaponId : kRifleWeaponId, GetGuid());
        if (m_pxWeapon != nullptr) {
            ChangeAnimState(m_pxWeapon->GetAnimState(false));
        }
    }
    m_pxStowedWeapon = old;
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->RequestDraw();
        m_pxWeapon->Update();
    }
}

bool KX_ClientActor_Player::RemoveSecondaryAnim(uint32_t layer, bool letFinish) {
    const bool finished = IsLayerFinished(layer);
    const bool removed = KX_ClientActor_Tolvo::RemoveSecondaryAnim(layer, letFinish);
    const uint32_t type = m_pxWeapon != nullptr ? m_pxWeapon->GetType() : 0;
    if (!letFinish && removed && !finished && layer == kLayerWeaponSwap && m_pxStowedWeapon != nullptr &&
        (type == kRifleWeaponId || type == kRifleSniperWeaponId)) {
        // An interrupted swap leaves the rifle in hand and nothing on the back.
        KX_Weapon::DestroyWeapon(m_pxStowedWeapon);
        m_pxStowedWeapon = nullptr;
        m_pxWeapon->SetupAttachment();
    }
    return removed;
}

void KX_ClientActor_Player::ChangeAnimState(uint32_t state) {
    KX_ClientActor_Tolvo::ChangeAnimState(state);
    m_fAimHoldTime = IsInAimingAnimState() ? kAimHold : 0.0f;
}

void KX_ClientActor_Player::UpdateMotionAnims(const Tavik_Vector_3& motion) {
    if (m_pxMovementSystem != nullptr && m_pxMovementSystem->GetMotionHold() != 0) {
        return;
    }
    KX_ClientActor_Tolvo::UpdateMotionAnims(motion);
}

void KX_ClientActor_Player::MoveForward_Stand(float speed) {
    float walkLimit = kWalkLimit;
    float jogLimit = kJogLimit;
    if (m_uPrimaryAnim == m_uJogAnim) {
        walkLimit = kWalkLimitWhileJogging;
    } else if (m_uPrimaryAnim == m_uRunAnim) {
        jogLimit = kJogLimitWhileRunning;
    }
    const bool inGait = m_uPrimaryAnim == m_uWalkAnim || m_uPrimaryAnim == m_uJogAnim || m_uPrimaryAnim == m_uRunAnim;
    const int32_t mode = kAnimModeLoop | (inGait ? 0x100 : kAnimModeBlend);
    uint32_t target = m_uRunAnim;
    uint32_t start = m_auExtraAnims[1];
    if (speed < walkLimit) {
        target = m_uWalkAnim;
        start = m_auExtraAnims[0];
    } else if (speed < jogLimit) {
        target = m_uJogAnim;
    }

    if (m_uPrimaryAnim == m_uStandRestAnim) {
        // From standing the first step is its own animation; a body without one goes straight into the gait.
        if (!SetPrimaryAnim(start, false, true, 0.0f, false, false, false)) {
            SetPrimaryAnim(target, kAnimModeLoop | kAnimModeBlend, kGaitTween, 0.0f, false, false);
        }
    } else if (m_uPrimaryAnim == start) {
        const Tavik_AnimationStatus* const primary = m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
        if (primary == nullptr || primary->HasFinished()) {
            SetPrimaryAnim(target, true, false, 0.0f, false, false, false);
        }
    } else if (m_uPrimaryAnim != target) {
        SetPrimaryAnim(target, mode, kGaitTween, 0.0f, false, false);
    }
}

void KX_ClientActor_Player::UseHealthPack() {
    if (IsSecondaryPlaying(kLayerHealthPack)) {
        return;
    }
    if (!IsCrouched()) {
        AddSecondaryAnim(kLayerHealthPack, 1.0f, false, true, true);
    }
    StartDazidiAnim(kDazidiHealthPackAnim, false, false);
    ShowAttachment(kAttachmentSyringe, true);
    // An animated syringe jabs once.
    if (Tavik_Animation* const syringe =
            m_pxAttachments != nullptr ? m_pxAttachments->GetAnimAttachment(kAttachmentSyringe) : nullptr) {
        syringe->StartAnim(kSyringeJab, false, false, false);
    }
    if (!KX_Settings::IsMultiplayerGameType()) {
        KX_Msg_BiochipEvent event;
        event.m_uCode = KX_Msg_BiochipEvent::kCodeHealthPack;
        event.m_uPlayerGuid = GetGuid();
        // To this player's own server half, which hands it to the companions: GUID 999 names no entity,
        // and the event would be lost on the way.
        KX_MessageSender::Send(event, GetGuid(), GetGuid(), false);
    }
    m_uPlayerFlags |= kFlagHealthPackAnimRunning;
}

void KX_ClientActor_Player::UpdateDazidiAnims() {
    if (m_pxAttachments != nullptr && m_pxAttachments->FindAttachment(KX_NameID::kDazidi) != nullptr &&
        TestPlayerFlag(kFlagHealthPackAnimRunning) && GetDazidiAnim() != kDazidiHealthPackAnim) {
        m_uPlayerFlags &= ~kFlagHealthPackAnimRunning;
        ShowAttachment(kAttachmentSyringe, false);
    }
    KX_ClientActor_Tolvo::UpdateDazidiAnims();
}

void KX_ClientActor_Player::FinishDazidiAnim() {
    if (m_pxAttachments != nullptr && m_pxAttachments->FindAttachment(KX_NameID::kDazidi) != nullptr &&
        GetDazidiAnim() == kDazidiHealthPackAnim) {
        m_uPlayerFlags &= ~kFlagHealthPackAnimRunning;
    }
    KX_ClientActor_Tolvo::FinishDazidiAnim();
}

void KX_ClientActor_Player::AllocateAnimation() {
    KX_ClientActor_Tolvo::AllocateAnimation();
    if (m_pxPosableAnimation == nullptr) {
        m_pxPosableAnimation = new (std::nothrow) KX_Animation_Posable(m_uSkinInUse);
    }
    if (m_pxPosableAnimation != nullptr) {
        m_pxPosableAnimation->m_uOwnerGUID = GetGuid();
    }
}

void KX_ClientActor_Player::UpdateAnimFlagSounds() {
    if (m_pxSounds == nullptr) {
        return;
    }
    if (auto* const sounds = dynamic_cast<KX_ClientActor_Sounds_Tolvo*>(m_pxSounds)) {
        bool footsteps = false;
        for (const uint32_t anim : kFootstepAnims) {
            footsteps = footsteps || m_uPrimaryAnim == anim;
        }
        sounds->SetMovementFlag(KX_ClientActor_Sounds_Tolvo::kMovementRunning,
                                m_uPrimaryAnim == kRunAnim || m_uPrimaryAnim == kCrouchRunAnim);
        sounds->SetMovementFlag(KX_ClientActor_Sounds_Tolvo::kMovementFollowSpeed, footsteps);
        sounds->SetMovementFlag(KX_ClientActor_Sounds_Tolvo::kMovementQuiet, IsCrouched());
    }
    if (m_pxAnimation != nullptr) {
        float groundOffset = 1.0e30f;
        m_pxAnimation->GetGroundYPosition(&groundOffset, 0.0f);
        m_pxSounds->PlaySoundsForAnimFlags(static_cast<int>(m_pxAnimation->GetFlagsForAllAnimsLastFrame(true)),
                                           static_cast<short>(m_pxAnimation->GetGroundMaterialID()),
                                           groundOffset < kFootstepGroundDistance);
    }
    m_pxSounds->PlaySoundsForAnimFlags(m_xAnimFlags, m_xPreviousAnimFlags);
}
