/*
 * Steers one lead drone from its team's state and the target GUID it is given, neither of which
 * the code here changes. Update runs the plain drone's frame first, then advances along the stored
 * route, replans it, picks a direction to look in, and finally zaps and paces the cooldown.
 * UpdateRoute fills the route and its index, and CalculateTargettingVelocity turns the current
 * waypoint into a velocity. Update only stores a desired orientation, which UpdateOrientation
 * approaches in small turns. Team and target are looked up by GUID at each use, so a vanished one
 * shows up as null and has to be handled there.
 */
#include "game/machines/KX_ServerEntity_DecapitatorLeader.h"

#include <cmath>
#include <new>

#include "engine/entities/Tavik_CreateFromRecord.h"
#include "engine/ai/Tavik_AI_Navigation_Handler.h"
#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entities/Tavik_EntityCreationData.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_Chunk_Stream.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/machines/KX_ClientEntity_Decapitator.h"
#include "game/machines/KX_ServerEntity_DecapitatorTeam.h"
#include "game/player/KX_ServerActor_Player.h"

Tavik_Hashed_List<KX_ServerEntity_DecapitatorLeader> KX_ServerEntity_DecapitatorLeader::s_xList(4);

namespace {

constexpr uint32_t kLogFlags = 2;
// The last of the float's bits below 1: beyond it the turn is taken as a straight blend.
constexpr float kSlerpLimit = 0.99945068f;
// Squared length at or below which the blended quaternion is left undivided, so a near-zero sum
// cannot cause a division by zero.
constexpr float kTinySquared = 1.0e-15f;
constexpr int32_t kZapHitWord = 3;

Tavik_Quat QuatFromOrientation(const Tavik_Matrix_3x3& orientation) { return Tavik_Quat::FromRotationMatrix(orientation); }

// Null once no actor with this GUID is listed, so callers must test the result and not keep it
// across frames.
const KX_ServerEntity_Actor* LiveActor(uint32_t guid) { return KX_ServerEntity_Actor::s_xList.FindObject(guid); }

}  // namespace

// The entity and physical object are virtual bases, so this most derived constructor has to
// initialise them itself; the drone's own initialisers for them are ignored here. The drone's
// constructor still runs before this body, which then overwrites the drone's classification, model
// and weights.
KX_ServerEntity_DecapitatorLeader::KX_ServerEntity_DecapitatorLeader(uint32_t guid)
    : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Decapitator(guid) {
    m_usClassification = kClassification;
    SetSkinHash(kSkin);
    m_uAnimationHash = kIdleAnimation;
    // Comes after the skin and animation hashes are set, the same order the record reader uses
    // when it replaces the model.
    ResetCollisionObject();
    m_xDesiredOrientation.SetIdentity();
    // Replaces the drone's default of 1.5. The wander amplitude below also starts at zero, and
    // StateChange raises it only for the scrambled state.
    m_fCohesionWeight = 0.0f;
    m_fWanderAmplitude = 0.0f;
    s_xList.AddToList(this);
    SetBBIndex(kBox);
}

// Pairs with the AddToList in the constructor; without it the list would keep a pointer to a
// destroyed lead.
KX_ServerEntity_DecapitatorLeader::~KX_ServerEntity_DecapitatorLeader() { s_xList.Remove(this); }

KX_ServerEntity_DecapitatorLeader* KX_ServerEntity_DecapitatorLeader::CreateFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data) {
    return Tavik_CreateFromRecord<KX_ServerEntity_DecapitatorLeader>(guid, data);
}

// ---- Record ---------------------------------------------------------------------------------------------

uint32_t KX_ServerEntity_DecapitatorLeader::GetChunkBufferSize() { return KX_ServerEntity_Decapitator::GetChunkBufferSize() + 12; }

// Writes three four-byte values after the drone's record: version, wander radius and cooldown.
// They account for the 12 bytes added in GetChunkBufferSize, so a new field must change the size,
// this method and the reader together. The route is not part of them and is planned afresh after
// loading.
bool KX_ServerEntity_DecapitatorLeader::FillInChunkBuffer(Tavik_DataWriter& writer) {
    return KX_ServerEntity_Decapitator::FillInChunkBuffer(writer) && writer.WriteU32(kLeadVersion) &&
           writer.WriteFloat(m_fWanderRadius) && writer.WriteFloat(m_fAttackCooldown);
}

bool KX_ServerEntity_DecapitatorLeader::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    // The drone's version word says whether the lead's part follows the drone's record.
    Tavik_DataReader peek = reader;
    // Read through a copy, so the original reader stays at the start and the drone's own reader
    // meets the same version word again.
    uint32_t droneVersion = 0;
    if (!peek.ReadU32(droneVersion) || !KX_ServerEntity_Decapitator::InitialiseFromChunkBuffer(reader)) {
        reader.SetError();
        return false;
    }
    // A record that carries the old animation hash is moved to the current skin and idle
    // animation, and its collision object is reset to go with them.
    if (m_uAnimationHash == kOldAnimation) {
        SetSkinHash(kSkin);
        m_uAnimationHash = kIdleAnimation;
        ResetCollisionObject();
    }
    // Drone versions 0 and 1 have no lead part: the wander radius stays at 10 and the cooldown at
    // 3 seconds.
    if (droneVersion < 2) {
        return true;
    }
    uint32_t leadVersion = 0;
    if (!reader.ReadU32(leadVersion)) {
        reader.SetError();
        return false;
    }
    // A different lead version still loads successfully, but with the default radius and cooldown.
    if (leadVersion == kLeadVersion) {
        // Both values go through locals, so a read that fails halfway leaves the members
        // untouched.
        float wanderRadius = 0.0f;
        float cooldown = 0.0f;
        if (!reader.ReadFloat(wanderRadius) || !reader.ReadFloat(cooldown)) {
            reader.SetError();
            return false;
        }
        m_fWanderRadius = wanderRadius;
        m_fAttackCooldown = cooldown;
    }
    return true;
}

// ---- Update ---------------------------------------------------------------------------------------------

void KX_ServerEntity_DecapitatorLeader::Update() {
    // What follows runs even when the drone's own update set it off: the zap and the cooldown of that
    // frame still count.
    KX_ServerEntity_Decapitator::Update();
    if (HasClientFinishedAttack()) {
        ChangeAnim(kAfterAttackAnimation, 0, 3, 0.2f, 0.0f, 1.0f);
    }
    const float step = Tavik_Timers::s_fGameTime;
    Tavik_AI_Navigation_Handler& graph = Tavik_AI_Navigation_System::s_xHandler;
    bool reached = false;
    bool ended = false;
    if (m_iRouteCount > 0) {
        const Tavik_Vector_3 own = GetPosition();
        const Tavik_AI_NavVertex* const waypoint =
            m_iRouteIndex >= 0 && m_iRouteIndex < kMaxRoute ? graph.GetWaypoint(m_ausRoute[m_iRouteIndex]) : nullptr;
        if (waypoint != nullptr) {
            const float dx = waypoint->m_xPosition.x - own.x;
            const float dz = waypoint->m_xPosition.z - own.z;
            // Only the horizontal distance counts, because the drone aims at a point offset from
            // the waypoint in y. With a radius of 2, dx = 1 and dz = 1 give 2 <= 4: reached,
            // whatever the height difference.
            if (dx * dx + dz * dz <= waypoint->m_fRadius * waypoint->m_fRadius) {
                ++m_iRouteIndex;
                reached = true;
            }
        }
        // Keeps the index on the last waypoint so steering still has a valid goal. In a route of
        // 5, reaching entry 4 makes the index 5, which goes back to 4 with the end noted.
        if (m_iRouteIndex >= m_iRouteCount) {
            m_iRouteIndex = m_iRouteCount - 1;
            ended = true;
        }
    }
    const KX_ServerEntity_DecapitatorTeam* const team = FindTeam();
    if (team != nullptr) {
        if (team->GetState() == DECAPITATOR_ATTACKING) {
            // A moving target needs frequent replanning. With frames of 0.04 s the timer reads
            // 0.04, 0.08, 0.12 and the third frame replans; the excess 0.02 is dropped.
            m_fRouteTimer += step;
            if (m_fRouteTimer >= kReplanPeriod) {
                m_fRouteTimer = 0.0f;
                UpdateRoute();
            }
        } else if (team->GetState() == DECAPITATOR_SEARCHING && (m_iRouteCount == 0 || ended)) {
            // A search route is flown to its end before a new random goal is drawn. This happens
            // before the look direction is chosen, so that already uses the new route.
            UpdateRoute();
        }
    }
    // The desired orientation is renewed here only on frames that reach a waypoint; between them
    // UpdateOrientation keeps turning towards the stored one.
    if (reached) {
        Tavik_Vector_3 look;
        if (m_uTargetGuid != kNone) {
            if (const KX_ServerEntity_Actor* const actor = LiveActor(m_uTargetGuid)) {
                look = actor->GetPosition();
            }
        } else if (m_iRouteIndex >= 0 && m_iRouteIndex < kMaxRoute) {
            if (const Tavik_AI_NavVertex* const waypoint = graph.GetWaypoint(m_ausRoute[m_iRouteIndex])) {
                look = waypoint->m_xPosition;
            }
        }
        look.y -= kLookHeight;
        Tavik_Vector_3 direction = look - GetPosition();
        direction.Normalise();
        Tavik_Matrix_3x3 orientation;
        Tavik_Maths::OrientationFromDirection(orientation, direction);
        m_xDesiredOrientation = QuatFromOrientation(orientation);
    }
    // Zap restarts the cooldown only when it hits, so with the target out of range it is tried
    // again each frame.
    if (m_uTargetGuid != kNone && m_fAttackCooldown <= 0.0f) {
        Zap();
    }
    // A lead whose team is gone has no state to pace its zaps by: its cooldown stands still.
    if (team != nullptr) {
        if (team->GetState() == DECAPITATOR_ATTACKING) {
            // Counts down only during an attack; any other team state holds it at the full 3
            // seconds, so a fresh attack begins with that wait.
            if (m_fAttackCooldown > 0.0f) {
                m_fAttackCooldown -= step;
            }
        } else {
            m_fAttackCooldown = kAttackCooldown;
        }
    }
}

bool KX_ServerEntity_DecapitatorLeader::HasClientFinishedAttack() const {
    // The client half shares this entity's GUID, so the lead's own GUID finds it.
    const KX_ClientEntity_Decapitator* const client = KX_ClientEntity_Decapitator::s_xList.FindObject(GetGuid());
    if (client == nullptr || client->IsDestroyed()) {
        return false;
    }
    // Only the client body plays the animation out; a machine without one never hands over.
    const Tavik_Animation* const animation = client->GetAnimation();
    // The hash is compared as well, so the end of some other animation does not trigger the
    // change.
    return animation != nullptr && animation->GetPrimaryAnimHashID() == kAttackAnimation && animation->HasFinished(0);
}

void KX_ServerEntity_DecapitatorLeader::Zap() {
    KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::s_xList.FindObject(m_uTargetGuid);
    if (actor == nullptr) {
        return;
    }
    const Tavik_Vector_3 own = GetPosition();
    // The limit of 26 lies just above the stopping limit of 25, so a lead hovering at the edge
    // still hits: at 5.05 units the square is about 25.5, too far to stop but near enough to zap.
    if (actor->GetPosition().SqdDistanceTo(own) > kZapRangeSquared) {
        return;
    }
    KX_Msg_Damage damage;
    // Points from the actor towards the drone.
    damage.m_xDirection = own - actor->GetPosition();
    damage.m_xDirection.Normalise();
    damage.m_uFlags = 0;
    damage.m_fTotalDamage = kZapDamage;
    damage.m_uAttackerGuid = GetGuid();
    damage.m_uWeapon = 0;
    damage.m_iBoneId = kZapHitWord;
    damage.m_uPassedWord = 0;
    damage.m_xPosition = Tavik_Vector_3();
    actor->TakeDamageByMessage(&damage);
    KX_Connection::Log(kLogFlags, u"Lead drone %u zaps %u", GetGuid(), m_uTargetGuid);
    // Damage and cooldown are settled before the message is created, so a failure below costs only
    // the client's notice of the zap.
    m_fAttackCooldown = kAttackCooldown;
    KX_Msg_DecapitatorLeader_Zap zap;
    zap.m_uTarget = m_uTargetGuid;
    Tavik_Message* const message =
        Tavik_Network::CreateMessage(zap.kMessageID, zap.kDataSize, GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    // From here the message is either sent or destroyed, so a failed write does not leak it.
    if (!Tavik_MessageData::Write(zap, *message)) {
        Tavik_Network::DestroyMessage(message);
        return;
    }
    Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_ServerEntity_DecapitatorLeader::UpdateRoute() {
    const KX_ServerEntity_DecapitatorTeam* const team = FindTeam();
    Tavik_AI_Navigation_Handler& graph = Tavik_AI_Navigation_System::s_xHandler;
    // Without a team, or in a level without waypoints, there is nothing to plan over.
    if (team == nullptr || graph.GetNumWaypoints() == 0) {
        m_iRouteCount = 0;
        m_iRouteIndex = 0;
        return;
    }
    uint16_t goal = 0;
    const uint32_t state = team->GetState();
    if (state == DECAPITATOR_ATTACKING || state == DECAPITATOR_SCRAMBLED) {
        // Having no target clears the route, whereas a target GUID whose actor is not found, just
        // below, leaves the old route as it was.
        if (m_uTargetGuid == kNone) {
            m_iRouteCount = 0;
            m_iRouteIndex = 0;
            return;
        }
        const KX_ServerEntity_Actor* const actor = LiveActor(m_uTargetGuid);
        if (actor == nullptr) {
            return;
        }
        goal = graph.FindWaypointNearestTo(actor->GetPosition(), 0xFB);
    } else if (state == DECAPITATOR_SEARCHING) {
        const float radius = m_fWanderRadius;
        Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
        // Drawn into named locals because C++ does not fix the order in which function arguments
        // are evaluated, and the draws should map to x, y and z in a set order.
        const float r1 = random.GetUniformFloat();
        const float r2 = random.GetUniformFloat();
        const float r3 = random.GetUniformFloat();
        // Picks a point in a square around the launch point, within half a unit of its height.
        // With radius 10, a draw of 0.75 gives an x offset of -10 + 20 * 0.75 = 5.
        const Tavik_Vector_3 wander =
            team->GetLaunchPosition() + Tavik_Vector_3(-radius + 2.0f * radius * r1, -0.5f + r2, -radius + 2.0f * radius * r3);
        goal = graph.FindWaypointNearestTo(wander, 0xFB);
    }
    const uint16_t start = graph.FindWaypointNearestTo(GetPosition(), 0xFB);
    int count = 0;
    graph.FindRoute(m_ausRoute, count, kMaxRoute, start, goal, kRouteLinks);
    // Bounds the count to the array, since the index is checked against it in Update.
    m_iRouteCount = count < 0 ? 0 : (count > kMaxRoute ? kMaxRoute : count);
    if (m_iRouteCount == 1) {
        m_iRouteIndex = 0;
    } else if (m_iRouteCount >= 2) {
        // Entry 0 is taken as the waypoint nearest the lead, so a longer route heads straight for
        // the next one instead of turning back to it.
        m_iRouteIndex = 1;
    }
}

// ---- Overrides of the drone ------------------------------------------------------------------------------

void KX_ServerEntity_DecapitatorLeader::StateChange(uint32_t state) {
    // Runs first, so the wander amplitude set below is the one that stands.
    KX_ServerEntity_Decapitator::StateChange(state);
    const bool scrambled = state == DECAPITATOR_SCRAMBLED;
    // Scrambled gives an amplitude from 0.5 to 1 and half speed. The shared generator is drawn
    // from only in that case, which keeps its sequence unchanged for other states.
    m_fWanderAmplitude = scrambled ? 0.5f + 0.5f * Tavik_Random::s_xSharedGenerator.GetUniformFloat() : 0.0f;
    m_fSpeedFactor = scrambled ? 0.5f : 1.0f;
    uint32_t animation = 0;
    if (state == DECAPITATOR_ATTACKING) {
        animation = kAttackAnimation;
    } else if (state <= DECAPITATOR_SCRAMBLED) {
        animation = kIdleAnimation;
    }
    ChangeAnim(animation, 0, 2, 0.2f, 0.0f, 1.0f);
}

// While searching, the lead adds no flocking term and so is not drawn off its route by team-mates;
// otherwise the drone's rule applies with the cohesion weight of zero set at construction.
void KX_ServerEntity_DecapitatorLeader::CalculateFlockingVelocity(Tavik_Vector_3& out) {
    const KX_ServerEntity_DecapitatorTeam* const team = FindTeam();
    if (team != nullptr && team->GetState() == DECAPITATOR_SEARCHING) {
        out = Tavik_Vector_3();
        return;
    }
    KX_ServerEntity_Decapitator::CalculateFlockingVelocity(out);
}

void KX_ServerEntity_DecapitatorLeader::CalculateTargettingVelocity(Tavik_Vector_3& out) {
    // Cleared first, so each early return below contributes no velocity.
    out = Tavik_Vector_3();
    const Tavik_Vector_3 own = GetPosition();
    if (m_uTargetGuid != kNone) {
        const KX_ServerEntity_Actor* const actor = LiveActor(m_uTargetGuid);
        // It stops five units short and zaps from there.
        if (actor == nullptr || actor->GetPosition().SqdDistanceTo(own) <= kStopShortSquared) {
            return;
        }
    }
    // With no route planned, the plain drone's targeting takes over.
    if (m_iRouteCount == 0) {
        KX_ServerEntity_Decapitator::CalculateTargettingVelocity(out);
        return;
    }
    if (m_iRouteIndex < 0 || m_iRouteIndex >= kMaxRoute) {
        return;
    }
    const Tavik_AI_NavVertex* const waypoint = Tavik_AI_Navigation_System::s_xHandler.GetWaypoint(m_ausRoute[m_iRouteIndex]);
    if (waypoint == nullptr) {
        return;
    }
    // Aims 3 units off the waypoint in y, which is why Update tests arrival by horizontal distance
    // alone.
    Tavik_Vector_3 aim = waypoint->m_xPosition;
    aim.y -= kRouteHeight;
    Tavik_Vector_3 direction = aim - own;
    direction.Normalise();
    // Speed is 2 without a target and 6 with one, times the state's factor: a scrambled lead with
    // a target gets 6 * 0.5 = 3.
    out = direction * ((m_uTargetGuid == kNone ? 2.0f : 6.0f) * m_fSpeedFactor);
}

// Replaces the drone's detonation test with a box overlap against players only. The predefined box
// is moved to the lead's position but not rotated with it.
void KX_ServerEntity_DecapitatorLeader::CheckForDetonation() {
    const Tavik_Collision_Box* const extents = KX_BoundingBox_System::GetPredefinedDynamicExtents(kBox);
    if (extents == nullptr) {
        return;
    }
    const Tavik_Vector_3 own = GetPosition();
    const Tavik_Bounding_Box& box = extents->GetBoundingBox();
    const float minX = own.x + box.minX;
    const float maxX = own.x + box.maxX;
    const float minY = own.y + box.minY;
    const float maxY = own.y + box.maxY;
    const float minZ = own.z + box.minZ;
    const float maxZ = own.z + box.maxZ;
    for (Tavik_Hashed_List_It<KX_ServerActor_Player> it(KX_ServerActor_Player::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ServerActor_Player* const player = it.GetCurrent();
        const Tavik_Dynamic_Object* const body = player != nullptr ? player->GetDynamicObject() : nullptr;
        if (body == nullptr) {
            continue;
        }
        const Tavik_Bounding_Box& other = body->GetBoundingBox();
        // Boxes overlap when they do so on all three axes, and touching faces count: a lead
        // spanning x 9 to 11 meets a player whose box starts at 11.
        if (other.minX <= maxX && other.maxX >= minX && other.minY <= maxY && other.maxY >= minY &&
            other.minZ <= maxZ && other.maxZ >= minZ) {
            Detonate(false, false);
            return;
        }
    }
}

// Spherical blend towards the desired orientation. Each frame covers a share of the remaining
// angle, so the turn slows as it closes in: a 0.05 s frame covers a tenth, and one of half a
// second or more arrives at once.
void KX_ServerEntity_DecapitatorLeader::UpdateOrientation() {
    const float t = std::fmin(2.0f * Tavik_Timers::s_fGameTime, 1.0f);
    const Tavik_Quat q = QuatFromOrientation(GetOrientation());
    Tavik_Quat d = m_xDesiredOrientation;
    // The dot product is the cosine of half the angle between the two orientations.
    float k = q.x * d.x + q.y * d.y + q.z * d.z + q.w * d.w;
    float sign = 1.0f;
    if (k <= 0.0f) {
        // The shorter arc.
        k = -k;
        // A quaternion and its negative describe the same rotation, so flipping the target's
        // weight picks the nearer of the two.
        sign = -1.0f;
    }
    float a = 1.0f - t;
    float b = t;
    // Near 1 the sine approaches zero and the division would become unstable, so turns under
    // roughly 4 degrees keep the linear weights. For k = 0.5 and t = 0.1, theta is 60 degrees and
    // the weights are about 0.93 and 0.12.
    if (k < kSlerpLimit) {
        const float theta = std::acos(k);
        const float sine = std::sin(theta);
        a = std::sin((1.0f - t) * theta) / sine;
        b = std::sin(t * theta) / sine;
    }
    b *= sign;
    Tavik_Quat result;
    result.x = a * q.x + b * d.x;
    result.y = a * q.y + b * d.y;
    result.z = a * q.z + b * d.z;
    result.w = a * q.w + b * d.w;
    // The linear blend falls slightly short of unit length, so the result is normalised before it
    // becomes a matrix.
    const float squared = result.x * result.x + result.y * result.y + result.z * result.z + result.w * result.w;
    if (squared > kTinySquared) {
        const float length = std::sqrt(squared);
        result.x /= length;
        result.y /= length;
        result.z /= length;
        result.w /= length;
    }
    SetOrientation(Tavik_ServerEntity_PhysicalObject::MatrixFromQuat(result));
}
