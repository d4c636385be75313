// The humanoid's death half: what it makes of its server half's death, update and teleport messages,
// the ragdoll that replaces the body and the weapon it drops, the corpse a player searches for salvage,
// the hit effects on a living body and the dust and prints of a player character's feet.
#include <algorithm>
#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_Physics_Ragdoll.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Decal_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Msg_ActorEvents.h"
#include "game/actors/KX_Ragdoll.h"
#include "game/core/KX_Material_System.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_Ragdoll.h"
#include "game/entities/KX_ClientEntity_WeaponEphemeron.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/vehicles/KX_ClientVehicle_Virud.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr int32_t kGameTypeStory = 0;
// Stands for the weapon of a death without payload: none of the special cases.
constexpr uint32_t kNoDeathWeapon = 0xFFFFFFFFu;
// The single pose the body is copied from.
constexpr uint32_t kRagdollPoseRenderFlags = 0x02000000u;
constexpr float kPoseTimeStep = -1.0f;
// Bit 7 of a teleport's flag byte: the actor arrives crouched.
constexpr uint8_t kTeleportCrouched = 0x80;
// Anim flags 0 and 1 of an update become the crouched flag and its neighbour.
constexpr uint32_t kAnimFlagCrouched = 0;
constexpr uint32_t kAnimFlag1 = 1;
// Frame flags of the feet touching down.
constexpr uint32_t kFrameFlagLeftFootDown = 0x1;
constexpr uint32_t kFrameFlagRightFootDown = 0x2;
constexpr uint16_t kFootstepEffectFlags = 0x0F;
constexpr float kFootprintSize = 1.0f;
constexpr float kTwoPi = 6.28318530718f;
// The random drop direction is drawn inside this shell of the unit cube so that it is neither
// degenerate nor biased toward the cube's corners.
constexpr float kMinDropDirectionSquared = 0.01f;
constexpr float kMaxDropDirectionSquared = 1.0f;
constexpr float kOneOver2To31 = 1.0f / 2147483648.0f;

bool IsZero(const Tavik_Vector_3& vector) { return vector.x == 0.0f && vector.y == 0.0f && vector.z == 0.0f; }

// The ragdoll that still stands for the actor's body; null once it is gone or marked destroyed.
Tavik_ClientEntity_Ragdoll* FindLiveRagdoll(int32_t ragdollId) {
    if (ragdollId == -1) {
        return nullptr;
    }
    Tavik_ClientEntity_Ragdoll* const ragdoll = Tavik_ClientEntity_Ragdoll::FindRagdollEntity(ragdollId);
    return ragdoll != nullptr && !ragdoll->IsDestroyed() ? ragdoll : nullptr;
}

// Where the body lies: the simulation's rendering position, else where the ragdoll entity stands.
Tavik_Vector_3 RagdollPosition(const Tavik_ClientEntity_Ragdoll& ragdoll) {
    Tavik_Vector_3 position = ragdoll.GetCurrentPosition();
    if (const Tavik_Physics_Ragdoll* const physics = ragdoll.GetPhysicsRagdollPointer()) {
        physics->GetRenderingPosition(position);
    }
    return position;
}

// The live dropship with the GUID that carries the actor; its seat through `seat`.
KX_ClientVehicle_Virud* FindCarryingDropship(uint32_t dropshipGuid, uint32_t passengerGuid,
                                             Tavik_AnimationAttachment** seat) {
    *seat = nullptr;
    KX_ClientVehicle_Virud* const dropship = KX_ClientVehicle_Virud::FindVirud(dropshipGuid);
    if (dropship != nullptr) {
        *seat = dropship->GetPassengerAttachment(passengerGuid);
    }
    return dropship;
}

// A direction of the shared generator's draws, each component 2r - 1.
Tavik_Vector_3 RandomDropDirection() {
    Tavik_Vector_3 direction;
    do {
        const float draws[3] = {
            static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) * kOneOver2To31,
            static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) * kOneOver2To31,
            static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) * kOneOver2To31,
        };
        direction = Tavik_Vector_3(2.0f * draws[0] - 1.0f, 2.0f * draws[1] - 1.0f, 2.0f * draws[2] - 1.0f);
    } while (direction.LengthSquared() < kMinDropDirectionSquared ||
             direction.LengthSquared() > kMaxDropDirectionSquared);
    direction.Normalise();
    return direction;
}

}  // namespace

// ---- Messages -----------------------------------------------------------------------------------------------

bool KX_ClientActor_Human::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return KX_ClientEntity_Actor::HandleMessage(message);
    }
    switch (message->m_usID) {
        case KX_Msg_Actor_Death::kMessageID: {
            KX_Msg_Actor_Death death;
            const Tavik_MessageRead read = Tavik_MessageData::Read(*message, death);
            // A short payload is no payload: the death is consumed and changes nothing. A refused one is
            // still a death (the server's actor is dead, and its client half must not stand on): it
            // falls as one without a record, none of its values used.
            if (IsActorDead() || !(read || read.IsRefused())) {
                return true;
            }
            if (read && death.m_uWeapon == kDamageSourceDropship) {
                Tavik_AnimationAttachment* seat = nullptr;
                FindCarryingDropship(death.m_uKillerGuid, GetGuid(), &seat);
                Tavik_Vector_3 position;
                Tavik_Matrix_3x3 orientation;
                if (seat != nullptr && seat->GetWorldRelativePosition(&position, &orientation)) {
                    TeleportTo(position, orientation);
                }
            }
            KX_ClientEntity_Actor::HandleMessage(message);
            if (KX_Ragdoll::DoesSkinSupportRagdoll(m_uSkinInUse)) {
                CreateRagdoll(read ? &death : nullptr);
                ResetSFX(true);
                SetInvisibleFlag(true);
            }
            SetActorFlag(kFlagDead, true);
            return true;
        }
        case KX_Message_Actor_ClientUpdate::kMessageID: {
            const bool handled = KX_ClientEntity_Actor::HandleMessage(message);
            if (m_uSalvage == 0 && !TestHumanFlag(kHumanFlagCorpseSearched)) {
                SetHumanFlag(kHumanFlagCorpseSearched, true);
            }
            SetHumanFlag(kHumanFlagCrouched, m_xAnimFlags.CheckFlag(kAnimFlagCrouched));
            SetHumanFlag(kHumanFlagAnimFlag1, m_xAnimFlags.CheckFlag(kAnimFlag1));
            return handled;
        }
        case KX_Msg_Teleport::kMessageID: {
            m_fLastUpdateTime = message->m_fTime;
            KX_Msg_Teleport teleport;
            if (Tavik_MessageData::Read(*message, teleport)) {
                SetHumanFlag(kHumanFlagCrouched, (teleport.m_ucFlags & kTeleportCrouched) != 0);
            }
            return KX_ClientEntity_Actor::HandleMessage(message);
        }
        default:
            return KX_ClientEntity_Actor::HandleMessage(message);
    }
}

// ---- Ragdoll --------------------------------------------------------------------------------------------------

float KX_ClientActor_Human::GetRagdollStrength(uint32_t weaponId) {
    switch (weaponId) {
        case 0:
        case kDamageSourceSalvage:
        case kDamageSourceSilent:
            return 0.0f;
        case kWeaponShotgun:
            return 2.0f;
        case 80:
        case 82:
        case 85:
        case 89:
            return 3.0f;
        default:
            return 1.0f;
    }
}

KX_ClientActor_Human::RagdollLaunch KX_ClientActor_Human::PrepareRagdollLaunch(const KX_Msg_Actor_Death* death) {
    RagdollLaunch launch;
    launch.m_xPosition = GetCurrentPosition();
    launch.m_xOrientation = GetCurrentOrientation();
    GetCurrentVelocity(launch.m_xVelocity);
    launch.m_pxAnimation = m_pxAnimation;
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->Update(launch.m_xPosition, launch.m_xOrientation, kPoseTimeStep, kRagdollPoseRenderFlags);
    }
    float strength = 1.0f;
    if (death != nullptr) {
        launch.m_xImpulse = death->m_xShotDirection;
        launch.m_iBone = death->m_iBone;
        if (death->m_uWeapon == kDamageSourceDropship) {
            Tavik_AnimationAttachment* seat = nullptr;
            if (KX_ClientVehicle_Virud* const dropship = FindCarryingDropship(death->m_uKillerGuid, GetGuid(), &seat)) {
                if (seat != nullptr) {
                    // Out of the open side of the seat: the first two seats face the third.
                    seat->GetWorldRelativePosition(&launch.m_xPosition, &launch.m_xOrientation);
                    if (seat->GetAttachedAnimation() != nullptr) {
                        launch.m_pxAnimation = seat->GetAttachedAnimation();
                    }
                    dropship->GetCurrentVelocity(launch.m_xVelocity);
                    launch.m_xImpulse = dropship->GetBodyOrientation() * Tavik_Vector_3(1.0f, 0.0f, 0.0f);
                    const uint32_t seatId = static_cast<uint32_t>(seat->GetID());
                    if (seatId == kDropshipSeat1 || seatId == kDropshipSeat2) {
                        launch.m_xImpulse = launch.m_xImpulse * -1.0f;
                    }
                    strength = 3.0f;
                }
                dropship->HidePassengerAttachment(GetGuid());
            }
        } else {
            strength = GetRagdollStrength(death->m_uWeapon);
        }
    }
    // NaN would pass every limit further on (it compares false): a shot without a direction is no push.
    if (!launch.m_xImpulse.IsFinite()) {
        launch.m_xImpulse = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    }
    if (!IsZero(launch.m_xImpulse)) {
        launch.m_xImpulse.Normalise();
        launch.m_xImpulse = launch.m_xImpulse * strength;
    }
    // A sniper kill of an actor that was made to fall a given way falls exactly that way.
    if (death != nullptr && death->m_uWeapon == kWeaponSniperRifle && !IsZero(m_xRagdollFallDirection) &&
        m_xRagdollFallDirection.IsFinite()) {
        launch.m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        launch.m_xImpulse = m_xRagdollFallDirection;
    }
    if (!launch.m_xVelocity.IsFinite()) {
        launch.m_xVelocity = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
    }
    return launch;
}

Tavik_Vector_3 KX_ClientActor_Human::DropWeapon(const Tavik_Vector_3& bodyVelocity) {
    const Tavik_Vector_3 dropVelocity = bodyVelocity + RandomDropDirection();
    static const uint32_t s_uHandRight = Tavik_GetHashID("hand_right");
    Tavik_Vector_3 handPosition;
    Tavik_Matrix_3x3 handOrientation;
    if (m_pxWeapon != nullptr && m_pxAnimation != nullptr &&
        m_pxAnimation->GetMarkerLocationFromHash(s_uHandRight, &handPosition, &handOrientation, true)) {
        KX_ClientEntity_WeaponEphemeron::Create(m_pxWeapon->GetSkinHash(), handOrientation, handPosition, dropVelocity,
                                                false, kDroppedWeaponLifetime, kDroppedWeaponFadeTime);
    }
    return dropVelocity;
}

void KX_ClientActor_Human::CreateRagdoll(const KX_Msg_Actor_Death* death) {
    const RagdollLaunch launch = PrepareRagdollLaunch(death);
    const uint32_t weapon = death != nullptr ? death->m_uWeapon : kNoDeathWeapon;

    // One body per actor: a second death (after a respawn) takes the old one away.
    if (Tavik_ClientEntity_Ragdoll* const older = FindLiveRagdoll(m_iRagdollID)) {
        older->SetAsDestroyed();
    }
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->HideAttachment(true);
        // A passenger's weapon stays in the dropship with him.
        if (weapon != kDamageSourceDropship) {
            DropWeapon(launch.m_xVelocity);
        }
    }

    KX_ClientEntity_Ragdoll* const ragdoll =
        KX_ClientEntity_Ragdoll::Create(launch.m_xPosition, launch.m_xOrientation, launch.m_xVelocity,
                                        launch.m_xImpulse, launch.m_iBone, launch.m_pxAnimation, GetGuid());
    m_iRagdollID = ragdoll != nullptr ? ragdoll->GetRagdollID() : -1;

    SetInvisibleFlag(true);
    // The corpse may be searched until the next update says there is nothing on it.
    SetHumanFlag(kHumanFlagCorpseSearched, false);
    if (ragdoll == nullptr) {
        return;
    }
    if (m_pxAnimation != nullptr && ragdoll->GetAnimation() != nullptr &&
        (m_pxAnimation->m_usInstanceFlags & Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW) != 0) {
        ragdoll->GetAnimation()->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
    }
    // The flames go on burning on the body.
    ragdoll->SetFireEffect(m_uFireEffect);
    m_uFireEffect = 0;
    if (weapon == kWeaponBeamRifle) {
        ragdoll->TriggerBeamRifleEffect();
    } else if (weapon == kDamageSourceSalvage) {
        ragdoll->Deactivate();
    }
}

bool KX_ClientActor_Human::GetRagdollPosition(Tavik_Vector_3& out) const {
    const Tavik_ClientEntity_Ragdoll* const ragdoll = FindLiveRagdoll(m_iRagdollID);
    if (ragdoll == nullptr) {
        return false;
    }
    out = RagdollPosition(*ragdoll);
    return true;
}

void KX_ClientActor_Human::SetRagdollAlpha(float alpha) {
    Tavik_ClientEntity_Ragdoll* const ragdoll = FindLiveRagdoll(m_iRagdollID);
    if (ragdoll != nullptr && ragdoll->GetAnimation() != nullptr) {
        ragdoll->GetAnimation()->SetAlpha(alpha, true);
    }
}

// ---- Corpse search ---------------------------------------------------------------------------------------------

Tavik_Vector_3 KX_ClientActor_Human::GetUseVolumeCentrePos() const {
    Tavik_Vector_3 position = GetCurrentPosition();
    GetRagdollPosition(position);
    return position;
}

bool KX_ClientActor_Human::ActivateUsable() const { return m_uSalvage != 0 && m_iRagdollID != -1; }

bool KX_ClientActor_Human::CanUse(uint32_t userGuid) const {
    if (KX_Settings::s_eGameType != kGameTypeStory || m_iRagdollID == -1 ||
        TestHumanFlag(kHumanFlagCorpseSearched) || !CanCarrySalvage(userGuid)) {
        return false;
    }
    return KX_ClientEntity_UsableObject::CanUse(userGuid);
}

uint32_t KX_ClientActor_Human::Use(uint32_t userGuid) {
    SetHumanFlag(kHumanFlagCorpseSearched, true);
    if (Tavik_ClientEntity_Ragdoll* const ragdoll = FindLiveRagdoll(m_iRagdollID)) {
        ragdoll->SetAsFadingOut();
    }
    return KX_ClientEntity_Actor::Use(userGuid);
}

void KX_ClientActor_Human::GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) {
    if (const KX_ClientEntity_Actor* const user = KX_ClientEntity_Actor::s_xList.FindObject(userGuid)) {
        PlaceUsePositionTowards(GetUseVolumeCentrePos(), *user);
    }
    KX_ClientEntity_UsableObject::GetUsePosition(out, userGuid);
}

float KX_ClientActor_Human::GetUseOrientation(uint32_t userGuid) {
    if (const KX_ClientEntity_Actor* const user = KX_ClientEntity_Actor::s_xList.FindObject(userGuid)) {
        Tavik_Vector_3 direction = GetUseVolumeCentrePos() - user->GetCurrentPosition();
        direction.Normalise();
        Tavik_Matrix_3x3 facing;
        Tavik_Maths::OrientationFromDirection(facing, direction);
        SetUseYaw(ToEuler(facing).y);
    }
    return KX_ClientEntity_UsableObject::GetUseOrientation(userGuid);
}

// ---- Weapon change and hits ---------------------------------------------------------------------------------

void KX_ClientActor_Human::SetCurrentWeapon(uint32_t weaponId) {
    const uint32_t previousType = m_pxWeapon != nullptr ? m_pxWeapon->GetType() : 0;
    KX_ClientEntity_Actor::SetCurrentWeapon(weaponId);
    if (previousType != weaponId) {
        ChangeAnimState(GetWeaponState(IsInAimingAnimState()));
    }
}

void KX_ClientActor_Human::MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition,
                                            const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                            uint32_t /*value*/, bool /*flag*/) {
    if (GetHealth() <= 0.0f) {
        return;
    }
    // The hit attachment's id: -1 when the body itself was hit.
    const uint32_t effect =
        weapon == kWeaponImpactSpecial ? kHitPFXSpecial : GetStandardHitPFXHashID(output.m_iSubPart != -1);
    MakeImpactEffectInternal(effect, hitPosition, input.m_xDirection, output.m_xNormal, true);
}

// ---- Feet ------------------------------------------------------------------------------------------------------

void KX_ClientActor_Human::MakeFootstepDust() {
    if (m_pxAnimation == nullptr) {
        return;
    }
    // Only a pose of this or the last frame says where the feet are now.
    const uint32_t poseFrame = m_pxAnimation->GetLastBonesUpdateFrameStamp();
    if (poseFrame == 0xFFFFFFFFu || static_cast<uint64_t>(poseFrame) + 1 < Tavik_Timers::s_uFrameNumber) {
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    const int32_t cameraCount =
        std::min<int32_t>(Tavik_Camera::s_iNumberOfCameras, static_cast<int32_t>(Tavik_Camera::kNumCameras));
    bool cameraNear = false;
    for (int32_t index = 0; index < cameraCount && !cameraNear; ++index) {
        const Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[index];
        const float zoom = camera.m_fFOVScale;
        cameraNear = camera.m_xPosition.SqdDistanceTo(position) * zoom * zoom < kFootstepCameraRangeSquared;
    }
    if (!cameraNear) {
        return;
    }
    const uint32_t flags = m_pxAnimation->GetFlagsForAllAnimsLastFrame(true);
    if ((flags & (kFrameFlagLeftFootDown | kFrameFlagRightFootDown)) == 0 || !IsInContactWithFloor()) {
        return;
    }
    const int material = m_pxAnimation->GetGroundMaterialID();

    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    if (velocity.LengthSquared() > m_fWalkSpeedLimit * m_fWalkSpeedLimit) {
        const uint32_t marker = (flags & kFrameFlagRightFootDown) != 0 ? kMarkerFootRight : kMarkerFootLeft;
        Tavik_Vector_3 markerPosition;
        if (m_pxAnimation->GetMarkerLocationFromHash(marker, &markerPosition, nullptr, false)) {
            const uint32_t effect = KX_Material_System::GetFootStepEffectFromMaterialID(material);
            if (effect != 0) {
                // The effect faces the way the body does.
                Tavik_PFX_Entity_Effect::Create(position + m_xBodyOrientation * markerPosition,
                                                m_xBodyOrientation * Tavik_Vector_3(0.0f, 0.0f, 1.0f), effect, nullptr,
                                                kFootstepEffectFlags);
            }
        }
    }

    if (KX_Material_System::ShouldAddFootPrintDecalForMaterialID(material)) {
        const int32_t bone = (flags & kFrameFlagLeftFootDown) != 0 ? GetLeftFootBoneID() : GetRightFootBoneID();
        Tavik_Vector_3 bonePosition;
        Tavik_Matrix_3x3 boneOrientation;
        if (m_pxAnimation->GetBoneLocation(bone, &bonePosition, &boneOrientation, false)) {
            const float yaw = ToEuler(m_xBodyOrientation * boneOrientation).y;
            float angle = kTwoPi - yaw;
            if (angle < 0.0f) {
                angle += kTwoPi;
            } else if (angle > kTwoPi) {
                angle -= kTwoPi;
            }
            Tavik_Decal_System::AddDecal(position + m_xBodyOrientation * bonePosition,
                                         Tavik_Vector_3(0.0f, -1.0f, 0.0f), kDecalFootprint, kFootprintSize, angle);
        }
    }
}
