/*
 * Alternates wandering between waypoints with standing at a free guard point of its zone.
 * SwitchToState first undoes what the old state set up and then starts the new one, so state
 * changes in Update must go through it. A point is held from the start of the walk to it until
 * grazing ends, and m_fTimer serves both the rests while wandering and the spells of grazing.
 */
#include "game/ai/goals/KX_AI_Behaviour_Duzarer_Graze.h"

#include "engine/ai/Tavik_AI_Navigation_Handler.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"

KX_AI_Behaviour_Duzarer_Graze::KX_AI_Behaviour_Duzarer_Graze(KX_AI_System* owner, void* /*parameter*/)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_DUZARER_GRAZE) {
    SwitchToState(STATE_WANDERING);
}

KX_AI_Behaviour_Duzarer_Graze::~KX_AI_Behaviour_Duzarer_Graze() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
    // A destroyed behaviour may still hold a point, from the walk or from grazing; freeing it here
    // lets others use it.
    ReleasePoint();
    m_pxOwner->DeleteAllActions();
}

uint32_t KX_AI_Behaviour_Duzarer_Graze::DrawInteger() { return Tavik_Random::s_xSharedGenerator.Step() >> 1; }
float KX_AI_Behaviour_Duzarer_Graze::Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }
bool KX_AI_Behaviour_Duzarer_Graze::RandomBit() { return (Tavik_Random::s_xSharedGenerator.Step() & 2u) != 0; }

// Looked up by GUID each time, so a change of zone is noticed; callers must test for null.
KX_ServerEntity_AI_GuardZone* KX_AI_Behaviour_Duzarer_Graze::Zone() const {
    return KX_ServerEntity_AI_GuardZone::FindEntity(m_pxOwner->GetGuardParameters().m_uGuardZoneGuid);
}

const KX_AI_GuardPoint* KX_AI_Behaviour_Duzarer_Graze::GetOccupiedPoint() const {
    return KX_ServerEntity_AI_GuardZone::FindHeldPoint(m_xOccupiedPoint);
}

void KX_AI_Behaviour_Duzarer_Graze::ReleasePoint() {
    // Freed in the zone it was taken from, while that zone lives, even after a zone assignment.
    KX_ServerEntity_AI_GuardZone::ReleaseHeldPoint(m_xOccupiedPoint);
    // Grazing turns avoidance off, so each way out of it has to pass through here.
    m_pxOwner->GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
}

void KX_AI_Behaviour_Duzarer_Graze::SwitchToState(int32_t state) {
    switch (m_iState) {
        case STATE_WANDERING: m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_ANY); break;
        // The point is not freed here, because grazing follows the walk and takes it over.
        case STATE_WALKING_TO_POINT: m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_ANY); break;
        case STATE_GRAZING: ReleasePoint(); break;
        default: break;
    }
    switch (state) {
        case STATE_WANDERING: {
            // A walk to its own position gives the wandering case an action to wait on and later
            // replace; without one, that case would create no new walk.
            Tavik_Vector_3 here = m_pxOwner->GetMovementSystem().GetPosition();
            m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &here);
            m_fTimer = 0.0f;
            break;
        }
        case STATE_WALKING_TO_POINT: {
            KX_ServerEntity_AI_GuardZone* const zone = Zone();
            if (zone == nullptr) {
                break;
            }
            const Tavik_Vector_3 own = m_pxOwner->GetMovementSystem().GetPosition();
            KX_AI_GuardPoint* nearest = nullptr;
            float nearestSq = 0.0f;
            for (KX_AI_GuardPoint* point = zone->GetFirstPoint(); point != nullptr; point = point->m_pxNext) {
                const float distanceSq = own.SqdDistanceTo(point->m_xPosition);
                // The null test lets the first free point in; after that only a strictly nearer
                // one replaces it, so of two equally near the first in the list wins.
                if (!point->m_bOccupied && (nearest == nullptr || distanceSq < nearestSq)) {
                    nearest = point;
                    nearestSq = distanceSq;
                }
            }
            if (nearest == nullptr) {
                // Every point is taken: it wanders on.
                SwitchToState(STATE_WANDERING);
                // The nested call has already set the state; going on would overwrite it with
                // walking, with no walk to a point under way.
                return;
            }
            KX_AI_PointAndFacing target;
            target.m_xPosition = nearest->m_xPosition;
            target.m_xFacing = nearest->m_xFacing;
            target.m_bPreciseArrival = false;
            m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0, &target);
            // Claimed on setting out, not on arrival, so that another search of this zone passes
            // it over.
            zone->SetPointOccupied(nearest);
            m_xOccupiedPoint = zone->GetHandle(nearest);
            break;
        }
        case STATE_GRAZING:
            m_fTimer = 10.0f + 5.0f * Draw();
            m_pxOwner->GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, false);
            break;
        default: break;
    }
    m_iState = state;
}

void KX_AI_Behaviour_Duzarer_Graze::Update() {
    if (m_bFinished) {
        return;
    }
    const float step = Tavik_Timers::s_fGameTime;
    switch (m_iState) {
        case STATE_WANDERING: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_ANY);
            if (!finished) {
                break;
            }
            // Reached only once the walk is finished. When the timer is out, each update draws: 1
            // in 7 rests for 3 to 10 s; of the others 1 in 6, so 6/7 × 1/6 = 1/7 overall, heads
            // for a guard point; the remaining 5/7 looks for a new waypoint.
            if (m_fTimer > 0.0f) {
                m_fTimer -= step;
            } else if (DrawInteger() % 7 == 0) {
                m_fTimer = 3.0f + 7.0f * Draw();
                // One in four: two random bits, both clear (each draw's bit 1).
                const bool first = RandomBit();
                const bool second = RandomBit();
                if (!first && !second) {
                    m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimIdle);
                }
            } else if (DrawInteger() % 6 == 0) {
                SwitchToState(STATE_WALKING_TO_POINT);
            } else {
                KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
                const Tavik_AI_NavVertex* const waypoint =
                    movement.GetRandomWaypointInCone(movement.GetOrientation().GetColumn(2), 0.0f);
                const KX_AI_Action* const action = m_pxOwner->GetAction(0);
                // If a test fails nothing changes, and the draws are repeated on the next update.
                if (waypoint != nullptr && action != nullptr && action->GetId() == KX_AI_ACTION_GET_TO_POINT) {
                    Tavik_Vector_3 target = waypoint->m_xPosition;
                    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
                }
            }
            break;
        }
        case STATE_WALKING_TO_POINT: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_ANY);
            if (finished) {
                SwitchToState(STATE_GRAZING);
            }
            break;
        }
        case STATE_GRAZING:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimGraze);
            m_fTimer -= step;
            if (m_fTimer <= 0.0f) {
                // One spell in three is the last. Spells average 12.5 s and three are expected, so
                // it grazes for about 37.5 s on average; the point stays taken throughout.
                if (DrawInteger() % 3 == 0) {
                    SwitchToState(STATE_WANDERING);
                } else {
                    m_pxOwner->GetCurrentAnimRequests().AddFlag(RandomBit() ? kAnimOtherIdle : kAnimIdle);
                    m_fTimer = 10.0f + 5.0f * Draw();
                }
            }
            break;
        default: break;
    }
}
