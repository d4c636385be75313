/*
 * Flies one explosive drone on the server: a body without gravity whose linear velocity is rebuilt
 * in each flying update from flocking, aiming, height, wander, bounce and climb terms, then
 * capped. Its team, looked up by guid, decides through its state and hidden flag whether the drone
 * lies still or flies, and is told when the drone blows up. The steering terms read timers that
 * Update counts down, so the order of steps in Update matters. The ways to detonate meet in
 * Explode, whose callers test IsDestroyed first. The record adds the team's guid to the base data,
 * and the client also receives the team's state and hidden flag.
 */
#include "game/machines/KX_ServerEntity_Decapitator.h"

#include <cmath>
#include <new>

#include "engine/entities/Tavik_CreateFromRecord.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Quat.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Tactical_System.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/fx/KX_SpecialFX_System.h"
#include "game/machines/KX_Msg_Decapitator_ClientUpdate.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"

Tavik_Hashed_List<KX_ServerEntity_Decapitator> KX_ServerEntity_Decapitator::s_xList(4);

// Distances are kept squared where the code compares squared lengths: 25 is a flocking reach of 5
// units, while the trigger values 9 and 4 further down mean 3 and 2 units.
float KX_ServerEntity_Decapitator::s_fCullRangeSq = 25.0f;
float KX_ServerEntity_Decapitator::s_fTargettingConstant = 1.0f;
float KX_ServerEntity_Decapitator::s_fHeightCorrectConstant = 0.25f;
float KX_ServerEntity_Decapitator::s_fMaxSpeed = 6.0f;
float KX_ServerEntity_Decapitator::s_fActorCheckPeriod = 0.5f;
float KX_ServerEntity_Decapitator::s_fBlastRadius = 6.0f;
float KX_ServerEntity_Decapitator::s_fLargeTriggerRadiusSq = 9.0f;
float KX_ServerEntity_Decapitator::s_fNormalTriggerRadiusSq = 4.0f;
float KX_ServerEntity_Decapitator::s_fImpulseDecayFraction = 1.5f;
// SeparationIndex draws from 0 to 2, so its modulus has to change together with the length of this
// table.
const float KX_ServerEntity_Decapitator::s_fSeparationConstant[3] = {10.0f, 15.0f, 20.0f};
// The table order of a damage block's arguments lands them in components 0, 4, 1, 3 and 2.
const KX_DamageBlock KX_ServerEntity_Decapitator::s_xPrematureDamage(2.5f, 10.0f, 0.0f, 0.0f, 0.0f);
// The full charge, used when an actor sets the drone off; its second argument is 60 where the
// premature block has 10.
const KX_DamageBlock KX_ServerEntity_Decapitator::s_xDamage(5.0f, 60.0f, 0.0f, 0.0f, 0.0f);

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr uint32_t kLogFlags = 2;
constexpr uint16_t kPlainDrone = 0x8016;
constexpr uint16_t kLeadDrone = 0x8033;
constexpr uint16_t kTroopDropship = 0x8024;
constexpr uint16_t kPatrolBoat = 0x8025;
// A plain drone more than 4 units from its target steers for the lead drone instead.
constexpr float kFollowLeaderSquared = 16.0f;
constexpr float kBounceSpeed = 4.0f;
constexpr float kClimbSpeed = 5.0f;
constexpr float kAimHeightFraction = 0.8f;

float Uniform() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

uint32_t SeparationIndex() { return (Tavik_Random::s_xSharedGenerator.Step() >> 1) % 3u; }

// The vector cut down to the length when it is longer.
Tavik_Vector_3 Capped(const Tavik_Vector_3& vector, float length) {
    // Comparing squares saves the root for vectors that need cutting, and a zero vector never
    // reaches the division. With length 6, (0, 8, 0) has 64 against 36 and becomes (0, 6, 0).
    const float squared = vector.LengthSquared();
    if (squared > length * length) {
        return vector * (length / std::sqrt(squared));
    }
    return vector;
}

// Gives back the direction that squaring an offset loses; zero stays zero.
float Sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

}  // namespace

KX_ServerEntity_Decapitator::KX_ServerEntity_Decapitator(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1) {
    m_usClassification = kClassification;
    // The block may come back null, which is why each later use of m_pxDynamicObject is guarded.
    Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxDynamicObject, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(DYNAMICS_IGNORE_OBJECTS);
        m_pxDynamicObject->ClearFlags(Tavik_Dynamic_Object::FLAG_GRAVITY);
    }
    SetSkinHash(kSkin);
    m_uAnimationHash = kAnimation;
    ResetCollisionObject();
    SetDamageable(true);
    SetHealth(kStartHealth);
    SetBBIndex(-1);
    // The draws come in this order so that a seeded run repeats.
    m_fBobPhase = kTwoPi * Uniform();
    // A random start within the half-second check period spreads the drones' actor scans over
    // different updates.
    m_fProximityTimer = 0.5f * Uniform();
    m_fSeparationChangeTimer = Uniform();
    m_fSeparationTarget = s_fSeparationConstant[SeparationIndex()];
    // Starting on the target avoids a drift from some other value in the first seconds.
    m_fSeparationCurrent = m_fSeparationTarget;
    // Each axis gets its own rate between 0.7 and 1.3, so the three sines of the wander drift
    // apart instead of tracing one line.
    m_xWanderFrequencies.x = 0.7f + 0.6f * Uniform();
    m_xWanderFrequencies.y = 0.7f + 0.6f * Uniform();
    m_xWanderFrequencies.z = 0.7f + 0.6f * Uniform();
    m_fWanderAmplitude = 1.0f + 3.0f * Uniform();
    m_fSpinPhase = kTwoPi * Uniform();
    s_xList.AddToList(this);
}

// Pairs with the AddToList at the end of the constructor, so the list holds no pointer to a dead
// drone.
KX_ServerEntity_Decapitator::~KX_ServerEntity_Decapitator() { s_xList.Remove(this); }

KX_ServerEntity_Decapitator* KX_ServerEntity_Decapitator::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Tavik_CreateFromRecord<KX_ServerEntity_Decapitator>(guid, data);
}

// The team is searched for by guid at each use and no pointer is kept, so a team that has gone
// shows up as null, and callers must handle that.
KX_ServerEntity_DecapitatorTeam* KX_ServerEntity_Decapitator::FindTeam() const {
    return KX_ServerEntity_DecapitatorTeam::Find(m_uTeamGuid);
}

uint32_t KX_ServerEntity_Decapitator::TeamState() const {
    const KX_ServerEntity_DecapitatorTeam* const team = FindTeam();
    // A drone without a team counts as dormant.
    return team != nullptr ? team->GetState() : DECAPITATOR_DORMANT;
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_Decapitator::GetChunkBufferSize() { return KX_ServerEntity_PhysicalObject::GetChunkBufferSize() + 8; }

// Version and team are the 8 bytes that GetChunkBufferSize adds to the base size. Their order must
// match InitialiseFromChunkBuffer.
bool KX_ServerEntity_Decapitator::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return writer.WriteU32(kRecordVersion) && writer.WriteU32(m_uTeamGuid) &&
           KX_ServerEntity_PhysicalObject::FillInChunkBuffer(writer);
}

// Version 0 is read as version, spare word, team, base; versions 1 and 2 as version, team, base. A
// higher version goes straight from the version word to the base part and leaves the team guid as
// it was.
bool KX_ServerEntity_Decapitator::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        reader.SetError();
        return false;
    }
    // Version 0 has a word before the team that nothing reads; versions above 2 carry nothing known.
    if (version <= kRecordVersion) {
        uint32_t ignored = 0;
        uint32_t team = kNone;
        if ((version == 0 && !reader.ReadU32(ignored)) || !reader.ReadU32(team)) {
            reader.SetError();
            return false;
        }
        m_uTeamGuid = team;
    }
    // The base's record carries flags that would replace the class; the drone stays what it is.
    const uint16_t classification = m_usClassification;
    const bool read = KX_ServerEntity_PhysicalObject::InitialiseFromChunkBuffer(reader);
    m_usClassification = classification;
    // Set after the base has read its part, so the drone begins with its start health whatever the
    // record held.
    SetHealth(kStartHealth);
    return read;
}

// ---- Orders from the team and the launcher --------------------------------------------------------------

void KX_ServerEntity_Decapitator::StateChange(uint32_t state) {
    // The home point is only a fallback for a drone without a target. Once the team attacks it is
    // dropped, and a drone with no target then gets no aiming velocity at all.
    if (state == DECAPITATOR_ATTACKING) {
        m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~FLAG_HAS_HOME);
        m_xHomePosition = Tavik_Vector_3();
    }
}

void KX_ServerEntity_Decapitator::SetInitialPosition(const Tavik_Vector_3& position) {
    m_xHomePosition = position;
    m_ucFlags = static_cast<uint8_t>(m_ucFlags | FLAG_HAS_HOME);
}

// Holds the drone at the position until the delay has run out in Update. The delay must be above
// zero: Update counts down only a positive timer, and it clears FLAG_LAUNCHING only when that
// countdown ends.
void KX_ServerEntity_Decapitator::BeginLaunch(const Tavik_Vector_3& position, float delay, int32_t handleToIgnore) {
    m_fLaunchTimer = delay;
    m_ucFlags = static_cast<uint8_t>(m_ucFlags | FLAG_LAUNCHING);
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->AddFlags(DYNAMICS_INACTIVE);
        m_pxDynamicObject->SetHandleToIgnore(handleToIgnore);
    }
    TeleportTo(position, GetOrientation());
}

// ---- Death ----------------------------------------------------------------------------------------------

void KX_ServerEntity_Decapitator::Explode(bool chain, const KX_DamageBlock& damage) {
    // Explode does not test for itself whether the drone is already gone. Marking it destroyed
    // before the team and the explosion are dealt with means that a call coming back to this drone
    // meets the IsDestroyed tests of the callers.
    SetThisAndClientsAsDestroyed();
    const Tavik_Vector_3 position = GetPosition();
    KX_Connection::Log(kLogFlags, u"Drone %u detonates at (%.2f, %.2f, %.2f)", GetGuid(), position.x, position.y,
                       position.z);
    if (KX_ServerEntity_DecapitatorTeam* const team = FindTeam()) {
        // The chain flag is handed on unchanged; the team is what acts on it, not this drone.
        team->DecapitatorDestroyed(GetGuid(), position, chain);
    }
    Tavik_Quat identity;
    identity.SetIdentity();
    KX_SpecialFX_System::MakeGlobalPFX(kExplosionEffect, position, identity, kNone, 15);
    // The blast carries kExplosionWeapon, the weapon TakeDamageByMessage ignores, so drones do not
    // wear each other down with their explosions.
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(), s_fBlastRadius, damage, kNone, GetGuid(),
                                      static_cast<KX_WEAPON_ID>(kExplosionWeapon), GetGuid());
}

// A second call on a destroyed drone does nothing, so the drone cannot explode twice through here.
void KX_ServerEntity_Decapitator::Detonate(bool chain, bool premature) {
    if (!IsDestroyed()) {
        Explode(chain, premature ? s_xPrematureDamage : s_xDamage);
    }
}

void KX_ServerEntity_Decapitator::TakeDamageByMessage(const KX_Msg_Damage* message) {
    const KX_ServerEntity_DecapitatorTeam* const team = FindTeam();
    // Drones of a hidden team take no damage. A null message passes the weapon test and goes on to
    // the base.
    if ((team != nullptr && team->IsHidden()) || (message != nullptr && message->m_uWeapon == kExplosionWeapon)) {
        return;
    }
    KX_ServerEntity_PhysicalObject::TakeDamageByMessage(message);
}

// Killing the drone sets it off with the weaker premature charge and chain set. The base call runs
// even if the drone had already exploded, but a hidden team blocks both.
void KX_ServerEntity_Decapitator::MakeDeadByMessage(const KX_Msg_Damage* message) {
    const KX_ServerEntity_DecapitatorTeam* const team = FindTeam();
    if (team != nullptr && team->IsHidden()) {
        return;
    }
    if (!IsDestroyed()) {
        Explode(true, s_xPrematureDamage);
    }
    KX_ServerEntity_PhysicalObject::MakeDeadByMessage(message);
}

// ---- Update ---------------------------------------------------------------------------------------------

void KX_ServerEntity_Decapitator::Update() {
    const float step = Tavik_Timers::s_fGameTime;
    if (m_fProximityTimer > 0.0f) {
        m_fProximityTimer -= step;
    }
    if (m_fSeparationChangeTimer > 0.0f) {
        m_fSeparationChangeTimer -= step;
    } else {
        // Adding the second rather than assigning it keeps the overshoot, so the new draws stay
        // one second apart on average.
        m_fSeparationChangeTimer += 1.0f;
        m_fSeparationTarget = s_fSeparationConstant[SeparationIndex()];
    }
    // Eases towards the drawn value by a quarter of the gap per second, which avoids jumps in the
    // spacing. From 10 towards 20 with a step of 0.1, the first update gives 10.25.
    m_fSeparationCurrent += 0.25f * (m_fSeparationTarget - m_fSeparationCurrent) * step;
    m_fBobPhase += step;
    if (m_fBobPhase > kTwoPi) {
        m_fBobPhase -= kTwoPi;
    }
    // A delay of exactly -1 means that no delayed death is pending.
    if (m_fDeathDelay != -1.0f) {
        m_fDeathDelay -= step;
        if (m_fDeathDelay <= 0.0f && !IsDestroyed()) {
            Explode(false, s_xPrematureDamage);
        }
    }
    if (m_pxDynamicObject != nullptr) {
        if (m_pxDynamicObject->HasFlags(DYNAMICS_COLLIDED)) {
            // The latch makes one contact count as one bounce, however many updates it lasts; it
            // opens again only after an update without a collision.
            if ((m_ucFlags & FLAG_COLLISION_LATCH) == 0) {
                m_ucFlags = static_cast<uint8_t>(m_ucFlags | FLAG_COLLISION_LATCH);
                // The count stops at zero, and CheckForDetonation treats zero during a contact as
                // the end of the drone.
                if (m_uBouncesLeft > 0) {
                    --m_uBouncesLeft;
                }
                // Taken before the steering below replaces the velocity, so the drone is pushed
                // back the way it came.
                m_xBounceDirection = -m_pxDynamicObject->GetLinVelocity();
                m_xBounceDirection.Normalise();
                // At exactly 1.0 the bounce term is still zero while the other terms already see a
                // running bounce. The push starts in the next update, after the countdown below
                // has brought the timer under 1.
                m_fBounceTimer = 1.0f;
            }
        } else {
            m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~FLAG_COLLISION_LATCH);
        }
    }
    KX_ServerEntity_DecapitatorTeam* const team = FindTeam();
    // Without a team there is no state to follow, so steering, the launch and bounce countdowns
    // and the base update are all skipped.
    if (team == nullptr) {
        return;
    }
    const uint32_t state = team->GetState();
    if (state == DECAPITATOR_DORMANT) {
        if (m_pxDynamicObject != nullptr) {
            // While the team is dormant, a hidden drone is switched off, whereas a visible one is
            // active, meets other objects and is held still.
            if (team->IsHidden()) {
                m_pxDynamicObject->AddFlags(DYNAMICS_INACTIVE);
            } else {
                m_pxDynamicObject->ClearFlags(DYNAMICS_INACTIVE | DYNAMICS_IGNORE_OBJECTS);
                m_pxDynamicObject->SetLinVelocity(Tavik_Vector_3());
            }
        }
    } else if (state <= DECAPITATOR_SCRAMBLED) {
        if (m_pxDynamicObject != nullptr) {
            m_pxDynamicObject->ClearFlags(DYNAMICS_INACTIVE);
            // The dormant branch may have cleared this flag, so it is set again before flight.
            m_pxDynamicObject->AddFlags(DYNAMICS_IGNORE_OBJECTS);
        }
        Tavik_Vector_3 velocity;
        Tavik_Vector_3 term;
        CalculateFlockingVelocity(term);
        velocity += term;
        CalculateTargettingVelocity(term);
        velocity += term;
        // The height term: back towards a bobbing point 1.5 above the ground, harder the further off.
        if (m_fBounceTimer <= 0.0f && m_fFloorLimit != kNoFloor) {
            // The pull grows with the square of the offset: 2 units off gives a speed of 1, 4
            // units gives 4, and 5 units would give 6.25 but is cut to 6. The cosine moves the
            // wanted height by up to 1 unit either way.
            const float offset = (m_fFloorLimit + std::cos(m_fBobPhase)) - GetPosition().y;
            velocity += Capped(Tavik_Vector_3(0.0f, Sign(offset) * offset * offset * s_fHeightCorrectConstant, 0.0f),
                               s_fMaxSpeed);
        }
        CalculateRandomVelocity(term);
        velocity += term;
        CalculateBounceVelocity(term);
        velocity += term;
        CalculateLaunchVelocity(term);
        velocity += term;
        // The terms are capped once more as a sum, since several of them can each reach the full
        // speed alone.
        velocity = Capped(velocity, s_fMaxSpeed);
        if (m_pxDynamicObject != nullptr) {
            // DYNAMICS_INACTIVE has just been cleared above, so a drone still waiting for its
            // launch is held in place by the zero velocity.
            m_pxDynamicObject->SetLinVelocity((m_ucFlags & FLAG_LAUNCHING) != 0 ? Tavik_Vector_3() : velocity);
            // The launch timer has two meanings: with FLAG_LAUNCHING it is the wait before
            // release, without it the time left to climb.
            const bool climbing = m_fLaunchTimer > 0.0f && (m_ucFlags & FLAG_LAUNCHING) == 0;
            if (!climbing) {
                // Outside impulses fade by 1.5 times the step, so a step of 0.1 keeps 85 percent.
                // During the climb they are kept whole.
                m_pxDynamicObject->SetLinImpulse(m_pxDynamicObject->GetLinImpulse() *
                                                 (1.0f - s_fImpulseDecayFraction * step));
            }
        }
        UpdateOrientation();
        CheckForDetonation();
    }
    // Rearmed only after CheckForDetonation has run, because that method returns early while the
    // timer is positive. Moved above it, the check would hardly ever run.
    if (m_fProximityTimer <= 0.0f) {
        m_fProximityTimer += s_fActorCheckPeriod;
    }
    // The timer comes to rest just below zero, where the bounce term is zero and the other
    // steering terms work again.
    if (m_fBounceTimer >= 0.0f) {
        m_fBounceTimer -= step;
    }
    if (m_fLaunchTimer > 0.0f) {
        m_fLaunchTimer -= step;
        // The end of the wait starts the climb: the flag goes and the same timer is set to between
        // 1 and 2 seconds. When that runs out the flag is already clear, so nothing restarts it.
        if (m_fLaunchTimer <= 0.0f && (m_ucFlags & FLAG_LAUNCHING) != 0) {
            m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~FLAG_LAUNCHING);
            m_fLaunchTimer = 1.0f + 1.0f * Uniform();
            if (m_pxDynamicObject != nullptr) {
                m_pxDynamicObject->ClearFlags(DYNAMICS_INACTIVE);
            }
        }
    }
    KX_ServerEntity_PhysicalObject::Update();
}

// ---- Steering terms -------------------------------------------------------------------------------------

void KX_ServerEntity_Decapitator::CalculateBounceVelocity(Tavik_Vector_3& out) {
    // Full push of 4 while the timer is between 1 and 0.5, then a linear fade: at 0.25 the speed
    // is 2.
    const float timer = m_fBounceTimer;
    if (timer >= 1.0f || timer < 0.0f) {
        out = Tavik_Vector_3();
    } else if (timer >= 0.5f) {
        out = m_xBounceDirection * kBounceSpeed;
    } else {
        out = m_xBounceDirection * (kBounceSpeed * timer / 0.5f);
    }
}

// Steers away from near team members and towards their middle, on the horizontal plane only, since
// height has its own term. A bouncing or climbing drone ignores its neighbours.
void KX_ServerEntity_Decapitator::CalculateFlockingVelocity(Tavik_Vector_3& out) {
    out = Tavik_Vector_3();
    const bool climbing = m_fLaunchTimer > 0.0f && (m_ucFlags & FLAG_LAUNCHING) == 0;
    const KX_ServerEntity_DecapitatorTeam* const team = FindTeam();
    if (m_fBounceTimer > 0.0f || climbing || team == nullptr) {
        return;
    }
    const Tavik_Vector_3 own = GetPosition();
    Tavik_Vector_3 cohesion;
    Tavik_Vector_3 separation;
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < KX_ServerEntity_DecapitatorTeam::kMaxMembers; ++slot) {
        const KX_ServerEntity_PhysicalObject* const other =
            KX_ServerEntity_PhysicalObject::s_xList.FindObject(team->GetMember(slot));
        // Empty slots, the drone itself and dead members do not count as neighbours.
        if (other == nullptr || other == this || other->GetHealth() <= 0.0f) {
            continue;
        }
        const Tavik_Vector_3 position = other->GetPosition();
        Tavik_Vector_3 apart = own - position;
        apart.y = 0.0f;
        const float squared = apart.LengthSquared();
        if (squared >= s_fCullRangeSq) {
            continue;
        }
        cohesion += position;
        // Each neighbour pushes with one over the squared distance: at 2 units that is 0.25, which
        // a separation of 10 turns into 2.5. Two drones on the same spot have no direction between
        // them, so the division is skipped, though the neighbour still counts for the middle.
        if (squared > 0.0f) {
            separation += apart / std::sqrt(squared) * (1.0f / squared);
        }
        ++count;
    }
    // Leaves the term at zero and keeps the averages below from dividing by zero.
    if (count == 0) {
        return;
    }
    Tavik_Vector_3 towards = cohesion / static_cast<float>(count) - own;
    towards.y = 0.0f;
    out = Capped(separation / static_cast<float>(count) * m_fSeparationCurrent + towards * m_fCohesionWeight,
                 s_fMaxSpeed);
}

void KX_ServerEntity_Decapitator::CalculateTargettingVelocity(Tavik_Vector_3& out) {
    out = Tavik_Vector_3();
    if (m_fBounceTimer > 0.0f) {
        return;
    }
    const Tavik_Vector_3 own = GetPosition();
    if (m_uTargetGuid != kNone) {
        const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::s_xList.FindObject(m_uTargetGuid);
        const Tavik_ServerEntity_PhysicalObject* target = actor;
        // Far from the target, a plain drone follows its team's lead drone.
        if (actor != nullptr && GetClassification() == kPlainDrone &&
            own.SqdDistanceTo(actor->GetPosition()) > kFollowLeaderSquared) {
            // If the team or its lead drone cannot be found, the actor itself stays the target.
            if (const KX_ServerEntity_DecapitatorTeam* const team = FindTeam()) {
                for (uint32_t slot = 0; slot < KX_ServerEntity_DecapitatorTeam::kMaxMembers; ++slot) {
                    const KX_ServerEntity_Decapitator* const member = s_xList.FindObject(team->GetMember(slot));
                    if (member != nullptr && member->GetClassification() == kLeadDrone) {
                        target = member;
                        break;
                    }
                }
            }
        }
        // A target guid that no longer finds an actor gives no aiming velocity; the home point is
        // not used in its place.
        if (target == nullptr) {
            return;
        }
        Tavik_Vector_3 aim = target->GetPosition();
        if (target->GetBBIndex() != -1) {
            if (const Tavik_Collision_Object* const box =
                    KX_BoundingBox_System::GetDynamicBoundingBox(target->GetBBIndex(), 0, kNone)) {
                // Up is negative y here, as the climb term shows, so this lifts the aim point by
                // 80 percent of the box height: 1.6 units for a box 2 high.
                aim.y -= kAimHeightFraction * (box->GetBoundingBox().maxY - box->GetBoundingBox().minY);
            }
        }
        Tavik_Vector_3 direction = aim - own;
        direction.Normalise();
        out = direction * (s_fMaxSpeed * s_fTargettingConstant);
        return;
    }
    if ((m_ucFlags & FLAG_HAS_HOME) != 0) {
        Tavik_Vector_3 direction = m_xHomePosition - own;
        const float squared = direction.LengthSquared();
        direction.Normalise();
        // The speed falls with the squared distance so that the drone settles at home instead of
        // shooting past it: 3 units away gives the full 6, 2 units gives 4 and 1 unit gives 1.
        out = direction * std::fmin(squared * s_fTargettingConstant, s_fMaxSpeed);
    }
}

void KX_ServerEntity_Decapitator::CalculateRandomVelocity(Tavik_Vector_3& out) {
    out = Tavik_Vector_3();
    if (m_fBounceTimer > 0.0f) {
        return;
    }
    const float time = Tavik_Timers::s_fLocalScaledTime;
    out = Tavik_Vector_3(std::sin(time * m_xWanderFrequencies.x), std::sin(time * m_xWanderFrequencies.y),
                         std::sin(time * m_xWanderFrequencies.z)) *
          m_fWanderAmplitude;
    // Scrambled drones wander at half strength.
    if (TeamState() == DECAPITATOR_SCRAMBLED) {
        out *= 0.5f;
    }
    if (out.y > 0.0f) {
        const bool climbing = m_fLaunchTimer > 0.0f && (m_ucFlags & FLAG_LAUNCHING) == 0;
        // Positive y points down. While climbing, a downward wander is turned upwards so that it
        // does not fight the climb; otherwise it is halved, which makes the drift lean upwards.
        out.y = climbing ? -out.y : 0.5f * out.y;
    }
}

void KX_ServerEntity_Decapitator::CalculateLaunchVelocity(Tavik_Vector_3& out) {
    out = Tavik_Vector_3();
    if ((m_ucFlags & FLAG_LAUNCHING) == 0 && m_fLaunchTimer > 0.0f) {
        // The climb slows as its timer runs down: 5 upwards with one second left, 2.5 with half a
        // second. At 2 seconds the term is 10, which the cap on the sum in Update cuts down.
        out.y = -kClimbSpeed * m_fLaunchTimer;
    }
}

void KX_ServerEntity_Decapitator::CheckForDetonation() {
    if (m_fProximityTimer > 0.0f) {
        return;
    }
    bool full = false;
    const Tavik_Vector_3 own = GetPosition();
    for (Tavik_Hashed_List_It<KX_ServerEntity_Actor> it(KX_ServerEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerEntity_Actor* const actor = it.GetCurrent();
        // Any living actor other than these two classes can set the drone off, not just its
        // target.
        if (actor == nullptr || actor->GetHealth() <= 0.0f || actor->GetClassification() == kTroopDropship ||
            actor->GetClassification() == kPatrolBoat) {
            continue;
        }
        const float squared = own.SqdDistanceTo(actor->GetPosition());
        // Actors whose allegiance is 0 trigger at 3 units, the others at 2.
        const bool large = KX_AI_Tactical_System::CharTypeToAllegiance(actor->GetCharType()) == 0;
        if (squared < (large ? s_fLargeTriggerRadiusSq : s_fNormalTriggerRadiusSq)) {
            full = true;
            break;
        }
    }
    // This too is tested only when the proximity timer has run out, so the contact must be present
    // in that update. The last bounce may have been used up earlier in the same update.
    const bool bouncedOut =
        m_pxDynamicObject != nullptr && m_pxDynamicObject->HasFlags(DYNAMICS_COLLIDED) && m_uBouncesLeft == 0;
    if ((full || bouncedOut) && !IsDestroyed()) {
        // Running out of bounces decides the charge: even with an actor in reach, the blast is
        // then the weaker one.
        Explode(true, bouncedOut ? s_xPrematureDamage : s_xDamage);
    }
}

void KX_ServerEntity_Decapitator::UpdateOrientation() {
    // The orientation is worked out afresh from the clock, so no rounding error builds up over
    // time. The random phase keeps drones from tumbling in step.
    const float time = m_fSpinPhase + Tavik_Timers::s_fLocalScaledTime;
    const float u = 0.7f * time;
    const float v = time;
    const float w = 1.3f * time;
    const float cu = std::cos(u);
    const float su = std::sin(u);
    const float cv = std::cos(v);
    const float sv = std::sin(v);
    const float cw = std::cos(w);
    const float sw = std::sin(w);
    // Combines turns by v about y, u about x and w about z into one rotation; with all three
    // angles at zero it is the identity matrix. The unequal rates keep the tumble from looking
    // like a spin about one axis.
    SetOrientation(Tavik_Matrix_3x3(cv * cw + su * sv * sw, -cv * sw + su * sv * cw, cu * sv, cu * sw, cu * cw, -su,
                                    -sv * cw + su * cv * sw, sv * sw + su * cv * cw, cu * cv));
}

// ---- Client update --------------------------------------------------------------------------------------

void KX_ServerEntity_Decapitator::MakeClientUpdateMessage() {
    Tavik_Message* const message = Tavik_Network::CreateMessage(
        KX_Msg_Decapitator_ClientUpdate::kMessageID, KX_Msg_Decapitator_ClientUpdate::kDataSize, GetClassification(),
        nullptr);
    if (message == nullptr) {
        return;
    }
    KX_Msg_Decapitator_ClientUpdate update;
    FillInClientUpdate(update.m_xPhysical);
    // Without a team, the state and hidden fields go out with the defaults of the update struct.
    if (const KX_ServerEntity_DecapitatorTeam* const team = FindTeam()) {
        update.m_ucState = static_cast<uint8_t>(team->GetState());
        update.m_ucHidden = team->IsHidden() ? 1 : 0;
    }
    if (!Tavik_MessageData::Write(update, *message)) {
        // The message has not been handed to Send yet, so a failed write must destroy it here.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}
