/*
 * Turns a target position into a waypoint route and the route into velocity and rotation of the
 * NPC's physics body. SetRoute or SetRouteToAvoidThreat fills the route and the final point, and
 * repeated calls to MoveAlongRoute then walk it through a small state machine until it reports
 * arrival, a stuck body or no route. Update runs the timers, the neighbour list and the avoidance
 * push, and stores the last position, from which the real speed is measured. The search goal, the
 * list of tested waypoints and the table of dangerous waypoint sets are statics shared by all
 * NPCs, so searches must run one at a time.
 */
#include "game/ai/KX_AI_Movement_System.h"

#include <cmath>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_Entity_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// Turn rates in radians per second, since RotateToDirection multiplies them by the time slice: 40
// degrees here and 45 degrees for the next one.
constexpr float kBigTurnRate = 0.6981f;
constexpr float kSlowTurnRate = 0.7854f;
// Crossing a horizontal heading with this vector gives the sideways axis: heading +z gives +x.
// Lane offsets and the choice of turn animation both depend on that sign.
const Tavik_Vector_3 kDown(0.0f, -1.0f, 0.0f);

Tavik_AI_Navigation_Handler& Graph() { return Tavik_AI_Navigation_System::s_xHandler; }
// Callers test the result for null, which is how an index that the graph does not hold shows
// itself.
const Tavik_AI_NavVertex* Vertex(uint32_t waypoint) { return Graph().GetWaypoint(waypoint); }

// A waypoint is a sphere and the test is strict: a point exactly on the rim is outside, and a
// radius of 0 holds nothing.
bool LiesIn(const Tavik_Vector_3& position, const Tavik_AI_NavVertex& vertex) {
    return position.SqdDistanceTo(vertex.m_xPosition) < vertex.m_fRadius * vertex.m_fRadius;
}

// Zero stays zero.
Tavik_Vector_3 Unit(const Tavik_Vector_3& vector) {
    const float length = vector.Length();
    return length > 0.0f ? vector / length : Tavik_Vector_3();
}

Tavik_Vector_3 Horizontal(Tavik_Vector_3 vector) {
    vector.y = 0.0f;
    return vector;
}

bool IsBigArmour(int32_t charType) { return charType == 10 || charType == 26 || charType == 27; }

// A mode's speeds sit at mode * 2, plus one for backwards: for type 4, mode 1 backwards is entry
// 3, 3.581. The first row also serves types missing from the table, so its place matters, and the
// row of type 0 has to stay last because it ends the search.
struct CharMovementSpeeds {
    uint32_t uCharType;
    float afSpeeds[13];
};

// Forwards then backwards for each of the six modes, then a thirteenth speed; type 0 ends the table.
const CharMovementSpeeds s_axCharMovementSpeeds[] = {
    {4, {1.298f, 1.46f, 3.341f, 3.581f, 1.0f, 1.0f, 1.979f, 1.774f, 3.926f, 1.774f, 4.233f, 3.581f, 3.341f}},
    {11, {1.298f, 1.46f, 3.341f, 3.581f, 1.0f, 1.0f, 1.979f, 1.774f, 3.926f, 1.774f, 4.8f, 3.581f, 3.341f}},
    {9, {1.323f, 1.488f, 3.406f, 3.65f, 1.0f, 1.0f, 2.011f, 1.808f, 4.001f, 1.808f, 4.315f, 3.65f, 3.406f}},
    {34, {1.323f, 1.488f, 3.406f, 3.65f, 1.0f, 1.0f, 2.011f, 1.808f, 4.001f, 1.808f, 4.315f, 3.65f, 3.406f}},
    {10, {0.8f, 0.8f, 0.8f, 0.8f, 1.0f, 1.0f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f}},
    {16, {1.174f, 1.081f, 4.5f, 1.081f, 1.0f, 1.0f, 1.174f, 1.081f, 4.5f, 1.081f, 4.5f, 1.081f, 1.174f}},
    {19, {4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 1.5f}},
    {20, {1.321f, 1.321f, 5.143f, 5.143f, 2.0f, 2.0f, 1.321f, 1.321f, 5.143f, 5.143f, 5.143f, 5.143f, 1.321f}},
    {24, {1.113f, 0.5f, 7.51f, 3.75f, 1.0f, 1.0f, 1.113f, 0.5f, 7.51f, 3.75f, 7.51f, 3.75f, 1.0f}},
    {25, {1.163f, 1.163f, 7.272f, 1.163f, 1.0f, 1.0f, 1.163f, 1.163f, 1.163f, 1.163f, 7.272f, 1.163f, 1.163f}},
    {26, {0.8f, 0.8f, 0.8f, 0.8f, 1.0f, 1.0f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f}},
    {27, {0.8f, 0.8f, 0.8f, 0.8f, 1.0f, 1.0f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f}},
    {0, {}},
};

// Pitch, yaw and roll of an orientation, in the order the body's Euler set-up takes them.
Tavik_Euler_3 AnglesOf(const Tavik_Matrix_3x3& matrix) {
    const float sine = -matrix.m[1][2];
    // Rounding can leave the sine at or just past 1 in size, where asin would fail or the other
    // two angles lose their meaning. Those cases are handled below.
    if (sine > -1.0f && sine < 1.0f) {
        return {std::asin(sine), std::atan2(matrix.m[0][2], matrix.m[2][2]), std::atan2(matrix.m[1][0], matrix.m[1][1])};
    }
    // Looking straight along the vertical, yaw and roll turn about the same axis. Roll is set to 0
    // and the whole turn is given to yaw.
    if (sine <= -1.0f) {
        return {-kPi / 2.0f, std::atan2(-matrix.m[2][0], matrix.m[0][0]), 0.0f};
    }
    return {kPi / 2.0f, std::atan2(matrix.m[2][1], matrix.m[0][1]), 0.0f};
}

// One correction is enough because the input is the difference of two angles that each lie between
// -pi and pi. Wanted 3.0 and current -3.0 give 6.0, which becomes -0.28: the short way round.
float Wrap(float angle) {
    if (angle > kPi) {
        return angle - kTwoPi;
    }
    if (angle < -kPi) {
        return angle + kTwoPi;
    }
    return angle;
}

float Clamp(float value, float limit) { return value > limit ? limit : (value < -limit ? -limit : value); }

}  // namespace

// ---- Route search state and callbacks ------------------------------------------------------------

int32_t KX_AI_Route_Find_Helper::s_iDestinationWaypointIndex = -1;
// The search takes plain functions that receive a waypoint index and nothing else, so its goal
// travels in these statics. They are set just before a search and reset just after it.
Tavik_Vector_3 KX_AI_Route_Find_Helper::s_xDestinationWaypointPosition;
Tavik_Vector_3 KX_AI_Route_Find_Helper::s_xThreatPosition;
float KX_AI_Route_Find_Helper::s_fRequiredRange = 0.0f;

// Straight-line distance left to the destination. An index without a vertex estimates 0 rather
// than being read through null.
float KX_AI_Route_Find_Helper::GoalCostEstimateFunction(int waypoint) {
    const Tavik_AI_NavVertex* const vertex = Vertex(static_cast<uint32_t>(waypoint));
    return vertex != nullptr ? vertex->m_xPosition.DistanceTo(s_xDestinationWaypointPosition) : 0.0f;
}

bool KX_AI_Route_Find_Helper::GoalAchievedFunction(int waypoint) { return waypoint == s_iDestinationWaypointIndex; }

// True means the link is closed to this pathfinder. Link bit 0x1 closes it to everybody, 0x4 and
// 0x2 close it unless the pathfinder has 0x2 or 0x1, and the three high pathfinder bits each close
// one further kind of link. With pathfinder flags 0x20001, a link of 0x002 is open, while 0x004
// and 0x202 are closed.
bool KX_AI_Route_Find_Helper::LinkFlagsTestFunction(unsigned short linkFlags, unsigned int pathfinderFlags) {
    if ((linkFlags & 0x1) != 0) {
        return true;
    }
    if ((linkFlags & 0x4) != 0 && (pathfinderFlags & 0x2) == 0) {
        return true;
    }
    if ((linkFlags & 0x2) != 0 && (pathfinderFlags & 0x1) == 0) {
        return true;
    }
    if ((pathfinderFlags & 0x10000) != 0 && (linkFlags & 0x100) != 0) {
        return true;
    }
    if ((pathfinderFlags & 0x20000) != 0 && (linkFlags & 0x200) != 0) {
        return true;
    }
    return (pathfinderFlags & 0x40000) != 0 && (linkFlags & 0x400) != 0;
}

// The distance still missing to the required range: with a range of 20 m a waypoint 12 m from the
// threat costs 8, and one beyond the range costs 0.
float KX_AI_Route_Find_Helper::AwayFromThreatGoalCostEstimate(int waypoint) {
    const Tavik_AI_NavVertex* const vertex = Vertex(static_cast<uint32_t>(waypoint));
    if (vertex == nullptr) {
        return 0.0f;
    }
    const float shortfall = s_fRequiredRange - vertex->m_xPosition.DistanceTo(s_xThreatPosition);
    return shortfall > 0.0f ? shortfall : 0.0f;
}

// Strictly farther than the range. Any waypoint that passes ends the search, so a flight route has
// no destination chosen in advance.
bool KX_AI_Route_Find_Helper::AwayFromThreatGoalAchievedFunction(int waypoint) {
    const Tavik_AI_NavVertex* const vertex = Vertex(static_cast<uint32_t>(waypoint));
    return vertex != nullptr && vertex->m_xPosition.DistanceTo(s_xThreatPosition) > s_fRequiredRange;
}

// ---- Statics -----------------------------------------------------------------------------------------

unsigned short KX_AI_Movement_System::s_ausTestWaypoints[kMaxTestWaypoints] = {};
uint8_t KX_AI_Movement_System::s_ucTestWaypointCount = 0;
// WaypointIsValidForPathfinderFlags doubles as a search goal and receives just an index, so the
// NPC's flags reach it through this static.
uint32_t KX_AI_Movement_System::s_uPathfinderFlagsToTest = 0;
// Counts calls of UpdateCurrentWaypoint; the next counter counts those that had to search the
// whole graph.
uint32_t KX_AI_Movement_System::s_uUCWCalls = 0;
uint32_t KX_AI_Movement_System::s_uUCWFullSearches = 0;
unsigned short KX_AI_Movement_System::s_ausDangerousWaypoints[kMaxDangerousWaypoints] = {};
// The waypoints of all sets lie packed at the front of the array above. This is the used length,
// and so also the place where the next set's run begins.
int32_t KX_AI_Movement_System::s_iNumberOfDangerousWaypoints = 0;
KX_AI_Movement_System::DangerousWaypointEntry KX_AI_Movement_System::s_axDangerousWaypointEntries[kMaxDangerousSets];
uint8_t KX_AI_Movement_System::s_ucDangerousWaypointEntryCount = 0;

// ---- Lifecycle -----------------------------------------------------------------------------------------

KX_AI_Movement_System::KX_AI_Movement_System()
    : m_usFailedStartWaypoint(Tavik_AI_Navigation_Handler::NO_WAYPOINT),
      m_usFailedDestinationWaypoint(Tavik_AI_Navigation_Handler::NO_WAYPOINT) {
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    // A fraction of a waypoint's radius by which this NPC walks beside the centre line, so that
    // several NPCs on one route do not walk in single file. At 0.5 and a radius of 2 m it keeps 1
    // m to the side.
    m_fLaneOffset = random.GetFloatInRange(-0.5f, 0.5f);
    // A random first wait spreads the neighbour searches of NPCs created together over different
    // frames.
    m_fNeighbourRefreshCountdown = random.GetFloatInRange(0.0f, kNeighbourRefreshPeriod);
    for (uint32_t& guid : m_auNearbyGuids) {
        guid = 999;
    }
}

KX_AI_Movement_System::~KX_AI_Movement_System() {
    // The set lives in a static table and would outlive its NPC, leaving its weights on the graph.
    if (m_iOwnDangerousSet != -1) {
        RemoveDangerousWaypoints(m_iOwnDangerousSet);
    }
}

// Without an owner the type is 0, which matches no row of the speed table and so gets the speeds
// of the first row.
int32_t KX_AI_Movement_System::GetCharType() const {
    const KX_ServerActor_NPC* const npc = m_pxOwner != nullptr ? m_pxOwner->GetOwnerNPC() : nullptr;
    return npc != nullptr ? npc->GetCharType() : 0;
}

// The special types add to the pathfinder flags they already have, while the default branch
// replaces them. Types 5 and 24 leave some settings as they were, so calling this again for
// another type does not reset everything.
void KX_AI_Movement_System::InitialiseFromCharType(int32_t charType) {
    switch (charType) {
        case 5:
            SetFlag(FLAG_AVOIDANCE, false);
            m_fTurnRate = kPi;
            break;
        case 10:
        case 26:
        case 27:
        case 25:
            SetFlag(FLAG_AVOIDANCE, false);
            SetFlag(FLAG_ANIMATION_DRIVEN, true);
            // Closes links flagged 0x100 to type 25 and links flagged 0x200 to types 10, 26 and
            // 27, through LinkFlagsTestFunction.
            m_uPathfinderFlags |= charType == 25 ? 0x10000u : 0x20000u;
            // These types keep to the centre line of the route.
            m_fLaneOffset = 0.0f;
            m_fTurnRate = kBigTurnRate;
            break;
        case 24:
            m_fLaneOffset = 0.0f;
            m_fTurnRate = kSlowTurnRate;
            break;
        default:
            SetFlag(FLAG_AVOIDANCE, true);
            SetFlag(FLAG_ANIMATION_DRIVEN, false);
            // Drops whatever bits were set before. The 1 opens links flagged 0x2.
            m_uPathfinderFlags = 1;
            m_fTurnRate = kPi;
            break;
    }
}

void KX_AI_Movement_System::ResetOnRespawn() {
    if (m_pxDynamicObject == nullptr) {
        return;
    }
    m_fProgressTimer = kProgressPeriod;
    // The body has just been moved. With the old position kept, EstimateVelocity would take the
    // jump for speed: 100 m in a frame of 1/30 s would read as 3000 m/s.
    m_xLastPosition = GetPosition();
    m_xProgressPosition = m_xLastPosition;
    // So far from any real distance that the first progress check after this cannot find the NPC
    // stuck.
    m_fProgressDistance = 1e30f;
    m_fSpeed = 0.0f;
}

void KX_AI_Movement_System::Update() {
    const float step = Tavik_Timers::s_fGameTime;
    if (m_fImmobilisedTimer > 0.0f) {
        m_fImmobilisedTimer -= step;
    }
    if (m_fNeighbourRefreshCountdown > 0.0f) {
        m_fNeighbourRefreshCountdown -= step;
    } else {
        // Adding the period rather than assigning it keeps the overshoot, so the refreshes hold
        // their average rate and the random phase given in the constructor.
        m_fNeighbourRefreshCountdown += m_fNeighbourRefreshPeriod;
        CacheClosestGuids();
    }
    if (HasFlag(FLAG_CROUCHED)) {
        AddAnimRequest(ANIM_CROUCHED);
    }
    if (HasFlag(FLAG_AVOIDANCE)) {
        AddAvoidanceSteering();
    }
    // The world's y axis points down: a body sinking faster than 2.5 m/s is falling.
    if (GetVelocity().y > 2.5f) {
        m_fFallTimer += step;
    } else {
        // Touching ground after more than 0.75 s of falling counts as a landing; shorter drops,
        // such as steps, are ignored.
        if (m_fFallTimer > 0.75f) {
            // Raises the hold to one second but does not cut a longer one short.
            if (m_fImmobilisedTimer < 1.0f) {
                m_fImmobilisedTimer = 1.0f;
            }
            AddAnimRequest(ANIM_LANDED);
        }
        m_fFallTimer = 0.0f;
    }
    // Stored last, because EstimateVelocity measures from here until the next Update. Once this
    // has run, the estimate is zero until the body moves again.
    m_xLastPosition = GetPosition();
}

// The else matters: a slot just changed from first to second must not be changed back. The player
// bits are not swapped with the GUIDs; AddAvoidanceSteering copes by trying the other registry
// when the first has no match.
void KX_AI_Movement_System::SwitchAllGuidKnowledge(uint32_t first, uint32_t second) {
    for (uint32_t& guid : m_auNearbyGuids) {
        if (guid == first) {
            guid = second;
        } else if (guid == second) {
            guid = first;
        }
    }
}

// Nothing of the movement state is saved but the layout version; the NPC searches its route afresh
// after loading.
bool KX_AI_Movement_System::FillInChunkBuffer(Tavik_DataWriter& writer) const { return writer.WriteU32(1); }

bool KX_AI_Movement_System::InitialiseFromChunkBuffer(Tavik_DataReader& reader) {
    uint32_t version = 0;
    if (!reader.ReadU32(version)) {
        return false;
    }
    // The two words have to be consumed, or whatever is read next from the same reader would start
    // eight bytes too early.
    if (version == 0) {
        // The older layout carried two words that nothing uses any more.
        uint32_t unused = 0;
        return reader.ReadU32(unused) && reader.ReadU32(unused);
    }
    return true;
}

// ---- Queries and the body ---------------------------------------------------------------------------------

Tavik_Vector_3 KX_AI_Movement_System::GetPosition() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetPosition() : Tavik_Vector_3();
}

Tavik_Matrix_3x3 KX_AI_Movement_System::GetOrientation() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetOrientation() : Tavik_Matrix_3x3();
}

Tavik_Vector_3 KX_AI_Movement_System::GetVelocity() const {
    return m_pxDynamicObject != nullptr ? m_pxDynamicObject->GetLinVelocity() : Tavik_Vector_3();
}

void KX_AI_Movement_System::StandStill() const { SetVelocity(Tavik_Vector_3()); }

void KX_AI_Movement_System::SetVelocity(const Tavik_Vector_3& velocity) const {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->SetLinVelocity(velocity);
    }
}

void KX_AI_Movement_System::DisableDynamics() {
    if (m_pxDynamicObject != nullptr) {
        // Stopped before it is frozen, so that no old velocity is waiting when EnableDynamics
        // clears the flag.
        m_pxDynamicObject->SetLinVelocity(Tavik_Vector_3());
        m_pxDynamicObject->AddFlags(kFrozenFlag);
    }
}

void KX_AI_Movement_System::EnableDynamics() {
    if (m_pxDynamicObject != nullptr) {
        m_pxDynamicObject->ClearFlags(kFrozenFlag);
    }
}

void KX_AI_Movement_System::AddAnimRequest(uint32_t request) const {
    if (m_pxOwner != nullptr) {
        m_pxOwner->GetCurrentAnimRequests().AddFlag(request);
    }
}

// ---- Waypoints ------------------------------------------------------------------------------------------

unsigned short KX_AI_Movement_System::NoWaypoint() { return Graph().GetNumWaypoints(); }

unsigned short KX_AI_Movement_System::NearestWaypoint(const Tavik_Vector_3& position) {
    // An empty graph is answered here without a search. NoWaypoint is the number of waypoints, one
    // past the last index, so the result fails the null test that callers make on the vertex.
    if (Graph().GetNumWaypoints() == 0) {
        return NoWaypoint();
    }
    const unsigned short nearest = Graph().FindWaypointNearestTo(position);
    return nearest < Graph().GetNumWaypoints() ? nearest : NoWaypoint();
}

// A waypoint is usable when at least one of its links is open to the flags in
// s_uPathfinderFlagsToTest, which has to be set first. One without links is not usable, since
// nothing leads on from it.
bool KX_AI_Movement_System::WaypointIsValidForPathfinderFlags(int waypoint) {
    const Tavik_AI_NavVertex* const vertex = waypoint >= 0 ? Vertex(static_cast<uint32_t>(waypoint)) : nullptr;
    if (vertex == nullptr || vertex->m_pxConnections == nullptr) {
        return false;
    }
    for (uint32_t link = 0; link < vertex->m_ucNumConnections; ++link) {
        if (!KX_AI_Route_Find_Helper::LinkFlagsTestFunction(vertex->m_pxConnections[link].m_uFlags,
                                                             s_uPathfinderFlagsToTest)) {
            return true;
        }
    }
    return false;
}

// The nearest waypoint may have no link open to this NPC. The graph is then searched outwards from
// it for the first waypoint that has one.
unsigned short KX_AI_Movement_System::FindUsableWaypointFor(const Tavik_Vector_3& position) const {
    const unsigned short nearest = NearestWaypoint(position);
    const Tavik_AI_NavVertex* const vertex = Vertex(nearest);
    if (vertex == nullptr) {
        return NoWaypoint();
    }
    s_uPathfinderFlagsToTest = m_uPathfinderFlags;
    if (WaypointIsValidForPathfinderFlags(nearest)) {
        return nearest;
    }
    // These two feed the cost estimate, which keeps the search close to the position asked for.
    // The goal test here is usability, not this index.
    KX_AI_Route_Find_Helper::s_iDestinationWaypointIndex = nearest;
    KX_AI_Route_Find_Helper::s_xDestinationWaypointPosition = vertex->m_xPosition;
    unsigned short route[8];
    int length = 0;
    // Searches with flags 3 instead of the NPC's own, because the links round the start are closed
    // to those. The route itself is thrown away and just its end is used, at most eight entries
    // away.
    Graph().FindRouteCustom(route, length, 8, nearest, 3, &KX_AI_Route_Find_Helper::GoalCostEstimateFunction,
                            &Tavik_AI_Navigation_System::DefaultTraversalCostFunction,
                            &KX_AI_Movement_System::WaypointIsValidForPathfinderFlags,
                            &KX_AI_Route_Find_Helper::LinkFlagsTestFunction);
    KX_AI_Route_Find_Helper::s_iDestinationWaypointIndex = -1;
    KX_AI_Route_Find_Helper::s_xDestinationWaypointPosition = Tavik_Vector_3();
    // The last entry is the waypoint that passed the goal test. If the search found nothing, the
    // nearest one is returned although the NPC has no open link there.
    return length > 0 ? route[length - 1] : nearest;
}

// Tries the current waypoint and its linked ones before the whole graph, since an NPC rarely gets
// farther than that between two calls.
void KX_AI_Movement_System::UpdateCurrentWaypoint() {
    ++s_uUCWCalls;
    const Tavik_Vector_3 position = GetPosition();
    // Restricted NPCs need a waypoint with an open link, which the cheap neighbour test below does
    // not check.
    if (IsRestricted()) {
        m_usCurrentWaypoint = FindUsableWaypointFor(position);
        return;
    }
    float best = 1e30f;
    unsigned short candidate = NoWaypoint();
    // The current waypoint may be stale (another level, or none): every index is checked before use.
    if (const Tavik_AI_NavVertex* const current = Vertex(m_usCurrentWaypoint)) {
        // Of the waypoints that contain the position, the one with the nearest centre wins.
        // Standing 1.5 m from the current centre and 1 m from a linked one, both with a radius of
        // 2 m, the NPC moves over to the linked one.
        if (LiesIn(position, *current)) {
            best = position.SqdDistanceTo(current->m_xPosition);
            candidate = m_usCurrentWaypoint;
        }
        for (uint32_t link = 0; current->m_pxConnections != nullptr && link < current->m_ucNumConnections; ++link) {
            const unsigned short target = current->m_pxConnections[link].m_uTarget;
            const Tavik_AI_NavVertex* const linked = Vertex(target);
            if (linked != nullptr && position.SqdDistanceTo(linked->m_xPosition) < best && LiesIn(position, *linked)) {
                best = position.SqdDistanceTo(linked->m_xPosition);
                candidate = target;
            }
        }
    }
    if (candidate != NoWaypoint()) {
        m_usCurrentWaypoint = candidate;
        return;
    }
    // The NPC stands in neither the current waypoint nor a linked one, for instance after a
    // teleport or a load.
    ++s_uUCWFullSearches;
    m_usCurrentWaypoint = NearestWaypoint(position);
}

// ---- Routes ---------------------------------------------------------------------------------------------

Tavik_Vector_3 KX_AI_Movement_System::EstimateVelocity() const {
    const float step = Tavik_Timers::s_fGameTime;
    // A zero step, as in a paused game, would divide by zero. A last position within a millimetre
    // of the world's origin is taken as not set yet.
    if (step == 0.0f || m_xLastPosition.LengthSquared() < 1e-6f) {
        return {};
    }
    // The distance really covered, not the velocity asked for, so a body pushing against a wall
    // reads as nearly still.
    return (GetPosition() - m_xLastPosition) / step;
}

// Prepares the follower for a new route but keeps m_fSpeed when the NPC is already moving, so that
// a change of route on the run does not make it brake and accelerate again.
void KX_AI_Movement_System::RestartFollower() {
    const Tavik_Vector_3 velocity = EstimateVelocity();
    m_iFollowState = 0;
    m_xTargetPoint = Tavik_Vector_3();
    m_xFinalPoint = Tavik_Vector_3();
    m_fProgressTimer = kProgressPeriod;
    m_iRouteIndex = 0;
    // Squared, so this means slower than 0.1 m/s: the NPC starts from rest.
    if (velocity.LengthSquared() < 0.01f) {
        m_fSpeed = 0.0f;
        m_xLastPosition = GetPosition();
        m_xProgressPosition = m_xLastPosition;
        m_fProgressDistance = 1e30f;
    }
    // State 1 makes the next MoveAlongRoute choose its first target point.
    m_iFollowState = 1;
}

// Unlike RestartFollower this ends in state 0, in which MoveAlongRoute reports no route until
// another search succeeds in restarting it. The route's entries and length are left alone.
void KX_AI_Movement_System::ProgressReset() {
    m_iFollowState = 0;
    m_xFinalPoint = Tavik_Vector_3();
    m_xTargetPoint = Tavik_Vector_3();
    m_fProgressTimer = kProgressPeriod;
    m_iRouteIndex = 0;
    m_fSpeed = 0.0f;
    m_xLastPosition = GetPosition();
    m_xProgressPosition = m_xLastPosition;
    m_fProgressDistance = 1e30f;
}

void KX_AI_Movement_System::ReleaseFollower() {
    StandStill();
    ProgressReset();
}

// Remembers the failed pair so that SetRoute can refuse it without searching again, and counts
// failures that follow one another.
void KX_AI_Movement_System::RecordRouteFailure(unsigned short start, unsigned short destination) {
    m_usFailedStartWaypoint = start;
    m_usFailedDestinationWaypoint = destination;
    // The flag still tells of the previous search, because SetRoute updates it after this call.
    // The first failure is therefore not counted: starting from 0, the seventh in a row brings the
    // count to 6 and locks the NPC out.
    if (HasFlag(FLAG_LAST_SEARCH_FAILED)) {
        const uint32_t failures = GetFailureCount() + 1;
        // The count sits in the top byte of the state word; the mask keeps the flags in the lower
        // 24 bits.
        m_uStateWord = (m_uStateWord & 0x00FFFFFFu) | ((failures & 0xFFu) << kFailureCounterShift);
        if (failures > 5) {
            SetFlag(FLAG_LOCKED_OUT, true);
            m_fLockoutStart = Tavik_Timers::s_fLocalScaledTime;
        }
    }
}

// Finds a route to the target and reports whether there is one. The cheap refusals come first, in
// order of cost, and the graph search runs only when none of them applies. Apart from the lockout,
// each refusal also empties the old route, so the NPC does not go on walking to an earlier target.
bool KX_AI_Movement_System::SetRoute(const Tavik_Vector_3& target, bool removeRedundant) {
    if (HasFlag(FLAG_LOCKED_OUT)) {
        // While locked out nothing is touched: the old route and the follower stay as they are.
        if (Tavik_Timers::s_fLocalScaledTime - m_fLockoutStart <= kLockoutSeconds) {
            return false;
        }
        // The time is up. The failed pair goes along with the count, or the same request would
        // still be refused below.
        SetFlag(FLAG_LOCKED_OUT, false);
        m_usFailedStartWaypoint = Tavik_AI_Navigation_Handler::NO_WAYPOINT;
        m_usFailedDestinationWaypoint = Tavik_AI_Navigation_Handler::NO_WAYPOINT;
        m_uStateWord &= 0x00FFFFFFu;
    }
    RestartFollower();
    // Both ends have to come from the same rule, so a restricted NPC gets a usable waypoint for
    // its start here and for its destination below.
    UpdateCurrentWaypoint();

    const unsigned short destination = IsRestricted() ? FindUsableWaypointFor(target) : NearestWaypoint(target);
    const Tavik_AI_NavVertex* const destinationVertex = Vertex(destination);
    const Tavik_AI_NavVertex* const currentVertex = Vertex(m_usCurrentWaypoint);
    // No graph, no waypoint near the NPC or the target: no route, and nothing to count against the pair.
    if (destinationVertex == nullptr || currentVertex == nullptr) {
        m_iRouteLength = 0;
        return false;
    }
    // Waypoints of different zones are taken as not connected, which saves a search that would
    // have to exhaust the graph before failing.
    if (destinationVertex->m_ucZone != currentVertex->m_ucZone) {
        m_iRouteLength = 0;
        return false;
    }
    // The same pair failed last time. It is refused without a search and without adding to the
    // failure count.
    if (m_usCurrentWaypoint == m_usFailedStartWaypoint && destination == m_usFailedDestinationWaypoint) {
        m_iRouteLength = 0;
        return false;
    }
    const int32_t charType = GetCharType();
    // Types 26 and 27 do not accept a destination waypoint with a radius under 2.5 m.
    if ((charType == 26 || charType == 27) && destinationVertex->m_fRadius < 2.5f) {
        m_iRouteLength = 0;
        return false;
    }

    // The target lies in the waypoint the NPC is in: no search is needed and the route is a single
    // entry.
    if (LiesIn(target, *currentVertex)) {
        m_xFinalPoint = target;
        m_xFinalPoint.y = destinationVertex->m_xPosition.y;
        m_ausRoute[0] = destination;
        m_iRouteLength = 1;
    } else {
        if (LiesIn(target, *destinationVertex)) {
            m_xFinalPoint = target;
        } else {
            // The target is outside the destination waypoint, so the NPC stops half a metre inside
            // the rim on the side facing the target: with a radius of 3 m, 2.5 m from the centre.
            m_xFinalPoint = destinationVertex->m_xPosition +
                            Unit(target - destinationVertex->m_xPosition) * (destinationVertex->m_fRadius - 0.5f);
        }
        // The height comes from the waypoint, since the target may be well above or below the
        // ground and the arrival test allows less than 1 m of difference.
        m_xFinalPoint.y = destinationVertex->m_xPosition.y;
        KX_AI_Route_Find_Helper::s_iDestinationWaypointIndex = destination;
        KX_AI_Route_Find_Helper::s_xDestinationWaypointPosition = destinationVertex->m_xPosition;
        int length = 0;
        Graph().FindRouteCustom(m_ausRoute, length, kMaxRouteLength, m_usCurrentWaypoint, m_uPathfinderFlags,
                                &KX_AI_Route_Find_Helper::GoalCostEstimateFunction,
                                &Tavik_AI_Navigation_System::DefaultTraversalCostFunction,
                                &KX_AI_Route_Find_Helper::GoalAchievedFunction,
                                &KX_AI_Route_Find_Helper::LinkFlagsTestFunction);
        KX_AI_Route_Find_Helper::s_iDestinationWaypointIndex = -1;
        KX_AI_Route_Find_Helper::s_xDestinationWaypointPosition = Tavik_Vector_3();
        m_iRouteLength = length;
        if (removeRedundant) {
            RemoveRedundantWaypointsFromRoute();
        }
    }
    if (m_iRouteLength == 0) {
        // Has to run before the flag is set below, because it reads the flag as the result of the
        // search before this one.
        RecordRouteFailure(m_usCurrentWaypoint, destination);
    }
    SetFlag(FLAG_LAST_SEARCH_FAILED, m_iRouteLength == 0);
    return m_iRouteLength != 0;
}

// Routes to whatever waypoint the search first finds beyond the range from the threat. It skips
// the lockout and the failed pair, which belong to SetRoute.
bool KX_AI_Movement_System::SetRouteToAvoidThreat(const Tavik_Vector_3& threat, float range) {
    UpdateCurrentWaypoint();
    RestartFollower();
    KX_AI_Route_Find_Helper::s_xThreatPosition = threat;
    KX_AI_Route_Find_Helper::s_fRequiredRange = range;
    int length = 0;
    if (Vertex(m_usCurrentWaypoint) != nullptr) {
        Graph().FindRouteCustom(m_ausRoute, length, kMaxRouteLength, m_usCurrentWaypoint, m_uPathfinderFlags,
                                &KX_AI_Route_Find_Helper::AwayFromThreatGoalCostEstimate,
                                &Tavik_AI_Navigation_System::DefaultTraversalCostFunction,
                                &KX_AI_Route_Find_Helper::AwayFromThreatGoalAchievedFunction,
                                &KX_AI_Route_Find_Helper::LinkFlagsTestFunction);
    }
    // The statics are cleared even when no search ran, so a later search cannot inherit this
    // threat.
    KX_AI_Route_Find_Helper::s_xThreatPosition = Tavik_Vector_3();
    KX_AI_Route_Find_Helper::s_fRequiredRange = 0.0f;
    m_iRouteLength = length;
    RemoveRedundantWaypointsFromRoute();
    // A route of one waypoint leads nowhere new. The caller is told there is no escape, and the
    // final point becomes the NPC's own position.
    if (m_iRouteLength > 1) {
        // Read without a null test: RemoveRedundantWaypointsFromRoute has just checked the entries
        // and empties a route that holds a bad one.
        m_xFinalPoint = Vertex(m_ausRoute[m_iRouteLength - 1])->m_xPosition;
        return true;
    }
    m_xFinalPoint = GetPosition();
    return false;
}

// Shortens the route in two passes: first it drops the entries the NPC has already passed, then
// those that a straight walk can skip.
void KX_AI_Movement_System::RemoveRedundantWaypointsFromRoute() {
    // Every entry came from the graph, but the graph may have changed since: drop the route rather than
    // read outside it.
    for (int32_t entry = 0; entry < m_iRouteLength; ++entry) {
        if (Vertex(m_ausRoute[entry]) == nullptr) {
            m_iRouteLength = 0;
            return;
        }
    }
    const Tavik_Vector_3 position = GetPosition();
    int32_t firstKept = 0;
    for (int32_t segment = 0; segment + 1 < m_iRouteLength; ++segment) {
        const Tavik_Vector_3& start = Vertex(m_ausRoute[segment])->m_xPosition;
        const Tavik_Vector_3 along = Vertex(m_ausRoute[segment + 1])->m_xPosition - start;
        const float length = along.Length();
        // Two entries at the same place give no direction and would divide by zero.
        if (length <= 0.0f) {
            continue;
        }
        // How far along the segment the NPC stands, from 0 at its start to 1 at its end. If that
        // lies inside and the NPC is less than half a metre from the line, the entries up to the
        // segment's start are behind it. With entries at 0, 10 and 20 m on a line and the NPC at
        // 12 m, the route begins at the third entry. The last matching segment wins.
        const float fraction = (position - start).Dot(along / length) / length;
        if (fraction > 0.0f && fraction < 1.0f && position.SqdDistanceTo(start + along * fraction) < 0.25f) {
            firstKept = segment + 1;
        }
    }
    if (firstKept > 0) {
        for (int32_t entry = firstKept; entry < m_iRouteLength; ++entry) {
            m_ausRoute[entry - firstKept] = m_ausRoute[entry];
        }
        m_iRouteLength -= firstKept;
    }

    // From each kept entry, looks for the farthest later entry that a straight line can reach.
    for (int32_t from = 0; from + 2 < m_iRouteLength; ++from) {
        int32_t to = from + 2;
        while (to < m_iRouteLength) {
            const Tavik_AI_NavVertex* const toVertex = Vertex(m_ausRoute[to]);
            // Entries with flag 0x1 and entries with a weight, such as dangerous ones, end the
            // look-ahead and stay in the route.
            if ((toVertex->m_uFlags & 0x1) != 0 || Graph().GetWaypointWeight(m_ausRoute[to]) != 0 ||
                !PathStaysInWaypointSpace(m_ausRoute[from], Vertex(m_ausRoute[from]), m_ausRoute[to], toVertex, 0.3f)) {
                break;
            }
            ++to;
        }
        // At the end of the loop, to is the first entry out of reach, so to - 1 follows from
        // directly. If entries 2 and 3 can be reached from 0 and 4 cannot, to is 4, two entries
        // go, and the route reads 0, 3, 4.
        if (to > from + 2) {
            const int32_t removed = to - from - 2;
            for (int32_t entry = from + 1; entry + removed < m_iRouteLength; ++entry) {
                m_ausRoute[entry] = m_ausRoute[entry + removed];
            }
            m_iRouteLength -= removed;
        }
    }
}

// Follows the straight line from one waypoint to the other in steps, where each step has to land
// in a waypoint linked to the last. It fails as soon as the line leaves the linked waypoints, and
// succeeds on entering the one asked for.
bool KX_AI_Movement_System::PathStaysInWaypointSpace(unsigned short fromIndex, const Tavik_AI_NavVertex* fromVertex,
                                                     unsigned short toIndex, const Tavik_AI_NavVertex* toVertex,
                                                     float margin) const {
    if (fromVertex == nullptr || toVertex == nullptr) {
        return false;
    }
    const Tavik_Vector_3 direction = Unit(toVertex->m_xPosition - fromVertex->m_xPosition);
    const Tavik_Vector_3 side = direction.Cross(kDown);
    // Starts on the lane this NPC will walk, not in the centre: a line that is clear down the
    // middle may leave the waypoints half a radius to the side.
    Tavik_Vector_3 point = fromVertex->m_xPosition + side * (m_fLaneOffset * fromVertex->m_fRadius);
    unsigned short currentIndex = fromIndex;
    const Tavik_AI_NavVertex* current = fromVertex;
    // A bound on the steps, so that a line caught between the same waypoints cannot loop for ever.
    const uint32_t maxSteps = 2u * Graph().GetNumWaypoints();
    for (uint32_t steps = 0; steps < maxSteps; ++steps) {
        // The margin shrinks each waypoint, which keeps the line that far inside the rim.
        const float reach = current->m_fRadius - margin;
        const Tavik_Vector_3 offset = point - current->m_xPosition;
        if (offset.Length() > reach) {
            return false;
        }
        const float b = direction.Dot(offset);
        const float c = offset.Dot(offset);
        const float discriminant = b * b - 4.0f * (c - reach * reach);
        if (discriminant < 0.0f) {
            return false;
        }
        const float stepLength = discriminant == 0.0f ? -b / 2.0f : (-b + std::sqrt(discriminant)) / 2.0f;
        const Tavik_Vector_3 next = point + direction * stepLength;
        const Tavik_AI_NavVertex* nextVertex = nullptr;
        unsigned short nextIndex = 0;
        for (uint32_t link = 0; current->m_pxConnections != nullptr && link < current->m_ucNumConnections; ++link) {
            const unsigned short target = current->m_pxConnections[link].m_uTarget;
            const Tavik_AI_NavVertex* const linked = Vertex(target);
            if (linked != nullptr && next.DistanceTo(linked->m_xPosition) < linked->m_fRadius - margin) {
                nextVertex = linked;
                nextIndex = target;
                break;
            }
        }
        // A weighted waypoint ends the shortcut too, or dropping entries could lead the NPC
        // straight through a dangerous area that the search had gone round.
        if (nextVertex == nullptr || Graph().GetWaypointWeight(nextIndex) != 0) {
            return false;
        }
        point = next;
        current = nextVertex;
        currentIndex = nextIndex;
        if (currentIndex == toIndex) {
            return true;
        }
    }
    return false;
}

// Judges the route already found, without searching: poor when it makes a long detour or, on
// request, when it passes close to the threat.
bool KX_AI_Movement_System::GetIsRouteGoodQuality(const Tavik_Vector_3& threat, bool checkThreat) const {
    if (m_iRouteLength <= 0) {
        return false;
    }
    const Tavik_Vector_3 position = GetPosition();
    // Starts with the NPC's own distance, so one that already stands within 5 m of the threat gets
    // no good route while the threat is checked.
    float closest = position.SqdDistanceTo(threat);
    float pathLength = 0.0f;
    for (int32_t entry = 0; entry < m_iRouteLength; ++entry) {
        const Tavik_AI_NavVertex* const vertex = Vertex(m_ausRoute[entry]);
        if (vertex == nullptr) {
            return false;
        }
        if (entry > 0) {
            pathLength += vertex->m_xPosition.DistanceTo(Vertex(m_ausRoute[entry - 1])->m_xPosition);
            if (checkThreat && vertex->m_xPosition.SqdDistanceTo(threat) < closest) {
                closest = vertex->m_xPosition.SqdDistanceTo(threat);
            }
        }
    }
    // Routes up to 10 m pass whatever their shape. Beyond that, the path may be 1.75 times the
    // straight distance to the final point: for 16 m the limit is 28 m.
    if (pathLength > 10.0f && pathLength > 1.75f * position.DistanceTo(m_xFinalPoint)) {
        return false;
    }
    // Squared: 5 m from the threat.
    return !(checkThreat && closest < 25.0f);
}

// Collects coverpoints near the way to the target. It does so by really setting the route, so the
// NPC's previous route and follower state are lost even when the caller just wanted the list.
bool KX_AI_Movement_System::GetCoverpointsAlongRoute(int& count, int* out, int max, const Tavik_Vector_3& target,
                                                     const Tavik_Vector_3& threat) {
    count = 0;
    // Redundant waypoints are kept here, because the search for cover starts from the route's
    // entries and a shortened route would leave long gaps between them.
    if (IsRestricted() || !SetRoute(target, false) || m_pxOwner == nullptr) {
        return false;
    }
    float accumulated = 0.0f;
    float mark = 10.0f;
    int32_t entry = 0;
    while (entry < m_iRouteLength - 1) {
        // At least one leg each time round: waypoints from a file may be so far apart (or not numbers)
        // that adding ten no longer moves the mark past the distance walked.
        do {
            accumulated += Vertex(m_ausRoute[entry])->m_xPosition.DistanceTo(Vertex(m_ausRoute[entry + 1])->m_xPosition);
            ++entry;
        } while (entry < m_iRouteLength - 1 && accumulated < mark);
        // The next stop is 10 m past the entry just reached, not past the old mark. With legs of 4
        // m the stops come at 12 m and 24 m.
        mark = accumulated + 10.0f;
        // The end of the route is not searched for cover; this collects cover on the way.
        if (entry >= m_iRouteLength - 1) {
            break;
        }
        const int coverpoint = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(
            Vertex(m_ausRoute[entry])->m_xPosition, threat, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
        if (coverpoint == -1) {
            continue;
        }
        bool known = false;
        // Neighbouring stops often find the same coverpoint, so it is listed once.
        for (int listed = 0; listed < count; ++listed) {
            known = known || out[listed] == coverpoint;
        }
        if (!known && count < max) {
            out[count++] = coverpoint;
        }
    }
    // True means that a route was found; count may still be 0.
    return true;
}

// Tells whether SetRoute could get past its zone test for this position. As a side effect the
// NPC's current waypoint is brought up to date.
bool KX_AI_Movement_System::InSameWaypointZoneAs(const Tavik_Vector_3& position) {
    const Tavik_AI_NavVertex* const other = Vertex(NearestWaypoint(position));
    UpdateCurrentWaypoint();
    const Tavik_AI_NavVertex* const own = Vertex(m_usCurrentWaypoint);
    return other != nullptr && own != nullptr && other->m_ucZone == own->m_ucZone;
}

// Moves the point into its nearest waypoint, or leaves it alone when there is none.
void KX_AI_Movement_System::ResolveToNearestValidPosition(Tavik_Vector_3& position) const {
    const Tavik_AI_NavVertex* const vertex = Vertex(NearestWaypoint(position));
    if (vertex == nullptr) {
        return;
    }
    // Taking the waypoint's height first makes the offset horizontal, so just the distance on the
    // ground is limited. A point 5 m from the centre of a 3 m waypoint is pulled back to 3 m.
    position.y = vertex->m_xPosition.y;
    const Tavik_Vector_3 offset = position - vertex->m_xPosition;
    if (offset.Length() > vertex->m_fRadius) {
        position = vertex->m_xPosition + Unit(offset) * vertex->m_fRadius;
    }
}

// Picks at random among the waypoints linked to the nearest one, preferring those in the cone. The
// direction must have unit length, as its dot product is compared with a cosine. When the cone is
// empty, any usable linked waypoint will do, so the result can lie outside it; null means there
// was none at all.
const Tavik_AI_NavVertex* KX_AI_Movement_System::GetRandomWaypointInCone(const Tavik_Vector_3& direction,
                                                                         float cosLimit) const {
    const Tavik_Vector_3 position = GetPosition();
    const Tavik_AI_NavVertex* const nearest = Vertex(NearestWaypoint(position));
    if (nearest == nullptr || nearest->m_pxConnections == nullptr) {
        return nullptr;
    }
    const Tavik_AI_NavVertex* inCone[20];
    const Tavik_AI_NavVertex* usable[20];
    int coneCount = 0;
    int usableCount = 0;
    for (uint32_t link = 0; link < nearest->m_ucNumConnections; ++link) {
        const Tavik_AI_NavVertex* const linked = Vertex(nearest->m_pxConnections[link].m_uTarget);
        if (linked == nullptr || KX_AI_Route_Find_Helper::LinkFlagsTestFunction(linked->m_uFlags, m_uPathfinderFlags)) {
            continue;
        }
        // Both lists hold 20 entries; further links are passed over.
        if (usableCount < 20) {
            usable[usableCount++] = linked;
        }
        if (coneCount < 20 && Unit(linked->m_xPosition - position).Dot(direction) > cosLimit) {
            inCone[coneCount++] = linked;
        }
    }
    // One draw picks the entry: the 31-bit integer of the shared generator modulo the list's length.
    if (coneCount > 0) {
        return inCone[(Tavik_Random::s_xSharedGenerator.Step() >> 1) % static_cast<uint32_t>(coneCount)];
    }
    if (usableCount > 0) {
        return usable[(Tavik_Random::s_xSharedGenerator.Step() >> 1) % static_cast<uint32_t>(usableCount)];
    }
    return nullptr;
}

// Takes the first living actors it meets within range until the list is full, with players before
// NPCs, so a crowd of NPCs cannot push a player out. The entries are not sorted by distance.
void KX_AI_Movement_System::CacheClosestGuids() {
    for (uint32_t& guid : m_auNearbyGuids) {
        guid = 999;
    }
    m_iNearbyCount = 0;
    m_uNearbyPlayerBits = 0;
    const Tavik_Vector_3 position = GetPosition();
    const float rangeSquared = kNearbyRange * kNearbyRange;
    for (Tavik_Hashed_List_It<KX_ServerActor_Player> it(KX_ServerActor_Player::s_xList, false);
         !it.Done() && m_iNearbyCount < kMaxNearby; it.Next(false)) {
        KX_ServerActor_Player* const player = it.GetCurrent();
        if (player->GetHealth() > 0.0f && player->GetPosition().SqdDistanceTo(position) <= rangeSquared) {
            // The bit belongs to the slot about to be filled, so it is set before the count moves
            // on. It tells AddAvoidanceSteering which registry to ask first.
            m_uNearbyPlayerBits |= 1u << m_iNearbyCount;
            m_auNearbyGuids[m_iNearbyCount++] = player->GetGuid();
        }
    }
    const uint32_t ownGuid = m_pxOwner != nullptr ? m_pxOwner->GetGuid() : 999;
    for (Tavik_Hashed_List_It<KX_ServerActor_NPC> it(KX_ServerActor_NPC::s_xList, false);
         !it.Done() && m_iNearbyCount < kMaxNearby; it.Next(false)) {
        KX_ServerActor_NPC* const npc = it.GetCurrent();
        // The NPC itself must be left out: at distance zero it would get the random push meant for
        // two actors on one spot.
        if (npc->GetHealth() > 0.0f && npc->IsActive() && npc->GetGuid() != ownGuid &&
            npc->GetPosition().SqdDistanceTo(position) <= rangeSquared) {
            m_auNearbyGuids[m_iNearbyCount++] = npc->GetGuid();
        }
    }
}

// ---- Dangerous waypoints -------------------------------------------------------------------------------

void KX_AI_Movement_System::ResetDangerousWaypoints() {
    s_iNumberOfDangerousWaypoints = 0;
    s_ucDangerousWaypointEntryCount = 0;
    for (DangerousWaypointEntry& entry : s_axDangerousWaypointEntries) {
        entry = DangerousWaypointEntry();
    }
}

bool KX_AI_Movement_System::AddDangerousWaypoints(int& handle, unsigned char count, const unsigned short* waypoints,
                                                  unsigned char weight) {
    handle = -1;
    // The pool of waypoints and the number of sets are both limited. On failure the handle stays
    // -1, which is what callers test.
    if (s_iNumberOfDangerousWaypoints + count > kMaxDangerousWaypoints ||
        s_ucDangerousWaypointEntryCount >= kMaxDangerousSets || (count > 0 && waypoints == nullptr)) {
        return false;
    }
    // The slot's index is the handle. Slots do not move when others are freed, so handles stay
    // good; only the runs of waypoints shift.
    for (int32_t index = 0; index < kMaxDangerousSets; ++index) {
        DangerousWaypointEntry& entry = s_axDangerousWaypointEntries[index];
        if ((entry.m_ucFlags & DangerousWaypointEntry::kInUse) != 0) {
            continue;
        }
        // In use but not active: the graph's weights are unchanged until
        // SetDangerousWaypointsActive is called. The waypoints are copied, so the caller may reuse
        // its list.
        entry.m_ucFlags = DangerousWaypointEntry::kInUse;
        entry.m_iFirst = s_iNumberOfDangerousWaypoints;
        entry.m_ucCount = count;
        entry.m_ucWeight = weight;
        for (uint32_t waypoint = 0; waypoint < count; ++waypoint) {
            s_ausDangerousWaypoints[s_iNumberOfDangerousWaypoints + waypoint] = waypoints[waypoint];
        }
        s_iNumberOfDangerousWaypoints += count;
        ++s_ucDangerousWaypointEntryCount;
        handle = index;
        return true;
    }
    return false;
}

void KX_AI_Movement_System::SetDangerousWaypointsActive(const int& handle, bool active) {
    if (handle < 0 || handle >= kMaxDangerousSets) {
        return;
    }
    DangerousWaypointEntry& entry = s_axDangerousWaypointEntries[handle];
    if ((entry.m_ucFlags & DangerousWaypointEntry::kInUse) == 0) {
        return;
    }
    const bool isActive = (entry.m_ucFlags & DangerousWaypointEntry::kActive) != 0;
    // Switching on twice would add the weights twice, while switching off takes them away once.
    if (isActive == active) {
        return;
    }
    for (int32_t index = entry.m_iFirst; index < entry.m_iFirst + entry.m_ucCount; ++index) {
        if (active) {
            Graph().AddWaypointWeight(s_ausDangerousWaypoints[index], entry.m_ucWeight);
        } else {
            Graph().RemoveWaypointWeight(s_ausDangerousWaypoints[index], entry.m_ucWeight);
        }
    }
    entry.m_ucFlags = static_cast<uint8_t>(active ? (entry.m_ucFlags | DangerousWaypointEntry::kActive)
                                                  : (entry.m_ucFlags & ~DangerousWaypointEntry::kActive));
}

// Takes a set off the graph, closes the gap its waypoints leave in the shared array, and frees its
// slot.
void KX_AI_Movement_System::RemoveDangerousWaypoints(int& handle) {
    if (handle < 0 || handle >= kMaxDangerousSets) {
        return;
    }
    DangerousWaypointEntry& entry = s_axDangerousWaypointEntries[handle];
    if ((entry.m_ucFlags & DangerousWaypointEntry::kInUse) == 0) {
        return;
    }
    // Has to come first: it needs the run of waypoints and the weight, which are overwritten
    // below.
    SetDangerousWaypointsActive(handle, false);
    const int32_t first = entry.m_iFirst;
    const int32_t count = entry.m_ucCount;
    for (int32_t index = first; index + count < s_iNumberOfDangerousWaypoints; ++index) {
        s_ausDangerousWaypoints[index] = s_ausDangerousWaypoints[index + count];
    }
    s_iNumberOfDangerousWaypoints -= count;
    for (DangerousWaypointEntry& other : s_axDangerousWaypointEntries) {
        // Runs behind the gap move forward by its length. If one set holds places 0 to 2 and
        // another 3 and 4, removing the first moves the second to start at 0.
        if (&other != &entry && (other.m_ucFlags & DangerousWaypointEntry::kInUse) != 0 && other.m_iFirst > first) {
            other.m_iFirst -= count;
        }
    }
    entry = DangerousWaypointEntry();
    --s_ucDangerousWaypointEntryCount;
    // Clears the caller's own variable, so a second removal with it does nothing instead of
    // freeing a set that has since taken the slot.
    handle = -1;
}

bool KX_AI_Movement_System::GetIsDangerousWaypoint(unsigned short waypoint) {
    for (const DangerousWaypointEntry& entry : s_axDangerousWaypointEntries) {
        if ((entry.m_ucFlags & DangerousWaypointEntry::kActive) == 0) {
            continue;
        }
        for (int32_t index = entry.m_iFirst; index < entry.m_iFirst + entry.m_ucCount; ++index) {
            if (s_ausDangerousWaypoints[index] == waypoint) {
                return true;
            }
        }
    }
    return false;
}

// Both waypoints have to be in one and the same active set. The NPC's side is the waypoint last
// stored by UpdateCurrentWaypoint, which is not refreshed here.
bool KX_AI_Movement_System::GetIsInSameDangerousWaypointsAs(unsigned short waypoint) const {
    for (const DangerousWaypointEntry& entry : s_axDangerousWaypointEntries) {
        if ((entry.m_ucFlags & DangerousWaypointEntry::kActive) == 0) {
            continue;
        }
        bool hasGiven = false;
        bool hasCurrent = false;
        for (int32_t index = entry.m_iFirst; index < entry.m_iFirst + entry.m_ucCount; ++index) {
            hasGiven = hasGiven || s_ausDangerousWaypoints[index] == waypoint;
            hasCurrent = hasCurrent || s_ausDangerousWaypoints[index] == m_usCurrentWaypoint;
        }
        if (hasGiven && hasCurrent) {
            return true;
        }
    }
    return false;
}

// Appends to the shared list and answers false once it is full. Whoever starts a query has to zero
// the count first.
bool KX_AI_Movement_System::TestWaypointCallback(unsigned short waypoint) {
    if (s_ucTestWaypointCount >= kMaxTestWaypoints) {
        return false;
    }
    s_ausTestWaypoints[s_ucTestWaypointCount++] = waypoint;
    return true;
}

// ---- Modes and speeds ------------------------------------------------------------------------------------

void KX_AI_Movement_System::SetMovementMode(KX_AI_Movement_Mode mode) {
    m_eMovementMode = mode;
    // Clears the two mode bits and leaves the others, such as those that close links to a
    // character type. Running and sprinting then set theirs again, so the mode also changes which
    // links a route may use.
    m_uPathfinderFlags &= ~(PATHFINDER_RUN | PATHFINDER_SPRINT);
    switch (mode) {
        case KX_AI_MOVE_WALK:
            SetFlag(FLAG_CROUCHED, false);
            m_fTurnRate = GetMaxTurnDeltaFromCharType(GetCharType());
            break;
        case KX_AI_MOVE_RUN:
            SetFlag(FLAG_CROUCHED, false);
            m_uPathfinderFlags |= PATHFINDER_RUN;
            // One full turn per second whatever the character type; the slower modes use the rate
            // of the type.
            m_fTurnRate = kTwoPi;
            break;
        case KX_AI_MOVE_CROUCH_STILL:
        case KX_AI_MOVE_CROUCH_WALK:
            SetFlag(FLAG_CROUCHED, true);
            m_fTurnRate = GetMaxTurnDeltaFromCharType(GetCharType());
            break;
        case KX_AI_MOVE_CROUCH_RUN:
            SetFlag(FLAG_CROUCHED, true);
            m_fTurnRate = kTwoPi;
            break;
        case KX_AI_MOVE_SPRINT:
            SetFlag(FLAG_CROUCHED, false);
            m_uPathfinderFlags |= PATHFINDER_RUN | PATHFINDER_SPRINT;
            m_fTurnRate = kTwoPi;
            break;
        default:
            break;
    }
}

// Moves the mode to its crouched or upright counterpart. The way back is not exact: a sprint
// becomes a crouched run and then a run, and crouching still becomes a walk. Turn rate and
// pathfinder flags stay as they are, unlike in SetMovementMode.
void KX_AI_Movement_System::SetCrouched(bool crouched) {
    SetFlag(FLAG_CROUCHED, crouched);
    if (crouched) {
        if (m_eMovementMode == KX_AI_MOVE_WALK) {
            m_eMovementMode = KX_AI_MOVE_CROUCH_WALK;
        } else if (m_eMovementMode == KX_AI_MOVE_RUN || m_eMovementMode == KX_AI_MOVE_SPRINT) {
            m_eMovementMode = KX_AI_MOVE_CROUCH_RUN;
        }
    } else {
        if (m_eMovementMode == KX_AI_MOVE_CROUCH_STILL || m_eMovementMode == KX_AI_MOVE_CROUCH_WALK) {
            m_eMovementMode = KX_AI_MOVE_WALK;
        } else if (m_eMovementMode == KX_AI_MOVE_CROUCH_RUN) {
            m_eMovementMode = KX_AI_MOVE_RUN;
        }
    }
}

float KX_AI_Movement_System::GetMaxTurnDeltaFromCharType(int32_t charType) {
    if (charType == 10 || charType == 25 || charType == 26 || charType == 27) {
        return kBigTurnRate;
    }
    return charType == 24 ? kSlowTurnRate : kPi;
}

float KX_AI_Movement_System::GetSpeedFromMovementMode(bool backwards, bool useThirteenth) const {
    int32_t mode = m_eMovementMode;
    // An injured NPC gets walking speed instead of running speed. The mode itself stays, so it
    // runs again once it is no longer injured.
    if (m_pxOwner != nullptr && m_pxOwner->GetTacticalSystem().IsInjured()) {
        if (mode == KX_AI_MOVE_RUN || mode == KX_AI_MOVE_SPRINT) {
            mode = KX_AI_MOVE_WALK;
        } else if (mode == KX_AI_MOVE_CROUCH_RUN) {
            mode = KX_AI_MOVE_CROUCH_WALK;
        }
    }
    // Keeps the index inside the thirteen speeds if the mode holds any other value.
    if (mode < 0 || mode > 5) {
        mode = KX_AI_MOVE_WALK;
    }
    const int32_t index = useThirteenth ? 12 : mode * 2 + (backwards ? 1 : 0);
    const int32_t charType = GetCharType();
    for (const CharMovementSpeeds& entry : s_axCharMovementSpeeds) {
        if (entry.uCharType == 0) {
            break;
        }
        if (static_cast<int32_t>(entry.uCharType) == charType) {
            return entry.afSpeeds[index];
        }
    }
    return s_axCharMovementSpeeds[0].afSpeeds[index];
}

float KX_AI_Movement_System::GetAnimationSpeed() const {
    // The client half of the NPC plays its animation; an animation-driven NPC moves at the speed of that
    // animation's root motion so that its feet do not slide.
    if (m_pxOwner == nullptr) {
        return 0.0f;
    }
    const KX_ClientEntity_Actor* const client = KX_ClientEntity_Actor::s_xList.FindObject(m_pxOwner->GetGuid());
    if (client == nullptr || client->GetPosableAnimation() == nullptr) {
        return 0.0f;
    }
    Tavik_Vector_3 velocity;
    if (!client->GetPosableAnimation()->GetVelocity(&velocity)) {
        return 0.0f;
    }
    return velocity.Length();
}

// ---- Following, free movement, turning and avoidance ------------------------------------------------------

bool KX_AI_Movement_System::ProgressCheck(const Tavik_Vector_3& position, bool counting) {
    // The timer runs down only while the caller lets it count, so time spent turning or held in
    // place does not look like being stuck.
    if (m_fProgressTimer > 0.0f) {
        if (counting) {
            m_fProgressTimer -= m_pxOwner != nullptr ? m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS)
                                                     : Tavik_Timers::s_fGameTime;
        }
        return false;
    }
    m_fProgressTimer += kProgressPeriod;
    const float distance = position.DistanceTo(m_xTargetPoint);
    // Stuck needs both: the distance to the target changed by less than 1 m and the body moved
    // less than 2 m since the last check. From 8 m to 7.6 m with 0.5 m walked is stuck; going
    // round an obstacle at a constant distance is not.
    if (std::fabs(distance - m_fProgressDistance) < 1.0f && position.SqdDistanceTo(m_xProgressPosition) < 4.0f) {
        return true;
    }
    // Just a passed check moves the reference, so the next one compares with this place.
    m_xProgressPosition = position;
    m_fProgressDistance = distance;
    return false;
}

namespace {
// Height and ground distance are tested apart, since a body's origin and a waypoint's height may
// differ by a little; up to 1 m is allowed.
bool Reached(const Tavik_Vector_3& position, const Tavik_Vector_3& target, float horizontalSquared) {
    const Tavik_Vector_3 offset = Horizontal(position - target);
    return std::fabs(position.y - target.y) < 1.0f && offset.LengthSquared() < horizontalSquared;
}
}  // namespace

// One step along the route; to be called for as long as it reports moving or a reached point.
// State 1 chooses the first target point, 2 walks from entry to entry, 3 heads for the last
// waypoint's centre, 4 for the final point, and 5 waits for an animation-driven NPC to come to
// rest. State 0 means no route.
int KX_AI_Movement_System::MoveAlongRoute() {
    if (m_fImmobilisedTimer > 0.0f) {
        StandStill();
        // The progress timer starts over, so the hold does not count towards being stuck.
        m_fProgressTimer = kProgressPeriod;
        return KX_AI_MOVE_MOVING;
    }
    if (m_iRouteLength <= 0) {
        ReleaseFollower();
        return KX_AI_MOVE_NO_ROUTE;
    }
    UpdateCurrentWaypoint();
    const Tavik_Vector_3 position = GetPosition();
    const bool animationDriven = HasFlag(FLAG_ANIMATION_DRIVEN);
    const float timeSlice =
        m_pxOwner != nullptr ? m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS) : Tavik_Timers::s_fGameTime;

    // Every route entry is checked against the graph before use; a route the graph no longer holds is
    // dropped.
    for (int32_t entry = 0; entry < m_iRouteLength; ++entry) {
        if (Vertex(m_ausRoute[entry]) == nullptr) {
            m_iRouteLength = 0;
            ReleaseFollower();
            return KX_AI_MOVE_NO_ROUTE;
        }
    }
    // The route may have become shorter than the index that was reached on it.
    if (m_iRouteIndex >= m_iRouteLength) {
        m_iRouteIndex = m_iRouteLength - 1;
    }
    const Tavik_AI_NavVertex* const last = Vertex(m_ausRoute[m_iRouteLength - 1]);
    // Once the NPC stands in the last waypoint, whatever is left of the route is skipped. It goes
    // straight to the final point if that lies in the same waypoint, and by way of the centre
    // otherwise.
    if ((m_iFollowState == 1 || m_iFollowState == 2) && LiesIn(position, *last)) {
        if (LiesIn(m_xFinalPoint, *last)) {
            m_xTargetPoint = m_xFinalPoint;
            m_iFollowState = 4;
        } else {
            m_xTargetPoint = last->m_xPosition;
            m_iFollowState = 3;
        }
    }

    int result = KX_AI_MOVE_MOVING;
    const float reachSquared = KX_AI_Constants::fCLOSE_ENOUGH_DIST_SQ;
    switch (m_iFollowState) {
        case 0:
            return KX_AI_MOVE_NO_ROUTE;
        case 1: {
            const Tavik_AI_NavVertex* const waypoint = Vertex(m_ausRoute[m_iRouteIndex]);
            if (LiesIn(position, *waypoint) && m_iRouteIndex + 1 < m_iRouteLength) {
                const Tavik_Vector_3 towards = Unit(Vertex(m_ausRoute[m_iRouteIndex + 1])->m_xPosition - waypoint->m_xPosition);
                // Already inside the first waypoint, the NPC heads for a point half a metre inside
                // its rim towards the next entry, instead of walking back to the centre first.
                m_xTargetPoint = waypoint->m_xPosition + towards * (waypoint->m_fRadius - 0.5f);
            } else {
                m_xTargetPoint = waypoint->m_xPosition;
            }
            m_iFollowState = 2;
            break;
        }
        case 2:
            if (Reached(position, m_xTargetPoint, reachSquared)) {
                // On the last entry the index stays put: the end-of-route test takes over once the NPC
                // stands in the last waypoint.
                if (m_iRouteIndex + 1 < m_iRouteLength) {
                    ++m_iRouteIndex;
                }
                const Tavik_AI_NavVertex* const next = Vertex(m_ausRoute[m_iRouteIndex]);
                const Tavik_Vector_3 towards = Unit(next->m_xPosition - m_xTargetPoint);
                // The next target lies beside the waypoint's centre as seen along the way there:
                // with an offset of 0.4 and a radius of 3 m, 1.2 m to the side.
                m_xTargetPoint = next->m_xPosition + towards.Cross(kDown) * (m_fLaneOffset * next->m_fRadius);
                result = KX_AI_MOVE_REACHED_ROUTE_POINT;
            }
            break;
        case 3:
            if (Reached(position, m_xTargetPoint, reachSquared)) {
                m_xTargetPoint = m_xFinalPoint;
                m_iFollowState = 4;
                result = KX_AI_MOVE_REACHED_ROUTE_POINT;
            }
            break;
        case 4:
            // Precise arrival means within 10 cm on the ground, as the value is squared.
            if (Reached(position, m_xFinalPoint, HasFlag(FLAG_PRECISE_ARRIVAL) ? 0.01f : reachSquared)) {
                m_iFollowState = 5;
                // The feet are still in motion: an animation-driven NPC is not released yet but
                // finishes its step in state 5.
                if (animationDriven) {
                    return KX_AI_MOVE_MOVING;
                }
                ReleaseFollower();
                return KX_AI_MOVE_ARRIVED;
            }
            break;
        default: {
            if (!animationDriven) {
                return KX_AI_MOVE_ARRIVED;
            }
            const KX_ClientEntity_Actor* const client =
                m_pxOwner != nullptr ? KX_ClientEntity_Actor::s_xList.FindObject(m_pxOwner->GetGuid()) : nullptr;
            // Without a client half there is no animation to wait for, and the NPC would otherwise
            // stay in this state for good.
            if (client == nullptr || client->IsPlayingRestAnim()) {
                ReleaseFollower();
                return KX_AI_MOVE_ARRIVED;
            }
            // Goes on in the direction it is really moving, at the speed of the animation, until
            // that comes to rest.
            SetVelocity(Unit(Horizontal(EstimateVelocity())) * GetAnimationSpeed());
            return KX_AI_MOVE_MOVING;
        }
    }

    if (HasFlag(FLAG_FACE_TRAVEL)) {
        RotateToDirection(m_xTargetPoint - position, true);
    }

    const Tavik_Vector_3 forward = Unit(Horizontal(GetOrientation().GetColumn(2)));
    const Tavik_Vector_3 towardsTarget = Unit(Horizontal(m_xTargetPoint - position));
    const float bodySpeed = GetVelocity().Length();
    const int32_t charType = GetCharType();
    bool turning;
    if (KX_Entity_System::IsArmoured(charType)) {
        // A walking armoured NPC stops to turn when it is more than about 26 degrees off. Once it
        // stands, it has to come within about 11 degrees before it walks again. The gap between
        // the two limits prevents flipping to and fro. Type 25 does not stop for a turn while it
        // moves.
        if (bodySpeed > 0.1f) {
            turning = charType == 25 ? false : forward.Dot(towardsTarget) < 0.9f;
        } else {
            turning = forward.Dot(towardsTarget) < 0.98f;
        }
        // Each change between walking and turning holds the NPC for at least half a second.
        if (turning != HasFlag(FLAG_TURNING) && m_fImmobilisedTimer < 0.5f) {
            m_fImmobilisedTimer = 0.5f;
        }
    } else {
        // Other NPCs turn on the spot just when they are almost still and more than about 18
        // degrees off; on the move they turn while walking.
        turning = HasFlag(FLAG_FACE_TRAVEL) && forward.Dot(towardsTarget) < 0.95f && bodySpeed < 0.1f;
    }
    SetFlag(FLAG_TURNING, turning);

    if (ProgressCheck(position, !turning && !(m_fImmobilisedTimer > 0.0f))) {
        ReleaseFollower();
        return KX_AI_MOVE_STUCK;
    }

    const Tavik_Vector_3 velocity = Horizontal(EstimateVelocity());
    const Tavik_Vector_3 heading = Unit(velocity);
    float wanted;
    if (turning || m_fImmobilisedTimer > 0.0f) {
        wanted = 0.0f;
        // The sign of the sideways part tells on which side the target lies, and so which turn
        // animation to ask for.
        if (turning && animationDriven) {
            AddAnimRequest(forward.Cross(kDown).Dot(towardsTarget) < 0.0f ? ANIM_TURN_A : ANIM_TURN_B);
        }
    } else if (animationDriven) {
        AddAnimRequest(m_eMovementMode == KX_AI_MOVE_RUN || m_eMovementMode == KX_AI_MOVE_SPRINT ? ANIM_RUN : ANIM_WALK);
        wanted = GetAnimationSpeed();
    } else {
        // Moving against the direction it faces, the NPC gets the backwards speed of its mode.
        wanted = GetSpeedFromMovementMode(heading.Dot(forward) < 0.0f, false);
    }
    if (animationDriven) {
        // No smoothing here: the body has to match the animation's speed or the feet would slide.
        m_fSpeed = wanted;
    } else {
        // The request overshoots by most of the shortfall so that the body reaches its speed quickly.
        wanted += 0.9f * (wanted - velocity.Length());
        // The share of the gap closed in this step, capped at 0.9 so that a long time slice cannot
        // shoot past the request. Wanting 4 m/s while moving at 2, the request is 5.8; with a
        // slice of 0.1 s the blend is 0.3 and the speed becomes 3.14.
        const float blend = 3.0f * timeSlice < 0.9f ? 3.0f * timeSlice : 0.9f;
        m_fSpeed += blend * (wanted - m_fSpeed);
    }
    // Halfway between the present heading and the way to the target, which rounds off corners.
    // From rest the heading is zero and the NPC sets off straight at the target.
    SetVelocity(Unit(heading + towardsTarget) * m_fSpeed);
    return result;
}

// Moves freely in a direction, without a route. It shares the progress timer with MoveAlongRoute,
// so the two are not meant to be mixed.
int KX_AI_Movement_System::MoveInDirection(const Tavik_Vector_3& direction, bool stayInWaypoints) {
    // More than one frame since the last call means a new movement. The reset also puts the route
    // follower into state 0, so a route walked before has to be set again.
    if (m_uDirectMoveFrame + 1 < Tavik_Timers::s_uFrameNumber) {
        ProgressReset();
    }
    m_uDirectMoveFrame = Tavik_Timers::s_uFrameNumber;
    if (m_fImmobilisedTimer > 0.0f) {
        StandStill();
        m_fProgressTimer = kProgressPeriod;
        return KX_AI_MOVE_MOVING;
    }
    const Tavik_Vector_3 position = GetPosition();
    if (ProgressCheck(position, true)) {
        ReleaseFollower();
        return KX_AI_MOVE_STUCK;
    }
    const Tavik_Vector_3 forward = Unit(Horizontal(GetOrientation().GetColumn(2)));
    const Tavik_Vector_3 velocityEstimate = Horizontal(EstimateVelocity());
    float wanted;
    if (HasFlag(FLAG_DIRECTIONAL_ANIMS) && !KX_Entity_System::IsGI(GetCharType())) {
        const float along = direction.Dot(forward);
        // The limits are about 70 degrees to either side of straight ahead and straight back,
        // which leaves 40 degrees on each side for the sideways animations. This assumes a
        // direction of unit length.
        if (along > 0.34f) {
            AddAnimRequest(ANIM_FORWARDS);
        } else if (along < -0.34f) {
            AddAnimRequest(ANIM_BACKWARDS);
        } else {
            AddAnimRequest(forward.Cross(kDown).Dot(direction) < 0.0f ? ANIM_SIDEWAYS_A : ANIM_SIDEWAYS_B);
        }
        wanted = GetAnimationSpeed();
    } else {
        wanted = GetSpeedFromMovementMode(Unit(velocityEstimate).Dot(forward) < 0.0f, false);
        // The same overshoot as in MoveAlongRoute, but without the blend.
        wanted += 0.9f * (wanted - velocityEstimate.Length());
    }
    const Tavik_Vector_3 velocity = Unit(direction) * wanted;
    if (!stayInWaypoints) {
        SetVelocity(velocity);
        return KX_AI_MOVE_MOVING;
    }
    UpdateCurrentWaypoint();
    const float timeSlice =
        m_pxOwner != nullptr ? m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS) : Tavik_Timers::s_fGameTime;
    // Where the body would be after one time slice. The move goes ahead only if that point lies in
    // the current waypoint or one linked to it, which keeps the NPC from stepping off the graph.
    const Tavik_Vector_3 next = position + velocity * timeSlice;
    if (const Tavik_AI_NavVertex* const current = Vertex(m_usCurrentWaypoint)) {
        bool inside = LiesIn(next, *current);
        for (uint32_t link = 0; !inside && current->m_pxConnections != nullptr && link < current->m_ucNumConnections;
             ++link) {
            const Tavik_AI_NavVertex* const linked = Vertex(current->m_pxConnections[link].m_uTarget);
            inside = linked != nullptr && LiesIn(next, *linked);
        }
        if (inside) {
            SetVelocity(velocity);
            return KX_AI_MOVE_MOVING;
        }
    }
    // Stuck is reported at once here, without waiting for the progress timer, so the caller can
    // try another direction.
    StandStill();
    return KX_AI_MOVE_STUCK;
}

bool KX_AI_Movement_System::RotateToPosition(const Tavik_Vector_3& position, bool yawOnly) {
    // Aimed from the eyes, so a pitch towards a point up or down is the one the NPC looks along.
    Tavik_Vector_3 eye = GetPosition();
    if (m_pxOwner != nullptr) {
        m_pxOwner->GetKnowledgeSystem().GetVision().GetEyePosition(eye);
    }
    return RotateToDirection(position - eye, yawOnly);
}

// Turns the body towards the direction by at most one time slice's worth and tells whether it has
// got there, so it has to be called until it returns true.
bool KX_AI_Movement_System::RotateToDirection(const Tavik_Vector_3& direction, bool yawOnly) {
    // A held NPC cannot turn, and false keeps the caller from taking that for done.
    if (m_fImmobilisedTimer > 0.0f || m_pxDynamicObject == nullptr) {
        return false;
    }
    const Tavik_Euler_3 current = AnglesOf(GetOrientation());
    Tavik_Matrix_3x3 desiredMatrix;
    Tavik_Maths::OrientationFromDirection(desiredMatrix, direction);
    const Tavik_Euler_3 desired = AnglesOf(desiredMatrix);
    const float timeSlice =
        m_pxOwner != nullptr ? m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS) : Tavik_Timers::s_fGameTime;
    const float limit = m_fTurnRate * timeSlice;
    // Wrapped before it is clamped, so the limited step goes the short way round. At pi radians
    // per second and a slice of 0.1 s the step is at most 0.31, about 18 degrees.
    const float deltaX = Clamp(Wrap(desired.x - current.x), limit);
    const float deltaY = Clamp(Wrap(desired.y - current.y), limit);
    // Roll is set to zero, and a turn in yaw alone also levels the pitch.
    m_pxDynamicObject->SetOrientationFromEuler(
        Tavik_Euler_3(yawOnly ? 0.0f : current.x + deltaX, current.y + deltaY, 0.0f));
    // Within about 0.3 degrees. Armoured types are judged by yaw alone, whatever the pitch still
    // lacks.
    const bool arrived = (yawOnly || KX_Entity_System::IsArmoured(GetCharType()))
                             ? std::fabs(deltaY) < 0.005f
                             : std::fabs(deltaY) < 0.005f && std::fabs(deltaX) < 0.005f;
    // The turn animation is for turning on the spot; a moving body already plays its walk.
    if (HasFlag(FLAG_ANIMATION_DRIVEN) && !arrived && Horizontal(EstimateVelocity()).Length() < 0.1f) {
        AddAnimRequest(deltaY > 0.0f ? ANIM_TURN_B : ANIM_TURN_A);
    }
    return arrived;
}

// Adds up a push away from each cached neighbour that is close enough and gives it to the body as
// an impulse. Positions are looked up afresh, so a list that is a little old still pushes in the
// right direction.
void KX_AI_Movement_System::AddAvoidanceSteering() const {
    if (m_pxDynamicObject == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = GetPosition();
    Tavik_Vector_3 push;
    uint32_t nearest = 999;
    float best = 1e30f;
    // Types 10, 26 and 27 are pushed four times as hard by other NPCs.
    const float npcConstant = s_fAvoidanceConstantNPC * (IsBigArmour(GetCharType()) ? 4.0f : 1.0f);
    for (int32_t index = 0; index < m_iNearbyCount; ++index) {
        const uint32_t guid = m_auNearbyGuids[index];
        Tavik_Vector_3 other;
        bool isPlayer = false;
        // One look-up in the registry the GUID was found in when cached; the other only on a miss
        // (a swapped or reused GUID).
        KX_ServerActor_Player* player = nullptr;
        KX_ServerActor_NPC* npc = nullptr;
        if ((m_uNearbyPlayerBits >> index) & 1u) {
            player = KX_ServerActor_Player::s_xList.FindObject(guid);
            if (player == nullptr) npc = KX_ServerActor_NPC::FindEntity(guid);
        } else {
            npc = KX_ServerActor_NPC::FindEntity(guid);
            if (npc == nullptr) player = KX_ServerActor_Player::s_xList.FindObject(guid);
        }
        if (player != nullptr) {
            other = player->GetPosition();
            isPlayer = true;
        } else if (npc != nullptr) {
            other = npc->GetPosition();
        } else {
            continue;
        }
        const Tavik_Vector_3 offset = position - other;
        const float squared = offset.LengthSquared();
        // The nearest neighbour is noted even when it stands too far away to push; the touch below
        // is put down to it.
        if (squared < best) {
            best = squared;
            nearest = guid;
        }
        // Two actors on one spot give no direction to push in, so a random horizontal one
        // separates them.
        if (squared == 0.0f) {
            const float angle = Tavik_Random::s_xSharedGenerator.GetFloatInRange(0.0f, kTwoPi);
            push += Tavik_Vector_3(std::cos(angle), 0.0f, std::sin(angle));
            continue;
        }
        // The push falls with the fourth power of the distance to a player and with the plain
        // distance to an NPC: twice as far away leaves a sixteenth or a half.
        const float scale =
            isPlayer ? s_fAvoidanceConstantPlayer / (squared * squared) : npcConstant / std::sqrt(squared);
        // Compared with squared lengths: a player's push counts when it is stronger than 3, an
        // NPC's when it is stronger than 1.
        const float threshold = isPlayer ? 9.0f : 1.0f;
        // The shove's length is the scale (its direction is a unit vector, good to far better than a
        // per cent): most neighbours stand too far away to push, and their shove need not be built.
        if (scale * scale < threshold * 0.99f) {
            continue;
        }
        const Tavik_Vector_3 shove = Unit(offset) * scale;
        if (shove.LengthSquared() > threshold) {
            push += shove;
        }
    }
    if (push.LengthSquared() == 0.0f) {
        return;
    }
    // Avoidance acts along the ground; a neighbour on a slope or a step must not lift the body or
    // press it down.
    push.y = 0.0f;
    // Squared limit: however many neighbours push, the impulse is at most 15.
    if (push.LengthSquared() > 225.0f) {
        push = Unit(push) * 15.0f;
    }
    m_pxDynamicObject->SetLinImpulse(push);
    if (m_pxOwner != nullptr) {
        // The push is felt as a touch by the nearest actor.
        KX_Msg_Damage contact;
        contact.m_xDirection = Unit(push);
        contact.m_uFlags = 0;
        contact.m_uAttackerGuid = nearest;
        contact.m_uWeapon = kAvoidanceWeaponId;
        // The message lives on the stack, so the pointer is good for the length of this call.
        m_pxOwner->GetKnowledgeSystem().NewDamageImpact(&contact);
    }
}
