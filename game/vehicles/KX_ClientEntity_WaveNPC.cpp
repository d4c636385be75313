/*
 * Runs the client half of a wave NPC: Create picks the subclass by the kind in an update message,
 * and later messages move the NPC between its states. Render does the per-frame work before it
 * draws, so sounds, weapon and state timer advance with the drawing. States are entered through
 * ChangeStateTo, and m_eState then decides what is drawn, hit, aimed at and shown on the radar. A
 * death either fades the model out in StateDead or hands the body to a ragdoll. Ragdoll and muzzle
 * flash are kept as ids and looked up at each use, because either may be gone by then.
 */
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_ClientEntity_Ragdoll.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/fx/Tavik_PFX_Effect.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_ClientActor_Human.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/core/KX_Connection.h"
#include "game/entities/KX_ClientEntity_Ragdoll.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_AttackVirud.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_DuzarerRiderDismounted.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_FlakCannon.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_HeavyArmouredRivu.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_SandR.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_SunLegion.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_TraitorGeneralVirud.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC_ZovadazMan.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/vehicles/KX_Msg_WaveNPC_Dead.h"
#include "game/vehicles/KX_Msg_WaveNPC_Ragdoll.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ClientEntity_WaveNPC> KX_ClientEntity_WaveNPC::s_xWaveNPCClientList(1);

namespace {

// The death sound of a wave NPC is chosen as for a rifle shot to the body.
constexpr KX_WEAPON_ID kDeathSoundWeapon = KX_WEAPON_DODEZA;
// Hurt and death sounds at the sound set's own radius.
constexpr float kDefaultRadius = -1.0f;
// Footsteps sound only while the model stands this close above the ground.
constexpr float kFootstepGroundDistance = 0.15f;
// The starting value for the ground distance: if the animation finds no ground and leaves it
// untouched, it is far above the footstep limit and the NPC counts as off the ground.
constexpr float kNoGround = 1.0e30f;
// The log's game-flow channel, where the server half reports its NPCs too.
constexpr uint32_t kMadeLogFlags = 2;
// Without its muzzle marker the gun fires from 3.0 above the origin (y points down).
constexpr float kMuzzleFallbackHeight = 3.0f;
constexpr float kAutoTargetHeight = 1.0f;
// The hit boxes around the compass point: the large cube for big NPCs, else a standing man.
constexpr float kLargeBoxHalfSide = 2.75f;
// Given as low and high for x, y and z. As y points down, the box reaches 1.3 above the compass
// point and 0.7 below it, 2.0 tall in all.
constexpr Tavik_Bounding_Box kManBox(-0.4f, 0.4f, -1.3f, 0.7f, -0.4f, 0.4f);
// The impact effect's decal type and flags.
constexpr int32_t kImpactDecalType = 4;
constexpr int32_t kImpactFlags = 15;

// Takes -1 as "no ragdoll". Null can also mean that the ragdoll has gone while its id was still
// held, so callers test the result.
Tavik_ClientEntity_Ragdoll* FindRagdoll(int32_t ragdollId) {
    return ragdollId == -1 ? nullptr : Tavik_ClientEntity_Ragdoll::FindRagdollEntity(ragdollId);
}

Tavik_PFX_Entity_Effect* FindEffect(uint32_t id) {
    return id != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(id) : nullptr;
}

}  // namespace

// Joins three lists that hold the bare pointer, so the destructor has to leave each of them. No
// sound set is made here; Create does that once the object is complete.
KX_ClientEntity_WaveNPC::KX_ClientEntity_WaveNPC(const KX_Msg_WaveNPC_ClientUpdateStandard& update)
    : Tavik_ClientEntity_ServerCutsceneActorHierarchy(update.m_uCutsceneHash, update.m_sSkinIndex,
                                                      update.m_sAnimationIndex, update.m_iAnimationMode,
                                                      update.m_fAnimationStart, update.m_uFlags, 0, false),
      m_iKind(update.m_iKind) {
    s_xWaveNPCClientList.AddToList(this);
    KX_HUD_Radar::s_xRadarList.AddToList(this);
    KX_Weapon::AddToTargetList(this);
}

KX_ClientEntity_WaveNPC::~KX_ClientEntity_WaveNPC() {
    // The ragdoll is an entity of its own and would outlast the NPC if it were not marked
    // destroyed here.
    ReleaseRagdoll();
    delete m_pxSoundSet;
    m_pxSoundSet = nullptr;
    KX_Weapon::DestroyWeapon(m_pxClientWeapon);
    m_pxClientWeapon = nullptr;
    // The flash belongs to the effect system, so it is marked dead there and not deleted.
    if (Tavik_PFX_Entity_Effect* const flash = FindEffect(m_uMuzzleEffect)) {
        flash->m_uState = Tavik_PFX_Effect::STATE_DEAD;
    }
    s_xWaveNPCClientList.Remove(this);
    KX_HUD_Radar::RemoveFromRadarList(this);
    KX_Weapon::RemoveFromTargetList(this);
    // The hittable base leaves its own list.
}

KX_ClientEntity_WaveNPC* KX_ClientEntity_WaveNPC::Create(const KX_Msg_WaveNPC_ClientUpdateStandard* update) {
    if (update == nullptr) {
        return nullptr;
    }
    // Stays null for an unknown kind and also when the allocation fails, so the set-up after the
    // switch runs just for an NPC that was really made.
    KX_ClientEntity_WaveNPC* npc = nullptr;
    // Each kind has its class; kind 4 and numbers that name no kind make nothing.
    switch (update->m_iKind) {
        case kKindSandR:
            npc = new (std::nothrow) KX_ClientEntity_WaveNPC_SandR(*update);
            break;
        case kKindZovadazMan:
            npc = new (std::nothrow) KX_ClientEntity_WaveNPC_ZovadazMan(*update);
            break;
        case kKindSunLegion:
            npc = new (std::nothrow) KX_ClientEntity_WaveNPC_SunLegion(*update);
            break;
        case kKindDuzarerRiderDismounted:
            npc = new (std::nothrow) KX_ClientEntity_WaveNPC_DuzarerRiderDismounted(*update);
            break;
        case kKindFlakCannon:
            npc = new (std::nothrow) KX_ClientEntity_WaveNPC_FlakCannon(*update);
            break;
        case kKindHeavyArmouredRivu:
            npc = new (std::nothrow) KX_ClientEntity_WaveNPC_HeavyArmouredRivu(*update);
            break;
        case kKindAttackVirud:
            npc = new (std::nothrow) KX_ClientEntity_WaveNPC_AttackVirud(*update);
            break;
        case kKindTraitorGeneralVirud:
            npc = new (std::nothrow) KX_ClientEntity_WaveNPC_TraitorGeneralVirud(*update);
            break;
        default:
            break;
    }
    if (npc != nullptr) {
        npc->SetupSound();
        // The server half names itself as it is made; this is its twin's line.
        KX_Connection::Log(kMadeLogFlags, u"Wave NPC %u (%s) is made on the client", npc->GetGuid(),
                           KX_ServerEntity_WaveNPC::GetKindName(npc->GetKind()));
    }
    return npc;
}

KX_ClientEntity_WaveNPC* KX_ClientEntity_WaveNPC::FindEntity(uint32_t guid) {
    return s_xWaveNPCClientList.FindObject(guid);
}

// ---- Drawing and the per-frame work --------------------------------------------------------------------------

void KX_ClientEntity_WaveNPC::Render() {
    // Comes before the drawing test, so timers and the check for a vanished server half also run
    // in states that draw nothing. A change of state made in here already counts for this frame's
    // drawing.
    ClientPerFrameUpdate();
    // While a ragdoll is held it stands in for the model. If none could be made, the id is still
    // -1 and the NPC's own model goes on being drawn.
    if (m_eState != KX_CLIENTNPC_STATE_FINISHED && m_iRagdollId == -1) {
        Tavik_ClientEntity_ServerCutsceneActorHierarchy::Render();
    }
}

void KX_ClientEntity_WaveNPC::Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
    Tavik_ClientEntity_ServerCutsceneActorHierarchy::Render(position, orientation);
    if (m_pxClientWeapon != nullptr) {
        m_pxClientWeapon->Render();
    }
    // Moved after the model has been drawn, so the flash keeps to the muzzle as the NPC moves or
    // turns.
    if (Tavik_PFX_Entity_Effect* const flash = FindEffect(m_uMuzzleEffect)) {
        Tavik_Vector_3 muzzlePosition;
        Tavik_Matrix_3x3 muzzleOrientation;
        GetMuzzlePositionAndOrientation(muzzlePosition, muzzleOrientation);
        flash->SetPosition(muzzlePosition, muzzleOrientation, false);
    }
}

// Works in two steps: sounds and weapon first, for an NPC in its default or hit state, then the
// work of the current state. The ragdoll state has no case in the switch, so nothing here ends it.
void KX_ClientEntity_WaveNPC::ClientPerFrameUpdate() {
    if (m_eState == KX_CLIENTNPC_STATE_DEFAULT || m_eState == KX_CLIENTNPC_STATE_HIT) {
        if (m_pxSoundSet != nullptr) {
            // Stays zero without an animation, so the sound set is then updated as for an NPC
            // standing still.
            Tavik_Vector_3 velocity(0.0f, 0.0f, 0.0f);
            if (Tavik_Animation* const animation = GetAnimation()) {
                animation->GetVelocity(&velocity);
            }
            m_pxSoundSet->Update(GetCurrentPosition(), velocity);
        }
        // Must precede the weapon's own Update, which otherwise would work from the place the
        // weapon had in the last frame.
        UpdateWeaponAnims();
        if (m_pxClientWeapon != nullptr) {
            m_pxClientWeapon->Update();
        }
    }
    switch (m_eState) {
        case KX_CLIENTNPC_STATE_DEFAULT:
            StateDefault();
            break;
        case KX_CLIENTNPC_STATE_HIT:
            // Footsteps pause during a hit, as they are played from StateDefault, which runs again
            // from the frame after this timer ends.
            m_fStateTimer -= Tavik_Timers::s_fGameTime;
            if (m_fStateTimer <= 0.0f) {
                ChangeStateTo(KX_CLIENTNPC_STATE_DEFAULT);
            }
            break;
        case KX_CLIENTNPC_STATE_DEAD:
            StateDead();
            break;
        case KX_CLIENTNPC_STATE_FINISHED:
        case KX_CLIENTNPC_STATE_DEACTIVATED:
            // A dead NPC deactivated during its dead time stops here: without this it would outlive its
            // server half (which leaves without a destroy message) and stay drawn for ever.
            if (Tavik_Entity_Server::s_xList.FindObject(GetGuid()) == nullptr) {
                SetAsDestroyed();
            }
            break;
        default:
            break;
    }
}

// Plays the sounds that the animation flags of the last frame call for, and needs both an
// animation and a sound set to do so.
void KX_ClientEntity_WaveNPC::StateDefault() {
    Tavik_Animation* const animation = GetAnimation();
    if (animation == nullptr || m_pxSoundSet == nullptr) {
        return;
    }
    float groundOffset = kNoGround;
    animation->GetGroundYPosition(&groundOffset, 0.0f);
    // The last argument tells whether the feet are near enough to the ground: an offset of 0.1
    // passes, while exactly 0.15 does not.
    m_pxSoundSet->PlaySoundsForAnimFlags(static_cast<int>(animation->GetFlagsForAllAnimsLastFrame(true)),
                                         static_cast<short>(animation->GetGroundMaterialID()),
                                         groundOffset < kFootstepGroundDistance);
}

// Counts down the dead time that the death message put in the timer, fades the model over the last
// part of it and then finishes the NPC.
void KX_ClientEntity_WaveNPC::StateDead() {
    m_fStateTimer -= Tavik_Timers::s_fGameTime;
    Tavik_Animation* const animation = GetAnimation();
    if (m_fStateTimer <= 0.0f) {
        if (animation != nullptr) {
            // Full alpha does not show as a flicker: the change to the finished state follows at
            // once, and Render then skips the model in this same frame.
            animation->SetAlpha(1.0f, false);
        }
        ChangeStateTo(KX_CLIENTNPC_STATE_FINISHED);
        return;
    }
    const float fadeTime = GetDeadFadeTime();
    // The timer is above 0 here, so passing this test also means that the fade time is above 0 and
    // the division holds. With a fade time of 2.0 and 0.5 left, alpha is 0.25; before the last 2.0
    // the model is left as it is.
    if (m_fStateTimer < fadeTime && animation != nullptr) {
        animation->SetAlpha(m_fStateTimer / fadeTime, false);
    }
}

// Carries the weapon to its attachment marker on the model. If the marker is not found, the weapon
// keeps the place it had.
void KX_ClientEntity_WaveNPC::UpdateWeaponAnims() {
    if (m_pxClientWeapon == nullptr) {
        return;
    }
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (GetMarkerPosAndOri(m_pxClientWeapon->GetAttachmentMarker(), &position, &orientation)) {
        m_pxClientWeapon->SetPositionAndOrientation(position, orientation);
    }
}

// Does the work of entering a state, then stores it. Entering the same state again is not filtered
// out, so a second hit during the first restarts the timer and plays the hurt sound once more. The
// dead state's timer is not set here: the caller must do it.
void KX_ClientEntity_WaveNPC::ChangeStateTo(KX_ClientNPC_State state) {
    switch (state) {
        case KX_CLIENTNPC_STATE_FINISHED:
            ReleaseRagdoll();
            break;
        case KX_CLIENTNPC_STATE_HIT:
            m_fStateTimer = kHitTime;
            if (m_pxSoundSet != nullptr) {
                m_pxSoundSet->PlayHurtSound(kDefaultRadius);
            }
            break;
        case KX_CLIENTNPC_STATE_RAGDOLL:
        case KX_CLIENTNPC_STATE_DEAD:
            KX_Connection::Log(kMadeLogFlags, state == KX_CLIENTNPC_STATE_RAGDOLL
                                                  ? u"Wave NPC %u (%s) falls as a ragdoll on the client"
                                                  : u"Wave NPC %u (%s) plays its death on the client",
                               GetGuid(), KX_ServerEntity_WaveNPC::GetKindName(m_iKind));
            if (m_pxSoundSet != nullptr) {
                m_pxSoundSet->PlayDeathSound(kDeathSoundWeapon, false, kDefaultRadius);
            }
            break;
        default:
            break;
    }
    m_eState = state;
    // The weapon is updated each frame in the default and hit states alone, so on entering another
    // state it is reset here and not left in the middle of what it was doing.
    if (state != KX_CLIENTNPC_STATE_DEFAULT && state != KX_CLIENTNPC_STATE_HIT && m_pxClientWeapon != nullptr) {
        m_pxClientWeapon->Reset();
    }
}

// May be called repeatedly: the id is cleared on the first call, whether or not the ragdoll still
// exists, so finishing the NPC and later destroying it do not release it twice.
void KX_ClientEntity_WaveNPC::ReleaseRagdoll() {
    if (m_iRagdollId == -1) {
        return;
    }
    Tavik_ClientEntity_Ragdoll* const ragdoll = FindRagdoll(m_iRagdollId);
    m_iRagdollId = -1;
    if (ragdoll != nullptr) {
        ragdoll->SetAsDestroyed();
    }
}

void KX_ClientEntity_WaveNPC::SetupSound() {
    // Frees an earlier set, so a second call does not leak. If memory runs out the pointer becomes
    // null, which the users of the sound set test for.
    delete m_pxSoundSet;
    m_pxSoundSet = new (std::nothrow) KX_ClientActor_Sounds(kSoundSlots);
}

// ---- Messages --------------------------------------------------------------------------------------------------

bool KX_ClientEntity_WaveNPC::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        // Messages named in this switch count as taken even when their data is too short to read;
        // those it does not name go to the hierarchy base.
        case kMessageUpdate:
            return HandleUpdateMessage(*message);
        case kMessageDeactivate:
            if (Tavik_Animation* const animation = GetAnimation()) {
                animation->SetAnimDuration(0.0f, 0);
            }
            ChangeStateTo(KX_CLIENTNPC_STATE_DEACTIVATED);
            return true;
        case kMessageHit:
            ChangeStateTo(KX_CLIENTNPC_STATE_HIT);
            return true;
        case kMessageDead: {
            // A short message is no death: the server sends its dead time with every one.
            KX_Msg_WaveNPC_Dead dead;
            if (Tavik_MessageData::Read(*message, dead)) {
                ChangeStateTo(KX_CLIENTNPC_STATE_DEAD);
                // Has to be set here, since ChangeStateTo leaves the timer alone for this state;
                // otherwise StateDead would count down whatever an earlier hit had left. A dead
                // time of 5 with a fade time of 1 keeps the model as it is for the first 4 and
                // fades it over the last 1.
                m_fStateTimer = dead.m_fDeadTime;
            }
            return true;
        }
        case kMessageRagdoll:
            HandleRagdollMessage(*message);
            return true;
        case kMessageTracerFire:
            if (m_pxClientWeapon != nullptr) {
                m_pxClientWeapon->HandleMessage(message);
            }
            return true;
        default:
            return Tavik_ClientEntity_ServerCutsceneActorHierarchy::HandleMessage(message);
    }
}

bool KX_ClientEntity_WaveNPC::HandleUpdateMessage(const Tavik_Message& message) {
    KX_Msg_WaveNPC_ClientUpdateStandard update;
    // An update that does not read whole is dropped before anything is stored, so orientation,
    // firing flag and model keep their last values.
    if (!Tavik_MessageData::Read(message, update)) {
        return true;
    }
    m_xWeaponOrientation = update.m_xWeaponOrientation;
    m_bFiring = update.m_ucWeaponFiring != 0;
    // The first 60 bytes are the engine's hierarchy update: the copy lends the received data and owns
    // nothing, so nothing is freed twice.
    Tavik_Message hierarchyUpdate = message;
    // The base knows this data under its own message id, so the copy is renamed before it is
    // passed on; the received message keeps its id for the weapon below.
    hierarchyUpdate.m_usID = kMessageHierarchyUpdate;
    hierarchyUpdate.m_uFlags &= ~Tavik_Message::kFlagOwnsData;
    hierarchyUpdate.m_pxNextFree = nullptr;
    const bool handled = Tavik_ClientEntity_ServerCutsceneActorHierarchy::HandleMessage(&hierarchyUpdate);
    if (m_pxClientWeapon != nullptr) {
        // The weapon gets the whole original message, after the firing flag, the weapon
        // orientation and the hierarchy have been brought up to date.
        m_pxClientWeapon->HandleMessage(&message);
    }
    return handled;
}

// The first ragdoll message turns the NPC into a ragdoll; those that arrive while it is in that
// state just push the body.
void KX_ClientEntity_WaveNPC::HandleRagdollMessage(const Tavik_Message& message) {
    KX_Msg_WaveNPC_Ragdoll ragdollMessage;
    if (!Tavik_MessageData::Read(message, ragdollMessage)) {
        return;
    }
    const Tavik_Vector_3& impulse = ragdollMessage.m_xImpulse;
    // The word is the bone hit; as a signed bone index, the death message's "none" (-1) pushes every node.
    const int32_t hitLocation = static_cast<int32_t>(ragdollMessage.m_uHitLocation);
    if (m_eState != KX_CLIENTNPC_STATE_RAGDOLL) {
        const Tavik_Vector_3 position = GetCurrentPosition();
        const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
        // Zero is what the ragdoll starts from if no velocity is filled in.
        Tavik_Vector_3 velocity(0.0f, 0.0f, 0.0f);
        GetCurrentVelocity(velocity);
        // Takes the speed before and after the blow: moving at (2, 0, 0) with an impulse of (0,
        // -3, 0), the two are (2, 0, 0) and (2, -3, 0).
        if (KX_ClientEntity_Ragdoll* const ragdoll = KX_ClientEntity_Ragdoll::Create(
                position, orientation, velocity, velocity + impulse, hitLocation, GetAnimation(), GetGuid())) {
            m_iRagdollId = ragdoll->GetRagdollID();
        }
        // The state changes even if no ragdoll could be made. The id is then still -1, and later
        // pushes find nothing to act on.
        ChangeStateTo(KX_CLIENTNPC_STATE_RAGDOLL);
        return;
    }
    // Here the impulse goes in alone, without the NPC's velocity: the ragdoll already has its own
    // motion.
    if (Tavik_ClientEntity_Ragdoll* const ragdoll = FindRagdoll(m_iRagdollId)) {
        ragdoll->ApplyImpulse(hitLocation, impulse);
    }
}

// ---- Hits, aim and the radar -----------------------------------------------------------------------------------

bool KX_ClientEntity_WaveNPC::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    // Tests in order of cost: first the states and flags that rule out a hit, then a box around
    // the body, and the model itself just for a ray that enters the box.
    Tavik_Animation* const animation = GetAnimation();
    if (input == nullptr || output == nullptr || (GetFlags() & kFlagNotHittable) != 0 || animation == nullptr ||
        m_eState == KX_CLIENTNPC_STATE_DEAD || m_eState == KX_CLIENTNPC_STATE_FINISHED || m_iRagdollId != -1) {
        return false;
    }
    Tavik_Vector_3 offset;
    if (!animation->GetOffsetFromCompassPoint(offset)) {
        return false;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    // The offset is in the model's space, so it is turned before it is added. An unturned NPC at
    // (10, 0, 5) with offset (0, -1, 0) has its centre at (10, -1, 5), and the man's box then
    // spans y from -2.3 to -0.3.
    const Tavik_Vector_3 centre = position + orientation * offset;
    Tavik_Bounding_Box box = (GetFlags() & kFlagLargeBox) != 0
                                 ? Tavik_Bounding_Box(-kLargeBoxHalfSide, kLargeBoxHalfSide, -kLargeBoxHalfSide,
                                                      kLargeBoxHalfSide, -kLargeBoxHalfSide, kLargeBoxHalfSide)
                                 : kManBox;
    // The box is moved but not turned: it stays in line with the world axes whichever way the NPC
    // faces.
    box.Translate(centre);
    float distance = 0.0f;
    // The output comes in with the nearest hit so far, and a box at the same distance or beyond is
    // refused. With 12 already recorded, a box entered at 15 is no hit.
    if (!Tavik_Maths::RayIntersectsBoundingBox(input->m_xOrigin, input->m_xDirection, box, &distance, nullptr, nullptr,
                                               nullptr) ||
        distance >= output->m_fDistance) {
        return false;
    }
    // A coarse test takes the distance to the box as the hit and sets no normal or part. A fine
    // one leaves the output to the model, and may still miss it after entering the box.
    if ((input->m_uOptions & Tavik_LOS_InputData::OPTION_COARSE) != 0) {
        output->m_fDistance = distance;
    } else if (!animation->LOSTest(position, orientation, input, output)) {
        return false;
    }
    // Set once the hit is accepted, so that a refused ray does not put this NPC's GUID on a hit
    // that belongs to another.
    output->m_uEntityGUID = GetGuid();
    output->m_bHitEnvironment = false;
    return true;
}

Tavik_Vector_3 KX_ClientEntity_WaveNPC::GetCurrentPosition() const {
    return Tavik_ClientEntity_ServerCutsceneActorHierarchy::GetCurrentPosition();
}

void KX_ClientEntity_WaveNPC::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    out = GetCurrentPosition();
    // Height falls as y grows, so subtracting raises the point: an origin at y 0 is aimed at y -1,
    // not at the feet.
    out.y -= kAutoTargetHeight;
}

bool KX_ClientEntity_WaveNPC::ShouldRenderBlip() const {
    return m_eState == KX_CLIENTNPC_STATE_DEFAULT || m_eState == KX_CLIENTNPC_STATE_HIT;
}

// Wider than the autoaim test: a dying or ragdolling NPC still passes here but is no longer aimed
// at.
bool KX_ClientEntity_WaveNPC::IsCurrentlyHittable() const {
    return m_eState != KX_CLIENTNPC_STATE_FINISHED && m_eState != KX_CLIENTNPC_STATE_DEACTIVATED;
}

bool KX_ClientEntity_WaveNPC::IsCurrentlySuitableForAutoaim(uint32_t /*aimerGuid*/) const {
    return m_eState == KX_CLIENTNPC_STATE_DEFAULT || m_eState == KX_CLIENTNPC_STATE_HIT;
}

void KX_ClientEntity_WaveNPC::MakeImpactEffect(KX_WEAPON_ID weapon, const Tavik_Vector_3& hitPosition,
                                               const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                               uint32_t /*value*/, bool /*flag*/) {
    KX_SpecialFX_System::MakeLocalImpactPFX(GetHitEffectHashID(weapon, output.m_iPart), hitPosition,
                                            input.m_xDirection, output.m_xNormal, kImpactDecalType, kImpactFlags);
}

// Neither the weapon nor the place hit matters here: one standard human effect serves for both.
uint32_t KX_ClientEntity_WaveNPC::GetHitEffectHashID(KX_WEAPON_ID /*weapon*/, int32_t /*hitLocation*/) const {
    return KX_ClientActor_Human::GetStandardHitPFXHashID(false);
}

// The shift leaves 31 bits, which are scaled by 2 to the power -31: a step of 0x80000000 becomes
// 0x40000000 and gives 0.5. The very largest draws round up in float, so the range includes 1.0 as
// well as 0.
float KX_ClientEntity_WaveNPC::RandomFraction() {
    return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) * (1.0f / 2147483648.0f);
}

uint32_t KX_ClientEntity_WaveNPC::RandomBelow(uint32_t count) {
    // Drawn even for a count of 0, so the shared generator moves on by one step whatever the
    // count. A draw of 17 with a count of 5 gives 2; a count of 0 gives 0 and avoids dividing by
    // zero.
    const uint32_t draw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
    return count != 0 ? draw % count : 0;
}

void KX_ClientEntity_WaveNPC::UpdateHandHeldGun(uint32_t gunSkinHash) {
    Tavik_Animation* const model = GetAnimation();
    // Makes repeated calls harmless: once something is attached under this id nothing more is
    // made, even for another skin. After a failed allocation or link the id is still free, so the
    // next call tries again.
    if (model == nullptr || model->GetAttachmentByID(static_cast<int>(kHandHeldGunAttachment)) != nullptr) {
        return;
    }
    auto* const gun = new (std::nothrow) Tavik_Animation(gunSkinHash);
    if (gun == nullptr) {
        return;
    }
    gun->StartAnim(kStandardRestAnim, true, 0.0f, false, 0.0f);
    // A link that fails leaves the gun to us.
    if (!model->LinkAnimation(gun, kRightHandMarker, true, static_cast<int>(kHandHeldGunAttachment))) {
        delete gun;
    }
}

void KX_ClientEntity_WaveNPC::GetMuzzlePositionAndOrientation(Tavik_Vector_3& position,
                                                              Tavik_Matrix_3x3& orientation) const {
    // Both outputs are set whichever way this goes. Without the marker the muzzle faces the way
    // the NPC does, and an origin at y 10 puts it at y 7.
    if (GetMarkerPosAndOri(kMuzzleMarker, &position, &orientation)) {
        return;
    }
    position = GetCurrentPosition();
    position.y -= kMuzzleFallbackHeight;
    orientation = GetCurrentOrientation();
}
