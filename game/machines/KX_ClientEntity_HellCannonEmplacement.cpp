/*
 * Runs the client side of a two-barrelled cannon made of a single model, where yaw turns the whole
 * model and pitch appears only through an elevation clip held at a chosen time. Update lets the
 * base class go first, then sets that clip, adds a recoil clip if a round was fired and updates
 * the turning sounds. The sounds come from comparing m_xPreviousAim with m_xAimAngles, so code
 * that sets the aim outright must copy it to both. Drawing, muzzle, camera pivot and line-of-sight
 * test share the frame from GetHeadingFrame, which keeps them in step.
 */
#include "game/machines/KX_ClientEntity_HellCannonEmplacement.h"

#include <algorithm>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_Game_Core.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_EmplacementTurningSound.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_HellCannon.h"

namespace {

using CannonAngles = KX_EmplacementOrientation;

// The line-of-sight box around the gun: from a unit above its base to 30 below it (y grows downwards).
const Tavik_Vector_3 kCannonBoxLow(-20.0f, -1.0f, -20.0f);
const Tavik_Vector_3 kCannonBoxHigh(20.0f, 30.0f, 20.0f);
// The gunner's camera turns about a point 7.75 above and 6.15 ahead of the gun.
const Tavik_Vector_3 kCannonCameraPivotOffset(0.0f, -7.75f, 6.15f);

}  // namespace

KX_ClientEntity_HellCannonEmplacement::KX_ClientEntity_HellCannonEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {
    // If memory runs out the cannon exists without a model: the elevation, recoil and drawing
    // steps skip it, and the muzzle falls back to the gun's origin.
    m_pxCannon = new (std::nothrow) Tavik_Animation(kSkinName);
    if (m_pxCannon != nullptr) {
        m_pxCannon->StartAnim(kRestAnimName, true, false, false);
    }
    // The create message clamped the aim: that is where it rests, not a turn.
    m_xPreviousAim = m_xAimAngles;
}

KX_ClientEntity_HellCannonEmplacement::~KX_ClientEntity_HellCannonEmplacement() {
    delete m_pxCannon;
    m_pxCannon = nullptr;
    // The two handles are held by this object, so the sounds are ended before the handles are lost
    // with it.
    Tavik_Sound_System::DestroySound(m_iYawSound);
    Tavik_Sound_System::DestroySound(m_iPitchSound);
}

KX_ClientEntity_HellCannonEmplacement* KX_ClientEntity_HellCannonEmplacement::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_GunEmplacement_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_HellCannonEmplacement(*message);
}

bool KX_ClientEntity_HellCannonEmplacement::HandleMessage(const Tavik_Message* message) {
    // The base class goes first because it reads the aim from the message. If a create message
    // moved the yaw from 0 to 0.5 and the copy below were missing, the next Update would take that
    // jump for a turn.
    const bool handled = KX_ClientEntity_GunEmplacement::HandleMessage(message);
    if (message != nullptr && message->m_usID == kMessageCreate) {
        m_xPreviousAim = m_xAimAngles;
    }
    return handled;
}

Tavik_Matrix_3x3 KX_ClientEntity_HellCannonEmplacement::GetHeadingFrame() const {
    const Tavik_Euler_3 current = CannonAngles::SplitEuler(GetCurrentOrientation());
    return CannonAngles::BuildEuler(Tavik_Euler_3(0.0f, current.y, 0.0f));
}

// ---- Holder -------------------------------------------------------------------------------------------

void KX_ClientEntity_HellCannonEmplacement::HandleInput() {
    // Saved before the base class applies the input. In the other order both aims would be equal
    // and no turn would be heard.
    m_xPreviousAim = m_xAimAngles;
    KX_ClientEntity_GunEmplacement::HandleInput();
}

void KX_ClientEntity_HellCannonEmplacement::ReturnFocus() {
    KX_ClientEntity_GunEmplacement::ReturnFocus();
    // Ended here and not left to UpdateTurningSounds, so a gun released in mid turn falls silent
    // with its holder's leaving.
    Tavik_Sound_System::DestroySound(m_iYawSound);
    Tavik_Sound_System::DestroySound(m_iPitchSound);
}

void KX_ClientEntity_HellCannonEmplacement::ResetOrientation() {
    KX_ClientEntity_GunEmplacement::ResetOrientation();
    // A gun turned back on release is not turning: without this a freed gun would hum for ever.
    m_xPreviousAim = m_xAimAngles;
}

void KX_ClientEntity_HellCannonEmplacement::GetCameraPivotPosition(Tavik_Vector_3& out) const {
    // Only the heading turns the offset, so raising or lowering the barrels does not move the
    // camera's pivot.
    out = GetCurrentPosition() + GetHeadingFrame() * kCannonCameraPivotOffset;
}

// ---- Frame --------------------------------------------------------------------------------------------

void KX_ClientEntity_HellCannonEmplacement::Update() {
    // When this holds, the whole update is skipped here, the base class's part included.
    if (LeavesUpdateToHolder()) {
        return;
    }
    KX_ClientEntity_GunEmplacement::Update();
    HoldElevation();
    PlayRecoil();
    UpdateTurningSounds();
}

// Maps the pitch to a clip time with 0 at the middle: a pitch of -0.2 gives 0.3, and 0.7 would
// give 1.2 and is held at 1.
void KX_ClientEntity_HellCannonEmplacement::HoldElevation() {
    if (m_pxCannon == nullptr) {
        return;
    }
    // The clip is never played: it is held at the time that matches the pitch.
    const float time = std::clamp(0.5f + m_xAimAngles.x, 0.0f, 1.0f);
    // A handle of -1 means the clip has not been started. It is started once and its handle kept;
    // if the start gives -1 again, the next update retries.
    if (m_iElevationHandle == -1) {
        m_iElevationHandle = m_pxCannon->PlayOneShotAnimToPos(kElevationAnim, 1.0f, time, time, 0);
        return;
    }
    m_pxCannon->SetTimer(time, m_iElevationHandle);
}

void KX_ClientEntity_HellCannonEmplacement::PlayRecoil() {
    // The type test also guards the static_cast below, which is valid only for a weapon of this
    // kind. The fired flag limits recoil to updates in which a round went off.
    if (m_pxCannon == nullptr || m_pxWeapon == nullptr || m_pxWeapon->GetType() != kWeaponType ||
        !m_pxWeapon->HasFlag(KX_Weapon::FLAG_ROUND_FIRED_LAST)) {
        return;
    }
    // The weapon changes barrel before each round: its current barrel is the one that fired.
    const auto* const cannon = static_cast<const KX_Weapon_HellCannon*>(m_pxWeapon);
    const uint32_t recoil = cannon->GetBarrel() == 1 ? kRecoilAnimBarrel1 : kRecoilAnimBarrel0;
    // The clip removes itself when it ends, so its handle is needed only for the priority and is
    // not kept.
    const int32_t handle = m_pxCannon->AddOneShotAnim2(recoil, 1.0f, TAVIK_ANIM_AUTO_REMOVE, 0.0f);
    // A negative handle means no clip was added, so there is no priority to change.
    if (handle >= 0) {
        m_pxCannon->ChangeOneShotAnimPriority(handle, kRecoilPriority);
    }
}

void KX_ClientEntity_HellCannonEmplacement::UpdateTurningSounds() {
    // The handles are members so that a sound begun in one update can be carried on or ended in a
    // later one.
    KX_EmplacementTurningSound::UpdateYawAndPitch(m_iYawSound, m_iPitchSound, m_xPreviousAim, m_xAimAngles,
                                                  m_fHorizontalRate, m_fVerticalRate, GetCurrentPosition(),
                                                  {kYawSound, 1.0f, 0.9f}, {kPitchSound, 1.0f, 0.9f});
}

void KX_ClientEntity_HellCannonEmplacement::Render() {
    if (!ShouldRender()) {
        return;
    }
    if (m_pxCannon != nullptr) {
        // The empty holder value is ruled out before the local player test, so a gun without a
        // holder gets no holder flags.
        const uint32_t flags = m_uHolderGUID != kHolderNone && KX_Game_Core::IsLocalPlayer(m_uHolderGUID)
                                   ? kHolderRenderFlags
                                   : 0u;
        // The pitch shows only through the elevation clip.
        m_pxCannon->Update(GetCurrentPosition(), GetHeadingFrame(), -1.0f, flags);
    }
    KX_ClientEntity_GunEmplacement::Render();
}

// ---- Points the weapon uses ---------------------------------------------------------------------------

void KX_ClientEntity_HellCannonEmplacement::GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t barrel,
                                                                   Tavik_Matrix_3x3* orientation) const {
    const Tavik_Matrix_3x3 heading = GetHeadingFrame();
    Tavik_Vector_3 offset;
    Tavik_Matrix_3x3 markerOrientation;
    // Barrel 0 has its own marker, and any other number uses the marker of barrel 1.
    const uint32_t marker = barrel != 0 ? kMuzzleMarkerBarrel1 : kMuzzleMarkerBarrel0;
    if (m_pxCannon == nullptr || !m_pxCannon->GetMarkerLocationFromHash(marker, &offset, &markerOrientation, false)) {
        // A skin without the marker fires from the cannon's origin.
        offset = Tavik_Vector_3();
        markerOrientation = Tavik_Matrix_3x3();
    }
    // The marker's offset is in the model's frame, so it is turned by the heading before the gun's
    // position is added.
    position = GetCurrentPosition() + heading * offset;
    if (orientation != nullptr) {
        *orientation = heading * markerOrientation;
    }
}

// ---- Line of sight --------------------------------------------------------------------------------------

bool KX_ClientEntity_HellCannonEmplacement::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    const Tavik_Vector_3 centre = GetCurrentPosition();
    // The box does not turn with the cannon, and its height is uneven: for a gun at y -50 it runs
    // from -51 to -20, mostly below the gun.
    const LOSBoxStep step =
        LOSTestBox(input, output, Tavik_Bounding_Box(centre + kCannonBoxLow, centre + kCannonBoxHigh), 0);
    // Only TestModel goes on to the model; otherwise the box has already settled the result.
    if (step != LOSBoxStep::TestModel) {
        return step == LOSBoxStep::Answered;
    }
    // The model is not posed again here, so its barrels stand at the elevation last set by
    // HoldElevation, while position and heading are current.
    return LOSTestPart(m_pxCannon, centre, GetHeadingFrame(), input, output);
}
