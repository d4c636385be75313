/*
 * Claims a free point in the guard zone and sets a route to it. Start, used by construction and
 * Restart alike, lets GetNewWalkPosition choose the point and swap the claim, then routes to the
 * result. The claim is held in the guard parameters, not in this object, so it outlasts the
 * action.
 */
#include "game/ai/KX_AI_Action_WalkToNewGuardPoint.h"

#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"

KX_AI_Action_WalkToNewGuardPoint::KX_AI_Action_WalkToNewGuardPoint(KX_AI_System* owner, void* parameters)
    : KX_AI_Action(owner, KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, "Walk To New Guard Point") {
    Start(parameters);
}

KX_AI_Action_WalkToNewGuardPoint::~KX_AI_Action_WalkToNewGuardPoint() { Movement().StandStill(); }

void KX_AI_Action_WalkToNewGuardPoint::Restart(void* parameters) { Start(parameters); }

void KX_AI_Action_WalkToNewGuardPoint::Start(void* parameters) {
    if (parameters == nullptr) {
        FinishAndFail();
        return;
    }
    // If no point is taken this stays the destination, so the route leads to where he already
    // stands.
    Tavik_Vector_3 destination = Movement().GetPosition();
    GetNewWalkPosition(destination, static_cast<KX_AI_GuardParameters*>(parameters));
    Movement().SetRoute(destination, true);
}

void KX_AI_Action_WalkToNewGuardPoint::GetNewWalkPosition(Tavik_Vector_3& destination, KX_AI_GuardParameters* guard) {
    // Failure is set first and cleared only after a point is taken, so each early return leaves
    // the action failed.
    FinishAndFail();
    KX_ServerEntity_AI_GuardZone* const zone = KX_ServerEntity_AI_GuardZone::FindEntity(guard->m_uGuardZoneGuid);
    if (zone == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = Movement().GetPosition();
    uint32_t freeCount = 0;
    KX_AI_GuardPoint* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (KX_AI_GuardPoint* point = zone->GetFirstPoint(); point != nullptr; point = point->m_pxNext) {
        if (point->m_bOccupied) {
            continue;
        }
        ++freeCount;
        const float distance = position.SqdDistanceTo(point->m_xPosition);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = point;
            nearestDistance = distance;
        }
    }
    KX_AI_GuardPoint* chosen = nullptr;
    // The distance is squared, but 1 squared is 1, so the limit is still 1 m.
    if (nearest != nullptr && nearestDistance <= 1.0f) {
        chosen = nearest;
    } else if (freeCount > 0) {
        // A random integer is the top 31 bits of the new state word.
        uint32_t pick = (Tavik_Random::s_xSharedGenerator.Step() >> 1) % freeCount;
        // Only free points count pick down: a pick of 2 passes two free points and takes the
        // third.
        for (KX_AI_GuardPoint* point = zone->GetFirstPoint(); point != nullptr; point = point->m_pxNext) {
            if (!point->m_bOccupied && pick-- == 0) {
                chosen = point;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        return;
    }
    destination = chosen->m_xPosition;
    // The point held before may be one of a zone he was moved from: it is freed in that zone, while it
    // lives, so that its guards can take it again.
    KX_ServerEntity_AI_GuardZone::ReleaseHeldPoint(guard->m_xOccupiedGuardPoint);
    // The old handle must be released before this line overwrites it, or the old point could no
    // longer be found to free it.
    guard->m_xOccupiedGuardPoint = zone->GetHandle(chosen);
    zone->SetPointOccupied(chosen);
    m_bFinished = false;
    m_bFailed = false;
}
