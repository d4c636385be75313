/*
 * Keeps one actor's body, sounds, weapon and use volume in step from frame to frame, draws it,
 * tests rays against it and takes it down on death. The constructor files a hidden actor in the
 * shared lists, and Initialise then gives it a skin, which brings the animation and its table.
 * From there Update moves the state on, Render poses and draws it, and LOSTest reads the same body
 * orientation that was drawn. Cutscenes are asked afresh through one traversal, whose answer
 * decides who animates the body and whether it shows. Animation, sounds, attachments and weapon
 * may each be null, so the code tests before using them.
 */
#include "game/actors/KX_ClientEntity_Actor.h"

#include <cmath>
#include <iterator>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_Entity_Fire.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/core/Tavik_Random.h"
#include "game/fx/KX_Special_Skin_Renderer.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_NameIDs.h"
#include "game/core/KX_Settings.h"
#include "game/cutscene/KX_Cutscene_KillMove.h"
#include "game/cutscene/KX_Cutscene_KillMove_HierActor.h"
#include "game/hud/KX_HUD_Radar.h"
#include "engine/sound/Tavik_Sound_DialogueController.h"
#include "game/sound/KX_Sound_DialogueController.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ClientEntity_Actor> KX_ClientEntity_Actor::s_xList(32);
bool KX_ClientEntity_Actor::s_bShouldBeInvisible = false;

// Indexed by BodyType, so the order must follow the enum. Entry 0 is null, which is what a skin
// without a named body gets.
const char* const KX_ClientEntity_Actor::szBODYTYPE_NAMES[BODY_TYPE_COUNT] = {
    nullptr, "athletic_male", "athletic_female", "normal_male", "normal_female", "tolvo_skirmer",
};

namespace {

// Weapon states that anim flag 50 (the aiming pose) turns into their aiming twins.
constexpr uint32_t kWeaponStateReady = 1;
constexpr uint32_t kWeaponStateReadyAiming = 3;
constexpr uint32_t kWeaponStateFiring = 2;
constexpr uint32_t kWeaponStateReloading = 5;
constexpr uint32_t kWeaponStateFiringAiming = 4;

// One body type with the skins that have it. The row only points at a static array and relies on
// uCount for its length.
struct BodyTypeSkins {
    KX_ClientEntity_Actor::BodyType eType;
    const uint32_t* auSkins;
    uint32_t uCount;
};

// Skin ids as the data keys them: a few skins are known by an id that is not their name's hash.
const uint32_t kSkirmerSkins[] = {Tavik_GetHashID("Zozir_ingame"), Tavik_GetHashID("tolvo_skirmer"),
                                  Tavik_GetHashID("GI_Dodeza"),    Tavik_GetHashID("GI_Dazidi"),
                                  KX_NameID::kGIZoru,              Tavik_GetHashID("GI_Grunt")};
const uint32_t kAthleticMaleSkins[] = {Tavik_GetHashID("Base_Commander_Ingame"), KX_NameID::kRivuSarge,
                                       Tavik_GetHashID("rivu_marine")};
const uint32_t kNormalMaleSkins[] = {KX_NameID::kDovure,
                                     KX_NameID::kRivu,
                                     Tavik_GetHashID("vozizoz_infantry"),
                                     Tavik_GetHashID("Vozizoz_S3_Agent"),
                                     Tavik_GetHashID("Rivu_Shotgun_Skirmer"),
                                     Tavik_GetHashID("rivu_emp"),
                                     Tavik_GetHashID("rivu_sniper"),
                                     Tavik_GetHashID("Rivu_Sailor")};

// Skins of no row have no named body.
const BodyTypeSkins kBodyTypeSkins[] = {
    {KX_ClientEntity_Actor::BODY_TYPE_TOLVO_SKIRMER, kSkirmerSkins, std::size(kSkirmerSkins)},
    {KX_ClientEntity_Actor::BODY_TYPE_ATHLETIC_MALE, kAthleticMaleSkins, std::size(kAthleticMaleSkins)},
    {KX_ClientEntity_Actor::BODY_TYPE_NORMAL_MALE, kNormalMaleSkins, std::size(kNormalMaleSkins)},
};

// Carries the actor's GUID into the cutscene traversal and the two answers back out.
struct CutsceneQuery {
    uint32_t uGuid;
    bool bCameraHeld;
    bool bInKillMove;
};

// Traversal callback. It only ever sets the flags and returns true on every path, so the answers
// of several running cutscenes add up: one may hold the camera while another is the kill move.
bool AskCutscene(uint32_t /*hash*/, Tavik_Cutscene** cutscene, void* user) {
    auto* const query = static_cast<CutsceneQuery*>(user);
    if (cutscene == nullptr || *cutscene == nullptr) {
        return true;
    }
    if ((*cutscene)->ControlsCamera()) {
        query->bCameraHeld = true;
    }
    // The type is compared before the cast, because only a kill move has participants to ask
    // about.
    if ((*cutscene)->GetCutsceneType() == KX_Cutscene_KillMove::kCutsceneType &&
        static_cast<const KX_Cutscene_KillMove*>(*cutscene)->HasParticipant(query->uGuid)) {
        query->bInKillMove = true;
    }
    return true;
}

// Both flags start false, so with no cutscene running the answer is no to both. Each call walks
// the current cutscenes again; ask once and keep the result where both answers are needed.
CutsceneQuery AskCutscenes(uint32_t guid) {
    CutsceneQuery query{guid, false, false};
    Tavik_Cutscene_System::TraverseCurrentCutscenes(&AskCutscene, &query);
    return query;
}

}  // namespace

// ---- Life cycle ---------------------------------------------------------------------------------------------

KX_ClientEntity_Actor::KX_ClientEntity_Actor() : KX_ClientEntity_Actor(kClassification) {}

// The member initialisers already set kFlagInTargetLists, and the last lines here make that true
// by joining both target lists. Keep the two together: LeaveTargetLists trusts the flag alone.
KX_ClientEntity_Actor::KX_ClientEntity_Actor(uint16_t classification) {
    m_usClassification = classification;
    m_fPreviousHealth = GetHealth();
    m_uUseAnim = kUseAnim;
    // Drawn only once an update says the actor is active.
    SetInvisibleFlag(true);
    // Named explicitly to reach the renderable's teleport and pass over this class's own, which
    // would also reset animation state that has no skin behind it yet.
    Tavik_Entity_Renderable::TeleportTo(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3());
    // Null when memory runs out, which is why later uses test the pointer.
    m_pxAttachments = new (std::nothrow) KX_Actor_Attachment_System(GetGuid());
    s_xList.AddToList(this);
    AddToUpdateableList();
    KX_HUD_Radar::s_xRadarList.AddToList(this);
    KX_Weapon::AddToTargetList(this);
    KX_ClientActor_Player::s_xKillMoveTargetList.AddToList(this);
}

KX_ClientEntity_Actor::~KX_ClientEntity_Actor() {
    // A kill move playing this character plays its body: it lets go of it before the body is freed.
    KX_Cutscene_KillMove_HierActor::LetGoOf(this);
    s_xList.Remove(this);
    RemoveFromUpdateableList();
    KX_HUD_Radar::RemoveFromRadarList(this);
    // Does nothing when MakeDead has already taken the actor off these lists, since the flag is
    // then clear.
    LeaveTargetLists();
    // Ended through its handle while the actor still holds it; afterwards nothing would know which
    // line to stop.
    EndDialogue();
    delete m_pxSounds;
    delete m_pxAttachments;
    KX_Weapon::DestroyWeapon(m_pxWeapon);
    delete m_pxAnimation;
}

// The order matters: the skin comes first because it makes the animation, the orientation is built
// before the teleport that takes it, and the pose comes last, when position and skin are both
// settled.
void KX_ClientEntity_Actor::Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin) {
    m_xInitialPosition = position;
    m_fInitialYaw = yaw;
    m_fInitialHealth = health;
    m_bInitialised = true;

    SetSkin(skin);
    // Only the middle angle is filled, so the body starts upright and merely turned by the yaw.
    m_xBodyOrientation = FromEuler(Tavik_Euler_3(0.0f, yaw, 0.0f));
    TeleportTo(position, m_xBodyOrientation);
    UpdateHealth(health, Tavik_Timers::s_fLocalScaledTime);
    // Brought level with the new health, so that the starting value does not stand as a change
    // from what the constructor stored.
    m_fPreviousHealth = health;
    SetupSound();
    if (m_pxAnimation != nullptr) {
        // One pose, without advancing time, so the bones stand where the actor was made.
        m_pxAnimation->Update(position, GetCurrentOrientation(), 0.0f, kRenderInitialPose);
    }
}

// The flag makes this work once: the first call leaves both lists and clears it, and later calls,
// such as the destructor's after a death, fall through.
void KX_ClientEntity_Actor::LeaveTargetLists() {
    if (TestActorFlag(kFlagInTargetLists)) {
        KX_Weapon::RemoveFromTargetList(this);
        KX_ClientActor_Player::s_xKillMoveTargetList.Remove(this);
        SetActorFlag(kFlagInTargetLists, false);
    }
}

// A handle of -1 means no line is playing. It is set back to -1 on the way out, so a second call
// does not destroy the same dialogue twice.
void KX_ClientEntity_Actor::EndDialogue() {
    if (m_iDialogueHandle != -1) {
        KX_Sound_DialogueController::DestroyDialogue(m_iDialogueHandle);
    }
    m_iDialogueHandle = -1;
}

// Touches only the bits given. Clearing 0x00800000 from the initial flags 0x50800000 leaves
// 0x50000000: active and scaled by speed, but out of the target lists.
void KX_ClientEntity_Actor::SetActorFlag(uint32_t flag, bool set) {
    if (set) {
        m_uActorFlags |= flag;
    } else {
        m_uActorFlags &= ~flag;
    }
}

// ---- Skin and animation -----------------------------------------------------------------------------------

uint32_t KX_ClientEntity_Actor::Platform_GetSkinToUse(uint32_t skin) { return skin; }

// Reads m_uSkinInUse, so SetSkin must store the skin before calling it. The result may be null.
void KX_ClientEntity_Actor::AllocateAnimation() {
    m_pxAnimation = new (std::nothrow) KX_Animation_Posable(m_uSkinInUse);
}

// The index is kept even without an animation, because SetSkin hands it to the one it makes later.
void KX_ClientEntity_Actor::SetSkinTexture(int32_t textureIndex) {
    m_iSkinTexture = textureIndex;
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->SetSkinTexture(textureIndex);
    }
}

// Serves both the first skin and a change of skin. An animation already held is kept and given the
// new skin; otherwise one is made and told its owner and texture.
void KX_ClientEntity_Actor::SetSkin(uint32_t skin) {
    // A speaker's lines load with the first character that wears its skin.
    KX_Sound_DialogueController::LoadDialogue(skin);
    // The skin asked for and the skin in use are stored apart, so that Update can see when they
    // differ and ask again.
    m_uRequestedSkin = skin;
    m_uSkinInUse = Platform_GetSkinToUse(skin);
    if (m_pxAnimation != nullptr) {
        m_pxAnimation->SetSkin(m_uSkinInUse);
        if (m_pxAttachments != nullptr) {
            // The attachments were fitted to the previous skin's body, so they are fitted again
            // once it has changed.
            m_pxAttachments->ReattachAll();
        }
    } else {
        AllocateAnimation();
        if (m_pxAnimation != nullptr) {
            m_pxAnimation->m_uOwnerGUID = GetGuid();
            m_pxAnimation->SetSkinTexture(m_iSkinTexture);
        }
    }
    // Looked up only while no table is held: a later skin keeps the first table found, whereas a
    // failed lookup is tried again at the next SetSkin.
    if (m_pxAnimTable == nullptr) {
        m_pxAnimTable = Tavik_AnimTable_System::s_xHandler.GetDataByHash(m_uSkinInUse);
        if (m_pxAnimTable != nullptr) {
            // The false selects the overload whose third argument is a blend switch: the current
            // animation loops from time 0 without blending.
            SetPrimaryAnim(m_uPrimaryAnim, true, false, 0.0f);
        }
    }
    SetUseVolumeExtents();
}

bool KX_ClientEntity_Actor::IsInAimingAnimState() const {
    return m_uAnimState == 2 || m_uAnimState == 4 || m_uAnimState == 5;
}

// Walks the current cutscenes on each call; it is not a stored state.
bool KX_ClientEntity_Actor::IsTakingPartInKillMove() const { return AskCutscenes(GetGuid()).bInKillMove; }

Tavik_Vector_3 KX_ClientEntity_Actor::GetCurrentPosition() const {
    return Tavik_Entity_Renderable::GetCurrentPosition();
}

// Moves the entity and then resets the animation state. It does not itself write
// m_xBodyOrientation, the orientation the body is drawn with, which Initialise sets beforehand.
void KX_ClientEntity_Actor::TeleportTo(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    Tavik_Entity_Renderable::TeleportTo(position, orientation);
    ResetAllAnimState();
    // Still null during a first Initialise, which sets up the sounds after the teleport.
    if (m_pxSounds != nullptr) {
        m_pxSounds->SetPosition(position);
    }
}

// ---- Frame --------------------------------------------------------------------------------------------------

void KX_ClientEntity_Actor::Update() {
    Tavik_Entity::Update();

    if (UseClientSideDynamics()) {
        UpdateClientSideDynamics();
    }

    // An operator's pose and sounds belong to the object it operates.
    if (m_uTakeFocusObject != kGuidNone) {
        // If the object is not found on this client, the actor goes on with its own update below.
        // If it is found, the return skips everything else, including the retry of the skin and
        // the use volume.
        if (Tavik_Entity_Client* const focus = Tavik_Entity_Client::s_xList.FindObject(m_uTakeFocusObject)) {
            focus->Update();
            return;
        }
    }

    // Comes before the visibility test, so the sounds and a spoken line go on following a hidden
    // actor.
    UpdateClientSounds();

    if (!IsInvisible()) {
        if (m_pxWeapon != nullptr) {
            // The weapon is moved to the actor before its own update, so that it works from this
            // frame's place and not the last one's.
            UpdateWeaponPosAndOri();
            m_pxWeapon->Update();
        }
        // Asked once and used for both decisions below, which saves a second walk over the
        // cutscenes.
        const CutsceneQuery cutscenes = AskCutscenes(GetGuid());
        // A kill move plays this body itself, so the actor's own animation must keep off it. A
        // cutscene that merely holds the camera lets the animation run and silences only the
        // sounds from its flags.
        if (!cutscenes.bInKillMove) {
            UpdateAnimation();
            if (!cutscenes.bCameraHeld) {
                UpdateAnimFlagSounds();
            }
        }
        if (TestActorFlag(kFlagScaleAnimBySpeed) && m_pxAnimation != nullptr) {
            Tavik_Vector_3 velocity;
            GetCurrentVelocity(velocity);
            m_pxAnimation->SetAnimDurationBySpeed(velocity.Length(), 0);
        }
        // Copied after the animation and its sounds have run, so that until here the previous
        // flags are still the last frame's. Copying earlier would make the two sets equal and hide
        // a flag that has just changed.
        m_xPreviousAnimFlags = m_xAnimFlags;
        if (m_pxAttachments != nullptr) {
            m_pxAttachments->Update();
        }
    }

    // A skin the console could not load yet is asked for again once it can be.
    if (m_uRequestedSkin != m_uSkinInUse && Platform_GetSkinToUse(m_uRequestedSkin) == m_uRequestedSkin) {
        SetSkin(m_uRequestedSkin);
    }

    if (ActivateUsable()) {
        m_uUsableFlags |= USABLE_FLAG_ENABLED;
        const Tavik_Vector_3 centre = GetUseVolumeCentrePos();
        const Tavik_Bounding_Box& extents = m_xUseVolumeExtents;
        // The extents are relative to the centre and are shifted afresh each frame, as the actor
        // may have moved: a minX of -1 with the centre at x 10 gives 9.
        m_xUseVolume.Set(Tavik_Bounding_Box(extents.minX + centre.x, extents.maxX + centre.x, extents.minY + centre.y,
                                            extents.maxY + centre.y, extents.minZ + centre.z, extents.maxZ + centre.z),
                         Tavik_Quat());
    } else {
        m_uUsableFlags &= ~USABLE_FLAG_ENABLED;
    }
}

// The body is allocated on the first call that needs it. When none can be had the method returns,
// and the next frame tries again.
void KX_ClientEntity_Actor::UpdateClientSideDynamics() {
    if (m_pxClientBody == nullptr) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        if (m_pxClientBody == nullptr) {
            return;
        }
        // Starts switched off; the flag is decided for the actor's real state further down in this
        // same call.
        m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
    Tavik_Vector_3 velocity;
    GetCurrentVelocity(velocity);
    m_pxClientBody->SetLinVelocity(velocity);
    const Tavik_Collision_Object* const box =
        KX_BoundingBox_System::GetDynamicBoundingBox(GetClientSideDynamicsBBIndex(), 0, kGuidNone);
    m_pxClientBody->SetCollisionObject(box);
    // Set from the present state on each call, so the body switches off when the actor dies or
    // goes inactive and on again if it comes back.
    m_pxClientBody->SetFlagsTo(Tavik_Dynamic_Object::FLAG_INACTIVE, IsDead() || !IsActive());
    // Lifted a hair so that the floor the actor stands on does not count as touching it.
    Tavik_Vector_3 raised = GetCurrentPosition();
    // Up is towards negative y, so subtracting raises the position: 2.00 becomes 1.99.
    raised.y -= kClientDynamicsLift;
    // Where the box does not fit, the body stays at the last position that was accepted instead of
    // being pushed into something.
    if (box != nullptr && Tavik_Dynamics_System::CanPlaceDynamicObjectAt(m_pxClientBody, raised, *box)) {
        m_pxClientBody->SetPosition(raised);
    }
}

void KX_ClientEntity_Actor::UpdateClientSounds() {
    if (m_pxSounds != nullptr) {
        Tavik_Vector_3 velocity;
        GetCurrentVelocity(velocity);
        m_pxSounds->Update(GetCurrentPosition(), velocity);
    }
    // Death cuts the line short. EndDialogue leaves the handle at -1, so the block below is then
    // skipped.
    if (m_iDialogueHandle != -1 && IsActorDead()) {
        EndDialogue();
    }
    // The line follows the actor; once it has ended the handle is let go, which frees the speaker's
    // memory for its next line.
    if (m_iDialogueHandle != -1) {
        // The position goes first, because the next call may let the handle go.
        Tavik_Sound_DialogueController::UpdateDialoguePosition(m_iDialogueHandle, GetCurrentPosition());
        Tavik_Sound_DialogueController::UpdateDialogueHandle(m_iDialogueHandle);
    }
}

// Only fills an empty slot, so a set that a species has already installed stays in place and
// calling this again makes no second one.
void KX_ClientEntity_Actor::SetupSound() {
    if (m_pxSounds == nullptr) {
        m_pxSounds = new (std::nothrow) KX_ClientActor_Sounds(KX_ClientActor_Sounds::kDefaultSlotCount);
    }
}

void KX_ClientEntity_Actor::ResetSFX(bool keep) {
    if (!keep) {
        StopFireEffect();
    }
}

void KX_ClientEntity_Actor::StopFireEffect() {
    if (m_uFireEffect == 0) {
        return;
    }
    // The flames die out by themselves once stopped.
    if (Tavik_PFX_Entity_Fire* const fire =
            dynamic_cast<Tavik_PFX_Entity_Fire*>(Tavik_PFX_System::s_xHandler.GetAnyEffect(m_uFireEffect))) {
        // The handle may no longer lead to a fire effect. The cast then gives null and there is
        // nothing to stop.
        fire->SetStop();
    }
    // Forgotten whether or not the fire was found, so the next call returns at once.
    m_uFireEffect = 0;
}

void KX_ClientEntity_Actor::StopAllClientActorSounds() {
    for (Tavik_Hashed_List_It<KX_ClientEntity_Actor> it(s_xList, false); !it.Done(); it.Next(false)) {
        KX_ClientEntity_Actor* const actor = it.GetCurrent();
        if (actor->m_pxSounds != nullptr) {
            actor->m_pxSounds->StopAllSounds();
        }
        // Ended through each actor and not just silenced, so that no actor keeps the handle of a
        // line that is gone.
        actor->EndDialogue();
    }
}

// ---- Death --------------------------------------------------------------------------------------------------

void KX_ClientEntity_Actor::MakeDead() {
    if (ShouldBeInvisibleWhenDead()) {
        SetInvisibleFlag(true);
    }
    if (m_pxSounds != nullptr) {
        m_pxSounds->StopAllSounds();
    }
    EndDialogue();
    // Reset but not destroyed: the actor still owns the weapon, which goes with SetCurrentWeapon
    // or the destructor.
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->Reset();
    }
    // From here on neither auto-aim nor the kill moves can pick the body as a target.
    LeaveTargetLists();
    Tavik_ClientEntity_PhysicalObject::MakeDead();
}

// ---- Drawing and line of sight --------------------------------------------------------------------------

bool KX_ClientEntity_Actor::ShouldBeInvisibleDueToCutscene() const {
    // The shared static is overwritten by whichever actor asks last, so a caller that wants the
    // answer for one actor should use the returned value.
    const CutsceneQuery query = AskCutscenes(GetGuid());
    s_bShouldBeInvisible = query.bCameraHeld || query.bInKillMove;
    return s_bShouldBeInvisible;
}

void KX_ClientEntity_Actor::Render() {
    // The cheap test of the actor's own flags comes first, so a hidden actor costs no walk over
    // the cutscenes.
    if (!IsInvisible() && !ShouldBeInvisibleDueToCutscene() && m_pxAnimation != nullptr) {
        // The renderable's state bit 0x80 passes to the pose as render flag 0x20000000 (skip the module
        // visibility test), as the local player's drawing does.
        uint32_t renderFlags = (GetStateFlags() & 0x80) != 0 ? kRenderPhysicalFlag : 0;
        // The body the current camera follows (the entity it looks past) is marked for the renderer.
        if (Tavik_Camera::s_pxCurrentCamera != nullptr &&
            Tavik_Camera::s_pxCurrentCamera->m_uEntityToIgnore == GetGuid()) {
            renderFlags |= kRenderCameraTarget;
        }
        // Pose for this frame's game time step, then draw.
        m_pxAnimation->Update(GetCurrentPosition(), m_xBodyOrientation, -1.0f, renderFlags);
        if (m_pxWeapon != nullptr) {
            m_pxWeapon->Render();
        }
    }
    // Runs even when the actor's own body was not drawn.
    Tavik_ClientEntity_PhysicalObject::Render();
}

void KX_ClientEntity_Actor::RenderShadow() {
    if (!IsInvisible() && !ShouldBeInvisibleDueToCutscene() && m_pxAnimation != nullptr) {
        m_pxAnimation->RenderShadow(GetCurrentPosition(), m_xBodyOrientation, 0);
    }
    Tavik_ClientEntity_PhysicalObject::RenderShadow();
}

// Goes through the virtual Render, so a species that overrides Render is drawn its own way here
// too.
void KX_ClientEntity_Actor::RenderLate() { Render(); }

// Copies the predefined box and at most shifts it. It is not turned with the body, so it stays
// aligned with the axes whichever way the actor faces.
void KX_ClientEntity_Actor::GetBB(Tavik_Bounding_Box& box, bool world) const {
    box = KX_BoundingBox_System::GetPredefinedDynamicExtents(kCharacterBox)->GetBoundingBox();
    if (world) {
        box.Translate(GetCurrentPosition());
    }
}

// Works in two steps: the box rejects most rays cheaply, and only a ray that enters it is tried
// against the posed skeleton. A coarse test stops at the box and takes that as the hit.
bool KX_ClientEntity_Actor::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (IsInvisible()) {
        return false;
    }
    const bool boxOnly = (input->m_uOptions & Tavik_LOS_InputData::OPTION_COARSE) != 0;
    Tavik_Bounding_Box box;
    GetBB(box, true);
    if (!boxOnly) {
        // The skeleton's limbs reach past the standing box (arms out, weapons raised).
        box.minX -= kLOSBoxWidening;
        box.maxX += kLOSBoxWidening;
        box.minZ -= kLOSBoxWidening;
        box.maxZ += kLOSBoxWidening;
    }
    // The output comes in holding the nearest hit so far and must have been set up by the caller.
    // With a hit already at 5, a box entered at 6 is refused before the skeleton is tried.
    float distance = 0.0f;
    if (!Tavik_Maths::RayIntersectsBoundingBox(input->m_xOrigin, input->m_xDirection, box, &distance, nullptr, nullptr,
                                               nullptr) ||
        distance >= output->m_fDistance) {
        return false;
    }
    if (boxOnly) {
        // The box answer has no surface detail, so material and polygon flags are zeroed, while
        // the normal is left as it was.
        output->m_uEntityGUID = GetGuid();
        output->m_fDistance = distance;
        output->m_sMaterial = 0;
        output->m_uPolyFlags = 0;
        return true;
    }
    if (m_pxAnimation == nullptr ||
        !m_pxAnimation->LOSTest(GetCurrentPosition(), m_xBodyOrientation, input, output)) {
        return false;
    }
    // Added only after the skeleton was hit, so a miss leaves the GUID of the earlier nearest hit
    // standing.
    output->m_uEntityGUID = GetGuid();
    return true;
}

// ---- Weapon -------------------------------------------------------------------------------------------------

void KX_ClientEntity_Actor::SetCurrentWeapon(uint32_t weaponId) {
    if (weaponId == 0) {
        KX_Weapon::DestroyWeapon(m_pxWeapon);
        m_pxWeapon = nullptr;
        return;
    }
    if (m_pxWeapon != nullptr) {
        // Asking again for the weapon already held returns early, so the object and its state are
        // kept; any different one is destroyed before its successor is made.
        if (!KX_Weapon::IsDifferentWeapon(m_pxWeapon->GetType(), weaponId)) {
            return;
        }
        KX_Weapon::DestroyWeapon(m_pxWeapon);
        m_pxWeapon = nullptr;
    }
    m_pxWeapon = KX_Weapon::CreateClientWeapon(weaponId, GetGuid());
}

uint32_t KX_ClientEntity_Actor::GetWeaponState(bool /*current*/) const {
    if (m_pxWeapon == nullptr) {
        return 0;
    }
    const uint32_t state = m_pxWeapon->GetState();
    if (m_xAnimFlags.CheckFlag(kAnimFlagWeaponAim)) {
        if (state == kWeaponStateReady) {
            return kWeaponStateReadyAiming;
        }
        if (state == kWeaponStateFiring || state == kWeaponStateReloading) {
            return kWeaponStateFiringAiming;
        }
    }
    // States not matched above pass through unchanged even while aiming, so a weapon that already
    // reports 3 or 4 keeps it.
    return state;
}

uint32_t KX_ClientEntity_Actor::GetWeaponMarkerID() const {
    // Hashed once, on the first call, and shared by all actors after that.
    static const uint32_t s_uHandRight = Tavik_GetHashID("hand_right");
    return s_uHandRight;
}

// The base puts the weapon at the actor's own position and orientation; it does not look up the
// marker that GetWeaponMarkerID names.
void KX_ClientEntity_Actor::UpdateWeaponPosAndOri() {
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->SetPositionAndOrientation(GetCurrentPosition(), GetCurrentOrientation());
    }
}

// ---- Body types ---------------------------------------------------------------------------------------------

KX_ClientEntity_Actor::BodyType KX_ClientEntity_Actor::GetBodyType(uint32_t skinHash) {
    for (const BodyTypeSkins& row : kBodyTypeSkins) {
        for (uint32_t skin = 0; skin < row.uCount; ++skin) {
            if (row.auSkins[skin] == skinHash) {
                return row.eType;
            }
        }
    }
    return BODY_TYPE_NONE;
}

const char* KX_ClientEntity_Actor::GetBodyTypeNameForSkin(uint32_t skinHash) {
    // A skin in no row gives BODY_TYPE_NONE, which reads the null at entry 0, so callers must be
    // ready for null.
    return szBODYTYPE_NAMES[GetBodyType(skinHash)];
}

// ---- Bullet wounds ------------------------------------------------------------------------------------------

void KX_ClientEntity_Actor::MakeBulletWounds(const Tavik_Vector_3& hitPosition, const Tavik_Vector_3& direction,
                                             const Tavik_LOS_OutputData& output, bool exitAtEntryOnMiss) {
    if (output.m_iSubPart != -1) {
        // An attachment (the helmet or the bag) took it: no wound.
        MakeWoundEffect(kEffectGearHit, hitPosition, direction, output.m_xNormal);
        return;
    }
    MakeWoundEffect(kEffectEntryWound, hitPosition, direction, output.m_xNormal);

    // The exit: back along the shot from beyond the body, against this body alone. A probe that misses
    // keeps its distance at the full length, which is the entry point.
    const Tavik_Vector_3 start = hitPosition + direction * kExitWoundSearch;
    Tavik_LOS_InputData probe;
    // Starts 2.5 beyond the entry and looks back the same length, so the first surface it meets is
    // the far side of the body. The direction must have unit length for the distances to add up.
    probe.Initialise(start, direction * -1.0f, Tavik_LOS_InputData::NO_GUID, kExitWoundSearch);
    Tavik_LOS_OutputData probeResult;
    probeResult.Reset(kExitWoundSearch);
    const bool hit =
        m_pxAnimation != nullptr && m_pxAnimation->LOSTest(GetCurrentPosition(), m_xBodyOrientation, &probe, &probeResult);
    // Leaving here skips the blood as well, since that is looked for from the exit point.
    if (!hit && !exitAtEntryOnMiss) {
        return;
    }
    // If the backward probe meets the body after 2.1, the exit lies 2.5 - 2.1 = 0.4 past the
    // entry. After a miss the distance is still 2.5, which gives the entry itself.
    const Tavik_Vector_3 exitPoint = start - direction * probeResult.m_fDistance;
    MakeWoundEffect(kEffectExitWound, exitPoint, direction * -1.0f, probeResult.m_xNormal);

    // The setting and the cheat hold back only the blood on the wall; the wound effects above have
    // already been made.
    if (!KX_Settings::s_bBloodEnabled || KX_CheatSystem::s_abCheatStatus[kCheatNoBlood]) {
        return;
    }
    Tavik_LOS_InputData wallProbe;
    wallProbe.Initialise(exitPoint, direction, GetGuid(), kBloodReach);
    const Tavik_LOS_OutputData* const wall = Tavik_LOS::TestAgainstEnvironment(wallProbe);
    // The wall must lie within 1.5 behind the exit. One at 1.0 takes the decal exactly 1.0 further
    // along the shot.
    if (wall != nullptr && wall->m_bHitEnvironment && wall->m_fDistance <= kBloodReach) {
        AddBloodDecal(exitPoint + direction * wall->m_fDistance, wall->m_xNormal);
    }
}

void KX_ClientEntity_Actor::MakeWoundEffect(uint32_t effect, const Tavik_Vector_3& position,
                                            const Tavik_Vector_3& direction, const Tavik_Vector_3& normal) {
    MakeImpactEffectInternal(effect, position, direction, normal, true);
}

void KX_ClientEntity_Actor::AddBloodDecal(const Tavik_Vector_3& position, const Tavik_Vector_3& normal) {
    Tavik_Decal_System::AddDecal(position, normal, kBloodDecal, 1.0f, 0.0f);
}

// ---- The hologram's sounds ----------------------------------------------------------------------------------

void KX_ClientEntity_Actor::UpdateHologramHum(int32_t& soundHandle, const Tavik_Vector_3& position, bool crackle) {
    // Heard at the sound system's default distances.
    constexpr float kDefaultRadius = -1.0f;
    // A handle of -1 means no hum is playing yet. The caller keeps the handle between frames, and
    // passing a fresh -1 each time would start another loop on every call.
    if (soundHandle == -1) {
        soundHandle = Tavik_Sound_System::PlayLoopingSound(kSoundHum, &position, kDefaultRadius, kDefaultRadius);
    } else {
        Tavik_Sound_System::SetSoundPosition(soundHandle, position, Tavik_Sound_System::s_b3dSoundEQDefault);
    }
    float scale = 1.0f;
    // The flicker test stands first, so it is asked even when crackles are not wanted. The scale
    // it fills in is not used here.
    if (KX_Special_Skin_Renderer::ShouldFlickerThisFrame(scale) && crackle) {
        // After the shift the remainder by 3 is 0, 1 or 2, which picks sound 1905, 1906 or 1907: a
        // value of 7 leaves 1 and plays 1906.
        const uint32_t value = Tavik_Random::s_xSharedGenerator.Step() >> 1;
        Tavik_Sound_System::PlayOneShotSound(kSoundFirstCrackle + value % kNumCrackles, &position, kDefaultRadius,
                                             kDefaultRadius, 1.0f, 1.0f);
    }
}
