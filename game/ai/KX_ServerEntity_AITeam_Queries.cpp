// The AI team's questions about where its members stand: centroids, nearest members, covering fire, the
// free compass points around a threat and how strongly a decoy draws the team.
#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Camera.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"

namespace {

// Length of the ray cast towards each compass point, in world units; a hit at exactly this
// distance still blocks the point.
constexpr float kCompassTestLength = 5.0f;
constexpr float kCompassTestHeight = 1.0f;
// Distance at which the nearness part of the attract score has fallen to zero. A member further
// off can still score through the camera part.
constexpr float kZoruReach = 40.0f;
// The states are combined as bits here and tested with a mask, so one AND checks a member against
// all four.
constexpr uint32_t kPursuingStates =
    KX_AI_STATE_INVESTIGATE | KX_AI_STATE_ATTACK | KX_AI_STATE_SUSPICIOUS | KX_AI_STATE_DEFENDING;

// Compares the whole state value instead of masking it, so a state holding any other bit as well
// would not count as attacking.
bool IsAttacking(uint32_t state) { return state == KX_AI_STATE_ATTACK; }

}  // namespace

// Averages the positions of members that are neither dead nor without a state and whose guid still
// finds an NPC. The count rises only with a position added, so lookups that fail do not pull the
// mean: members at x 2 and x 6 give 8 * 0.5 = 4 even if a third is not found. With nobody to
// count, out becomes a default-constructed vector, which a caller cannot tell from a real centroid
// at that place.
void KX_ServerEntity_AITeam::CalculateTeamMemberCentroid(Tavik_Vector_3& out) const {
    Tavik_Vector_3 sum;
    uint32_t count = 0;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (member.m_eState == KX_AI_STATE_DEAD || member.m_eState == KX_AI_STATE_NONE) {
            continue;
        }
        if (const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(member.m_uGuid)) {
            sum += npc->GetPosition();
            ++count;
        }
    }
    out = count > 0 ? sum * (1.0f / static_cast<float>(count)) : Tavik_Vector_3();
}

void KX_ServerEntity_AITeam::CalculateAttackingTeamMemberCentroid(Tavik_Vector_3& out, const Tavik_Vector_3& position,
                                                                  float range) const {
    Tavik_Vector_3 sum;
    uint32_t count = 0;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (!IsAttacking(member.m_eState)) {
            continue;
        }
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(member.m_uGuid);
        // Squared distances are compared, which needs no square root. The test is strict: with a
        // range of 10, a member exactly 10 away gives 100 < 100 and is left out.
        if (npc != nullptr && npc->GetPosition().SqdDistanceTo(position) < range * range) {
            sum += npc->GetPosition();
            ++count;
        }
    }
    out = count > 0 ? sum * (1.0f / static_cast<float>(count)) : Tavik_Vector_3();
}

// Returns 999 when no attacking member other than the excluded one can be found, so callers must
// check for that value before using the result as a guid.
uint32_t KX_ServerEntity_AITeam::GetNearestAttackingMemberGuid(const Tavik_Vector_3& position, uint32_t excludeGuid) const {
    uint32_t nearest = 999;
    float nearestDistanceSq = 0.0f;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (!IsAttacking(member.m_eState) || member.m_uGuid == excludeGuid) {
            continue;
        }
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(member.m_uGuid);
        if (npc == nullptr) {
            continue;
        }
        // Ties keep the first member found.
        const float distanceSq = npc->GetPosition().SqdDistanceTo(position);
        // The test for 999 lets the first candidate in whatever its distance; without it, the
        // starting distance of 0 would beat every member.
        if (nearest == 999 || distanceSq < nearestDistanceSq) {
            nearest = member.m_uGuid;
            nearestDistanceSq = distanceSq;
        }
    }
    return nearest;
}

// Takes the longest move that any attacking elite member wants to make and compares it with the
// threshold. The maximum starts at 0, so with no such member the answer rests on 0 alone.
bool KX_ServerEntity_AITeam::CoveringFireNeeded() const {
    float largest = 0.0f;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (!IsAttacking(member.m_eState) || member.m_iCharType != kEliteCharType) {
            continue;
        }
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(member.m_uGuid);
        if (npc != nullptr && npc->GetAISystem() != nullptr && npc->GetAISystem()->GetDesiredMoveDistance() > largest) {
            largest = npc->GetAISystem()->GetDesiredMoveDistance();
        }
    }
    return largest > KX_AI_Constants::fCOVERING_FIRE_MOVE_LEAST_DISTANCE;
}

// A guid already held in m_uUCFGuid settles the matter at once; 999 there means none is set.
// Otherwise the asking member must be an attacking elite and want to move strictly further than
// every other one. For wishes of 12, 9 and 7 only the first gets true; for 12, 12 and 7 nobody
// does. A lone elite gets true whatever his distance.
bool KX_ServerEntity_AITeam::ShouldMoveDuringCoveringFire(uint32_t guid) const {
    if (m_uUCFGuid != 999) {
        return m_uUCFGuid == guid;
    }
    bool found = false;
    float own = 0.0f;
    float bestOther = 0.0f;
    bool anyOther = false;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (!IsAttacking(member.m_eState) || member.m_iCharType != kEliteCharType) {
            continue;
        }
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(member.m_uGuid);
        if (npc == nullptr || npc->GetAISystem() == nullptr) {
            continue;
        }
        const float distance = npc->GetAISystem()->GetDesiredMoveDistance();
        if (member.m_uGuid == guid) {
            found = true;
            // His own distance is kept apart from the others' best, so he is never compared with
            // himself, which the strict test at the end would always fail.
            own = distance;
        } else if (!anyOther || distance > bestOther) {
            anyOther = true;
            bestOther = distance;
        }
    }
    return found && (!anyOther || own > bestOther);
}

// Works in two stages: points are ruled out by nearby geometry or by an entry in use, then the
// remaining one whose vector has the largest dot product with the direction wins. Equal dots keep
// the lower index. If the threat is not found, the geometry test is skipped and only the entries
// block.
uint32_t KX_ServerEntity_AITeam::GetNearestUnusedCompassPoint(const Tavik_Vector_3& direction, uint32_t threatGuid) const {
    bool blocked[8] = {};
    if (const KX_ServerEntity_Actor* const threat = KX_ServerEntity_Actor::FindEntity(threatGuid)) {
        Tavik_Vector_3 origin = threat->GetPosition();
        origin.y -= kCompassTestHeight;  // y points down
        for (uint32_t point = 0; point < 8; ++point) {
            Tavik_LOS_InputData input;
            input.Initialise(origin, KX_AI_CodeWidgets::GetVectorFromCompassPoint(static_cast<KX_AI_CompassPoints>(point)),
                             threatGuid, kCompassTestLength);
            const Tavik_LOS_OutputData* const hit = Tavik_LOS::TestAgainstEnvironment(input);
            blocked[point] = hit != nullptr && hit->m_bHitEnvironment && hit->m_fDistance <= kCompassTestLength;
        }
    }
    for (const RCPEntry& entry : m_axRCPEntries) {
        // The range check protects the array write, as an entry may hold a value that is not one
        // of the eight points.
        if (entry.m_bInUse && entry.m_uCompassPoint < 8) {
            blocked[entry.m_uCompassPoint] = true;
        }
    }
    // North is also the answer when all eight points are blocked, so the result alone does not
    // prove that the point is free.
    uint32_t best = KX_AI_COMPASS_N;
    float bestDot = -10000.0f;
    for (uint32_t point = 0; point < 8; ++point) {
        if (blocked[point]) {
            continue;
        }
        const float dot = KX_AI_CodeWidgets::GetVectorFromCompassPoint(static_cast<KX_AI_CompassPoints>(point)).Dot(direction);
        if (dot > bestDot) {
            bestDot = dot;
            best = point;
        }
    }
    return best;
}

// The first pass can veto the whole score: one attending member in a pursuing state gives 0.
// Otherwise the result is the best single member's score, not a sum, so a larger team does not
// draw more by its numbers.
float KX_ServerEntity_AITeam::GetZoruAttractScore(const Tavik_Vector_3& position) const {
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const AIState& member = m_pxMembers[index];
        if (IsAttendingKind(member) && (member.m_eState & kPursuingStates) != 0) {
            return 0.0f;
        }
    }
    // The camera is selected before the static pointer is read, since that pointer supplies the
    // view direction. Without a camera, positive z stands in for it.
    Tavik_Camera::SetCurrentCamera(0);
    const Tavik_Vector_3 forward = Tavik_Camera::s_pxCurrentCamera != nullptr
                                       ? Tavik_Camera::s_pxCurrentCamera->m_xOrientation.GetColumn(2)
                                       : Tavik_Vector_3(0.0f, 0.0f, 1.0f);
    float best = 0.0f;
    for (uint32_t index = 0; index < m_uNumMembers; ++index) {
        const KX_ServerActor_NPC* const npc = KX_ServerActor_NPC::FindEntity(m_pxMembers[index].m_uGuid);
        // Written as a negated comparison so that a health that is not a number is rejected along
        // with zero and below.
        if (npc == nullptr || !(npc->GetHealth() > 0.0f) || !npc->IsActive()) {
            continue;
        }
        const Tavik_Vector_3 offset = npc->GetPosition() - position;
        const float distance = offset.Length();
        // A member exactly at the position has no direction, and the score below divides by this
        // distance.
        if (!(distance > 0.0f)) {
            continue;
        }
        const float nearness = (kZoruReach - distance) / kZoruReach;
        // Nearness adds up to 1 and the direction from the position to the member, measured
        // against the camera's forward axis, adds 0 to 1 for a unit axis. A member 10 away
        // straight along it scores 0.75 + 1 = 1.75; one 50 away in the opposite direction scores 0
        // + 0.
        const float score = (nearness > 0.0f ? nearness : 0.0f) + 0.5f * (1.0f + offset.Dot(forward) / distance);
        if (score > best) {
            best = score;
        }
    }
    return best;
}
