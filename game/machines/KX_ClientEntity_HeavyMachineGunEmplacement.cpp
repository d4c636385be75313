/*
 * Runs the client side of a crewed gun whose aim, holder and weapon are kept by the base
 * emplacement class. Render builds two nested models when they are missing and poses them from the
 * aim; the high-detail one is drawn for the local holder's view and the low-detail one for the
 * rest, and it also serves line-of-sight tests. UpdateControllerAnims then picks the gun's clip
 * from the weapon's state and sets the holder's sweep from the gun's yaw. One bit of m_ucFlags
 * ties the holder steps together: TakeFocus clears it, the first holder update sets it, and
 * ReturnFocus undoes the pose only if it is set. m_bShellToggle links the fire clip to the casing
 * port and flips each time a casing point is asked for.
 */
#include "game/machines/KX_ClientEntity_HeavyMachineGunEmplacement.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_ClientActor_Tolvo.h"
#include "game/player/KX_GameCamera.h"
#include "game/vehicles/KX_AttachedModel.h"
#include "game/weapons/KX_Weapon.h"

// Words 0, 1 and 3 of each row belong to other kinds of gun.
const uint32_t KX_ClientEntity_HeavyMachineGunEmplacement::s_aauAnims[4][5] = {
    {0, 0, 151, 24, 0},
    {0, 0, 38, 12, 0},
    {0, 0, 29, 0, 0},
    {0, 0, 151, 24, 0},
};

namespace {

using MachineGunAngles = KX_EmplacementOrientation;

// Bit of m_ucFlags that says the holder's weapon has been hidden and his sweep begun, so
// ReturnFocus knows there is something to undo.
constexpr uint8_t kHolderAnimStarted = 0x80;
constexpr uint16_t kNoProjectedShadow = Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
// The gun's line-of-sight box around its position.
const Tavik_Vector_3 kBoxHalfSize(4.0f, 3.0f, 4.0f);
// In the frame of the gun's base. As y grows downwards, this is 1.28 below the gun's position and
// 1.5 behind it.
const Tavik_Vector_3 kOperatorOffset(0.0f, 1.28f, -1.5f);

// A part of the model: made by skin, its first animation looping, no projected shadow.
Tavik_Animation* MakePart(uint32_t skin, uint32_t animation) {
    Tavik_Animation* const part = KX_AttachedModel::Make(skin, animation, true);
    if (part != nullptr) {
        // Added with OR so that the flags already on the part are kept.
        part->m_usInstanceFlags |= kNoProjectedShadow;
    }
    return part;
}

// Base, swivel and gun linked as one model; null when memory runs out or a link is refused.
Tavik_Animation* MakeModel(uint32_t baseSkin, uint32_t swivelSkin, uint32_t gunSkin, uint32_t gunAnim) {
    const uint32_t rest = Tavik_GetHashID("standard_rest_anim");
    Tavik_Animation* const base = MakePart(baseSkin, rest);
    Tavik_Animation* const swivel = MakePart(swivelSkin, rest);
    Tavik_Animation* const gun = MakePart(gunSkin, gunAnim);
    // All three are made before the check, and nothing is linked yet, so each part is deleted by
    // itself and a null one does no harm.
    if (base == nullptr || swivel == nullptr || gun == nullptr) {
        delete base;
        delete swivel;
        delete gun;
        return nullptr;
    }
    constexpr uint32_t kGun = KX_ClientEntity_HeavyMachineGunEmplacement::kGunAttachment;
    constexpr uint32_t kSwivel = KX_ClientEntity_HeavyMachineGunEmplacement::kSwivelAttachment;
    // The chain runs base, swivel, gun. GetGunAnim and PoseModel walk it in that order with these
    // same ids, so a change here must be made there too.
    KX_AttachedModel::Hang(swivel, gun, kGun, kGun);
    KX_AttachedModel::Hang(base, swivel, kSwivel, kSwivel);
    return base;
}

// True when a new clip may replace the primary one: none is set, it has finished, or an unlooped
// clip has reached its end time. With an end time of 0.2, an unlooped clip at timer 0.2 is done,
// while a looping one at that timer is not done by the last test.
bool PrimaryAnimDone(const Tavik_Animation& animation) {
    if (animation.GetPrimaryAnimHashID() == 0 || animation.HasFinished(0)) {
        return true;
    }
    return !animation.GetLooped(0) && animation.GetTimer(0) >= animation.GetEndTime(0);
}

}  // namespace

KX_ClientEntity_HeavyMachineGunEmplacement::KX_ClientEntity_HeavyMachineGunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {}

KX_ClientEntity_HeavyMachineGunEmplacement::KX_ClientEntity_HeavyMachineGunEmplacement(const Tavik_Message& message,
                                                                                       uint16_t classification)
    : KX_ClientEntity_GunEmplacement(message, classification) {
    m_ucFlags &= static_cast<uint8_t>(~kHolderAnimStarted);
}

KX_ClientEntity_HeavyMachineGunEmplacement::~KX_ClientEntity_HeavyMachineGunEmplacement() {
    // Either pointer is still null if its model was never built, which delete accepts.
    delete m_pxLowDetail;
    delete m_pxHighDetail;
}

KX_ClientEntity_HeavyMachineGunEmplacement* KX_ClientEntity_HeavyMachineGunEmplacement::Create(
    const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_GunEmplacement_Create>(message)) {
        return nullptr;
    }
    // The message is dereferenced only after it has passed the check above. With nothrow, running
    // out of memory gives null, so callers must test the result.
    return new (std::nothrow) KX_ClientEntity_HeavyMachineGunEmplacement(*message);
}

// ---- Model --------------------------------------------------------------------------------------------

void KX_ClientEntity_HeavyMachineGunEmplacement::SetupAnims() {
    // Each model is tested by itself, so one that could not be built is tried again on the next
    // Render while the other is kept.
    if (m_pxLowDetail == nullptr) {
        m_pxLowDetail = MakeModel(kLowBaseSkin, kLowSwivelSkin, kLowGunSkin, kLowGunAnim);
        if (m_pxLowDetail != nullptr) {
            // This is the owner while the low detail serves every view. Render changes it to the
            // holder when he sees the high detail instead.
            m_pxLowDetail->m_uOwnerGUID = GetGuid();
        }
    }
    if (m_pxHighDetail == nullptr) {
        m_pxHighDetail = MakeModel(kHighBaseSkin, kHighSwivelSkin, kHighGunSkin, kIdleAnim);
    }
}

Tavik_Animation* KX_ClientEntity_HeavyMachineGunEmplacement::ModelInUse() const {
    // Null until SetupAnims has built the chosen model, so callers must test it.
    return UseHighDetailMesh() ? m_pxHighDetail : m_pxLowDetail;
}

Tavik_Animation* KX_ClientEntity_HeavyMachineGunEmplacement::GetGunAnim() const {
    // The gun hangs from the swivel, not from the base, so the lookup takes two steps.
    return KX_AttachedModel::FindModel(KX_AttachedModel::FindModel(ModelInUse(), kSwivelAttachment), kGunAttachment);
}

void KX_ClientEntity_HeavyMachineGunEmplacement::PoseModel(Tavik_Animation* model) const {
    if (model == nullptr) {
        return;
    }
    // The swivel turns with the aim's yaw and roll; the gun takes the whole aim.
    const Tavik_Matrix_3x3 swivelTurn =
        m_xBaseOrientation * MachineGunAngles::BuildEuler(Tavik_Euler_3(0.0f, m_xAimAngles.y, m_xAimAngles.z));
    // Both orientations are relative to the world, not to the parent part, which is why the
    // swivel's already contains the base orientation. For an aim of pitch 0.2, yaw 0.5 and roll 0,
    // the swivel is turned by (0, 0.5, 0) on top of the base, and only the gun shows the pitch.
    if (Tavik_AnimationAttachment* const swivel = KX_AttachedModel::Find(model, kSwivelAttachment)) {
        swivel->SetWorldRelativeOrientation(swivelTurn);
        if (Tavik_AnimationAttachment* const gun =
                KX_AttachedModel::Find(swivel->GetAttachedAnimation(), kGunAttachment)) {
            gun->SetWorldRelativeOrientation(GetCurrentOrientation());
        }
    }
    // The update follows the two attachments so that it works from this aim. The base itself keeps
    // its own orientation and does not turn with the gun.
    model->Update(GetCurrentPosition(), m_xBaseOrientation, -1.0f, 0);
}

void KX_ClientEntity_HeavyMachineGunEmplacement::Render() {
    if (!ShouldRender()) {
        return;
    }
    if (m_pxLowDetail == nullptr || m_pxHighDetail == nullptr) {
        SetupAnims();
    }
    // Comes before the drawing because the high detail below is limited to the current camera,
    // which has to be the holder's.
    MakeHolderCameraCurrent();
    const bool highDetail = UseHighDetailMesh();
    if (highDetail) {
        // The high detail reaches the holder's view alone; the low detail, owned by him, every other view.
        if (m_pxLowDetail != nullptr) {
            m_pxLowDetail->m_uOwnerGUID = m_uHolderGUID;
        }
        // This switch is static and so shared by every model. It must be cleared straight after
        // this one, or the low detail posed below would be limited to the holder's camera as well.
        Tavik_Hierarchy_System::s_bJustRenderForCurCam = true;
        PoseModel(m_pxHighDetail);
        Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
    }
    if (m_pxLowDetail != nullptr) {
        if (!highDetail) {
            // Takes back the ownership that an earlier frame may have given to the holder;
            // otherwise it would still name him after the high detail is dropped.
            m_pxLowDetail->m_uOwnerGUID = GetGuid();
        }
        PoseModel(m_pxLowDetail);
    }
    KX_ClientEntity_GunEmplacement::Render();
}

// ---- Holder -------------------------------------------------------------------------------------------

bool KX_ClientEntity_HeavyMachineGunEmplacement::TakeFocus(uint32_t userGuid) {
    // A derived gun that passes its own classification to the protected constructor skips the zoom
    // and the change of collision object.
    if (GetClassification() == kClassification) {
        if (KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(userGuid)) {
            if (player->GetCamera() != nullptr) {
                player->GetCamera()->SetZoom(kGunnerZoom);
            }
            if (Tavik_Dynamic_Object* const body = player->GetClientBody()) {
                body->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(2, 0, GetGuid()));
            }
        }
    }
    // Cleared for each new user, so that the next UpdateHolderAnims hides his weapon and starts
    // his sweep from the middle.
    m_ucFlags &= static_cast<uint8_t>(~kHolderAnimStarted);
    if (!KX_ClientEntity_GunEmplacement::TakeFocus(userGuid)) {
        return false;
    }
    // Asked after the base class has accepted the user, since the answer depends on who holds the
    // gun. The idle clip belongs to the high-detail gun, so the low-detail one is left alone.
    if (UseHighDetailMesh()) {
        if (Tavik_Animation* const gun = GetGunAnim()) {
            gun->StartAnim(kIdleAnim, true, false, false);
        }
    }
    return true;
}

void KX_ClientEntity_HeavyMachineGunEmplacement::ReturnFocus() {
    // Holder and kind are copied before the base class lets go, so the steps below still work on
    // the former holder whatever that call does to the fields.
    const uint32_t former = m_uHolderGUID;
    const int32_t kind = m_iUserKind;
    KX_ClientEntity_GunEmplacement::ReturnFocus();
    KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(former);
    // With the bit clear, UpdateHolderAnims never hid this actor's weapon or began his sweep, so
    // there is nothing to put back.
    if (actor == nullptr || (m_ucFlags & kHolderAnimStarted) == 0) {
        return;
    }
    if (KX_Weapon* const weapon = actor->GetWeapon()) {
        weapon->HideAttachment(false);
    }
    if (!KX_Game_Core::IsLocalPlayer(former)) {
        // A kind outside 0 to 3 falls back to 0 instead of reading past the table. Word 4 is 0 in
        // all four rows, so the value passed on is 0 for every kind.
        const uint32_t leave = kind >= 0 && kind < 4 ? s_aauAnims[kind][4] : 0;
        actor->SetPrimaryAnim(leave, true, true, 0.0f, false, false, false);
    }
}

void KX_ClientEntity_HeavyMachineGunEmplacement::UpdateControllerAnims() {
    UpdateGunAnims();
    UpdateHolderAnims();
}

void KX_ClientEntity_HeavyMachineGunEmplacement::UpdateGunAnims() {
    const uint16_t classification = GetClassification();
    // The clips below exist for the high-detail gun, and m_pxWeapon must be tested for null before
    // its type is read.
    if ((classification != kClassHeavyMachineGun && classification != kClassTrainMachineGun) || !UseHighDetailMesh() ||
        m_pxWeapon == nullptr || m_pxWeapon->GetType() != kWeaponType) {
        return;
    }
    Tavik_Animation* const gun = GetGunAnim();
    if (gun == nullptr) {
        return;
    }
    // The order of the branches is the priority: overheating hides firing, and firing hides
    // idling.
    if (m_pxWeapon->GetOverheatingLevel() >= 1.0f) {
        // The level can stay at 1 or more over many updates. Without this test the clip would
        // restart on each of them and never get past its first frame.
        if (gun->GetPrimaryAnimHashID() != kOverheatAnim) {
            gun->StartAnim(kOverheatAnim, false, false, false);
        }
    } else if (m_pxWeapon->HasFlag(KX_Weapon::FLAG_ROUND_FIRED_LAST)) {
        // Started afresh for each round, even over a fire clip still running. The toggle is the
        // one that picks the casing port, so clip and port agree as long as this runs before the
        // casing point is asked for.
        gun->StartAnim(m_bShellToggle ? kFireAnimToggled : kFireAnim, false, false, false);
    } else if (PrimaryAnimDone(*gun)) {
        // Idle waits for the running clip to end, so a fire or overheat clip plays out once its
        // cause has gone.
        gun->StartAnim(kIdleAnim, true, 1.0f, false, 0.0f);
    }
}

void KX_ClientEntity_HeavyMachineGunEmplacement::UpdateHolderAnims() {
    KX_ClientEntity_Actor* const holder = KX_ClientEntity_Actor::s_xList.FindObject(m_uHolderGUID);
    if (holder == nullptr || holder->IsKillMoveParticipant()) {
        return;
    }
    // The holder is lined up with the gun's base, not with its aim. The sweep clip below supplies
    // the turn, so using the aim here would count the yaw twice.
    holder->ResetAnimOrientation(m_xBaseOrientation, 0.0f);
    if (auto* const human = dynamic_cast<KX_ClientActor_Human*>(holder)) {
        human->ResetAnimPosability(human->GetCurrentOrientation());
    }
    // Kind 1 gives 38 and kinds 0 and 3 both give 151; a kind outside the table gives 0.
    const uint32_t sweep = m_iUserKind >= 0 && m_iUserKind < 4 ? s_aauAnims[m_iUserKind][2] : 0;
    if ((m_ucFlags & kHolderAnimStarted) == 0) {
        if (KX_Weapon* const weapon = holder->GetWeapon()) {
            weapon->HideAttachment(true);
        }
        // The first pass puts the sweep at its middle, 0.5. The gun's real yaw is followed from
        // the next update on.
        holder->PlayPrimaryAnimToPos(sweep, 0.5f, 0.5f);
        m_ucFlags |= kHolderAnimStarted;
        return;
    }
    const float fraction = GetLeftToRightMovementFraction();
    holder->PlayPrimaryAnimToPos(sweep, fraction, fraction);
}

// Measures the gun's yaw from the left edge of an arc centred on the base's yaw. Kind 0 uses the
// width of the gun's own yaw limits, the others a quarter turn. With a quarter turn, a base yaw of
// 0 and a gun yaw of pi/8, the offset is pi/8 + pi/4 = 3pi/8 and the result 0.75.
float KX_ClientEntity_HeavyMachineGunEmplacement::GetLeftToRightMovementFraction() const {
    const float range = m_iUserKind != 0 ? 0.5f * MachineGunAngles::kPi : GetMaxYaw() - GetMinYaw();
    // An arc without width has no left or right, so the middle is returned and the division below
    // never meets zero.
    if (range <= 0.0f) {
        return 0.5f;
    }
    const float restYaw = MachineGunAngles::SplitEuler(m_xBaseOrientation).y;
    const float currentYaw = MachineGunAngles::SplitEuler(GetCurrentOrientation()).y;
    float offset = currentYaw - (restYaw - 0.5f * range);
    // Brings the offset back when the two yaws lie on either side of the half turn. Base yaw 3.0,
    // gun yaw -3.0 and range 1.57 give about -5.21, which becomes 1.07 and a fraction of 0.68
    // instead of 0.
    if (offset < -MachineGunAngles::kPi) {
        offset += MachineGunAngles::kTwoPi;
    } else if (offset > MachineGunAngles::kPi) {
        offset -= MachineGunAngles::kTwoPi;
    }
    return std::clamp(offset / range, 0.0f, 1.0f);
}

// ---- Points the weapon uses ---------------------------------------------------------------------------

bool KX_ClientEntity_HeavyMachineGunEmplacement::GetPivotPosition(Tavik_Vector_3& out) const {
    // Read from the high-detail model whichever one is in use, so it returns false until that
    // model is built. The marker's position is handed out as it comes, without the gun's position
    // being added.
    return m_pxHighDetail != nullptr && m_pxHighDetail->GetMarkerLocationFromHash(kGunAttachment, &out, nullptr, true);
}

void KX_ClientEntity_HeavyMachineGunEmplacement::GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t /*barrel*/,
                                                                        Tavik_Matrix_3x3* orientation) const {
    const Tavik_Vector_3 gunPosition = GetCurrentPosition();
    // Set first, so the gun's own position stands when the model or its marker is missing.
    position = gunPosition;
    const Tavik_Animation* const model = ModelInUse();
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    if (model != nullptr && model->GetMarkerLocationFromHash(kMuzzleMarker, &markerPosition, &markerOrientation, false)) {
        // The marker is in the model's frame, so it is turned by the base and then moved to the
        // gun. With an unturned base, a gun at (10, 0, 0) and a marker at (0, -1, 2) give (10, -1,
        // 2).
        position = gunPosition + m_xBaseOrientation * markerPosition;
        if (orientation != nullptr) {
            *orientation = m_xBaseOrientation * markerOrientation;
        }
    } else if (orientation != nullptr) {
        *orientation = GetPhysicalOrientation();
    }
}

void KX_ClientEntity_HeavyMachineGunEmplacement::GetShellCasingPosAndOri(Tavik_Vector_3& position,
                                                                         Tavik_Matrix_3x3& orientation,
                                                                         Tavik_Vector_3& direction) const {
    const Tavik_Vector_3 gunPosition = GetCurrentPosition();
    const Tavik_Animation* const model = ModelInUse();
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    const uint32_t marker = m_bShellToggle ? kCasingMarkerToggled : kCasingMarker;
    if (model != nullptr && model->GetMarkerLocationFromHash(marker, &markerPosition, &markerOrientation, false)) {
        position = gunPosition + m_xBaseOrientation * markerPosition;
        orientation = m_xBaseOrientation * markerOrientation;
    } else {
        position = gunPosition;
        orientation = m_xBaseOrientation;
    }
    // Taken before the quarter turn below, so the direction follows the port's marker and not the
    // turned casing.
    direction = orientation.GetColumn(2);
    const float length = direction.Length();
    // A column of zero length is left as it is, since scaling it would divide by zero.
    if (length > 0.0f) {
        direction = direction * (1.0f / length);
    }
    // The two ports throw their casings to opposite sides.
    orientation = orientation * MachineGunAngles::BuildEuler(
                                    Tavik_Euler_3(0.0f, (m_bShellToggle ? 0.5f : -0.5f) * MachineGunAngles::kPi, 0.0f));
    // Flipped last, so one call uses a single port throughout. Every call moves on to the other
    // port, so asking twice for one round would throw the alternation out; the member is mutable
    // because this method is const.
    m_bShellToggle = !m_bShellToggle;
}

void KX_ClientEntity_HeavyMachineGunEmplacement::GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) {
    if (KX_Settings::IsMultiplayerGameType()) {
        // In multiplayer each user gets the same spot, fixed to the base and not to the aim. With
        // an unturned base at (10, 5, 10) it is (10, 6.28, 8.5).
        out = GetCurrentPosition() + m_xBaseOrientation * kOperatorOffset;
        return;
    }
    KX_ClientEntity_GunEmplacement::GetUsePosition(out, userGuid);
}

// ---- Line of sight --------------------------------------------------------------------------------------

bool KX_ClientEntity_HeavyMachineGunEmplacement::LOSTest(const Tavik_LOS_InputData* input,
                                                         Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    // The player's own gun never stands in his way.
    if (dynamic_cast<KX_ClientActor_Tolvo*>(KX_ClientEntity_Actor::s_xList.FindObject(m_uHolderGUID)) != nullptr) {
        return false;
    }
    return LOSTestModel(input, output, kBoxHalfSize, GetCurrentPosition(), m_xBaseOrientation);
}

bool KX_ClientEntity_HeavyMachineGunEmplacement::LOSTestModel(const Tavik_LOS_InputData* input,
                                                              Tavik_LOS_OutputData* output,
                                                              const Tavik_Vector_3& boxHalfSize,
                                                              const Tavik_Vector_3& modelPosition,
                                                              const Tavik_Matrix_3x3& modelOrientation) {
    const Tavik_Vector_3 centre = GetCurrentPosition();
    // The box stays aligned with the world axes and is centred on the gun, not on modelPosition. A
    // half size of (4, 3, 4) about (10, 0, 10) spans (6, -3, 6) to (14, 3, 14).
    const LOSBoxStep step = LOSTestBox(input, output, Tavik_Bounding_Box(centre - boxHalfSize, centre + boxHalfSize), -1);
    if (step == LOSBoxStep::Answered) {
        output->m_iSubPart = 0;
    }
    // Only TestModel goes on to the model. Answered is a hit on the box alone, and any other step
    // is a miss.
    if (step != LOSBoxStep::TestModel) {
        return step == LOSBoxStep::Answered;
    }
    if (m_pxLowDetail == nullptr) {
        return false;
    }
    // Posed anew because the aim may have changed since the last Render, and a gun that was not
    // drawn has not been posed at all. The low detail is used even while the holder sees the high
    // one.
    PoseModel(m_pxLowDetail);
    return LOSTestPart(m_pxLowDetail, modelPosition, modelOrientation, input, output);
}
