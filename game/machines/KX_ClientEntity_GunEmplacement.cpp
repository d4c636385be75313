/*
 * Runs a mounted gun on the client, from its create message to the release of its holder. Server
 * messages set the rest orientation, the limits and the placement, while m_xAimAngles holds the
 * turn away from that rest, and the two multiplied give the facing. For a holder on this machine,
 * HandleInput or SetCamera works out the aim from his controls or his view, and ApplyUpdate keeps
 * the server from overwriting it. TakeFocus makes a client weapon for each new holder, and
 * ReturnFocus resets it and hands it to the gun. Update, Render and the message handler pass their
 * work on to that weapon as well as to the base class.
 */
#include "game/machines/KX_ClientEntity_GunEmplacement.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Message_PhysicalObject_ClientUpdate.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_BiochipPlacementVolume.h"
#include "game/hud/KX_HUD.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/player/KX_Player_Dazidi.h"
#include "game/weapons/KX_Weapon.h"

// Holds plain pointers to the guns: the constructor enters each one and the destructor takes it
// out, so an entry does not outlive its object.
Tavik_Hashed_List<KX_ClientEntity_GunEmplacement> KX_ClientEntity_GunEmplacement::s_xList(32);

namespace {

using GunAngles = KX_EmplacementOrientation;

// The one cutscene type that may control the camera while the gun is still drawn.
constexpr int32_t kKillMoveCutscene = 1000;
// How far ahead of the camera the weapon is placed, and also where the aiming ray of SetCamera
// starts.
constexpr float kWeaponLead = 2.5f;
// Serves twice in SetCamera: as the length of the aiming ray and as the target distance when the
// ray meets nothing.
constexpr float kNoHitDistance = 10000.0f;
// The two eye offsets differ only in the last component, -1.5 against -0.5, which is what moves
// the split-screen eye.
const Tavik_Vector_3 kGunnerEyeOffset(0.0f, -0.65f, -1.5f);
const Tavik_Vector_3 kSplitScreenGunnerEyeOffset(0.0f, -0.65f, -0.5f);
const Tavik_Vector_3 kThirdPersonTargetOffset(0.0f, -1.75f, 0.0f);

// The answer travels through the user pointer, a bool that starts false and is only ever set to
// true. An empty slot, a cutscene that leaves the camera alone and a kill move all return true
// without touching it.
bool DeniesRenderCallback(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* user) {
    if (cutscene == nullptr || *cutscene == nullptr) {
        return true;
    }
    if ((*cutscene)->ControlsCamera() && (*cutscene)->GetCutsceneType() != kKillMoveCutscene) {
        *static_cast<bool*>(user) = true;
        return false;
    }
    return true;
}

// The heavy and the train machine gun share the default, weapon 2. A new class that is not listed
// here gets weapon 2 as well, unless its own GetWeaponType says otherwise.
uint32_t WeaponOfClass(uint16_t classification) {
    switch (classification) {
        case KX_ClientEntity_GunEmplacement::kClassFlakCannon:
            return 12;
        case KX_ClientEntity_GunEmplacement::kClassVirudSideGun:
            return 21;
        case KX_ClientEntity_GunEmplacement::kClassZovadaz:
            return 13;
        case KX_ClientEntity_GunEmplacement::kClassHellCannon:
            return 18;
        default:
            return 2;
    }
}

}  // namespace

KX_ClientEntity_GunEmplacement::KX_ClientEntity_GunEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {}

// The limits start as the full circle, so the first clamp has a valid range even when the message
// is not a create message. While this constructor runs, virtual calls reach this class's own limit
// getters, not those of a derived kind.
KX_ClientEntity_GunEmplacement::KX_ClientEntity_GunEmplacement(const Tavik_Message& message, uint16_t classification)
    : KX_ClientEntity_TakeFocusObject(message, classification),
      m_fMinYaw(-GunAngles::kPi),
      m_fMaxYaw(GunAngles::kPi),
      m_fMinPitch(-GunAngles::kPi),
      m_fMaxPitch(GunAngles::kPi) {
    s_xList.AddToList(this);
    ClampAimIntoLimits();
    // The usable part has read the create message already; the gun's limits and rest are its own.
    if (message.m_usID == kMessageCreate) {
        ApplyCreate(message);
    }
}

KX_ClientEntity_GunEmplacement::~KX_ClientEntity_GunEmplacement() {
    // The gun owns its weapon: TakeFocus makes it, and it is destroyed here or when the next
    // holder takes the gun.
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    m_pxWeapon = nullptr;
    s_xList.Remove(this);
}

// Must agree with the class constants: a new kind has to be added here by hand to be recognised as
// a gun emplacement.
bool KX_ClientEntity_GunEmplacement::IsGunEmplacementClass(uint16_t classification) {
    switch (classification) {
        case kClassFlakCannon:
        case kClassHeavyMachineGun:
        case kClassTrainMachineGun:
        case kClassVirudSideGun:
        case kClassZovadaz:
        case kClassHellCannon:
            return true;
        default:
            return false;
    }
}

KX_ClientEntity_GunEmplacement* KX_ClientEntity_GunEmplacement::FindEntity(uint32_t guid) {
    return s_xList.FindObject(guid);
}

// Stores the numbers as they come, without checking their order and without touching the aim. A
// caller that narrows the limits must clamp the aim afterwards, as ApplyCreate does.
void KX_ClientEntity_GunEmplacement::SetLimits(float minYaw, float maxYaw, float minPitch, float maxPitch) {
    m_fMinYaw = minYaw;
    m_fMaxYaw = maxYaw;
    m_fMinPitch = minPitch;
    m_fMaxPitch = maxPitch;
}

// Goes through the virtual getters and not the fields, so a kind that overrides its limits is held
// to its own. Roll has no limit and is left alone.
void KX_ClientEntity_GunEmplacement::ClampAimIntoLimits() {
    m_xAimAngles.x = GunAngles::Clamp(m_xAimAngles.x, GetMinElevation(), GetMaxElevation());
    m_xAimAngles.y = GunAngles::Clamp(m_xAimAngles.y, GetMinYaw(), GetMaxYaw());
}

uint32_t KX_ClientEntity_GunEmplacement::GetWeaponType() const { return WeaponOfClass(GetClassification()); }

Tavik_Matrix_3x3 KX_ClientEntity_GunEmplacement::GetPhysicalOrientation() const {
    // The order of the product matters: the aim is a turn within the rest frame, so zero aim gives
    // exactly the rest orientation, and a rest that moves with a parent carries the aim along.
    return m_xBaseOrientation * GunAngles::BuildEuler(m_xAimAngles);
}

void KX_ClientEntity_GunEmplacement::GetWorldOrientation(Tavik_Quat& out) const {
    out = Tavik_Quat::FromRotationMatrix(GetPhysicalOrientation());
}

// Leaving the argument untouched is part of the contract: the muzzle and shell-casing defaults
// fill in the current position first and keep it when this returns false. SetCamera gives up its
// ray aiming on false.
bool KX_ClientEntity_GunEmplacement::GetPivotPosition(Tavik_Vector_3& /*out*/) const { return false; }

void KX_ClientEntity_GunEmplacement::ResetOrientation() {
    m_xAimAngles = Tavik_Euler_3();
    // Zero may lie outside the limits: with a yaw range of 0.5 to 1.0 the gun resets to 0.5, the
    // nearest allowed angle.
    m_xAimAngles.x = GunAngles::Clamp(0.0f, GetMinElevation(), GetMaxElevation());
    m_xAimAngles.y = GunAngles::Clamp(0.0f, GetMinYaw(), GetMaxYaw());
}

const char16_t* KX_ClientEntity_GunEmplacement::GetUseMessage(uint32_t /*index*/) const {
    const bool on = (GetUsableFlags() & USABLE_FLAG_ON) != 0;
    return Tavik_LocalisedText::GetString(static_cast<int32_t>(on ? kTextSwitchedOn : kTextSwitchedOff));
}

// ---- Messages -------------------------------------------------------------------------------------------

void KX_ClientEntity_GunEmplacement::ApplyCreate(const Tavik_Message& message) {
    KX_Msg_GunEmplacement_Create create;
    // A message that cannot be read leaves the rest orientation, limits and aim as they were.
    if (!Tavik_MessageData::Read(message, create)) {
        return;
    }
    m_xBaseOrientation = GunAngles::BuildEuler(create.m_xRest);
    // The limits go in before the clamp, so an aim left over from before this message is brought
    // into the new range.
    SetLimits(create.m_fMinYaw, create.m_fMaxYaw, create.m_fMinPitch, create.m_fMaxPitch);
    ClampAimIntoLimits();
}

bool KX_ClientEntity_GunEmplacement::ApplyUpdate(const Tavik_Message& message) {
    KX_Msg_GunEmplacement_ClientUpdate update;
    const Tavik_MessageRead read = Tavik_MessageData::Read(message, update);
    // A refused message counts as handled and changes nothing. This has to be asked before the
    // plain test below, which sends an unread message on to the base class.
    if (read.IsRefused()) {
        return true;
    }
    if (!read) {
        // No update at all: the placement waits for the next one.
        m_ucPositionTaken = 0;
        return KX_ClientEntity_TakeFocusObject::HandleMessage(&message);
    }
    const Tavik_Message_PhysicalObject_ClientUpdate& physical = update.m_xFocus.m_xPhysical;
    // While the gun rides a parent its rest orientation follows each update that is read, so the
    // aim angles stay relative to the moving mount. A fixed gun keeps the rest from its create
    // message.
    if ((GetUsableFlags() & USABLE_FLAG_PARENT_RELATIVE) != 0) {
        m_xBaseOrientation = physical.m_xOrientation.ToMatrix();
    }
    // An update that names no holder goes to the base class before the local-holder test. That
    // branch returns without calling the base, so it would swallow the news that the gun is free.
    if (update.m_xFocus.m_uHolderGUID == kHolderNone) {
        return KX_ClientEntity_TakeFocusObject::HandleMessage(&message);
    }
    if (m_uHolderGUID != kHolderNone && KX_Game_Core::IsLocalPlayer(m_uHolderGUID)) {
        // The local holder's aim is his own: the server's never overwrites it. Only a gun that rides a
        // parent is moved, at the aim this machine predicts.
        const bool riding = (physical.m_uPhysicalObjectFlags & kPhysicalFlagParentRelative) != 0;
        // The base class does not see this message, so the riding bit is copied into the usable
        // flags by hand, both when a ride starts and when it ends.
        SetUsableFlags(riding ? (GetUsableFlags() | USABLE_FLAG_PARENT_RELATIVE)
                              : (GetUsableFlags() & ~USABLE_FLAG_PARENT_RELATIVE));
        if (riding) {
            Tavik_Quat world;
            GetWorldOrientation(world);
            // The position and time are the server's, but the orientation is rebuilt from the
            // local aim, so the gun moves with its parent without its barrel jumping back.
            ProcessNewPositionAndOrientationData(physical.m_xPosition, world, message.m_fTime);
        }
        return true;
    }
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->HandleMessage(&message);
    }
    m_ucPositionTaken = 0;
    return KX_ClientEntity_TakeFocusObject::HandleMessage(&message);
}

bool KX_ClientEntity_GunEmplacement::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageCreate:
            // The rest and limits are applied before the base class handles the same message.
            ApplyCreate(*message);
            return KX_ClientEntity_TakeFocusObject::HandleMessage(message);
        case KX_Msg_GunEmplacement_ClientUpdate::kMessageID:
            return ApplyUpdate(*message);
        case kMessageActorUpdate:
            if (m_pxWeapon != nullptr) {
                m_pxWeapon->HandleMessage(message);
            }
            return KX_ClientEntity_TakeFocusObject::HandleMessage(message);
        // Meant for the weapon alone: the message counts as handled even when there is no weapon,
        // and the base class does not get it.
        case kMessageTracerFire:
            if (m_pxWeapon != nullptr) {
                m_pxWeapon->HandleMessage(message);
            }
            return true;
        default:
            return KX_ClientEntity_TakeFocusObject::HandleMessage(message);
    }
}

// ---- Holder -------------------------------------------------------------------------------------------

bool KX_ClientEntity_GunEmplacement::TakeFocus(uint32_t userGuid) {
    // The base class decides first. If it refuses, the camera and the existing weapon stay as they
    // were.
    if (!KX_ClientEntity_TakeFocusObject::TakeFocus(userGuid)) {
        return false;
    }
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    if (player != nullptr && player->GetCamera() != nullptr) {
        KX_GameCamera& camera = *player->GetCamera();
        camera.SetTargetGUID(GetGuid());
        camera.SetMode(KX_GameCamera::MODE_SENTRY_GUN);
        // In a split-screen multiplayer game with the side-by-side option the eye sits nearer the gun.
        const KX_PlayerProfile* const profile = player->GetProfile();
        const bool sideBySide = KX_Settings::s_eGameType == 1 && profile != nullptr &&
                                profile->m_ucSplitScreenLayout != 0;
        camera.SetFirstPersonCameraOffset(sideBySide ? kSplitScreenGunnerEyeOffset : kGunnerEyeOffset);
    }
    // Any weapon left from the previous holder, which ReturnFocus keeps, is destroyed before a new
    // one is made. The weapon is made for every accepted holder, while the camera work above is
    // for a holding player only.
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    m_pxWeapon = nullptr;
    // The weapon finds its gun through its owner's take-focus GUID while it is made.
    KX_ClientEntity_Actor* const actor = KX_ClientEntity_Actor::s_xList.FindObject(userGuid);
    const uint32_t previousFocus = actor != nullptr ? actor->GetTakeFocusObject() : kHolderNone;
    if (actor != nullptr) {
        actor->SetTakeFocusObject(GetGuid());
    }
    m_pxWeapon = KX_Weapon::CreateClientWeapon(GetWeaponType(), userGuid);
    if (actor != nullptr) {
        // The gun's GUID was only lent to the actor for the creation call; his earlier value goes
        // back whatever the call returned.
        actor->SetTakeFocusObject(previousFocus);
    }
    return true;
}

void KX_ClientEntity_GunEmplacement::ReturnFocus() {
    // The holder is looked up here and again by m_uHolderGUID further down, so the base class's
    // release has to stay the last step.
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    if (player != nullptr && player->GetCamera() != nullptr) {
        KX_GameCamera& camera = *player->GetCamera();
        camera.SetMode(KX_GameCamera::MODE_THIRD_PERSON);
        camera.SetTargetGUID(player->GetGuid());
        camera.SetThirdPersonTargetOffset(kThirdPersonTargetOffset);
        camera.SetZoom(1.0f);
    }
    ResetOrientation();
    if (m_pxWeapon != nullptr) {
        KX_ClientEntity_Actor* const holder = KX_ClientEntity_Actor::s_xList.FindObject(m_uHolderGUID);
        const uint32_t previousFocus = holder != nullptr ? holder->GetTakeFocusObject() : kHolderNone;
        if (holder != nullptr) {
            // The same loan as in TakeFocus: the actor points at this gun while the weapon resets
            // and changes owner, then gets his earlier value back.
            holder->SetTakeFocusObject(GetGuid());
        }
        m_pxWeapon->Reset();
        // The weapon is kept and not destroyed; the gun itself becomes its owner until someone
        // takes it again.
        m_pxWeapon->SetOwnerGuid(GetGuid());
        if (holder != nullptr) {
            holder->SetTakeFocusObject(previousFocus);
        }
    }
    // Leftover turning speed would otherwise feed the smoothing in HandleRotation, and the next
    // holder's gun would start off drifting.
    m_fHorizontalRate = 0.0f;
    m_fVerticalRate = 0.0f;
    KX_ClientEntity_TakeFocusObject::ReturnFocus();
}

// ---- Frame --------------------------------------------------------------------------------------------

bool KX_ClientEntity_GunEmplacement::LeavesUpdateToHolder() const {
    // False for a free gun and for a holder who is not a player found here, so those guns do their
    // work in the entity system's pass.
    const KX_ClientActor_Player* const player = GetHoldingPlayer();
    return player != nullptr && !player->TestPlayerFlag(KX_ClientActor_Player::kFlagInsideUpdate);
}

KX_ClientEntity_GunEmplacement::LOSBoxStep KX_ClientEntity_GunEmplacement::LOSTestBox(const Tavik_LOS_InputData* input,
                                                                                 Tavik_LOS_OutputData* output,
                                                                                 const Tavik_Bounding_Box& box,
                                                                                 int32_t part) const {
    float distance = 0.0f;
    // The output must already hold the nearest hit distance. With 40 stored, a box met at 30 goes
    // on, while one met at exactly 40 counts as missed.
    if (!Tavik_Maths::RayIntersectsBoundingBox(input->m_xOrigin, input->m_xDirection, box, &distance, nullptr, nullptr,
                                               nullptr) ||
        distance >= output->m_fDistance) {
        return LOSBoxStep::Missed;
    }
    // On this path the output stays untouched: the box only showed that the finer model test is
    // worth doing.
    if ((input->m_uOptions & kLOSBoxOnly) == 0) {
        return LOSBoxStep::TestModel;
    }
    output->m_uEntityGUID = GetGuid();
    output->m_fDistance = distance;
    output->m_iPart = part;
    output->m_bHitEnvironment = false;
    return LOSBoxStep::Answered;
}

bool KX_ClientEntity_GunEmplacement::LOSTestPart(Tavik_Animation* model, const Tavik_Vector_3& position,
                                                 const Tavik_Matrix_3x3& orientation, const Tavik_LOS_InputData* input,
                                                 Tavik_LOS_OutputData* output) const {
    // The model's own test fills in the hit; only on success is it stamped with this gun's GUID,
    // so the hit is credited to the emplacement and not to the model.
    if (model == nullptr || !model->LOSTest(position, orientation, input, output)) {
        return false;
    }
    output->m_uEntityGUID = GetGuid();
    output->m_bHitEnvironment = false;
    return true;
}

void KX_ClientEntity_GunEmplacement::Update() {
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    // A player's gun runs inside his own update, in place of his own duties; the entity system's pass
    // over it would run them a second time in the frame.
    if (LeavesUpdateToHolder()) {
        return;
    }
    if (m_pxWeapon != nullptr) {
        // With no player holding it, the weapon is parked at the gun before its update. For a
        // player, SetCamera places it.
        if (player == nullptr) {
            m_pxWeapon->SetPositionAndOrientation(GetCurrentPosition(), GetCurrentOrientation());
        }
        m_pxWeapon->Update();
    }
    // Both the HUD and the inventory must exist, or none of these duties run.
    if (player != nullptr && player->GetHUD() != nullptr && player->GetInventory() != nullptr) {
        // The holder's own update stops at his gun: the duties it would have done run here.
        player->UpdateChipDialogue();
        player->UpdatePositionAndOrientation();
        player->UpdateHealthPackTimer();
        player->GetHUD()->Update();
        player->GetInventory()->Update();
    }
    KX_ClientEntity_TakeFocusObject::Update();
}

bool KX_ClientEntity_GunEmplacement::ShouldRender() const {
    bool denied = false;
    Tavik_Cutscene_System::TraverseCurrentCutscenes(&DeniesRenderCallback, &denied);
    return !denied;
}

bool KX_ClientEntity_GunEmplacement::UseHighDetailMesh() const {
    int32_t localIndex = -1;
    if (m_uHolderGUID == kHolderNone || !KX_Game_Core::IsLocalPlayer(m_uHolderGUID, &localIndex)) {
        return false;
    }
    // The answer depends on which camera is current, so it can differ between views of one frame.
    // The sign test comes first because -1 cast to unsigned would become a huge index.
    return localIndex >= 0 && Tavik_Camera::s_uCameraIndex == static_cast<uint32_t>(localIndex);
}

// The camera stays switched after this returns; nothing here puts the former one back.
void KX_ClientEntity_GunEmplacement::MakeHolderCameraCurrent() const {
    const KX_ClientActor_Player* const player = GetHoldingPlayer();
    int32_t localIndex = -1;
    if (player == nullptr || player->GetCamera() == nullptr || !KX_Game_Core::IsLocalPlayer(m_uHolderGUID, &localIndex) ||
        localIndex < 0) {
        return;
    }
    if (Tavik_Camera::s_uCameraIndex != static_cast<uint32_t>(localIndex)) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(localIndex));
    }
}

void KX_ClientEntity_GunEmplacement::Render() {
    // A denied frame skips the weapon as well as the gun.
    if (!ShouldRender()) {
        return;
    }
    if (m_pxWeapon != nullptr) {
        if (m_uHolderGUID == kHolderNone) {
            m_pxWeapon->Update();
        }
        m_pxWeapon->Render();
    }
    KX_ClientEntity_TakeFocusObject::Render();
}

// ---- Controls -----------------------------------------------------------------------------------------

void KX_ClientEntity_GunEmplacement::HandleFiring() {
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    // Asks on every call while the control is held, not just on the press.
    if (player != nullptr && m_pxWeapon != nullptr && player->IsControlHeld(kSlotFire)) {
        m_pxWeapon->RequestPrimaryFire();
    }
}

void KX_ClientEntity_GunEmplacement::HandleInput() {
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    // Without a profile nothing below runs, not even firing.
    if (player == nullptr || player->GetProfile() == nullptr) {
        return;
    }
    const uint32_t self = GetGuid();
    HandleFiring();
    const uint32_t allowed = player->GetAllowedControlsFlags();
    if (player->IsControlPressed(kSlotRifle) && (allowed & kAllowRifleToggle) != 0 &&
        !player->IsCarryingChip(KX_BIOCHIP_DODEZA)) {
        KX_ClientEntity_BiochipPlacementVolume::ToggleDodezaPauseState(0);
    }
    if (player->IsControlPressed(kSlotDigipad) && (allowed & kAllowDigipad) != 0 && !KX_Settings::IsMultiplayerGameType()) {
        if (KX_HUD* const hud = player->GetHUD()) {
            hud->RemoveHintMessage(32, false, false);
            hud->RemoveHintMessage(33, false, false);
            hud->RemoveHintMessage(5, false, false);
        }
        KX_Game_Core::TogglePauseState(kDigipadPage, self);
    }
    // Both controls let go of the gun, but only while it is the usable he has selected. This sends
    // a request and marks it on the player; ReturnFocus is not called here, so the gun is still
    // held when this method ends.
    if ((player->IsControlPressed(kSlotUse) || player->IsControlPressed(kSlotCancel)) &&
        player->GetSelectedUsableGUID() == self && CanUse(m_uHolderGUID)) {
        SendReturnFocusMessage();
        player->SetPlayerFlag(KX_ClientActor_Player::kFlagUseRequested, true);
    }
    if (player->IsControlPressed(kSlotHealthPack)) {
        if (player->CanUseHealthPack()) {
            player->ApplyHealthPack();
        } else {
            Tavik_Sound_System::PlayOneShotSound(kSoundNoHealthPack, nullptr, -1.0f, -1.0f, 1.0f, 1.0f);
            // The hint says he has none: a pack held back by its cooldown gets only the refusal.
            if (player->GetHUD() != nullptr && player->GetInventory() != nullptr &&
                player->GetInventory()->GetNumInInventory(KX_Player_Dazidi::INV_MEDIPAK) == 0) {
                player->GetHUD()->ShowHintMessage(kHintNoHealthPack);
            }
        }
    }
    const uint16_t classification = GetClassification();
    // These three kinds turn by the look controls here. For the others, this class works out the
    // angles in SetCamera from what the player is looking at.
    if (classification == kClassFlakCannon || classification == kClassHellCannon || classification == kClassZovadaz) {
        HandleRotation(m_xAimAngles);
        // A range of a full circle, such as the starting limits, is not clamped, so the gun can
        // keep turning past the seam. The wrap below then brings the angle back: 3.2 becomes about
        // -3.08.
        if (GetMaxYaw() - GetMinYaw() < GunAngles::kTwoPi) {
            m_xAimAngles.y = GunAngles::Clamp(m_xAimAngles.y, GetMinYaw(), GetMaxYaw());
        }
        const float pitchRange = GetMaxElevation() - GetMinElevation();
        if (pitchRange < GunAngles::kTwoPi) {
            m_xAimAngles.x = GunAngles::Clamp(m_xAimAngles.x, GetMinElevation(), GetMaxElevation());
        }
        // In absolute mode the stick position is the elevation itself and replaces what
        // HandleRotation added. With limits of -0.5 and 1.0, a centred stick gives -0.5 + 1.5 *
        // 0.5 = 0.25, and the two ends of the stick give the limits.
        if (player->GetProfile()->m_bUpDownAbsolute) {
            const float axis = player->ReadControlAxis(kSlotLookVertical);
            m_xAimAngles.x = GetMinElevation() + pitchRange * (0.5f + 0.5f * axis);
        }
        m_xAimAngles.y = GunAngles::WrapSigned(m_xAimAngles.y);
        m_xAimAngles.x = GunAngles::WrapSigned(m_xAimAngles.x);
    }
    // A gun riding a parent is left out: ApplyUpdate places it with the same local aim when the
    // server's position arrives.
    if ((GetUsableFlags() & USABLE_FLAG_PARENT_RELATIVE) == 0) {
        // The holder sees his aim at once; the server learns it from his commands.
        Tavik_Quat world;
        GetWorldOrientation(world);
        ProcessNewPositionAndOrientationData(GetCurrentPosition(), world, Tavik_Timers::s_fServerAbsoluteTime);
    }
}

// Turns control input into a wanted turning rate, moves the stored rates towards it and adds them
// to the angles over the frame time. It applies no limits, so the caller must clamp and wrap.
void KX_ClientEntity_GunEmplacement::HandleRotation(Tavik_Euler_3& angles) {
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    const KX_PlayerProfile* const profile = player != nullptr ? player->GetProfile() : nullptr;
    if (profile == nullptr) {
        return;
    }
    float horizontal = player->ReadControlAxis(kSlotLookHorizontal);
    float vertical = player->ReadControlAxis(kSlotLookVertical);
    // The direction controls count only when both axes read exactly zero. If opposite ones are
    // held together the later test wins, so down beats up and right beats left.
    if (horizontal == 0.0f && vertical == 0.0f) {
        if (player->IsControlHeld(kSlotLookUp)) {
            vertical = 1.0f;
        }
        if (player->IsControlHeld(kSlotLookDown)) {
            vertical = -1.0f;
        }
        if (player->IsControlHeld(kSlotLookLeft)) {
            horizontal = -1.0f;
        }
        if (player->IsControlHeld(kSlotLookRight)) {
            horizontal = 1.0f;
        }
    }
    const float horizontalSpeed = profile->m_fHorizontalSensitivity * GetHorizontalSensitivity();
    const float verticalSpeed = profile->m_fVerticalSensitivity * GetVerticalSensitivity();
    KX_ClientActor_Player::AdjustLookAxisValues(&horizontal, &vertical, horizontalSpeed, verticalSpeed, true, false,
                                                true, false, nullptr);
    // Once the stick is let go, the wanted rate points against the current motion, which brakes
    // harder than aiming for zero. At rate 1.0 with a blend of 0.1, the next rate is 1.0 + 0.1 *
    // (-0.75 - 1.0) = 0.825, where a target of zero would give 0.9.
    if (UseLiftOffDampingBoost()) {
        if (std::fabs(horizontal) <= 0.01f) {
            horizontal = -0.75f * m_fHorizontalRate;
        }
        if (std::fabs(vertical) <= 0.01f) {
            vertical = -0.75f * m_fVerticalRate;
        }
    }
    const float step = Tavik_Timers::s_fGameTime;
    // The share of the gap to close this frame. A step of 0.02 with a decay of 0.05 closes 0.4 of
    // it; the cap at 1 stops a long frame from overshooting, and a decay of zero is replaced to
    // avoid dividing by it.
    const auto blend = [step](float decay) {
        const float time = decay == 0.0f ? 0.01f : decay;
        return std::min(step / time, 1.0f);
    };
    m_fHorizontalRate += blend(GetMovementDecayTimeHoriz()) * (horizontal - m_fHorizontalRate);
    m_fVerticalRate += blend(GetMovementDecayTimeVert()) * (vertical - m_fVerticalRate);
    // The inversion touches only the angle, so the stored vertical rate keeps the sign of the
    // control input.
    const float invert = profile->m_bUpDownInverted ? -1.0f : 1.0f;
    angles.x += m_fVerticalRate * step * invert;
    angles.y += m_fHorizontalRate * step;
    // Halves the roll on each call whatever the frame time, so 0.4 goes to 0.2 and then 0.1, and
    // the gun levels out.
    angles.z *= 0.5f;
}

void KX_ClientEntity_GunEmplacement::SetCamera(KX_GameCamera& camera) {
    // The camera moves first because everything below reads its new position and orientation. It
    // is updated even without a weapon or during a pause, when the weapon keeps its place.
    camera.Update();
    if (m_pxWeapon == nullptr || Tavik_Timers::s_bSystemPause || Tavik_Timers::s_fGameTimeScale <= 0.0f) {
        return;
    }
    const uint16_t classification = GetClassification();
    if (classification == kClassFlakCannon || classification == kClassHellCannon || classification == kClassZovadaz) {
        const Tavik_Matrix_3x3& view = camera.GetOrientation();
        m_pxWeapon->SetPositionAndOrientation(camera.GetPosition() + view.GetColumn(2) * kWeaponLead, view);
        return;
    }
    Tavik_Vector_3 pivot;
    KX_ClientActor_Player* const player = GetHoldingPlayer();
    // Without a pivot there is nothing to aim from, so neither the weapon nor the angles change.
    if (player == nullptr || !GetPivotPosition(pivot)) {
        return;
    }
    Tavik_Vector_3 direction;
    player->GetAimDirection(direction);
    const Tavik_Vector_3 start = camera.GetPosition() + direction * kWeaponLead;
    Tavik_LOS_InputData input;
    input.m_xOrigin = start;
    input.m_xDirection = direction;
    // Keeps the gun from blocking its own aiming ray.
    input.m_uIgnoreGUID = GetGuid();
    input.m_fMaxDistance = kNoHitDistance;
    const Tavik_LOS_OutputData* const hit = player->LOSTestAgainstEverything(&input);
    const float distance = hit != nullptr && hit->m_fDistance < kNoHitDistance ? hit->m_fDistance : kNoHitDistance;
    // The distance runs from the ray's start and not from the camera: a hit at 40 lies 42.5 from
    // the eye.
    const Tavik_Vector_3 target = start + direction * distance;
    Tavik_Matrix_3x3 facing;
    Tavik_Maths::OrientationFromDirection(facing, direction);
    m_pxWeapon->SetPositionAndOrientation(start, facing);
    Tavik_Matrix_3x3 towardTarget;
    // The pivot lies off the line of sight, so the gun must turn towards the point looked at and
    // not parallel to the view. With the pivot 1 unit to the side and a target 10 away that is
    // about 0.1 radians; at 10000 it all but vanishes.
    Tavik_Maths::OrientationFromDirection(towardTarget, target - pivot);
    const Tavik_Euler_3 aim = GunAngles::SplitEuler(towardTarget);
    const Tavik_Euler_3 rest = GunAngles::SplitEuler(m_xBaseOrientation);
    // Differences of angles can leave the signed range: a yaw of 3.0 against a rest of -3.0 gives
    // 6.0, which wraps to about -0.28, the short way round.
    m_xAimAngles.x = GunAngles::WrapSigned(aim.x - rest.x);
    m_xAimAngles.y = GunAngles::WrapSigned(aim.y - (rest.y + GetYawOffset()));
    m_xAimAngles.z = aim.z;
}
