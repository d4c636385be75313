/*
 * Holds what the NPC actions share: access to the owner's movement system and time slices, one
 * step of a route walk, the timing and choice of looks about, and the registration that ties
 * action ids to classes. A route-walking action plans its route first, then calls
 * UpdateRouteFollowing on each update until that sets m_bFinished and, unless the NPC arrived,
 * m_bFailed. StepLookingAbout only reports that a new look is due; NewLookDirection picks one.
 */
#include "game/ai/KX_AI_Action.h"

#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_Action_StandGuard.h"
#include "game/ai/KX_AI_Action_WalkToNewGuardPoint.h"
#include "game/ai/KX_AI_Action_StandOnPatrol.h"
#include "game/ai/KX_AI_Action_ReturnToPatrol.h"
#include "game/ai/KX_AI_Action_WalkToNextPatrolPoint.h"
#include "game/ai/KX_AI_Action_StandGuardDiscreet.h"
#include "game/ai/KX_AI_Action_LookAround.h"
#include "game/ai/KX_AI_Action_GetToPoint.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_Action_GetAwayFromPoint.h"
#include "game/ai/KX_AI_Action_RandomMovement.h"
#include "game/ai/KX_AI_Action_GetToPointUsingCover.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Tactical_System.h"

// Goes through the owner, which must therefore outlive the action: derived destructors call this
// to stop the NPC.
KX_AI_Movement_System& KX_AI_Action::Movement() const { return m_pxOwner->GetMovementSystem(); }

float KX_AI_Action::ActionSlice() const { return m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_ACTIONS); }

float KX_AI_Action::BehaviourSlice() const { return m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

Tavik_Vector_3 KX_AI_Action::Facing() const { return Movement().GetOrientation().GetColumn(2); }

void KX_AI_Action::UpdateRouteFollowing() {
    if (m_bFinished) {
        return;
    }
    const int result = Movement().MoveAlongRoute();
    if (result == KX_AI_MOVE_MOVING || result == KX_AI_MOVE_REACHED_ROUTE_POINT) {
        return;
    }
    // Any result but the two walking ones ends the action, so the NPC is stopped whether or not it
    // arrived.
    Movement().StandStill();
    m_bFinished = true;
    m_bFailed = result != KX_AI_MOVE_ARRIVED;
}

// Both timers are tested before they are reduced, so one at 0.1 with a slice of 0.25 drops to
// -0.15 and takes effect on the next step. Finishing does not cut the step short: the look timer
// still runs.
bool KX_AI_Action::StepLookingAbout(float* standTimer, float& lookTimer, LookRestart restart) {
    const float slice = ActionSlice();
    if (standTimer != nullptr) {
        if (*standTimer > 0.0f) {
            *standTimer -= slice;
        } else {
            m_bFinished = true;
        }
    }
    if (lookTimer > 0.0f) {
        lookTimer -= slice;
        return false;
    }
    // With -0.15 left and a new period of 3, kAddPeriod gives 2.85, so overruns do not pile up,
    // while kSetPeriod gives 3.
    lookTimer = restart == LookRestart::kAddPeriod ? lookTimer + NewLookPeriod() : NewLookPeriod();
    return true;
}

float KX_AI_Action::NewLookPeriod() {
    return KX_AI_Tactical_System::s_fAngleLookPeriodMin +
           (KX_AI_Tactical_System::s_fAngleLookPeriodMax - KX_AI_Tactical_System::s_fAngleLookPeriodMin) *
               Tavik_Random::s_xSharedGenerator.GetUniformFloat();
}

Tavik_Vector_3 KX_AI_Action::NewLookDirection(const Tavik_Vector_3& base, float cone) {
    Tavik_Vector_3 direction = base.ChooseRandomDirectionInCone(0.5f * cone, 0.0f);
    // Levelling and normalising first makes the tilt below independent of how far the random
    // direction pointed up or down.
    direction.y = 0.0f;
    direction.Normalise();
    // A draw of 0 gives -0.25 against a level length of 1, about 14 degrees upwards; a draw near 1
    // stays almost level.
    direction.y = -0.25f + 0.25f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    direction.Normalise();
    return direction;
}

// The id given here must be the one the class passes to its base constructor, or GetId would
// disagree with the id it was created by.
void KX_AI_Action::RegisterClasses() {
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_StandGuard>(KX_AI_ACTION_STAND_GUARD, "Stand Guard");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_WalkToNewGuardPoint>(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, "Walk To New Guard Point");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_StandOnPatrol>(KX_AI_ACTION_STAND_ON_PATROL, "Stand On Patrol");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_ReturnToPatrol>(KX_AI_ACTION_RETURN_TO_PATROL, "Return To Patrol");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_WalkToNextPatrolPoint>(KX_AI_ACTION_WALK_TO_NEXT_PATROL_POINT, "Walk To Next Patrol Point");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_StandGuardDiscreet>(KX_AI_ACTION_STAND_GUARD_DISCREET, "Stand Guard Discreet");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_LookAround>(KX_AI_ACTION_LOOK_AROUND, "Look Around");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_GetToPoint>(KX_AI_ACTION_GET_TO_POINT, "Get To Point");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_GetToPointOrient>(KX_AI_ACTION_GET_TO_POINT_ORIENT, "Get To Point Orient");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_GetAwayFromPoint>(KX_AI_ACTION_GET_AWAY_FROM_POINT, "Get Away From Point");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_RandomMovement>(KX_AI_ACTION_RANDOM_MOVEMENT, "Random Movement");
    KX_AI_Placement_New_Support::RegisterAction<KX_AI_Action_GetToPointUsingCover>(KX_AI_ACTION_GET_TO_POINT_USING_COVER, "Get To Point Using Cover");
}
