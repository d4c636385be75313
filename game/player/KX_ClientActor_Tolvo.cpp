#include "game/player/KX_ClientActor_Tolvo.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment.h"
#include "game/actors/KX_Actor_Attachment_Anim.h"
#include "game/actors/KX_Message_Actor_ClientUpdate.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_Msg_DummyTolvo.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_MP_Scoring.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_PlayerInfo.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Msg_KillMove_Play.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/player/KX_Message_Tolvo_ClientUpdate.h"
#include "game/player/KX_Msg_PlayerEvents.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_Dodeza.h"

namespace {

constexpr uint32_t kRifleNormal = 3;
constexpr uint32_t kRifleSniper = 4;
constexpr uint32_t kUnderslungVizaz = 5;
constexpr uint32_t kFlakEmplacementType = 0x800B;
constexpr int32_t kTextPlayerCharacter = 603;
// Animation flags the update carries.
constexpr uint32_t kAnimFlagCrouched = 0;
constexpr uint32_t kAnimFlagGrenadeThrow = 40;
constexpr uint32_t kAnimFlagHealthPack = 67;
// Secondary layers.
constexpr uint32_t kLayerReload = 2;
constexpr uint32_t kLayerUnderslungLoad = 3;
constexpr uint32_t kLayerUnderslungUnload = 4;
constexpr uint32_t kLayerVizazReload = 5;
constexpr uint32_t kLayerSyringeJab = 8;
constexpr uint32_t kLayerBarrelLoad = 9;
constexpr uint32_t kLayerBarrelUnload = 10;
constexpr uint32_t kLayerGrenadeThrow = 17;
constexpr uint32_t kLayerDraw = 19;
constexpr uint32_t kLayerHolster = 20;
const uint32_t kStandardRest = Tavik_GetHashID("standard_rest_anim");
const uint32_t kSyringeJab = Tavik_GetHashID("Syringe_Jab");

// The wall probe (y points down).
constexpr float kProbeRaise = 0.5f;
constexpr float kProbeLength = 3.0f;
constexpr float kFloorNormalY = -0.5f;
constexpr uint16_t kPolyMantle = 0x0400;
constexpr uint16_t kPolyVault = 0x0200;
constexpr uint16_t kPolyMeasureTop = 0x0100;
constexpr uint16_t kPolyAnyMarked = kPolyMantle | kPolyVault | kPolyMeasureTop;
constexpr float kIntoWall = 0.01f;
constexpr float kTopSearchAbove = 3.5f;
constexpr float kTopProbeLength = 10.0f;
constexpr float kHighestClimb = 3.25f;
constexpr float kNearVaultDistance = 1.6f;
constexpr float kLedgeNear = 0.3f;
constexpr float kLedgeFarVault = 1.3f;
constexpr float kNormalFollowRate = 8.0f;
constexpr float kMinimumDirectionSquared = 0.01f;

// Motion choice.
constexpr float kMovingSquared = 0.0001f;
constexpr float kAirborneAfter = 0.25f;
constexpr float kFallingSpeed = 3.5f;
constexpr float kBackwardsHoldDot = 0.1f;
constexpr float kBackwardsStartDot = -0.2f;
constexpr float kStillSpeed = 0.01f;
constexpr float kScrapeScale = 0.6872852f / 1.455f;
constexpr float kScrapeMinimum = 0.1f;
constexpr float kWallFacingTolerance = 0.01f;
constexpr float kWallTurnTime = 0.75f;

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kQuarterPi = kPi * 0.25f;
constexpr float kAimBehind = 3.0f * kPi / 4.0f;
constexpr float kSteepAim = -1.3f;

const KX_ClientActor_GI::AttachData MakeAttach(uint32_t id, uint32_t marker, uint32_t model, uint32_t anim) {
    return KX_ClientActor_GI::AttachData{id, marker, model, anim};
}

bool IsLoopingNetworkSlot(uint32_t slot) {
    return slot == 14 || slot == 16 || slot == 23 || slot == 25 || slot == 36 || slot == 27;
}

// Slots a dictated animation holds until a new update clears them.
bool IsHeldNetworkSlot(uint32_t slot) {
    return (slot >= 47 && slot <= 50) || (slot >= 72 && slot <= 77) || slot == 81 || slot == 89;
}

float WrapAngle(float angle) {
    if (angle > kPi) {
        return angle - 2.0f * kPi;
    }
    if (angle < -kPi) {
        return angle + 2.0f * kPi;
    }
    return angle;
}

Tavik_Matrix_3x3 FacingAlong(const Tavik_Vector_3& direction) {
    return KX_ClientEntity_Actor::FromEuler(Tavik_Euler_3(0.0f, std::atan2(direction.x, direction.z), 0.0f));
}

// The animated model of an attachment; null for none or a shape.
Tavik_Animation* AttachmentModel(const KX_Actor_Attachment_System* system, uint32_t id) {
    KX_Actor_Attachment* const attachment = system != nullptr ? system->FindAttachment(id) : nullptr;
    auto* const animated = dynamic_cast<KX_Actor_Attachment_Anim*>(attachment);
    return animated != nullptr ? animated->GetAnimation() : nullptr;
}

Tavik_Vector_3 Flat(const Tavik_Vector_3& vector) { return Tavik_Vector_3(vector.x, 0.0f, vector.z); }

// Pitch, yaw and roll of a matrix (m0..m8 in storage order), with the poles handled.
Tavik_Vector_3 AnglesOf(const Tavik_Matrix_3x3& matrix) {
    const float m1 = matrix.m[0][1];
    const float m2 = matrix.m[0][2];
    const float m3 = matrix.m[1][0];
    const float m4 = matrix.m[1][1];
    const float m5 = matrix.m[1][2];
    const float m0 = matrix.m[0][0];
    const float m6 = matrix.m[2][0];
    const float m7 = matrix.m[2][1];
    const float m8 = matrix.m[2][2];
    if (-m5 >= 1.0f) {
        return Tavik_Vector_3(kHalfPi, std::atan2(m1, m7), 0.0f);
    }
    if (-m5 <= -1.0f) {
        return Tavik_Vector_3(-kHalfPi, std::atan2(-m6, m0), 0.0f);
    }
    return Tavik_Vector_3(std::asin(-m5), std::atan2(m2, m8), std::atan2(m3, m4));
}

}  // namespace

Tavik_Hashed_List<KX_ClientActor_Tolvo> KX_ClientActor_Tolvo::s_xList(4);

const KX_ClientActor_GI::AttachData KX_ClientActor_Tolvo::s_axTolvoAttachments[kNumTolvoAttachments] = {
    MakeAttach(kAttachmentMicroMine, Tavik_GetHashID("hand_right"), kAttachmentMicroMine, kStandardRest),
    MakeAttach(kAttachmentGrenade, 0x031E85D7u, kAttachmentGrenade, kStandardRest),
    MakeAttach(kAttachmentSyringe, Tavik_GetHashID("vorlet"), kAttachmentSyringe, 0x0AD85884u),
    MakeAttach(kAttachmentHandItem, 0x031E85D7u, 0x408BDE59u, kStandardRest),
    MakeAttach(kAttachmentStowedRifle, 0xB6678FDFu, 0xB6678FDFu, kStandardRest),
    MakeAttach(kAttachmentBeltGrenadeLeft, 0x34BA6C58u, 0x56B18C74u, kStandardRest),
    MakeAttach(kAttachmentBeltGrenadeRight, 0x62E97FEBu, 0x56B18C74u, kStandardRest),
    MakeAttach(kAttachmentBackpackChip, 0x3E23E419u, 0xA83EE36Au, kStandardRest),
    MakeAttach(kAttachmentZoruChip, 0x482E54ADu, 0xDF828556u, kStandardRest),
};

// ---- Life cycle ----------------------------------------------------------------------------------------------

KX_ClientActor_Tolvo::KX_ClientActor_Tolvo() : KX_ClientActor_Tolvo(kClassification) {}

KX_ClientActor_Tolvo::KX_ClientActor_Tolvo(uint16_t classification) : KX_ClientActor_GI(classification) {
    m_pxAnimTable = Tavik_AnimTable_System::s_xHandler.GetDataByHash(Tavik_GetHashID("tolvo_skirmer"));
    // A new character has probed nothing yet: every field of its wall record starts at zero, the distance
    // too (only a reset of the detection means "no wall").
    m_xWallData.m_fDistance = 0.0f;
    // The humanoid's motion slots, but the player character jogs on 40 and starts walking and running
    // on their own first steps.
    m_uJogAnim = 40;
    m_auExtraAnims[0] = 43;
    m_auExtraAnims[1] = 44;
    m_uCharacterType = kCharacterType;
    if (KX_Settings::IsMultiplayerGameType()) {
        // The pod waits at the start of its landing until a respawn drops it.
        m_pxDropPodAnimation = new (std::nothrow) Tavik_Animation("drop_pod");
        if (m_pxDropPodAnimation != nullptr) {
            m_pxDropPodAnimation->PlayAnimToPos(kDropPodLandingAnim, 0.0f, 0.0f, false);
        }
    }
    s_xList.AddToList(this);
}

KX_ClientActor_Tolvo::~KX_ClientActor_Tolvo() {
    s_xList.Remove(this);
    delete m_pxDropPodAnimation;
    m_pxDropPodAnimation = nullptr;
    if (m_pxDropPodCollision != nullptr) {
        Tavik_Dynamics_System::ReleaseDynamicsBlock(m_pxDropPodCollision);
    }
}

KX_ClientActor_Tolvo* KX_ClientActor_Tolvo::Create(const Tavik_Vector_3& position, float yaw, float health,
                                                   uint32_t skin, int32_t textureIndex) {
    KX_ClientActor_Tolvo* const actor = CreateFromFields<KX_ClientActor_Tolvo>(position, yaw, health, skin, textureIndex);
    if (actor == nullptr) {
        return nullptr;
    }
    actor->SetupAttachments();
    if (KX_Settings::IsMultiplayerGameType()) {
        // Out of play until the server respawns him: hidden (the drop pod is what shows him meanwhile), and
        // marked dead so that a death message before then is not taken for a new death.
        actor->SetActorFlag(kFlagDead, true);
        actor->SetInvisibleFlag(true);
    }
    return actor;
}

// ---- Messages ------------------------------------------------------------------------------------------------

bool KX_ClientActor_Tolvo::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (OfferToFocusObject(message)) {
        return true;
    }
    switch (message->m_usID) {
        case KX_Message_Tolvo_ClientUpdate::kMessageID:
            HandlePlayerUpdate(message);
            return true;
        case KX_Msg_KillMove_Play::kMessageID:
            HandleKillMove(message);
            return true;
        case KX_Msg_DummyTolvo_Mode::kMessageID:
            HandleHologramState(message);
            return true;
        case KX_Msg_BeginRespawn::kMessageID:
            HandleDropPodRespawn(message);
            return true;
        default:
            return KX_ClientActor_Human::HandleMessage(message);
    }
}

void KX_ClientActor_Tolvo::HandlePlayerUpdate(const Tavik_Message* message) {
    KX_Message_Tolvo_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return;  // a record cut short changes nothing
    }
    const float time = message->m_fTime;
    // Only news counts: an update as old as the last one is ignored whole.
    if (time <= m_fLastUpdateTime) {
        return;
    }
    m_fLastUpdateTime = time;

    const float halfPitch = update.m_fPitch * 0.5f;
    const float halfYaw = update.m_fYaw * 0.5f;
    const Tavik_Quat orientation(std::sin(halfPitch) * std::cos(halfYaw), std::cos(halfPitch) * std::sin(halfYaw),
                                 -std::sin(halfPitch) * std::sin(halfYaw), std::cos(halfPitch) * std::cos(halfYaw));
    ProcessNewPositionAndOrientationData(update.m_xPosition, orientation, time);

    m_fPreviousHealth = GetHealth();
    UpdateHealth(update.m_fHealth, time);

    KX_AnimFlag flags;
    for (uint32_t word = 0; word < KX_Message_Tolvo_ClientUpdate::kNumAnimWords; ++word) {
        flags.SetWord(word, update.m_auAnimFlags[word]);
    }
    // The syringe jab starts on the update that raises the health-pack flag, not on those that repeat it.
    if (flags.CheckFlag(kAnimFlagHealthPack) && !m_xAnimFlags.CheckFlag(kAnimFlagHealthPack) &&
        m_pxAttachments != nullptr && GetDazidiAnim() != kDazidiHealthPack) {
        AddSecondaryAnim(kLayerSyringeJab, 1.0f, false, true, true);
        StartDazidiAnim(kDazidiHealthPack, false, false);
        ShowAttachmentIfPresent(kAttachmentSyringe, true);
        if (Tavik_Animation* const model = AttachmentModel(m_pxAttachments, kAttachmentSyringe)) {
            model->StartAnim(kSyringeJab, false, false, false);
        }
    }
    if (flags.CheckFlag(kAnimFlagGrenadeThrow) && !IsSecondaryPlaying(kLayerGrenadeThrow)) {
        AddSecondaryAnim(kLayerGrenadeThrow, 1.0f, false, true, true);
    }
    m_xAnimFlags = flags;
    m_uCharacterType = update.m_ucCharacterType;
    UpdateHurtSoundsFromMessage();

    SetCurrentWeapon(update.m_ucWeapon);
    auto* const rifle = m_pxWeapon != nullptr && m_pxWeapon->GetType() == kRifleNormal
                            ? dynamic_cast<KX_Weapon_Dodeza*>(m_pxWeapon)
                            : nullptr;
    if (rifle != nullptr) {
        if (rifle->GetUnderslungWeaponType() != update.m_ucUnderslung) {
            rifle->AttachUnderslungWeapon(update.m_ucUnderslung);
        }
    }
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->HandleMessage(message);
    }

    if (update.m_uSkin != m_uRequestedSkin) {
        SetSkin(update.m_uSkin);
        ShowHelmetOfSkinInUse();
    }

    SetHumanFlag(kHumanFlagCrouched, flags.CheckFlag(kAnimFlagCrouched));
    const bool hugging = (update.m_usFlags & KX_Message_Tolvo_ClientUpdate::FLAG_IN_COVER) != 0;
    m_uWallFlags = hugging ? (m_uWallFlags | kWallFlagHugging) : (m_uWallFlags & ~kWallFlagHugging);

    if (update.m_ucPrimaryAnim == kNoNetworkSlot) {
        m_uNetworkSlot = kNoNetworkSlot;
        m_uWallFlags &= ~kFlagNetworkAnim;
        SetActorFlag(kFlagScaleAnimBySpeed, true);
    } else {
        m_uNetworkSlot = update.m_ucPrimaryAnim;
        m_uWallFlags |= kFlagNetworkAnim;
        // The dictated animation plays at its own speed.
        SetActorFlag(kFlagScaleAnimBySpeed, false);
    }

    SetActorFlag(kFlagActive, (update.m_usFlags & KX_Message_Actor_ClientUpdate::FLAG_ACTIVE) != 0);
    // Shown exactly while the character is in play: the dead flag is set by a death or a forced death and
    // by a multiplayer arrival, and cleared only by the respawn.
    SetInvisibleFlag(IsActorDead());
    if (m_uTakeFocusObject != kGuidNone) {
        const Tavik_Entity_Client* const focus = Tavik_Entity_Client::s_xList.FindObject(m_uTakeFocusObject);
        if (focus != nullptr && focus->GetClassification() == kFlakEmplacementType) {
            SetInvisibleFlag(true);  // inside the flak cannon's turret
        }
    }

    const bool burning = (update.m_usFlags & KX_Message_Actor_ClientUpdate::FLAG_BURNING) != 0;
    if (burning && !IsInvisible() && m_uFireEffect == 0) {
        // A refused fire is stored as none, so the next update that still burns tries again.
        const uint32_t fire = Tavik_PFX_Entity_Fire::Create(GetCurrentPosition(), GetGuid());
        m_uFireEffect = fire == Tavik_PFX_Entity_Fire::CREATE_REFUSED ? 0u : fire;
    } else if (!burning && m_uFireEffect != 0) {
        ResetSFX(false);
    }
}

void KX_ClientActor_Tolvo::HandleKillMove(const Tavik_Message* message) {
    KX_Msg_KillMove_Play play;
    if (!Tavik_MessageData::Read(*message, play)) {
        return;
    }
    if (m_pxKillMove != nullptr && m_pxKillMove->IsPlaying()) {
        return;
    }
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->ResetAllOrientations();
    }
    Tavik_Cutscene* const cutscene = Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(play.m_uNameHash);
    m_pxKillMove = cutscene != nullptr && cutscene->GetCutsceneType() == KX_Cutscene_KillMove::kCutsceneType
                       ? static_cast<KX_Cutscene_KillMove*>(cutscene)
                       : nullptr;
    if (m_pxKillMove == nullptr) {
        return;
    }
    bool useCamera = true;
    if (play.m_ucCamerasDisabled != 0 || !KX_Game_Core::IsLocalPlayer(GetGuid()) || Tavik_Camera::s_iNumberOfCameras > 1) {
        KX_Cutscene_KillMove::DisableCamera(true);
        useCamera = false;
    }
    m_pxKillMove->Initialise(play, GetGuid(), useCamera);
}

void KX_ClientActor_Tolvo::HandleHologramState(const Tavik_Message* message) {
    KX_Msg_DummyTolvo_Mode mode;
    if (!Tavik_MessageData::Read(*message, mode)) {
        return;
    }
    const uint32_t guid = GetGuid();
    if (mode.m_uMode == DECOY_MODE_HOLOGRAM || mode.m_uMode == DECOY_MODE_NONE) {
        m_uWallFlags &= ~kFlagHolographic;
        if (KX_Special_Skin_Renderer::IsEntityHolographic(guid)) {
            KX_Special_Skin_Renderer::RemoveHolographicEntity(guid);
        }
    } else {
        m_uWallFlags |= kFlagHolographic;
        if (!KX_Special_Skin_Renderer::IsEntityHolographic(guid)) {
            KX_Special_Skin_Renderer::AddHolographicEntity(guid);
        }
    }
    m_fLastUpdateTime = message->m_fTime;
}

// ---- Frame ----------------------------------------------------------------------------------------------------

void KX_ClientActor_Tolvo::Update() {
    if (m_pxKillMove != nullptr) {
        if (m_pxKillMove->IsPlaying()) {
            // The kill move moves the character; everything else waits for it to end.
            m_pxKillMove->Update(-1.0f);
            UpdateClientSounds();
            return;
        }
        m_pxKillMove = nullptr;
    }
    // The pod's collision is placed before the body moves, so the character stands on it this frame.
    UpdateDropPod();
    KX_ClientActor_GI::Update();
    UpdateTimeOffFloor();
}

void KX_ClientActor_Tolvo::ShowHelmetOfSkinInUse() {
    if (KX_Settings::IsMultiplayerGameType() && m_pxAttachments != nullptr) {
        m_pxAttachments->HideAttachment(KX_NameID::kZoru, m_uSkinInUse != KX_NameID::kGIZoru);
    }
}

void KX_ClientActor_Tolvo::UpdateTimeOffFloor() {
    m_fTimeOffFloor = IsInContactWithFloor() ? 0.0f : m_fTimeOffFloor + Tavik_Timers::GetGameTimeSlice();
}

void KX_ClientActor_Tolvo::Render() {
    if (KX_Settings::IsMultiplayerGameType()) {
        RenderDropPod();
    }
    if (m_pxKillMove != nullptr) {
        m_pxKillMove->Render();
    }
    if ((m_uWallFlags & kFlagHolographic) == 0) {
        KX_ClientActor_Human::Render();
    }
}

void KX_ClientActor_Tolvo::RenderLate() { KX_ClientActor_Human::RenderLate(); }


// ---- Attachments and the backpack -----------------------------------------------------------------------------

void KX_ClientActor_Tolvo::ShowAttachmentIfPresent(uint32_t id, bool show) {
    if (m_pxAttachments != nullptr) {
        m_pxAttachments->HideAttachment(id, !show);
    }
}

bool KX_ClientActor_Tolvo::IsAttachmentVisible(uint32_t id) const {
    const KX_Actor_Attachment* const attachment = m_pxAttachments != nullptr ? m_pxAttachments->FindAttachment(id) : nullptr;
    return attachment != nullptr && !attachment->IsHidden();
}

void KX_ClientActor_Tolvo::SetupAttachments() {
    KX_ClientActor_GI::SetupAttachments();
    if (m_pxAttachments == nullptr) {
        return;
    }
    for (const AttachData& data : s_axTolvoAttachments) {
        AddAttachment(data);
    }
    for (const uint32_t id : {kAttachmentGrenade, kAttachmentMicroMine, kAttachmentSyringe, kAttachmentHandItem,
                              kAttachmentStowedRifle, kAttachmentBackpackChip, kAttachmentRifleChip, kAttachmentZoruChip}) {
        m_pxAttachments->HideAttachment(id, true);
    }
    ShowHelmetOfSkinInUse();
    for (const uint32_t id : {kAttachmentGrenade, kAttachmentHandItem, kAttachmentBackpackChip, kAttachmentZoruChip,
                              kAttachmentBeltGrenadeLeft, kAttachmentBeltGrenadeRight}) {
        m_pxAttachments->SetAttachmentHasShadow(id, false);
    }
    if (m_pxDropPodAnimation != nullptr && GetDropPodPassenger() == nullptr) {
        CreateDropPodPassenger();
    }
}

uint32_t KX_ClientActor_Tolvo::GetDazidiAnim() const {
    const Tavik_Animation* const model = AttachmentModel(m_pxAttachments, s_xDazidiAttachData.uID);
    return model != nullptr ? model->GetPrimaryAnimHashID() : 0u;
}

bool KX_ClientActor_Tolvo::HasDazidiAnimFinished() const {
    const Tavik_Animation* const model = AttachmentModel(m_pxAttachments, s_xDazidiAttachData.uID);
    const Tavik_AnimationStatus* const primary = model != nullptr ? model->GetPrimaryStatus() : nullptr;
    return primary == nullptr || primary->HasFinished();
}

void KX_ClientActor_Tolvo::StartDazidiAnim(uint32_t hash, bool looped, bool blend) {
    if (m_pxAttachments == nullptr) {
        return;
    }
    FinishDazidiAnim();
    if (Tavik_Animation* const model = AttachmentModel(m_pxAttachments, s_xDazidiAttachData.uID)) {
        model->StartAnim(hash, looped, blend, false);
    }
}

void KX_ClientActor_Tolvo::UpdateDazidiAnims() {
    if (m_pxAttachments == nullptr || !HasDazidiAnimFinished()) {
        return;
    }
    FinishDazidiAnim();
    if (Tavik_Animation* const model = AttachmentModel(m_pxAttachments, s_xDazidiAttachData.uID)) {
        model->StartAnim(KX_NameID::kDazidiRest, true, true, false);
    }
}

void KX_ClientActor_Tolvo::ResetDazidiAnim() {
    if (m_pxAttachments == nullptr || m_pxAttachments->FindAttachment(s_xDazidiAttachData.uID) == nullptr) {
        return;
    }
    FinishDazidiAnim();
    if (Tavik_Animation* const model = AttachmentModel(m_pxAttachments, s_xDazidiAttachData.uID)) {
        model->StartAnim(KX_NameID::kDazidiRest, true, false, false);
    }
}

void KX_ClientActor_Tolvo::FinishDazidiAnim() {
    if (m_pxAttachments == nullptr) {
        return;
    }
    // What the ending backpack animation handed out goes away with it.
    switch (GetDazidiAnim()) {
        case kDazidiPlant:
            m_pxAttachments->HideAttachment(kAttachmentPlantStand, true);
            break;
        case kDazidiSearchCorpse:
        case kDazidiSearchPile:
            m_pxAttachments->HideAttachment(kAttachmentHandItem, true);
            break;
        case kDazidiReload:
            for (const uint32_t id : {kAttachmentSyringe, kAttachmentSpareMagazine}) {
                if (IsAttachmentVisible(id)) {
                    m_pxAttachments->HideAttachment(id, true);
                }
            }
            break;
        case kDazidiHealthPack:
            if (IsAttachmentVisible(kAttachmentSyringe)) {
                m_pxAttachments->HideAttachment(kAttachmentSyringe, true);
            }
            break;
        default:
            break;
    }
}

// ---- Queries --------------------------------------------------------------------------------------------------

bool KX_ClientActor_Tolvo::IsHostile(uint32_t /*otherGuid*/) const {
    switch (m_uCharacterType) {
        case 3: case 5: case 6: case 7: case 8: case 21: case 30: case 31:
            return false;
        default:
            return true;
    }
}

const char16_t* KX_ClientActor_Tolvo::GetClassName() const {
    if (KX_Settings::IsMultiplayerGameType()) {
        if (const KX_PlayerInfo* const info = KX_MP_Scoring::GetPlayerInfo(GetGuid())) {
            return info->GetPlayerName();
        }
    }
    return Tavik_LocalisedText::GetString(kTextPlayerCharacter);
}

void KX_ClientActor_Tolvo::ForceDeadForMultiplayer() {
    // Dead as far as this machine is concerned: the server's death message that may follow is ignored.
    SetActorFlag(kFlagDead, true);
    SetInvisibleFlag(true);
}

int32_t KX_ClientActor_Tolvo::GetClientSideDynamicsBBIndex() const { return IsCrouched() ? 3 : 2; }

const Tavik_LOS_OutputData* KX_ClientActor_Tolvo::LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) {
    return input != nullptr ? Tavik_LOS::TestAgainstEnvironment(*input) : nullptr;
}

const Tavik_LOS_OutputData* KX_ClientActor_Tolvo::LOSTestAgainstEverything(const Tavik_LOS_InputData* input) {
    return input != nullptr ? Tavik_LOS::TestAgainstEverything(*input) : nullptr;
}

bool KX_ClientActor_Tolvo::NeedToSendAnimToActors(uint32_t primary) const {
    const auto slot = static_cast<int32_t>(primary);
    if (slot < 0) {
        return true;
    }
    if (slot <= 12 || (slot >= 19 && slot <= 21) || slot == 40 || slot == 43 || slot == 44 || slot == 65) {
        return false;
    }
    return true;
}

bool KX_ClientActor_Tolvo::ShouldMakeMovementNoise() const {
    switch (m_uPrimaryAnim) {
        case 3: case 4: case 40: case 44: case 45: case 65: case 94: case 95: case 96: case 98: case 109:
            return true;
        default:
            return false;
    }
}

void KX_ClientActor_Tolvo::UpdateAnimState() {
    if (m_pxWeapon != nullptr && m_pxWeapon->IsReloading()) {
        return;
    }
    KX_ClientActor_Human::UpdateAnimState();
}

bool KX_ClientActor_Tolvo::IsAimStateRequired() const {
    if (m_pxWeapon != nullptr) {
        const uint32_t type = m_pxWeapon->GetType();
        if (type == kRifleSniper) {
            return true;
        }
        const auto* const rifle = type == kRifleNormal ? dynamic_cast<const KX_Weapon_Dodeza*>(m_pxWeapon) : nullptr;
        if (rifle != nullptr) {
            const KX_Weapon* const underslung = rifle->GetUnderslungWeapon();
            if (underslung != nullptr && underslung->IsFiring()) {
                return true;
            }
        }
    }
    return KX_ClientActor_Human::IsAimStateRequired();
}

void KX_ClientActor_Tolvo::ResetAllAnimState() {
    KX_ClientActor_Human::ResetAllAnimState();
    ResetDazidiAnim();
}

// ---- Interrupted secondary animations -------------------------------------------------------------------------

bool KX_ClientActor_Tolvo::RemoveSecondaryAnim(uint32_t layer, bool letFinish) {
    bool finished = true;
    const int32_t handle = GetSecondaryAnimHandle(layer);
    if (handle >= 0 && m_pxAnimation != nullptr) {
        const Tavik_AnimationStatus* const status = m_pxAnimation->FindStatus(handle);
        finished = status == nullptr || status->HasFinished();
    }
    const bool removed = KX_ClientActor_GI::RemoveSecondaryAnim(layer, letFinish);
    if (!removed || letFinish || finished || m_pxWeapon == nullptr) {
        return removed;
    }
    // Cut short: the weapon must not wait for the end of an animation that will never come.
    KX_Weapon* const weapon = m_pxWeapon;
    const uint32_t type = weapon->GetType();
    switch (layer) {
        case kLayerReload:
            weapon->RequestAbortReload();
            break;
        case kLayerVizazReload:
            if (type == kRifleNormal) {
                weapon->RequestAbortReload();
                auto* const rifle = dynamic_cast<KX_Weapon_Dodeza*>(weapon);
                if (rifle != nullptr && rifle->GetUnderslungWeaponType() == kUnderslungVizaz && m_pxAttachments != nullptr) {
                    for (const uint32_t id : {kAttachmentVizazCreature, rifle->GetAttachmentID()}) {
                        if (Tavik_Animation* const model = AttachmentModel(m_pxAttachments, id)) {
                            model->StartAnim(kStandardRest, true, false, false);
                        }
                    }
                }
            }
            break;
        case kLayerUnderslungLoad:
        case kLayerUnderslungUnload:
        case kLayerBarrelLoad:
            weapon->ResetToIdle();
            break;
        case kLayerBarrelUnload:
            weapon->ResetToIdle();
            // An unloading that did not finish leaves the silencer on the rifle: its model shows exactly
            // while it is still fitted.
            if ((type == kRifleNormal || type == kRifleSniper) && m_pxAttachments != nullptr) {
                if (const auto* const rifle = dynamic_cast<const KX_Weapon_Dodeza*>(weapon)) {
                    m_pxAttachments->HideAttachment(KX_Weapon_Dodeza::kBarrelAttachmentModel,
                                                    rifle->GetBarrelAttachment() != KX_Weapon_Dodeza::BARREL_SILENCER);
                }
            }
            break;
        case kLayerDraw:
        case kLayerHolster:
            weapon->ResetToIdle();
            if ((type == kRifleNormal || type == kRifleSniper) && m_pxAttachments != nullptr) {
                m_pxAttachments->HideAttachment(kAttachmentStowedRifle, true);
            }
            weapon->HideAttachment(false);
            break;
        default:
            break;
    }
    return removed;
}

// ---- Wall detection -------------------------------------------------------------------------------------------

void KX_ClientActor_Tolvo::ResetWallDetection() { m_xWallData = WallData(); }

void KX_ClientActor_Tolvo::DetectWalls(const Tavik_Vector_3* direction) {
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Vector_3 forward = Flat(m_xBodyOrientation.GetColumn(2));
    Tavik_Vector_3 probe;
    if (direction != nullptr) {
        probe = *direction;
    } else if (m_xWallData.m_fDistance < kNearWall) {
        probe = -m_xWallData.m_xNormal;
    } else {
        probe = forward;
    }
    if (probe.LengthSquared() < kMinimumDirectionSquared) {
        probe = forward;
    }
    probe.Normalise();

    Tavik_Vector_3 origin = position;
    origin.y -= kProbeRaise;
    WallData& wall = m_xWallData;
    const Tavik_Vector_3 previousNormal = wall.m_xNormal;
    wall.m_xLedgeTarget = position + probe * wall.m_fDistance;
    wall.m_fMantleHeight = 0.0f;
    wall.m_fFarVaultHeight = 0.0f;
    wall.m_fNearVaultHeight = 0.0f;

    Tavik_LOS_InputData input;
    input.Initialise(origin, probe, GetGuid(), kProbeLength, true, 0u);
    const Tavik_LOS_OutputData* hit = LOSTestAgainstEnvironment(&input);
    if (hit == nullptr || !hit->m_bHitEnvironment || hit->m_xNormal.y <= kFloorNormalY) {
        // No wall, or a surface facing up: floor. The normal keeps its last value, hugging or not, so a
        // frame without a wall never scales or zeroes the normal a hugging character follows.
        wall.m_xNormal = previousNormal;
        wall.m_fHeight = 0.0f;
        wall.m_fDistance = kNoWallDistance;
        m_uWallFlags &= ~kWallFlagFound;
        return;
    }
    m_uWallFlags |= kWallFlagFound;
    wall.m_fDistance = hit->m_fDistance;
    Tavik_Vector_3 normal = hit->m_xNormal;
    uint16_t polyFlags = hit->m_uPolyFlags;
    wall.m_xPoint = position + probe * wall.m_fDistance;

    if ((polyFlags & kPolyAnyMarked) != 0) {
        if (wall.m_fDistance >= kNearWall) {
            // Square up to the wall: probe straight at it along its normal.
            Tavik_LOS_InputData square;
            square.Initialise(origin, -normal, GetGuid(), kProbeLength, true, 0u, kPolyAnyMarked);
            const Tavik_LOS_OutputData* const squared = LOSTestAgainstEnvironment(&square);
            if (squared != nullptr && squared->m_bHitEnvironment && squared->m_xNormal.y > kFloorNormalY) {
                wall.m_fDistance = squared->m_fDistance;
                normal = squared->m_xNormal;
                polyFlags = squared->m_uPolyFlags;
                probe = -normal;
            }
        }
        wall.m_xPoint = position + probe * wall.m_fDistance;

        Tavik_Vector_3 top = wall.m_xPoint - normal * kIntoWall;
        top.y = position.y - kTopSearchAbove;
        Tavik_LOS_InputData down;
        down.Initialise(top, Tavik_Vector_3(0.0f, 1.0f, 0.0f), GetGuid(), kTopProbeLength, true, 0u);
        const Tavik_LOS_OutputData* const topHit = LOSTestAgainstEnvironment(&down);
        wall.m_fHeight = topHit != nullptr && topHit->m_bHitEnvironment && topHit->m_fDistance <= kTopSearchAbove
                             ? kTopSearchAbove - topHit->m_fDistance
                             : kNoWallDistance;

        if (wall.m_fHeight <= kHighestClimb && (polyFlags & (kPolyVault | kPolyMantle)) != 0) {
            Tavik_Vector_3 out = Flat(normal);
            out.Normalise();
            wall.m_xLedgeTarget = wall.m_xPoint;
            if ((polyFlags & kPolyVault) == 0) {
                wall.m_fMantleHeight = wall.m_fHeight;
                wall.m_xLedgeTarget += out * kLedgeNear;
            } else if (wall.m_fDistance <= 0.0f || wall.m_fDistance >= kNearVaultDistance) {
                wall.m_fFarVaultHeight = wall.m_fHeight;
                wall.m_xLedgeTarget += out * kLedgeFarVault;
            } else {
                wall.m_fNearVaultHeight = wall.m_fHeight;
                wall.m_xLedgeTarget += out * kLedgeNear;
            }
        }
    }

    if (!IsHugging()) {
        wall.m_xNormal = normal;
    } else {
        // A hugging character follows a turning wall over several frames. The step is capped at the whole
        // way: a long frame (a hitch, a slowed clock) must land on the wall's normal, not overshoot it.
        const float step = std::min(kNormalFollowRate * Tavik_Timers::GetGameTimeSlice(), 1.0f);
        wall.m_xNormal = previousNormal + (normal - previousNormal) * step;
    }
}

void KX_ClientActor_Tolvo::StopHugging() { m_uWallFlags &= ~kWallFlagHugging; }

void KX_ClientActor_Tolvo::StopClothesScrapeSound() {
    if (m_pxSounds != nullptr) {
        m_pxSounds->StopGeneralSound(kSoundClothesScrape);
    }
}

void KX_ClientActor_Tolvo::PlayClothesScrapeSound() {
    if (m_pxSounds != nullptr && !m_pxSounds->GeneralSoundIsPlaying(kSoundClothesScrape)) {
        m_pxSounds->PlayGeneralSound(kSoundClothesScrape, 1.0f, true, 1.0f);
    }
}

// ---- Motion animations ----------------------------------------------------------------------------------------

void KX_ClientActor_Tolvo::UpdateAnimation() {
    if ((m_uWallFlags & kFlagNetworkAnim) == 0) {
        DetectWalls(nullptr);
    }
    if (IsHugging() && m_xWallData.m_fDistance < kNearWall) {
        const Tavik_Vector_3& normal = m_xWallData.m_xNormal;
        if ((m_xBodyOrientation.GetColumn(2) - normal).LengthSquared() >= kWallFacingTolerance) {
            ResetAnimOrientation(FacingAlong(normal), kWallTurnTime);
        }
    }
    UpdateAnimOrientation();
    UpdateAnimState();
    UpdateSecondaryAnimStatus();
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    velocity.y = 0.0f;
    UpdateMotionAnims(velocity);
    UpdateDynamicOrientations();
    MakeFootstepDust();
}

void KX_ClientActor_Tolvo::UpdateMotionAnims(const Tavik_Vector_3& velocity) {
    if (m_uNetworkSlot != kNoNetworkSlot) {
        const uint32_t slot = m_uNetworkSlot;
        const Tavik_AnimationStatus* const primary = m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
        const bool finished = primary == nullptr || primary->HasFinished();
        if (slot == m_uPrimaryAnim && !IsLoopingNetworkSlot(slot) && !IsHeldNetworkSlot(slot) && finished) {
            // A one-shot dictated animation has played: the character chooses again this frame.
            m_uNetworkSlot = kNoNetworkSlot;
        } else {
            if (slot != m_uPrimaryAnim) {
                SetPrimaryAnim(slot, IsLoopingNetworkSlot(slot), true, 0.0f);
            }
            return;
        }
    }

    if (velocity.LengthSquared() > kMovingSquared || !IsInContactWithFloor()) {
        const Tavik_Matrix_3x3 facing = IsInAimingAnimState() ? GetCurrentOrientation() : m_xBodyOrientation;
        if (m_fTimeOffFloor > kAirborneAfter) {
            if (velocity.y > kFallingSpeed && m_uPrimaryAnim != kSlotFalling) {
                SetPrimaryAnim(kSlotFalling, true, true, 0.0f);
            }
            return;
        }
        Tavik_Vector_3 ahead = Flat(facing.GetColumn(2));
        ahead.Normalise();
        Tavik_Vector_3 along = Flat(velocity);
        const float speed = along.Length();
        along.Normalise();
        const float dot = ahead.Dot(along);
        const bool wasBackwards = m_uPrimaryAnim == 2 || m_uPrimaryAnim == 4 || m_uPrimaryAnim == 8;
        const float threshold = wasBackwards ? kBackwardsHoldDot : kBackwardsStartDot;
        if (speed < kStillSpeed) {
            return;
        }
        if (!IsHugging()) {
            StopClothesScrapeSound();
            if (!IsInAimingAnimState() || dot > threshold) {
                if (IsCrouched()) {
                    MoveForward_Crouch(speed);
                } else {
                    MoveForward_Stand(speed);
                }
                InterpolateOrientation(m_xBodyOrientation, FacingAlong(along));
            } else {
                if (IsCrouched()) {
                    MoveBackwards_Crouch(speed);
                } else {
                    MoveBackwards_Stand(speed);
                }
                InterpolateOrientation(m_xBodyOrientation, FacingAlong(-along));
            }
            return;
        }
        Tavik_Vector_3 side = Flat(facing.GetColumn(0));
        side.Normalise();
        const float sideways = along.Dot(side);
        if (IsCrouched()) {
            if (sideways < 0.0f) {
                if (m_uPrimaryAnim != kSlotCrouchedHugMoveA) {
                    SetPrimaryAnim(kSlotCrouchedHugMoveA, true, true, 0.0f);
                    PlayClothesScrapeSound();
                }
            } else if (sideways > 0.0f) {
                if (m_uPrimaryAnim != kSlotCrouchedHugMoveB) {
                    SetPrimaryAnim(kSlotCrouchedHugMoveB, true, true, 0.0f);
                    PlayClothesScrapeSound();
                }
            } else {
                SetPrimaryAnim(kSlotCrouchedHugIdle, true, true, 0.0f);
            }
            if (m_pxSounds != nullptr) {
                m_pxSounds->AdjustGeneralSoundVolume(kSoundClothesScrape, std::max(kScrapeScale * speed, kScrapeMinimum));
            }
        } else {
            MoveSideways_WallHug_Stand(speed, sideways);
        }
        ChangeAnimState(GetWeaponState(false));
        return;
    }

    StopClothesScrapeSound();
    if (!IsHugging()) {
        const uint32_t idle = IsCrouched() ? kSlotCrouchedIdle : kSlotStandingIdle;
        if (m_uPrimaryAnim != idle) {
            SetPrimaryAnim(idle, true, true, 0.0f);
        }
        return;
    }
    ChangeAnimState(GetWeaponState(false));
    const uint32_t idle = IsCrouched() ? kSlotCrouchedHugIdle : kSlotHugIdle;
    if (m_uPrimaryAnim != idle) {
        SetPrimaryAnim(idle, true, true, 0.0f);
    }
}

void KX_ClientActor_Tolvo::MoveSideways_WallHug_Stand(float speed, float side) {
    if (side == 0.0f) {
        SetPrimaryAnim(kSlotHugIdle, true, true, 0.0f);
    } else {
        const uint32_t start = side < 0.0f ? kSlotHugStartA : kSlotHugStartB;
        const uint32_t move = side < 0.0f ? kSlotHugMoveA : kSlotHugMoveB;
        if (m_uPrimaryAnim == kSlotHugIdle) {
            SetPrimaryAnim(start, false, true, 0.0f);
            PlayClothesScrapeSound();
        } else if (m_uPrimaryAnim == start) {
            const Tavik_AnimationStatus* const primary = m_pxAnimation != nullptr ? m_pxAnimation->GetPrimaryStatus() : nullptr;
            if (primary == nullptr || primary->HasFinished()) {
                SetPrimaryAnim(move, true, true, 0.0f);
            }
        } else if (m_uPrimaryAnim != move) {
            SetPrimaryAnim(move, true, true, 0.0f);
            PlayClothesScrapeSound();
        }
    }
    // Never quieter than 0.1 while moving along the wall.
    if (m_pxSounds != nullptr) {
        m_pxSounds->AdjustGeneralSoundVolume(kSoundClothesScrape, std::max(kScrapeScale * speed, kScrapeMinimum));
    }
}

// ---- Body posing ----------------------------------------------------------------------------------------------

void KX_ClientActor_Tolvo::UpdateDynamicOrientations() {
    if (Tavik_Network::s_bExternalNetworkActive && !KX_Game_Core::IsLocalPlayer(GetGuid()) &&
        (m_uWallFlags & kFlagNetworkAnim) != 0) {
        const uint32_t slot = m_uPrimaryAnim;
        const bool climbing = (slot >= 30 && slot <= 37) || slot == 55 || slot == 56 || (slot >= 62 && slot <= 64) ||
                              (slot >= 123 && slot <= 130) || (slot >= 142 && slot <= 145);
        const bool aiming = IsInAimingAnimState();
        if (climbing) {
            if (m_xWallData.m_xNormal.LengthSquared() > 0.01f) {
                ResetAnimOrientation(FacingAlong(-m_xWallData.m_xNormal), 0.0f);
            }
        } else if (slot == 45 || slot == 46 || (slot == 98 && !aiming)) {
            Tavik_Vector_3 velocity;
            GetCurrentVelocity(velocity);
            velocity.y = 0.0f;
            if (velocity.LengthSquared() > 0.0f) {
                ResetAnimOrientation(FacingAlong(velocity), 0.0f);
            }
        } else if (slot == 71 || slot == 79 || (slot >= 94 && slot <= 96) || (slot >= 132 && slot <= 134) ||
                   (slot >= 148 && slot <= 150) || (slot == 98 && aiming)) {
            ResetAnimOrientation(GetCurrentOrientation(), 0.0f);
        }
        return;
    }

    Tavik_Matrix_3x3 body = m_xBodyOrientation;
    const uint32_t slot = m_uPrimaryAnim;
    const bool reversed = (slot >= 47 && slot <= 50) || slot == 89;
    if (reversed) {
        body = FacingAlong(-body.GetColumn(2));
    }
    const Tavik_Vector_3 bodyAngles = AnglesOf(body);
    Tavik_Vector_3 aimAngles = AnglesOf(GetCurrentOrientation());
    // The aim's yaw is not trusted while the aim points steeply.
    if (aimAngles.x >= kSteepAim) {
        m_fLastYaw = aimAngles.y;
    } else {
        aimAngles.y = m_fLastYaw;
    }
    float pitch = WrapAngle(aimAngles.x - bodyAngles.x);
    if (reversed) {
        pitch = -pitch;
    }
    float yaw = WrapAngle(aimAngles.y - bodyAngles.y);
    const bool aiming = IsInAimingAnimState();

    if (aiming && !reversed) {
        // The body never lets the aim leave a quarter turn to either side.
        if (yaw > kHalfPi) {
            m_xBodyOrientation = m_xBodyOrientation * FromEuler(Tavik_Euler_3(0.0f, yaw - kHalfPi, 0.0f));
            yaw = kHalfPi;
        } else if (yaw < -kHalfPi) {
            m_xBodyOrientation = m_xBodyOrientation * FromEuler(Tavik_Euler_3(0.0f, yaw + kHalfPi, 0.0f));
            yaw = -kHalfPi;
        }
    }

    KX_Animation_Posable* const posable = m_pxAnimation;
    if (posable == nullptr || !posable->IsPosable()) {
        return;
    }
    const float dt = Tavik_Timers::GetGameTimeSlice();
    Tavik_Vector_3& hip = posable->GetHipOrient();
    Tavik_Vector_3& head = posable->GetHeadOrient();
    if (aiming) {
        head = Tavik_Vector_3(0.0f, 0.0f, 0.0f);
        hip = Tavik_Vector_3(std::clamp(pitch, -kQuarterPi, kQuarterPi), yaw, 0.0f);
    } else if (std::fabs(yaw) >= kAimBehind) {
        // The aim points behind: relax towards neutral rather than twist.
        head.x -= 2.0f * head.x * dt;
        head.y -= 2.0f * head.y * dt;
        hip.x -= 2.0f * hip.x * dt;
        hip.y -= 2.0f * hip.y * dt;
    } else {
        head.x = std::clamp(head.x - 2.0f * (head.x - 0.7f * pitch) * dt, -kQuarterPi, kQuarterPi);
        head.y = std::clamp(head.y - 2.0f * (head.y - 0.7f * yaw) * dt, -kQuarterPi, kQuarterPi);
        hip.x = hip.x - 2.0f * (hip.x - 0.3f * pitch) * dt;
        hip.y = hip.y - 2.0f * (hip.y - 0.3f * yaw) * dt;
    }
}
