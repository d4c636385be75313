/*
 * Runs the server half of the wave NPCs, which can follow an actor of a cutscene: it makes each
 * kind, moves it through its states, takes damage and brings about its death. Create builds a
 * subclass and the constructor links it with its actor; Update then counts down the state timer
 * while HandleMessage feeds damage in. Hits and deaths go to the client halves as twin messages
 * and set off the actor's static-message sets. The actor link can end before the NPC does, so its
 * users test for null and positions fall back to a stored copy. The last part holds targeting,
 * random draws and turning for the kinds.
 */
#include "game/vehicles/KX_ServerEntity_WaveNPC.h"

#include <strings.h>

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"
#include "engine/cutscene/Tavik_CutsceneTwin_Send.h"
#include "engine/entity/Tavik_StaticMessage_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_Ragdoll.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/cutscene/KX_ServerCutscene_Actor_WaveNPC.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/vehicles/KX_ServerEntity_Cutscene_Actor_SimpleVehicle.h"
#include "game/cutscene/KX_ServerCutscene_Actor_SimpleVehicle.h"
#include "game/vehicles/KX_ClientEntity_WaveNPC.h"
#include "game/vehicles/KX_Msg_WaveNPC_ClientUpdateStandard.h"
#include "game/vehicles/KX_Msg_WaveNPC_Dead.h"
#include "game/vehicles/KX_Msg_WaveNPC_Hit.h"
#include "game/vehicles/KX_Msg_WaveNPC_Ragdoll.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_AttackVirud.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_DuzarerRiderDismounted.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_FlakCannon.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_HeavyArmouredRivu.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_SandR.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_SunLegion.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_TraitorGeneralVirud.h"
#include "game/vehicles/KX_ServerEntity_WaveNPC_Zovadazman.h"
#include "game/weapons/KX_Weapon.h"

// Holds each wave NPC from its constructor to its destructor, with or without an actor.
Tavik_Hashed_List<KX_ServerEntity_WaveNPC> KX_ServerEntity_WaveNPC::s_xWaveNPCList(1);

namespace {
namespace KX_ServerEntity_WaveNPC_scope {

constexpr uint32_t kLogFlags = 2;
constexpr uint32_t kNoGuid = 999;
// The soldiers shoot at the local player of this console.
constexpr uint32_t kLocalPlayerGuid = 1000;

// The actor's flags that the entity carries, and the entity flag each becomes.
constexpr uint32_t kActorRootMotion = 0x800;
constexpr uint32_t kActorNotDamageable = 0x10;
constexpr uint32_t kActorIgnoresDamage = 0x8;
constexpr uint32_t kActorCarried = 0x40;
constexpr uint32_t kActorLarge = 0x200;

// The actor's static-message sets, by what they answer.
constexpr uint32_t kBlockDamaged = 0;
constexpr uint32_t kBlockDeath = 1;
constexpr uint32_t kBlock75 = 2;
constexpr uint32_t kBlock50 = 3;
constexpr uint32_t kBlock25 = 4;

constexpr int32_t kDeathAnimationMode = 2;
constexpr float kDeathAnimationTween = 0.1f;

template <class Kind>
KX_ServerEntity_WaveNPC* Make(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex, int32_t animationIndex,
                              uint32_t animationMode, float animationStart, uint32_t guid) {
    return new (std::nothrow) Kind(actor, skinIndex, animationIndex, animationMode, animationStart, guid);
}

// For the kinds whose constructor takes a missile lead time as well. It comes from the actor's
// attack craft parameter; without an actor the class default stands in, so a null actor is allowed
// here as it is in Make.
template <class Kind>
KX_ServerEntity_WaveNPC* MakeDropship(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                      int32_t animationIndex, uint32_t animationMode, float animationStart,
                                      uint32_t guid) {
    const float leadTime =
        actor != nullptr ? actor->m_fAttackCraftParameter : KX_ServerEntity_WaveNPC::kDefaultMissileLeadTime;
    return new (std::nothrow) Kind(actor, skinIndex, animationIndex, animationMode, animationStart, guid, leadTime);
}

}  // namespace KX_ServerEntity_WaveNPC_scope
}  // namespace

using namespace KX_ServerEntity_WaveNPC_scope;

// Null comes back for an unknown kind and, because the kinds are made with the nothrow new, when
// memory runs out; callers must allow for both. A new kind needs a case here and a name at its
// index in GetKindName.
KX_ServerEntity_WaveNPC* KX_ServerEntity_WaveNPC::Create(uint32_t kind, KX_ServerCutscene_Actor_WaveNPC* actor,
                                                         int32_t skinIndex, int32_t animationIndex,
                                                         uint32_t animationMode, float animationStart, uint32_t guid) {
    KX_ServerEntity_WaveNPC* npc = nullptr;
    switch (kind) {
        case KX_WAVENPC_SANDR:
            npc = Make<KX_ServerEntity_WaveNPC_SandR>(actor, skinIndex, animationIndex, animationMode, animationStart, guid);
            break;
        case KX_WAVENPC_ZOVADAZMAN:
            npc = Make<KX_ServerEntity_WaveNPC_Zovadazman>(actor, skinIndex, animationIndex, animationMode,
                                                           animationStart, guid);
            break;
        case KX_WAVENPC_SUNLEGION:
            npc = Make<KX_ServerEntity_WaveNPC_SunLegion>(actor, skinIndex, animationIndex, animationMode,
                                                          animationStart, guid);
            break;
        case KX_WAVENPC_DUZARER_RIDER_DISMOUNTED:
            npc = Make<KX_ServerEntity_WaveNPC_DuzarerRiderDismounted>(actor, skinIndex, animationIndex, animationMode,
                                                                       animationStart, guid);
            break;
        case KX_WAVENPC_FLAK_CANNON:
            npc = Make<KX_ServerEntity_WaveNPC_FlakCannon>(actor, skinIndex, animationIndex, animationMode,
                                                           animationStart, guid);
            break;
        case KX_WAVENPC_HEAVY_ARMOURED_RIVU:
            npc = Make<KX_ServerEntity_WaveNPC_HeavyArmouredRivu>(actor, skinIndex, animationIndex, animationMode,
                                                                  animationStart, guid);
            break;
        case KX_WAVENPC_ATTACK_VIRUD:
            npc = MakeDropship<KX_ServerEntity_WaveNPC_AttackVirud>(actor, skinIndex, animationIndex, animationMode,
                                                                    animationStart, guid);
            break;
        case KX_WAVENPC_TRAITOR_GENERAL_VIRUD:
            npc = MakeDropship<KX_ServerEntity_WaveNPC_TraitorGeneralVirud>(actor, skinIndex, animationIndex,
                                                                            animationMode, animationStart, guid);
            break;
        default: return nullptr;
    }
    // Logged here rather than in the base constructor, because the kind's name depends on m_iKind,
    // which a subclass sets only after the base is built.
    if (npc != nullptr) {
        npc->Log(u"is made");
    }
    return npc;
}

// The kind number is the index into the table, so the order of the names must follow the numbers;
// index 4 is a filler. The nine names cover 0 to 8, and -1 or 9 gives the general name instead of
// reading outside the table.
const char16_t* KX_ServerEntity_WaveNPC::GetKindName(int32_t kind) {
    static const char16_t* const kNames[] = {u"SandR",        u"Zovadaz soldier",      u"Daz Ezidiv",
                                             u"dismounted rider", u"none",             u"flak cannon",
                                             u"heavy armoured Rivu", u"attack Virud", u"traitor general's Virud"};
    return kind >= 0 && kind < static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0])) ? kNames[kind]
                                                                                         : u"wave NPC";
}

KX_ServerEntity_WaveNPC::KX_ServerEntity_WaveNPC(KX_ServerCutscene_Actor_WaveNPC* actor, int32_t skinIndex,
                                                 int32_t animationIndex, uint32_t animationMode, float animationStart,
                                                 uint32_t guid)
    : Tavik_Entity_Server(guid),
      Tavik_ServerEntity_ServerCutsceneActorHierarchy(actor, skinIndex, animationIndex, animationMode, animationStart,
                                                      guid),
      m_pxWaveActor(actor) {
    // Done before the early return below, so that an NPC without a skin or actor is listed too and
    // the Remove in the destructor has its counterpart.
    s_xWaveNPCList.AddToList(this);
    if (actor != nullptr) {
        // Gives GetPosition an answer from the start, before the first Update has stored a
        // position.
        m_xLastPosition = actor->GetPosition();
    }
    // A skin index of -1 means no skin. In that case, or without an actor, the skin hash keeps its
    // default and none of the actor's flags are carried over.
    if (skinIndex == -1 || actor == nullptr) {
        return;
    }
    if (const Tavik_Cutscene* const cutscene = actor->GetCutscene()) {
        // An index outside the name table reads its first entry.
        if (const char* const skin = cutscene->m_xSkinNames.Get(skinIndex)) {
            // The hash is kept because ShouldRagdoll asks by it, at death, whether this skin can
            // go limp.
            m_uSkinHash = Tavik_GetHashID(skin);
        }
    }
    const uint32_t actorFlags = actor->m_uWaveFlags;
    // The bits are added to what the base class has already set, never replacing it. An actor word
    // of 0x818, for example, is 0x800 + 0x10 + 0x8 and adds root motion, not damageable and
    // ignores damage.
    uint32_t flags = GetFlags();
    if ((actorFlags & kActorRootMotion) != 0) {
        flags |= FLAG_ROOT_MOTION;
    }
    if ((actorFlags & kActorNotDamageable) != 0) {
        flags |= FLAG_NOT_DAMAGEABLE;
    }
    if ((actorFlags & kActorIgnoresDamage) != 0) {
        flags |= FLAG_IGNORES_DAMAGE;
    }
    if ((actorFlags & kActorCarried) != 0) {
        flags |= FLAG_CARRIED;
    }
    if ((actorFlags & kActorLarge) != 0) {
        flags |= FLAG_LARGE;
    }
    SetFlags(flags);
}

// The link is cleared before ReleaseEntity is called, so anything that call sets off in this
// entity finds no actor. After a ragdoll death this is where the actor is let go, since OnDeath
// returns early there. The NPC owns its server weapon and destroys it here.
KX_ServerEntity_WaveNPC::~KX_ServerEntity_WaveNPC() {
    if (KX_ServerCutscene_Actor_WaveNPC* const actor = m_pxWaveActor) {
        m_pxWaveActor = nullptr;
        actor->ReleaseEntity();
    }
    s_xWaveNPCList.Remove(this);
    KX_Weapon::DestroyWeapon(m_pxServerWeapon);
    m_pxServerWeapon = nullptr;
}

void KX_ServerEntity_WaveNPC::Log(const char16_t* what) const {
    KX_Connection::Log(kLogFlags, u"Wave NPC %u (%s) %s", GetGuid(), GetKindName(), what);
}

// May be called more than once: the flag keeps the log line to a single one, while the base class
// is told on each call.
void KX_ServerEntity_WaveNPC::SetAsDestroyed() {
    if (!m_bReportedDestroyed) {
        m_bReportedDestroyed = true;
        Log(u"is destroyed");
    }
    Tavik_ServerEntity_ServerCutsceneActorHierarchy::SetAsDestroyed();
}

// The position is copied while the actor can still be read; from then on GetPosition answers with
// it when there is no client half. Another actor's end leaves the link alone and is only passed on
// to the base class.
void KX_ServerEntity_WaveNPC::NotifyActorDestroyed(KX_ServerCutscene_Actor_WaveNPC* actor) {
    if (actor == m_pxWaveActor && actor != nullptr) {
        m_xLastPosition = actor->GetPosition();
        m_pxWaveActor = nullptr;
    }
    Tavik_ServerEntity_ServerCutsceneActorHierarchy::NotifyActorDestroyed(actor);
}

// The two flags are not the same: either one makes the NPC answer no here, but only
// FLAG_IGNORES_DAMAGE makes ProcessDamageMessage drop a damage message that arrives anyway.
bool KX_ServerEntity_WaveNPC::IsDamageable() const {
    if ((GetFlags() & (FLAG_NOT_DAMAGEABLE | FLAG_IGNORES_DAMAGE)) != 0) {
        return false;
    }
    return m_uState != STATE_DEAD;
}

// Overwrites the pointer without destroying an earlier weapon, so call it at most once per NPC.
// The result may be null, and users of m_pxServerWeapon have to test it.
void KX_ServerEntity_WaveNPC::CreateServerWeapon(uint32_t weaponId) {
    m_pxServerWeapon = KX_Weapon::CreateServerWeapon(GetGuid(), weaponId);
    if (m_pxServerWeapon != nullptr) {
        m_pxServerWeapon->SetAI(true);
    }
}

// Meant for the constructors of the armed kinds. Passing false for large does not clear
// FLAG_LARGE, which the base constructor may already have taken from the actor.
void KX_ServerEntity_WaveNPC::SetUpArmedKind(int32_t kind, bool large, uint32_t weaponId) {
    m_iKind = kind;
    if (large) {
        SetFlags(GetFlags() | FLAG_LARGE);
    }
    CreateServerWeapon(weaponId);
}

// The timer runs only while firing is enabled and the gun exists but is not firing, so a burst
// holds it still. The last step can take it below zero: 0.01 less a step of 0.03 leaves -0.02, so
// compare with <= 0 and not with == 0.
void KX_ServerEntity_WaveNPC::CountDownWhileGunIsQuiet(float& timer) const {
    if (m_bFiringEnabled && m_pxServerWeapon != nullptr && !m_pxServerWeapon->IsFiring() && timer > 0.0f) {
        timer -= Tavik_Timers::s_fGameTime;
    }
}

// The muzzle is put muzzleHeight below the NPC's position, so a positive height lowers it. Without
// a player the method returns before muzzle is written.
bool KX_ServerEntity_WaveNPC::FindPlayerTargetFromBelow(float muzzleHeight, Tavik_Vector_3& muzzle, uint32_t& guid,
                                                        Tavik_Vector_3& aimPoint) const {
    if (!FindPlayerTarget(guid, aimPoint)) {
        return false;
    }
    muzzle = GetPosition();
    muzzle.y -= muzzleHeight;
    return true;
}

// Looked up by hash on each call instead of held as a pointer; OnDeath allows for a null answer.
Tavik_Cutscene* KX_ServerEntity_WaveNPC::GetCutscene() const {
    return Tavik_Cutscene_System::s_xHandler.GetCutsceneByHash(GetCutsceneHash());
}

// The set numbers live in the actor, so nothing can be sent once the link is cut; that is why
// OnDeath sends the death set before it releases the actor. A block the actor has left at kNoBlock
// is passed over silently.
void KX_ServerEntity_WaveNPC::SendActorBlock(uint32_t block) const {
    if (m_pxWaveActor == nullptr || block >= KX_ServerCutscene_Actor_WaveNPC::kBlockCount) {
        return;
    }
    const uint16_t set = m_pxWaveActor->m_ausMessageBlocks[block];
    if (set != KX_ServerCutscene_Actor_WaveNPC::kNoBlock) {
        Tavik_StaticMessage_System::s_xHandler.SendMessages(set, kNoGuid, 0.0f);
    }
}

// Three sources in order: the live client half on this machine, then the actor, then the position
// last stored from the actor. The client half comes first, so the answer can differ from the
// actor's place while both exist.
Tavik_Vector_3 KX_ServerEntity_WaveNPC::GetPosition() const {
    if (const KX_ClientEntity_WaveNPC* const client = KX_ClientEntity_WaveNPC::FindEntity(GetGuid())) {
        if (!client->IsDestroyed()) {
            return client->GetCurrentPosition();
        }
    }
    if (m_pxWaveActor != nullptr) {
        return m_pxWaveActor->GetPosition();
    }
    return m_xLastPosition;
}

// The velocity is the forward axis of the track's orientation times the track's speed, both at the
// cutscene's current time: forward (0, 0, 1) at speed 30 gives (0, 0, 30). On failure the argument
// is left untouched.
bool KX_ServerEntity_WaveNPC::GetActorVelocity(Tavik_Vector_3& out) const {
    if (m_pxWaveActor == nullptr) {
        return false;
    }
    const Tavik_Cutscene_Track* const track = m_pxWaveActor->GetTrack(m_pxWaveActor->GetCurrentTrackIndex());
    const Tavik_Cutscene* const cutscene = m_pxWaveActor->GetCutscene();
    if (track == nullptr || cutscene == nullptr) {
        return false;
    }
    const float time = cutscene->GetCurrentTime();
    Tavik_Matrix_3x3 orientation;
    track->GetOrientationFromTime(time, &orientation, m_pxWaveActor->GetTrack(m_pxWaveActor->GetCurrentTrackIndex() + 1));
    out = orientation.GetColumn(2) * track->GetSpeedFromTime(time);
    return true;
}

// ---- Each frame -----------------------------------------------------------------------------------------

void KX_ServerEntity_WaveNPC::SetState(uint32_t state, float timer) {
    m_uState = state;
    m_fStateTimer = timer;
}

void KX_ServerEntity_WaveNPC::Update() {
    Tavik_Entity::Update();
    // Refreshed each frame because OnDeath clears the link without copying the position itself.
    if (m_pxWaveActor != nullptr) {
        m_xLastPosition = m_pxWaveActor->GetPosition();
    }
    const float step = Tavik_Timers::s_fGameTime;
    switch (m_uState) {
        case STATE_DEFAULT: StateDefault(); break;
        // Only the way back to the default state is handled here; being hit needs no work per
        // frame.
        case STATE_HIT:
            m_fStateTimer -= step;
            if (m_fStateTimer <= 0.0f) {
                m_uState = STATE_DEFAULT;
            }
            break;
        case STATE_RAGDOLL:
            m_fStateTimer -= step;
            // A ragdoll's end takes the client halves along, whereas StateDead destroys this half
            // alone. The IsDestroyed test stops the call from being repeated while the timer stays
            // below zero.
            if (m_fStateTimer <= 0.0f && !IsDestroyed()) {
                SetThisAndClientsAsDestroyed();
            }
            break;
        case STATE_DEAD: StateDead(); break;
        default: break;
    }
}

void KX_ServerEntity_WaveNPC::StateDead() {
    m_fStateTimer -= Tavik_Timers::s_fGameTime;
    if (m_fStateTimer <= 0.0f && !IsDestroyed()) {
        // The client half, finished by then, goes once it sees this half gone.
        SetAsDestroyed();
    }
}

// ---- Damage and death -----------------------------------------------------------------------------------

void KX_ServerEntity_WaveNPC::ProcessDamageMessage(const KX_Msg_Damage& damage) {
    // The two dying states are shut out so that a late hit cannot run OnDeath a second time.
    if ((GetFlags() & FLAG_IGNORES_DAMAGE) != 0 || m_uState == STATE_RAGDOLL || m_uState == STATE_DEAD) {
        return;
    }
    // The health before the hit is kept because the thresholds compare both sides of it. With a
    // maximum of 100, a hit from 80 to 40 crosses 75 and 50 but sends only the 75 set; the next,
    // from 40 to 20, sends the 25 set. A blow from 80 to below zero sends the 75 set and then the
    // death set.
    const float health = m_fHealth;
    const float next = health - damage.m_fTotalDamage;
    // One threshold set per hit, the highest crossed.
    if (health > 0.75f * m_fMaxHealth && next <= 0.75f * m_fMaxHealth) {
        SendActorBlock(kBlock75);
    } else if (health > 0.5f * m_fMaxHealth && next <= 0.5f * m_fMaxHealth) {
        SendActorBlock(kBlock50);
    } else if (health > 0.25f * m_fMaxHealth && next <= 0.25f * m_fMaxHealth) {
        SendActorBlock(kBlock25);
    }
    if (m_fHealth > 0.0f) {
        m_fHealth = next;
    }
    // Clamped before OnDeath, so overkill never leaves a negative health behind. The return also
    // keeps a killing blow from sending the damaged set below.
    if (m_fHealth <= 0.0f) {
        m_fHealth = 0.0f;
        OnDeath(damage);
        return;
    }
    // Further hits during kHitTime still cost health and send the damaged set, but they neither
    // restart the timer nor send the clients another hit message.
    if (m_uState != STATE_HIT) {
        SetState(STATE_HIT, kHitTime);
        Tavik_CutsceneTwin_Send(*this, KX_Msg_WaveNPC_Hit{});
        KX_Connection::Log(kLogFlags, u"Wave NPC %u (%s) is hit, health %.1f", GetGuid(), GetKindName(),
                           static_cast<double>(m_fHealth));
    }
    SendActorBlock(kBlockDamaged);
}

// A skin that supports it goes limp unless the actor both asks for a death animation and names
// one; an index of -1 names none. A true answer does not need an actor, so OnDeath's ragdoll
// branch must work without one.
bool KX_ServerEntity_WaveNPC::ShouldRagdoll() const {
    if (!KX_Ragdoll::DoesSkinSupportRagdoll(m_uSkinHash)) {
        return false;
    }
    return m_pxWaveActor == nullptr || m_pxWaveActor->m_uUseDeathAnimation == 0 ||
           m_pxWaveActor->m_iDeathAnimation == -1;
}

// Death ends in one of three ways: a ragdoll for kRagdollTime, a death animation for its own
// length, or immediate destruction when neither is to be had. The state is set before any message
// goes out, so damage arriving from then on is ignored.
void KX_ServerEntity_WaveNPC::OnDeath(const KX_Msg_Damage& damage) {
    if (m_pxServerWeapon != nullptr) {
        m_pxServerWeapon->Reset();
    }
    if (ShouldRagdoll()) {
        SetState(STATE_RAGDOLL, kRagdollTime);
        SendActorBlock(kBlockDeath);
        Tavik_Vector_3 impulse = damage.m_xDirection;
        // Only the direction of the blow is used: its length is evened out to one and the strength
        // then comes from the damage flag, kExplosiveImpulse with it and 1 without.
        impulse.Normalise();
        impulse = impulse * ((damage.m_uFlags & KX_Msg_Damage::kFlagComponent4) != 0 ? kExplosiveImpulse : 1.0f);
        KX_Msg_WaveNPC_Ragdoll ragdoll;
        SetRagdollInitialImpulse(ragdoll.m_xImpulse, impulse);
        ragdoll.m_uHitLocation = static_cast<uint32_t>(damage.m_iBoneId);
        Tavik_CutsceneTwin_Send(*this, ragdoll);
        Log(u"dies into a ragdoll");
        return;
    }
    // The zero timer is provisional. The animation branch replaces it with the time the body
    // stays, as otherwise StateDead would remove the NPC at its next update; the other branch
    // destroys it at once.
    SetState(STATE_DEAD, 0.0f);
    SendActorBlock(kBlockDeath);
    KX_ServerCutscene_Actor_WaveNPC* const actor = m_pxWaveActor;
    if (actor != nullptr && actor->m_uUseDeathAnimation != 0 && actor->m_iDeathAnimation != -1) {
        const Tavik_Cutscene* const cutscene = GetCutscene();
        if (cutscene != nullptr) {
            const float now = cutscene->GetCurrentTime();
            // Both tests are in cutscene time. A change within kDeathAnimationRepeatTime of the
            // last one is skipped, and before the actor's m_fDeathAnimationTime the animation is
            // left as it is, though the time is still noted. Either way the dead time below is
            // worked out and sent.
            if (now - m_fLastDeathAnimChange >= kDeathAnimationRepeatTime) {
                m_fLastDeathAnimChange = now;
                if (now >= actor->m_fDeathAnimationTime) {
                    ChangeAnimation(actor->m_iDeathAnimation, now, kDeathAnimationMode, kDeathAnimationTween);
                }
            }
        }
        // Stands unless the whole chain succeeds: cutscene, animation name, then a loaded
        // animation found by the name's hash, whose duration is used instead.
        float deadTime = kUnknownDeathAnimationTime;
        const char* const name = cutscene != nullptr ? cutscene->m_xAnimationNames.Get(actor->m_iDeathAnimation) : nullptr;
        if (name != nullptr) {
            if (const Tavik_Hierarchy_Anim* const animation =
                    Tavik_Animation_System::s_xHandler.GetAnimationByHash(Tavik_GetHashID(name))) {
                deadTime = animation->m_fDuration;
            }
        }
        // The same time goes to the server's timer and to the clients' message, so both halves
        // count down the same length.
        m_fStateTimer = deadTime;
        KX_Msg_WaveNPC_Dead dead;
        dead.m_fDeadTime = deadTime;
        Tavik_CutsceneTwin_Send(*this, dead);
        KX_Connection::Log(kLogFlags, u"Wave NPC %u (%s) dies, gone in %.2f s", GetGuid(), GetKindName(),
                           static_cast<double>(deadTime));
    } else {
        Log(u"dies");
        SetThisAndClientsAsDestroyed();
    }
    // The member is read again instead of the local copy, because NotifyActorDestroyed may have
    // cleared it during the calls above. Letting go here frees the actor while the body may still
    // be lying there; the destructor then finds no link and does not release it twice.
    if (KX_ServerCutscene_Actor_WaveNPC* const linked = m_pxWaveActor) {
        m_pxWaveActor = nullptr;
        linked->ReleaseEntity();
    }
}

// ---- Messages ---------------------------------------------------------------------------------------------

bool KX_ServerEntity_WaveNPC::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageDeactivate: {
            // A new message without a payload is made for the client entity instead of passing on
            // the one received. The message counts as handled even when none could be made.
            if (Tavik_Message* const relay =
                    Tavik_Network::CreateMessage(kMessageDeactivate, 0, GetClassification(), nullptr)) {
                Send(relay, Tavik_Network::ROUTE_CLIENT_ENTITY);
            }
            return true;
        }
        case kMessageDamage: {
            // A damage message too short for its layout is no hit.
            KX_Msg_Damage damage;
            if (Tavik_MessageData::Read(*message, damage)) {
                ProcessDamageMessage(damage);
            }
            return true;
        }
        case kMessageWeaponHit:
        case kMessageTracerFire:
            // Weapon messages are used up here even by an unarmed NPC, so they never reach the
            // base class.
            if (m_pxServerWeapon != nullptr) {
                m_pxServerWeapon->HandleMessage(message);
            }
            return true;
        case kMessageArmourPlateOff:
            // To the NPC's client halves, from the NPC: sent to its own GUID the copy would come straight
            // back into this handler on the server.
            Tavik_Network::Forward(message, Tavik_Network::ROUTE_CLIENT_ENTITY, GetGuid(), true);
            return true;
        default: return Tavik_ServerEntity_ServerCutsceneActorHierarchy::HandleMessage(message);
    }
}

void KX_ServerEntity_WaveNPC::MakeClientUpdateMessage() {
    // Without an actor no update is sent, since place, orientation and track speed are all read
    // from it.
    if (GetActor() == nullptr) {
        return;
    }
    KX_Msg_WaveNPC_ClientUpdateStandard update;
    FillTavikMembers(update);
    FillWaveNPCMembers(update);
    Tavik_CutsceneTwin_Send(*this, update, GetClassification());
}

// The first six members come from the entity itself and are filled in any case; the rest need the
// actor and keep the message's defaults without one.
void KX_ServerEntity_WaveNPC::FillTavikMembers(KX_Msg_WaveNPC_ClientUpdateStandard& update) {
    const Tavik_Cutscene_Actor* const actor = GetActor();
    update.m_uCutsceneHash = GetCutsceneHash();
    update.m_sSkinIndex = static_cast<int16_t>(GetSkinIndex());
    update.m_sAnimationIndex = static_cast<int16_t>(GetAnimationIndex());
    update.m_iAnimationMode = static_cast<int32_t>(GetAnimationMode());
    update.m_fAnimationStart = GetAnimationStart();
    update.m_uFlags = GetFlags();
    if (actor == nullptr) {
        return;
    }
    update.m_xPosition = actor->GetPosition();
    update.m_xOrientation = Tavik_Quat::FromRotationMatrix(actor->GetOrientation());
    const Tavik_Cutscene* const cutscene = actor->GetCutscene();
    // The cutscene's clock is preferred, with the actor's own time as the fallback; the same value
    // serves for the track speed and the time sent, so the two belong together.
    const float time = cutscene != nullptr ? cutscene->GetCurrentTime() : actor->GetTime();
    const Tavik_Cutscene_Track* const track = actor->GetTrack(actor->GetCurrentTrackIndex());
    update.m_fTrackSpeed = track != nullptr ? track->GetSpeedFromTime(time) : 0.0f;
    update.m_fCutsceneTime = time;
    // The wave NPC leaves the hierarchy's texture word empty.
    update.m_uTextureHash = 0;
}

void KX_ServerEntity_WaveNPC::FillWaveNPCMembers(KX_Msg_WaveNPC_ClientUpdateStandard& update) {
    if (m_pxServerWeapon != nullptr) {
        update.m_xWeaponOrientation = Tavik_Quat::FromRotationMatrix(m_pxServerWeapon->GetOrientation());
        update.m_ucWeaponFiring = m_pxServerWeapon->IsFiring() ? 1 : 0;
    } else {
        // The identity rotation, so that an unarmed NPC still sends a valid orientation.
        update.m_xWeaponOrientation = Tavik_Quat(0.0f, 0.0f, 0.0f, 1.0f);
        update.m_ucWeaponFiring = 0;
    }
    update.m_iKind = m_iKind;
}

// ---- What the kinds share -----------------------------------------------------------------------------------

bool KX_ServerEntity_WaveNPC::FindPlayerTarget(uint32_t& guid, Tavik_Vector_3& aimPoint) {
    // Found through the client player with the fixed local GUID, so there is no target while that
    // player does not exist; both arguments are then left as they were.
    const KX_ClientActor_Player* const player = KX_ClientActor_Player::s_xList.FindObject(kLocalPlayerGuid);
    if (player == nullptr) {
        return false;
    }
    guid = player->GetGuid();
    player->GetAutoTargetPosition(aimPoint, 0);
    return true;
}

// Gives the place to shoot at on the vehicle. In a cutscene named "train", in any case of letters,
// it is the "engine" actor's place secondsAhead from now; in other cutscenes the vehicle's present
// place, or its future one when leadAlways is set. False only when there is no vehicle, actor or
// cutscene.
bool KX_ServerEntity_WaveNPC::GetTrainTarget(float secondsAhead, bool leadAlways, Tavik_Vector_3& target) {
    const KX_ServerEntity_Cutscene_Actor_SimpleVehicle* const train = KX_ServerEntity_Cutscene_Actor_SimpleVehicle::s_pxThis;
    const Tavik_Cutscene_Actor* const trainActor = train != nullptr ? train->GetActor() : nullptr;
    const Tavik_Cutscene* const cutscene = trainActor != nullptr ? trainActor->GetCutscene() : nullptr;
    if (cutscene == nullptr) {
        return false;
    }
    target = trainActor->GetPosition();
    const char* const name = cutscene->GetName().GetText();
    const bool isTrain = name != nullptr && strcasecmp(name, "train") == 0;
    if (!isTrain && !leadAlways) {
        return true;
    }
    const Tavik_Cutscene_Actor* aimed = trainActor;
    if (isTrain) {
        if (const Tavik_Cutscene_Actor* const engine = cutscene->GetActorByNameIgnoringCase("engine")) {
            aimed = engine;
        }
    }
    // The lead follows the track instead of a straight line: at cutscene time 12 with 1.5 seconds
    // ahead, the position at 13.5 is taken. The following track is handed over too. Without a
    // current track there is nothing to look ahead on and the present place is used.
    if (const Tavik_Cutscene_Track* const track = aimed->GetTrack(aimed->GetCurrentTrackIndex())) {
        track->GetPositionFromTime(cutscene->GetCurrentTime() + secondsAhead, &target, aimed->GetTrack(aimed->GetCurrentTrackIndex() + 1));
    } else {
        target = aimed->GetPosition();
    }
    return true;
}

// The shift leaves 31 bits, which the factor scales to 0 up to 1: a shifted draw of 1073741824
// gives 0.5. The largest draws round up to 2147483648 as floats, so exactly 1 can come out and
// callers must not count on less.
float KX_ServerEntity_WaveNPC::DrawUniform() {
    return static_cast<float>(Tavik_Random::s_xSharedGenerator.Step() >> 1) * (1.0f / 2147483648.0f);
}

// The result is 0 to count - 1, a shifted draw of 17 with a count of 5 giving 2. A count of 0
// gives 0 without dividing, but the shared generator has still moved on by one step.
uint32_t KX_ServerEntity_WaveNPC::DrawBelow(uint32_t count) {
    const uint32_t draw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
    return count != 0 ? draw % count : 0;
}

Tavik_Vector_3 KX_ServerEntity_WaveNPC::DrawDirection() {
    Tavik_Vector_3 direction;
    float lengthSquared = 0.0f;
    do {
        const float x = 2.0f * DrawUniform() - 1.0f;
        const float y = 2.0f * DrawUniform() - 1.0f;
        const float z = 2.0f * DrawUniform() - 1.0f;
        direction = Tavik_Vector_3(x, y, z);
        // Points outside the unit ball are drawn again, since keeping the cube's corners would
        // favour the diagonals. Points nearer than 0.1 to the centre go too, which keeps Normalise
        // away from a tiny length. About half the tries pass, so the number of generator steps
        // varies from call to call.
        lengthSquared = direction.LengthSquared();
    } while (lengthSquared < 0.01f || lengthSquared > 1.0f);
    direction.Normalise();
    return direction;
}

// A spherical blend for t from 0 to 1. For two orientations 90 degrees apart the dot product is
// 0.7071 and the angle 0.785; at t = 0.5 both weights are 0.3827 / 0.7071 = 0.541, which gives the
// orientation 45 degrees along.
Tavik_Matrix_3x3 KX_ServerEntity_WaveNPC::TurnTowards(const Tavik_Matrix_3x3& from, const Tavik_Matrix_3x3& to, float t) {
    const Tavik_Quat start = Tavik_Quat::FromRotationMatrix(from);
    Tavik_Quat end = Tavik_Quat::FromRotationMatrix(to);
    float dot = start.Dot(end);
    // A quaternion and its negative are the same rotation; flipping the end makes the blend take
    // the shorter way round.
    if (dot < 0.0f) {
        end = Tavik_Quat(-end.x, -end.y, -end.z, -end.w);
        dot = -dot;
    }
    float startWeight = 1.0f - t;
    float endWeight = t;
    // Above this the orientations are less than about 4 degrees apart and the sine nears zero, so
    // the linear weights stay in place and the division is avoided.
    if (dot < 0.999451f) {
        const float angle = std::acos(dot);
        const float sine = std::sin(angle);
        startWeight = std::sin((1.0f - t) * angle) / sine;
        endWeight = std::sin(t * angle) / sine;
    }
    Tavik_Quat turned(start.x * startWeight + end.x * endWeight, start.y * startWeight + end.y * endWeight,
                      start.z * startWeight + end.z * endWeight, start.w * startWeight + end.w * endWeight);
    const float lengthSquared = turned.LengthSquared();
    // The linear weights leave the result slightly short of unit length, so it is scaled back
    // before it becomes a matrix; the test guards the division against a length near zero.
    if (lengthSquared > 1.0e-15f) {
        const float scale = 1.0f / std::sqrt(lengthSquared);
        turned = Tavik_Quat(turned.x * scale, turned.y * scale, turned.z * scale, turned.w * scale);
    }
    return turned.ToMatrix();
}

Tavik_Matrix_3x3 KX_ServerEntity_WaveNPC::FacingDirection(const Tavik_Vector_3& direction) {
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, direction);
    return orientation;
}
