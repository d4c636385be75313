/*
 * Hangs four parts in a chain under one arm, and when rendering turns them from the rest
 * orientation and the aim angles. Update measures how far the rest orientation has turned since
 * the last measurement and stores it; HandleInput then takes that change off the aim before the
 * base class handles the input. The pivot, camera, muzzle and casing queries are const and work
 * their points out from markers on the parts. UpdateControllerAnims starts and ramps the spin
 * sound, while ReturnFocus and the destructor also end it.
 */
#include "game/machines/KX_ClientEntity_VirudSideGunEmplacement.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/vehicles/KX_AttachedModel.h"
#include "game/weapons/KX_Weapon.h"

namespace {

using SideGunAngles = KX_EmplacementOrientation;
using SideGun = KX_ClientEntity_VirudSideGunEmplacement;

// The parts below the arm, each hung at the marker named after it (the gun at its own hash).
const uint32_t kBaseMarker = Tavik_GetHashID("gun_base");
const uint32_t kYawArmMarker = Tavik_GetHashID("gun_yaw_arm");
const uint32_t kSpindleMarker = Tavik_GetHashID("gun_pitch_spindle");

// A part of the arm: its skin by name, its clip looping, no projected shadow.
Tavik_Animation* MakePart(const char* skin, uint32_t clip) {
    Tavik_Animation* const part = new (std::nothrow) Tavik_Animation(skin);
    if (part == nullptr) {
        return nullptr;
    }
    part->StartAnim(clip, true, false, false);
    part->m_usInstanceFlags |= SideGun::kNoProjectedShadow;
    return part;
}

// The marker's offset in its part's own frame; zero when it cannot be found.
Tavik_Vector_3 MarkerOffset(const Tavik_Animation* part, uint32_t marker) {
    Tavik_Vector_3 offset;
    if (part != nullptr && !part->GetMarkerLocationFromHash(marker, &offset, nullptr, false)) {
        offset = Tavik_Vector_3();
    }
    return offset;
}

// Once into [0, 2 pi] from either side.
float WrapOnceToTurn(float angle) {
    // One step is enough only for input within [-2 pi, 4 pi]: -0.1 becomes about 6.183 and 7.0
    // about 0.717. Both 0 and 2 pi are left as they are.
    if (angle > SideGunAngles::kTwoPi) {
        angle -= SideGunAngles::kTwoPi;
    }
    if (angle < 0.0f) {
        angle += SideGunAngles::kTwoPi;
    }
    return angle;
}

// Once into [-pi, pi] from either side.
float WrapOnceToHalfTurn(float angle) {
    // Two angles in [0, 2 pi] differ by at most 2 pi, so one step brings the difference in range.
    // Going from 6.2 to 0.1 gives -6.1, which becomes about 0.183: a small turn forwards, not
    // almost a full turn back.
    if (angle > SideGunAngles::kPi) {
        angle -= SideGunAngles::kTwoPi;
    } else if (angle < -SideGunAngles::kPi) {
        angle += SideGunAngles::kTwoPi;
    }
    return angle;
}

// Done means no animation set, one reported finished, or a one-shot whose timer has reached its
// end. A looped animation is not judged by its timer.
bool AnimationDone(const Tavik_Animation& animation) {
    if (animation.GetPrimaryAnimHashID() == 0 || animation.HasFinished(0)) {
        return true;
    }
    return !animation.GetLooped(0) && animation.GetTimer(0) >= animation.GetEndTime(0);
}

}  // namespace

KX_ClientEntity_VirudSideGunEmplacement::KX_ClientEntity_VirudSideGunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {
    BuildArm();
}

KX_ClientEntity_VirudSideGunEmplacement::~KX_ClientEntity_VirudSideGunEmplacement() {
    DestroySpinSound();
    delete m_pxArm;
    m_pxArm = nullptr;
}

KX_ClientEntity_VirudSideGunEmplacement* KX_ClientEntity_VirudSideGunEmplacement::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_GunEmplacement_Create>(message)) {
        return nullptr;
    }
    auto* const gun = new (std::nothrow) KX_ClientEntity_VirudSideGunEmplacement(*message);
    if (gun != nullptr) {
        // Seeded so that the first Update measures only the turn since creation. Otherwise a
        // carrier already facing 1.5 radians round could count as having turned by 1.5, and
        // HandleInput would swing the aim by it.
        gun->m_xPreviousBaseAngles = SideGunAngles::SplitEuler(gun->m_xBaseOrientation);
    }
    return gun;
}

void KX_ClientEntity_VirudSideGunEmplacement::BuildArm() {
    const uint32_t rest = Tavik_GetHashID("standard_rest_anim");
    m_pxArm = MakePart("gun_arm", rest);
    if (m_pxArm == nullptr) {
        return;
    }
    // These are made only once the arm exists, so the early return leaves nothing allocated. The
    // marker hashes used for hanging are the ones the part getters and Render search for, so they
    // must change together.
    Tavik_Animation* const base = MakePart("gun_base", rest);
    Tavik_Animation* const yawArm = MakePart("gun_yaw_arm", rest);
    Tavik_Animation* const spindle = MakePart("gun_pitch_spindle", rest);
    Tavik_Animation* const gun = MakePart("virud_side_gun", kIdleAnim);
    // From the tip down, so that a part that cannot hang takes nothing of the chain with it unseen.
    KX_AttachedModel::Hang(spindle, gun, kGunMarker, kGunMarker);
    KX_AttachedModel::Hang(yawArm, spindle, kSpindleMarker, kSpindleMarker);
    KX_AttachedModel::Hang(base, yawArm, kYawArmMarker, kYawArmMarker);
    KX_AttachedModel::Hang(m_pxArm, base, kBaseMarker, kBaseMarker);
}

Tavik_Animation* KX_ClientEntity_VirudSideGunEmplacement::GetBasePart() const {
    return KX_AttachedModel::FindModel(m_pxArm, kBaseMarker);
}
Tavik_Animation* KX_ClientEntity_VirudSideGunEmplacement::GetYawArmPart() const {
    return KX_AttachedModel::FindModel(GetBasePart(), kYawArmMarker);
}
Tavik_Animation* KX_ClientEntity_VirudSideGunEmplacement::GetSpindlePart() const {
    return KX_AttachedModel::FindModel(GetYawArmPart(), kSpindleMarker);
}
Tavik_Animation* KX_ClientEntity_VirudSideGunEmplacement::GetGunPart() const {
    return KX_AttachedModel::FindModel(GetSpindlePart(), kGunMarker);
}

Tavik_Matrix_3x3 KX_ClientEntity_VirudSideGunEmplacement::GetYawFrame() const {
    // The rest orientation is on the left, so the aim angles are relative to the carrier. Pitch is
    // zero because the yaw arm must not tip with the gun.
    return m_xBaseOrientation * SideGunAngles::BuildEuler(Tavik_Euler_3(0.0f, m_xAimAngles.y, m_xAimAngles.z));
}

// ---- The carrier's turn ---------------------------------------------------------------------------------

void KX_ClientEntity_VirudSideGunEmplacement::UpdatePreviousBaseOrient() {
    Tavik_Euler_3 angles = SideGunAngles::SplitEuler(m_xBaseOrientation);
    angles.x = WrapOnceToTurn(angles.x);
    angles.y = WrapOnceToTurn(angles.y);
    angles.z = WrapOnceToTurn(angles.z);
    m_xBaseAngleChange.x = WrapOnceToHalfTurn(angles.x - m_xPreviousBaseAngles.x);
    m_xBaseAngleChange.y = WrapOnceToHalfTurn(angles.y - m_xPreviousBaseAngles.y);
    m_xBaseAngleChange.z = WrapOnceToHalfTurn(angles.z - m_xPreviousBaseAngles.z);
    m_xPreviousBaseAngles = angles;
    // The sentry camera adds the same turn to its own angles.
    m_xRotationInput = m_xBaseAngleChange;
}

void KX_ClientEntity_VirudSideGunEmplacement::HandleInput() {
    // If the carrier yaws by 0.1, the aim yaw drops by 0.1 and the gun's heading in the world
    // holds. The change is not cleared here, so a second call before the next Update would take
    // the same turn off again. Roll is not compensated.
    m_xAimAngles.x -= m_xBaseAngleChange.x;
    m_xAimAngles.y -= m_xBaseAngleChange.y;
    KX_ClientEntity_GunEmplacement::HandleInput();
}

bool KX_ClientEntity_VirudSideGunEmplacement::CanUse(uint32_t userGuid) const {
    if (userGuid == m_uHolderGUID) {
        return false;
    }
    return KX_ClientEntity_GunEmplacement::CanUse(userGuid);
}

void KX_ClientEntity_VirudSideGunEmplacement::Update() {
    KX_ClientEntity_GunEmplacement::Update();
    if (m_pxWeapon != nullptr && m_pxWeapon->HasFlag(KX_Weapon::FLAG_ROUND_FIRED_LAST)) {
        Tavik_Sound_System::PlayOneShotSound(kSoundRound, nullptr, -1.0f, -1.0f, 1.0f, 1.0f);
    }
    // Runs last, so the turn is measured from the rest orientation as the base update leaves it,
    // ready for the next HandleInput.
    UpdatePreviousBaseOrient();
}

void KX_ClientEntity_VirudSideGunEmplacement::ReturnFocus() {
    KX_ClientEntity_GunEmplacement::ReturnFocus();
    DestroySpinSound();
}

// ---- Firing loop ----------------------------------------------------------------------------------------

void KX_ClientEntity_VirudSideGunEmplacement::DestroySpinSound() {
    // A negative handle means no sound; zero is a usable one. Setting -1 makes a repeated call do
    // nothing, as when the destructor follows ReturnFocus.
    if (m_iSpinSound >= 0) {
        Tavik_Sound_System::DestroySound(m_iSpinSound);
    }
    m_iSpinSound = -1;
}

void KX_ClientEntity_VirudSideGunEmplacement::ApplySpin() {
    Tavik_Sound_System::SetSoundPitch(m_iSpinSound, m_fSpinPitch);
    Tavik_Sound_System::SetSoundVolume(m_iSpinSound, m_fSpinVolume);
}

void KX_ClientEntity_VirudSideGunEmplacement::UpdateControllerAnims() {
    Tavik_Animation* const gun = GetGunPart();
    if (!UseHighDetailMesh() || gun == nullptr) {
        return;
    }
    if (m_pxWeapon != nullptr && m_pxWeapon->IsFiring()) {
        // Restarting the loop on each call would hold it at its beginning, so it starts only when
        // something else is playing. Otherwise looping is switched back on, since a pause in
        // firing may have cleared it.
        if (gun->GetPrimaryAnimHashID() != kFiringLoopAnim) {
            gun->StartAnim(kFiringLoopAnim, true, false, false);
        } else {
            gun->SetLooped(true, 0);
        }
        // Firing that resumes during the wind-down finds the handle still live, so the sound
        // climbs from its present pitch. With a slice of 0.05, pitch rises from 0.8 to 1.0 in
        // about four updates and volume from 0.2 to 0.5 in about six.
        if (m_iSpinSound < 0) {
            m_iSpinSound = Tavik_Sound_System::CreateSound(kSoundSpin);
            Tavik_Sound_System::PlaySound(m_iSpinSound, true);
        } else {
            const float step = Tavik_Timers::GetGameTimeSlice();
            m_fSpinPitch = std::min(m_fSpinPitch + step, kSpinTopPitch);
            m_fSpinVolume = std::min(m_fSpinVolume + step, kSpinTopVolume);
            ApplySpin();
        }
        return;
    }
    float windDown = 0.0f;
    if (gun->GetPrimaryAnimHashID() == kFiringLoopAnim) {
        // Clearing the loop flag lets the current pass play out before the wind-down starts. Until
        // then windDown stays 0 and the sound keeps its top values.
        gun->SetLooped(false, 0);
        if (AnimationDone(*gun)) {
            gun->StartAnim(kWindDownAnim, false, false, false);
        }
    } else if (AnimationDone(*gun)) {
        gun->StartAnim(kIdleAnim, true, false, false);
        windDown = 1.0f;
    } else {
        const float end = gun->GetEndTime(0);
        // An end time of zero counts as fully wound down, which avoids dividing by it. The clamp
        // gives exactly 1.0 at the end, which the equality test below relies on.
        windDown = end > 0.0f ? std::clamp(gun->GetTimer(0) / end, 0.0f, 1.0f) : 1.0f;
    }
    if (windDown == 1.0f) {
        DestroySpinSound();
    } else if (m_iSpinSound >= 0) {
        // Halfway through, pitch is 0.9 and volume 0.35. The factors 0.2 and 0.3 are the gaps
        // between the top and start constants, so they must follow any change to those.
        m_fSpinPitch = kSpinTopPitch - 0.2f * windDown;
        m_fSpinVolume = kSpinTopVolume - 0.3f * windDown;
        ApplySpin();
    }
}

// ---- Drawing and the points its weapon and camera use ---------------------------------------------------

void KX_ClientEntity_VirudSideGunEmplacement::Render() {
    if (!ShouldRender()) {
        return;
    }
    if (m_pxArm != nullptr) {
        const Tavik_Matrix_3x3 aimed = GetCurrentOrientation();
        // Each part's orientation is set until one is missing.
        if (Tavik_AnimationAttachment* const base = KX_AttachedModel::Find(m_pxArm, kBaseMarker)) {
            // The orientations go in before the arm's own Update below, so that it works with this
            // frame's pose. Base and arm keep the rest orientation, and only the spindle and gun
            // take the current one.
            base->SetWorldRelativeOrientation(m_xBaseOrientation);
            if (Tavik_AnimationAttachment* const yawArm =
                    KX_AttachedModel::Find(base->GetAttachedAnimation(), kYawArmMarker)) {
                yawArm->SetWorldRelativeOrientation(GetYawFrame());
                if (Tavik_AnimationAttachment* const spindle =
                        KX_AttachedModel::Find(yawArm->GetAttachedAnimation(), kSpindleMarker)) {
                    spindle->SetWorldRelativeOrientation(aimed);
                    if (Tavik_AnimationAttachment* const gun =
                            KX_AttachedModel::Find(spindle->GetAttachedAnimation(), kGunMarker)) {
                        gun->SetWorldRelativeOrientation(aimed);
                    }
                }
            }
        }
        m_pxArm->Update(GetCurrentPosition(), m_xBaseOrientation, -1.0f, kArmRenderFlags);
    }
    KX_ClientEntity_GunEmplacement::Render();
}

bool KX_ClientEntity_VirudSideGunEmplacement::GetPivotPosition(Tavik_Vector_3& out) const {
    const Tavik_Animation* const base = GetBasePart();
    const Tavik_Animation* const yawArm = GetYawArmPart();
    if (m_pxArm == nullptr || base == nullptr || yawArm == nullptr) {
        return false;
    }
    // Each offset is turned by the frame of the part it was measured in. With no rotation, offsets
    // of 1, 2 and 0.5 straight up put the pivot 3.5 above the entity. Pitch plays no part, so the
    // point holds still while the gun tips.
    out = GetCurrentPosition() + m_xBaseOrientation * MarkerOffset(m_pxArm, kBaseMarker) +
          m_xBaseOrientation * MarkerOffset(base, kYawArmMarker) + GetYawFrame() * MarkerOffset(yawArm, kSpindleMarker);
    return true;
}

void KX_ClientEntity_VirudSideGunEmplacement::GetCameraPivotPosition(Tavik_Vector_3& out) const {
    out = GetCurrentPosition();
    const Tavik_Animation* const spindle = GetSpindlePart();
    const Tavik_Animation* const gun = GetGunPart();
    // The spindle needs no test of its own, because the gun is found only through it.
    if (gun == nullptr || !GetPivotPosition(out)) {
        out = GetCurrentPosition();
        return;
    }
    out = out + GetYawFrame() * MarkerOffset(spindle, kGunMarker) +
          GetCurrentOrientation() * MarkerOffset(gun, kGunCameraMarker);
}

void KX_ClientEntity_VirudSideGunEmplacement::GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t /*barrel*/,
                                                                      Tavik_Matrix_3x3* orientation) const {
    // Without the arm or its muzzle marker this position stands and the caller's orientation is
    // left untouched. The barrel index makes no difference.
    position = GetCurrentPosition();
    Tavik_Vector_3 offset;
    Tavik_Matrix_3x3 marker;
    if (m_pxArm != nullptr && m_pxArm->GetMarkerLocationFromHash(kMuzzleMarker, &offset, &marker, false)) {
        position = GetCurrentOrientation() * offset + GetCurrentPosition();
        if (orientation != nullptr) {
            *orientation = m_xBaseOrientation * marker;
        }
    }
}

void KX_ClientEntity_VirudSideGunEmplacement::GetShellCasingPosAndOri(Tavik_Vector_3& position,
                                                                       Tavik_Matrix_3x3& orientation,
                                                                       Tavik_Vector_3& direction) const {
    // If the marker is missing, the position ends up at the entity's own, and the direction comes
    // from whatever orientation the caller passed in, so that must hold a valid matrix.
    position = Tavik_Vector_3();
    Tavik_Vector_3 offset;
    Tavik_Matrix_3x3 marker;
    if (m_pxArm != nullptr && m_pxArm->GetMarkerLocationFromHash(kCasingMarker, &offset, &marker, false)) {
        position = m_xBaseOrientation * offset;
        orientation = m_xBaseOrientation * marker;
    }
    position = position + GetCurrentPosition();
    // Taken before the half turn of yaw below, which would change this axis. A zero column stays
    // zero instead of being divided by its length.
    direction = orientation.GetColumn(2);
    const float length = direction.Length();
    if (length > 0.0f) {
        direction = direction * (1.0f / length);
    }
    orientation = orientation * SideGunAngles::BuildEuler(Tavik_Euler_3(0.0f, SideGunAngles::kPi, 0.0f));
}
