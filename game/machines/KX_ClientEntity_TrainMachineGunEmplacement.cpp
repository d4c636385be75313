/*
 * Moves the machine gun along its rail and derives the pose, camera, muzzle, casing and
 * line-of-sight points from where it stands. HandleInput turns the look input into a rate and the
 * rate into the rail yaw; GetRailPivot and the orientation getters bring that yaw in, and the
 * model and the weapon points are built from them. The previous yaw, saved early in HandleInput,
 * lets UpdateTurningSounds tell whether the gun moved. TakeFocus and ReturnFocus form a pair: what
 * the first records about a seated rider, the second uses to put him back.
 */
#include "game/machines/KX_ClientEntity_TrainMachineGunEmplacement.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_EmplacementTurningSound.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_AttachedModel.h"

namespace {

using RailAngles = KX_EmplacementOrientation;

constexpr uint16_t kTrainPartNoShadow = Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
// The gun's line-of-sight box around its position.
const Tavik_Vector_3 kTrainBoxHalfSize(4.0f, 3.0f, 4.0f);
// A rider's seat on the gun, from its use position in the gun's frame.
const Tavik_Vector_3 dbg_xTrainMachineGunPlayerPositionOffset(0.0f, 3.0f, 1.25f);
// A look input this small lets the rail brake by itself.
constexpr float kRailDeadZone = 0.01f;
constexpr float kRailBrake = 0.5f;
constexpr float kRailRateResponse = 4.0f;
constexpr float kRailMinTurningVolume = 0.25f;

Tavik_Animation* MakeTrainPart(uint32_t skin, uint32_t animation) {
    Tavik_Animation* const part = KX_AttachedModel::Make(skin, animation, true);
    if (part != nullptr) {
        part->m_usInstanceFlags |= kTrainPartNoShadow;
    }
    return part;
}

// The swivel carrying the gun at "gun"; null when memory runs out. A gun that cannot hang is dropped.
Tavik_Animation* MakeTrainModel(uint32_t swivelSkin, uint32_t gunSkin, uint32_t gunAnim) {
    Tavik_Animation* const swivel = MakeTrainPart(swivelSkin, Tavik_GetHashID("standard_rest_anim"));
    Tavik_Animation* const gun = MakeTrainPart(gunSkin, gunAnim);
    // Both parts are made before the test, so one check covers either failure; deleting the null
    // one does nothing.
    if (swivel == nullptr || gun == nullptr) {
        delete swivel;
        delete gun;
        return nullptr;
    }
    constexpr uint32_t kGun = KX_ClientEntity_HeavyMachineGunEmplacement::kGunAttachment;
    KX_AttachedModel::Hang(swivel, gun, kGun, kGun);
    return swivel;
}

Tavik_AnimationAttachment* TrainGunAttachment(Tavik_Animation* model) {
    return KX_AttachedModel::Find(model, KX_ClientEntity_HeavyMachineGunEmplacement::kGunAttachment);
}

}  // namespace

KX_ClientEntity_TrainMachineGunEmplacement::KX_ClientEntity_TrainMachineGunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_HeavyMachineGunEmplacement(message, kClassification) {}

KX_ClientEntity_TrainMachineGunEmplacement::~KX_ClientEntity_TrainMachineGunEmplacement() {
    Tavik_Sound_System::DestroySound(m_iTurningSound);
}

KX_ClientEntity_TrainMachineGunEmplacement* KX_ClientEntity_TrainMachineGunEmplacement::Create(
    const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_GunEmplacement_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_TrainMachineGunEmplacement(*message);
}

// ---- Geometry -----------------------------------------------------------------------------------------

Tavik_Vector_3 KX_ClientEntity_TrainMachineGunEmplacement::GetRailPivot() const {
    // The offset is turned by the rail yaw alone, so aiming does not shift the swivel. At yaw 0 it
    // stands 1.29 along the rest z axis; at the 1.41372 limit it is about 1.27 to the side and
    // 0.20 forward.
    const Tavik_Matrix_3x3 railFrame = m_xBaseOrientation * RailAngles::BuildEuler(Tavik_Euler_3(0.0f, m_fRailYaw, 0.0f));
    return GetCurrentPosition() + railFrame * Tavik_Vector_3(0.0f, 0.0f, kRailRadius);
}

Tavik_Matrix_3x3 KX_ClientEntity_TrainMachineGunEmplacement::GetSwivelOrientation() const {
    // Pitch is left out: the swivel yaws and rolls, while PoseModel gives the gun an orientation
    // of its own.
    return m_xBaseOrientation * RailAngles::BuildEuler(Tavik_Euler_3(0.0f, m_xAimAngles.y + m_fRailYaw, m_xAimAngles.z));
}

Tavik_Matrix_3x3 KX_ClientEntity_TrainMachineGunEmplacement::GetRailAimFrame() const {
    return m_xBaseOrientation * RailAngles::BuildEuler(Tavik_Euler_3(0.0f, m_xAimAngles.y + m_fRailYaw, 0.0f));
}

Tavik_Matrix_3x3 KX_ClientEntity_TrainMachineGunEmplacement::GetPhysicalOrientation() const {
    return m_xBaseOrientation *
           RailAngles::BuildEuler(Tavik_Euler_3(m_xAimAngles.x, m_xAimAngles.y + m_fRailYaw, m_xAimAngles.z));
}

void KX_ClientEntity_TrainMachineGunEmplacement::GetCameraPivotPosition(Tavik_Vector_3& out) const {
    // The pivot, not the entity's position, so the camera travels along the rail with the gun.
    out = GetRailPivot();
}

// ---- Use ----------------------------------------------------------------------------------------------

const char16_t* KX_ClientEntity_TrainMachineGunEmplacement::GetUseMessage(uint32_t index) const {
    // Index 0, and any index while the gun is off, goes to the base class. GetNumUseMessages tests
    // the same flag, so the two have to change together.
    if ((GetUsableFlags() & USABLE_FLAG_ON) != 0 && index != 0) {
        return Tavik_LocalisedText::GetString(static_cast<int32_t>(kTextSecondUse));
    }
    return KX_ClientEntity_HeavyMachineGunEmplacement::GetUseMessage(index);
}

uint32_t KX_ClientEntity_TrainMachineGunEmplacement::GetNumUseMessages() const {
    return (GetUsableFlags() & USABLE_FLAG_ON) != 0 ? 2u : 1u;
}

bool KX_ClientEntity_TrainMachineGunEmplacement::TakeFocus(uint32_t userGuid) {
    // The general take-focus code accepts any live actor, so the player test must come before the
    // base call.
    if (userGuid == kHolderNone || KX_ClientActor_Player::s_xList.FindObject(userGuid) == nullptr) {
        return false;
    }
    m_bHolderSeated = false;
    if (!KX_ClientEntity_HeavyMachineGunEmplacement::TakeFocus(userGuid)) {
        return false;
    }
    KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(userGuid);
    const uint32_t system = player != nullptr ? player->GetParentDynamicsGUID() : kHolderNone;
    // A player who rides no dynamics system takes the gun without being seated, and the take still
    // succeeds.
    if (system == kHolderNone) {
        return true;
    }
    const Tavik_Matrix_3x3* relativeOrientation = nullptr;
    const Tavik_Vector_3* relativePosition = nullptr;
    // A rider whose record the system does not hold is left where he is, now and when he lets go.
    if (KX_Dynamics::GetPosAndOriRelativeToIndependentDynamicsSystem(system, userGuid, &relativeOrientation,
                                                                     &relativePosition) == nullptr ||
        relativeOrientation == nullptr || relativePosition == nullptr) {
        return true;
    }
    // Orientation and position are copied out before the teleport below, which moves the same
    // rider and may rewrite the record these pointers lead to.
    const Tavik_Matrix_3x3 keptOrientation = *relativeOrientation;
    m_xSeatReturnPosition = *relativePosition;
    // He leaves facing as he came: the yaw of his own relative orientation.
    m_fSeatReturnYaw = RailAngles::SplitEuler(keptOrientation).y;
    const Tavik_Matrix_3x3* systemOrientation = nullptr;
    const Tavik_Vector_3* systemPosition = nullptr;
    KX_Dynamics::GetIndependentDynamicsSystemPosAndOri(system, &systemOrientation, &systemPosition);
    Tavik_Vector_3 use;
    GetUsePosition(use, kHolderNone);
    const Tavik_Vector_3 seat = use + GetCurrentOrientation() * dbg_xTrainMachineGunPlayerPositionOffset;
    const Tavik_Vector_3 masterPosition = systemPosition != nullptr ? *systemPosition : Tavik_Vector_3();
    const Tavik_Matrix_3x3 masterOrientation = systemOrientation != nullptr ? *systemOrientation : Tavik_Matrix_3x3();
    // The teleport works in the system's frame, and for a rotation the transpose is the inverse.
    // With an unturned system at (100, 0, 0), a seat at (103, 3, 1) becomes (3, 3, 1). His
    // relative orientation is kept as it was.
    KX_Dynamics::TeleportRelativeToIndependentDynamicsSystem(system, userGuid, keptOrientation,
                                                             masterOrientation.TransposeTransform(seat - masterPosition));
    player->SetIgnoreDynamics(true);
    // Set only once the return position and yaw are filled in, because ReturnFocus relies on both
    // when it sees this flag.
    m_bHolderSeated = true;
    return true;
}

void KX_ClientEntity_TrainMachineGunEmplacement::ReturnFocus() {
    m_fRailRate = 0.0f;
    m_fRailYaw = 0.0f;
    // The rail went back without turning: no sound for it.
    m_fPreviousRailYaw = 0.0f;
    // Looked up before the base call at the end, because freeing the object clears the holder
    // GUID.
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    // A rider who is in no dynamics system by now is not moved, since the stored position only has
    // meaning relative to one.
    if (player != nullptr && m_bHolderSeated && player->GetParentDynamicsGUID() != kHolderNone) {
        KX_Dynamics::TeleportRelativeToIndependentDynamicsSystem(
            player->GetParentDynamicsGUID(), player->GetGuid(),
            RailAngles::BuildEuler(Tavik_Euler_3(0.0f, m_fSeatReturnYaw, 0.0f)), m_xSeatReturnPosition);
    }
    m_bHolderSeated = false;
    Tavik_Sound_System::DestroySound(m_iTurningSound);
    if (player != nullptr) {
        // Undone for any holding player, seated or not, so the setting does not outlast the hold.
        player->SetIgnoreDynamics(false);
    }
    KX_ClientEntity_HeavyMachineGunEmplacement::ReturnFocus();
}

// ---- Controls and frame -------------------------------------------------------------------------------

void KX_ClientEntity_TrainMachineGunEmplacement::HandleInput() {
    KX_ClientActor_Player* player = GetHoldingPlayer();
    if (player == nullptr || player->GetProfile() == nullptr) {
        return;
    }
    // Saved before the base call, which may end the hold: ReturnFocus then zeroes both yaws, so
    // they stay equal and no turn is heard.
    m_fPreviousRailYaw = m_fRailYaw;
    KX_ClientEntity_HeavyMachineGunEmplacement::HandleInput();
    // Letting go frees the gun at once on this console.
    player = GetHoldingPlayer();
    const KX_PlayerProfile* const profile = player != nullptr ? player->GetProfile() : nullptr;
    if (profile == nullptr) {
        return;
    }
    float horizontal = player->ReadControlAxis(kSlotLookHorizontal);
    if (horizontal == 0.0f) {
        // Without axis input the two buttons give the value: right at 255 and left at 0 make 1.0,
        // and equal values cancel to 0.
        horizontal = (player->ReadControlValue(kSlotLookRight) - player->ReadControlValue(kSlotLookLeft)) / 255.0f;
    }
    float vertical = 0.0f;
    KX_ClientActor_Player::AdjustLookAxisValues(&horizontal, &vertical,
                                                profile->m_fHorizontalSensitivity * GetHorizontalSensitivity(),
                                                profile->m_fVerticalSensitivity, true, false, true, false, nullptr);
    if (std::fabs(horizontal) <= kRailDeadZone) {
        // The target becomes half the current rate, reversed, which slows the gun sooner than a
        // target of zero would. From a rate of 1.0, a step of 0.05 s gives 1.0 + 0.2 * (-0.5 -
        // 1.0) = 0.7 instead of 0.8.
        horizontal = -kRailBrake * m_fRailRate;
    }
    const float step = Tavik_Timers::s_fGameTime;
    // Capped so that a frame longer than 0.25 s lands on the target rate and does not overshoot
    // it.
    const float response = std::min(kRailRateResponse * step, 1.0f);
    m_fRailRate += response * (horizontal - m_fRailRate);
    m_fRailYaw += m_fRailRate * step;
    // A range of a full turn or more means there is no stop, so the angle may go round and is only
    // wrapped below.
    if (GetMaxYaw() - GetMinYaw() < RailAngles::kTwoPi) {
        m_xAimAngles.y = RailAngles::Clamp(m_xAimAngles.y, GetMinYaw(), GetMaxYaw());
    }
    if (GetMaxElevation() - GetMinElevation() < RailAngles::kTwoPi) {
        m_xAimAngles.x = RailAngles::Clamp(m_xAimAngles.x, GetMinElevation(), GetMaxElevation());
    }
    // The rail is limited in every case: from 1.40 at rate 1.0, a step of 0.05 s would reach 1.45
    // and is held at 1.41372. Only the yaw is held; the rate goes on following the input.
    m_fRailYaw = RailAngles::Clamp(m_fRailYaw, GetMinRailYaw(), GetMaxRailYaw());
    m_fRailYaw = RailAngles::WrapSigned(m_fRailYaw);
    m_xAimAngles.y = RailAngles::WrapSigned(m_xAimAngles.y);
    m_xAimAngles.x = RailAngles::WrapSigned(m_xAimAngles.x);
    if ((GetUsableFlags() & USABLE_FLAG_PARENT_RELATIVE) == 0) {
        Tavik_Quat world;
        GetWorldOrientation(world);
        ProcessNewPositionAndOrientationData(GetCurrentPosition(), world, Tavik_Timers::s_fServerAbsoluteTime);
    }
}

void KX_ClientEntity_TrainMachineGunEmplacement::Update() {
    // Tested before the base call so that the turning sound is skipped together with the base
    // update.
    if (LeavesUpdateToHolder()) {
        return;
    }
    KX_ClientEntity_HeavyMachineGunEmplacement::Update();
    UpdateTurningSounds();
}

void KX_ClientEntity_TrainMachineGunEmplacement::UpdateTurningSounds() {
    const float rate = std::fabs(m_fRailRate);
    // Turning is judged by the two yaws, not by the rate, which can stay high while the gun is at
    // the end of its rail. A rate of 0.5 gives volume 0.5 and a last argument of 1.0; a rate of
    // 0.1 is raised to volume 0.25.
    KX_EmplacementTurningSound::Update(
        m_iTurningSound,
        KX_EmplacementTurningSound::IsTurning(m_fPreviousRailYaw, m_fRailYaw, Tavik_Timers::GetGameTimeSlice()),
        kTurningSound, GetCurrentPosition(), std::clamp(rate, kRailMinTurningVolume, 1.0f), 0.9f + 0.2f * rate);
}

// ---- Model --------------------------------------------------------------------------------------------

void KX_ClientEntity_TrainMachineGunEmplacement::SetupAnims() {
    // The old models are released first, so this can be called again. Either detail may end up
    // null, which PoseModel accepts.
    delete m_pxLowDetail;
    delete m_pxHighDetail;
    m_pxLowDetail = MakeTrainModel(kLowSwivelSkin, kLowGunSkin, kLowGunAnim);
    m_pxHighDetail = MakeTrainModel(kHighSwivelSkin, kHighGunSkin, kIdleAnim);
    if (m_pxLowDetail != nullptr) {
        m_pxLowDetail->m_uOwnerGUID = GetGuid();
    }
}

Tavik_Animation* KX_ClientEntity_TrainMachineGunEmplacement::GetGunAnim() const {
    const Tavik_AnimationAttachment* const gun = TrainGunAttachment(ModelInUse());
    return gun != nullptr ? gun->GetAttachedAnimation() : nullptr;
}

void KX_ClientEntity_TrainMachineGunEmplacement::PoseModel(Tavik_Animation* model) const {
    if (model == nullptr) {
        return;
    }
    // The gun's orientation is set before the model's update, so that the update already works
    // with it.
    if (Tavik_AnimationAttachment* const gun = TrainGunAttachment(model)) {
        gun->SetWorldRelativeOrientation(GetCurrentOrientation());
    }
    model->Update(GetRailPivot(), GetSwivelOrientation(), -1.0f, 0);
}

// ---- Points the weapon uses ---------------------------------------------------------------------------

void KX_ClientEntity_TrainMachineGunEmplacement::GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t /*barrel*/,
                                                                        Tavik_Matrix_3x3* orientation) const {
    const Tavik_Animation* const model = ModelInUse();
    Tavik_Vector_3 offset;
    Tavik_Matrix_3x3 markerOrientation;
    const Tavik_Matrix_3x3 frame = GetRailAimFrame();
    // The marker's offset is turned by the rail frame and added to the pivot. Without a model or
    // marker the flash comes from the pivot itself and takes the full aim, pitch and roll
    // included.
    if (model != nullptr && model->GetMarkerLocationFromHash(kMuzzleMarker, &offset, &markerOrientation, false)) {
        position = GetRailPivot() + frame * offset;
        if (orientation != nullptr) {
            *orientation = frame * markerOrientation;
        }
        return;
    }
    position = GetRailPivot();
    if (orientation != nullptr) {
        *orientation = GetPhysicalOrientation();
    }
}

void KX_ClientEntity_TrainMachineGunEmplacement::GetShellCasingPosAndOri(Tavik_Vector_3& position,
                                                                         Tavik_Matrix_3x3& orientation,
                                                                         Tavik_Vector_3& direction) const {
    const Tavik_Animation* const model = ModelInUse();
    Tavik_Vector_3 offset;
    Tavik_Matrix_3x3 markerOrientation;
    // Successive casings alternate between two markers. The toggle flips at the end of each call,
    // so this should be called once per casing.
    const uint32_t marker = m_bShellToggle ? kCasingMarkerToggled : kCasingMarker;
    const Tavik_Matrix_3x3 frame = GetRailAimFrame();
    // Without the port the casing leaves the rail pivot, not the world's origin.
    position = GetRailPivot();
    if (model != nullptr && model->GetMarkerLocationFromHash(marker, &offset, &markerOrientation, false)) {
        position = GetRailPivot() + frame * offset;
        orientation = frame * markerOrientation;
    }
    // Taken before the quarter turn below, so the casing leaves along the marker's own z axis.
    // Without a marker the caller's orientation is used, so it must hold a valid one on entry.
    direction = orientation.GetColumn(2);
    const float length = direction.Length();
    if (length > 0.0f) {
        direction = direction * (1.0f / length);
    }
    // Multiplied on the right, so the turn is about the casing's own y axis: +90 degrees with the
    // toggle set, -90 without.
    orientation = orientation * RailAngles::BuildEuler(
                                    Tavik_Euler_3(0.0f, (m_bShellToggle ? 0.5f : -0.5f) * RailAngles::kPi, 0.0f));
    m_bShellToggle = !m_bShellToggle;
}

// ---- Line of sight --------------------------------------------------------------------------------------

bool KX_ClientEntity_TrainMachineGunEmplacement::LOSTest(const Tavik_LOS_InputData* input,
                                                         Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    // The box stands at the pivot and turns with the swivel, so it follows the gun along the rail;
    // the gun's pitch does not tilt it.
    return LOSTestModel(input, output, kTrainBoxHalfSize, GetRailPivot(), GetSwivelOrientation());
}
