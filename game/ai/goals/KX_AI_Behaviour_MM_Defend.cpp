/*
 * Runs a mortar-man's defence as two state machines, one for movement and one for firing, which
 * Update steps in that order after refreshing what is known of the threat. They meet in
 * m_bInPosition: movement sets it when he has settled or is hiding, and firing starts nothing
 * without it and breaks off a running shot when it drops. The firing position he holds is marked
 * occupied by guid, so the steps that leave it, and the destructor, have to release it. Losing the
 * threat finishes the behaviour by asking the goal for another state.
 */
#include "game/ai/goals/KX_AI_Behaviour_MM_Defend.h"

#include <algorithm>

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AI_Openpoint.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

namespace {
float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// A signed amount between min and max: the side first (the draw's random bit), then the amount.
float Scatter(float min, float max) {
    // Bit 1 of the step picks the side. The generator is shared, so this step and the draw below
    // advance the sequence for its other users too.
    const float sign = (Tavik_Random::s_xSharedGenerator.Step() & 2u) != 0 ? -1.0f : 1.0f;
    // With min 5, max 8 and a draw of 0.5 the amount is 6.5, on whichever side was picked.
    return sign * (min + (max - min) * Draw());
}
}  // namespace

// Finishes at once without a goal, a threat or a firing position. Restart is more lenient about
// the last: there he crouches on the spot instead.
KX_AI_Behaviour_MM_Defend::KX_AI_Behaviour_MM_Defend(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_MM_DEFEND) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    if (m_pxGoal == nullptr || !TakeThreat(parameter)) {
        m_bFinished = true;
        return;
    }
    KX_ServerEntity_AI_Openpoint* const openpoint = FindFiringPosition();
    if (openpoint == nullptr) {
        m_bFinished = true;
        return;
    }
    WalkTo(openpoint);
}

// Undoes the running, threat-facing and crouching that the behaviour switched on, so that the next
// behaviour starts from a plain upright walk, then drops pending weapon commands and actions.
KX_AI_Behaviour_MM_Defend::~KX_AI_Behaviour_MM_Defend() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    movement.SetCrouched(false);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
    // Without this the point would stay marked occupied with nobody holding it.
    Release();
}

void KX_AI_Behaviour_MM_Defend::Restart(void* parameter) {
    if (!TakeThreat(parameter)) {
        m_bFinished = true;
        return;
    }
    // Given up before the search, because Settle does not touch the claim: if no point is found,
    // he must not keep the old one occupied.
    Release();
    if (KX_ServerEntity_AI_Openpoint* const openpoint = FindFiringPosition()) {
        WalkTo(openpoint);
        return;
    }
    // No position faces the threat: he crouches where he is.
    Settle(kFirstShotDelay);
}

void KX_AI_Behaviour_MM_Defend::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        // The branches exclude each other on purpose: two plain ifs would turn a into b and
        // straight back into a.
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

bool KX_AI_Behaviour_MM_Defend::TakeThreat(void* parameter) {
    KX_AI_System* ai = m_pxOwner;
    // The null test has to come first, as the cast below takes the pointer on faith: whoever
    // passes it must pass a KX_AI_TM_SwitchState.
    return parameter != nullptr &&
           KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                               m_bThreatVisible, m_fVisibleTime,
                                               static_cast<KX_AI_TM_SwitchState*>(parameter));
}

KX_ServerEntity_AI_Openpoint* KX_AI_Behaviour_MM_Defend::FindFiringPosition() const {
    const KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    // A preset point for this threat position wins over the nearest open one, however far away it
    // is.
    if (KX_ServerEntity_AI_Openpoint* const preset = tactics.GetPresetOpenpoint(m_xThreatPosition)) {
        return preset;
    }
    return tactics.GetNearestOpenFrom(m_xThreatPosition, KX_AI_Constants::fOPEN_SEARCH_DISTANCE, true);
}

void KX_AI_Behaviour_MM_Defend::Claim(KX_ServerEntity_AI_Openpoint* openpoint) {
    // Releasing first keeps the claim to one point at a time, and makes claiming the point already
    // held end with it occupied; the other order would free it.
    Release();
    // Kept as a guid, not a pointer, so each later use looks the entity up again and copes with
    // its having gone.
    m_uOpenpointGuid = openpoint->GetGuid();
    openpoint->SetOccupied(true);
}

void KX_AI_Behaviour_MM_Defend::Release() {
    if (KX_ServerEntity_AI_Openpoint* const openpoint = KX_ServerEntity_AI_Openpoint::FindEntity(m_uOpenpointGuid)) {
        openpoint->SetOccupied(false);
    }
    // Reset even if the entity was not found, so that calling Release again does not free a point
    // somebody else may have taken since.
    m_uOpenpointGuid = 999;
}

void KX_AI_Behaviour_MM_Defend::WalkTo(KX_ServerEntity_AI_Openpoint* openpoint) {
    Claim(openpoint);
    // Stops FireStep from starting a shot on the way and makes it abort one that is running.
    m_bInPosition = false;
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_RUN);
    // Off so that he can keep turning to the threat, as Update asks, while he runs another way.
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, false);
    movement.SetCrouched(false);
    Tavik_Vector_3 target = openpoint->GetPosition();
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_iMoveState = MOVE_TO_POSITION;
}

// Claims nothing itself, so it also serves where he has no point, as after falling back or hiding.
// The state timer then starts from zero, and the recheck in MoveStep looks for a point once it has
// run out. The fire delay replaces whatever was left of an earlier pause.
void KX_AI_Behaviour_MM_Defend::Settle(float fireDelay) {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.StandStill();
    movement.SetCrouched(true);
    m_bInPosition = true;
    m_fFireTimer = fireDelay;
    m_fStateTimer = 0.0f;
    m_iMoveState = MOVE_IN_POSITION;
}

Tavik_Vector_3 KX_AI_Behaviour_MM_Defend::ShellAimPoint(const Tavik_Vector_3& target, float distance, bool toMiss) {
    // At 30 m a hit is scattered by 0 to 3 m on each axis, and at 60 m the 6 m is capped to 5. A
    // miss at 30 m lands 5 to 8 m off on both axes, so at least about 7 m away in the plane.
    const float min = toMiss ? kMissScatterMin : 0.0f;
    const float max = toMiss ? kMissScatterMin + kHitScatterFactor * distance
                             : std::min(kHitScatterFactor * distance, kHitScatterMax);
    // Two separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in either order.
    const float z = Scatter(min, max);
    const float x = Scatter(min, max);
    return target + Tavik_Vector_3(x, 0.0f, z);
}

void KX_AI_Behaviour_MM_Defend::UpdateEnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp, m_bThreatVisible,
                                           m_fVisibleTime);
    // The unseen timer and last seen position are members because the tracking carries on from one
    // update to the next.
    const bool lost = KX_AI_CodeWidgets::TrackUnseenThreat(*m_pxOwner, m_uThreatGuid, m_bThreatVisible,
                                                           m_xThreatPosition, m_fUnseenTimer, m_xLastSeenPosition,
                                                           kLostWhenStayed, kLostWhenMoved);
    // An injured mortar-man goes on shelling where the threat was.
    if (lost && !m_pxOwner->GetTacticalSystem().GetIsInjured()) {
        KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, KX_AI_STATE_SUSPICIOUS, m_uThreatGuid,
                                             m_xThreatPosition, KX_AI_ALERT_GUNFIRE);
        // Update tests this right after the call and stops before moving or firing.
        m_bFinished = true;
    }
}

void KX_AI_Behaviour_MM_Defend::MoveStep(float distanceSq, const Tavik_Vector_3& threatPoint, float slice) {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    switch (m_iMoveState) {
        case MOVE_TO_POSITION:
            // Reaching the end of the walk is what puts him in position; the finished action is
            // removed before he settles.
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_GET_TO_POINT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                Settle(kFirstShotDelay);
            }
            break;
        case MOVE_IN_POSITION: {
            m_fStateTimer += slice;
            // While a shell or burst is running the timer is left to grow, so an overdue check
            // happens on the first update that finds him waiting, and a shot is not broken off for
            // a change of place.
            if (m_fStateTimer <= kRecheckTime || m_iFireState != FIRE_WAITING) {
                break;
            }
            m_fStateTimer = 0.0f;
            const KX_ServerEntity_AI_Openpoint* const held = KX_ServerEntity_AI_Openpoint::FindEntity(m_uOpenpointGuid);
            if (held == nullptr || !held->IsOpenFrom(m_xThreatPosition)) {
                // If nothing better is open he stays put and looks again after another five
                // seconds. Moving goes through Claim, which frees the old point.
                if (KX_ServerEntity_AI_Openpoint* const other = m_pxOwner->GetTacticalSystem().GetNearestOpenFrom(
                        m_xThreatPosition, KX_AI_Constants::fOPEN_SEARCH_DISTANCE, true)) {
                    WalkTo(other);
                }
            }
            break;
        }
        case MOVE_FALLING_BACK: {
            if (distanceSq >= kFallBackDistanceSq) {
                Settle(kFirstShotDelay);
                break;
            }
            const Tavik_Vector_3 own = movement.GetPosition();
            // Straight away from where the threat stands now.
            movement.MoveInDirection(own - threatPoint, true);
            m_fStateTimer += slice;
            const float now = Tavik_Timers::s_fLocalScaledTime;
            KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
            // He shouts after a second of falling back, at most once in ten, and not when he is
            // barely moving, for instance blocked. The last shout time starts hugely negative, so
            // the first shout is not held up by the spacing.
            if (m_fStateTimer > kShoutAfter && now - m_fLastShoutTime > kShoutSpacing && npc != nullptr &&
                npc->GetVelocity().LengthSquared() > 1.0f) {
                npc->Speak(Draw() < 0.5f ? kSpeechFallBackA : kSpeechFallBackB);
                m_fLastShoutTime = now;
            }
            break;
        }
        case MOVE_HIDING:
            // He starts hiding within 10 m but leaves it beyond 15, so a threat hovering around 10
            // m does not make him flip between the two; at 12 m he stays hidden.
            if (distanceSq > kFallBackDistanceSq) {
                Settle(kFirstShotDelay);
            }
            break;
        default: break;
    }
}

void KX_AI_Behaviour_MM_Defend::FireStep(float distanceSq, float slice) {
    KX_AI_Weapon_Manager& weapons = m_pxOwner->GetWeaponManager();
    const bool running = weapons.GetStatus() == 1;
    switch (m_iFireState) {
        case FIRE_SHELL:
            // A shell that has run its course and one cut short by leaving the position cost the
            // same pause: 3 to 6 s, or 4.5 s for a draw of 0.5.
            if (!running || !m_bInPosition) {
                if (running) {
                    weapons.AbortShootCommands(true);
                }
                m_iFireState = FIRE_WAITING;
                m_fFireTimer = kReloadPause + kReloadPause * Draw();
            }
            break;
        case FIRE_BURST:
            if (!running) {
                m_iFireState = FIRE_WAITING;
                // No pause: if he is still in position, the next update can fire again.
                m_fFireTimer = 0.0f;
            } else if (!m_bInPosition) {
                weapons.AbortShootCommands(true);
                m_iFireState = FIRE_WAITING;
                m_fFireTimer = kFirstShotDelay;
            }
            break;
        default: {
            m_fFireTimer -= slice;
            // The timer runs on while he is out of position, but Settle sets it afresh on arrival,
            // so he does not fire the moment he stops.
            if (m_fFireTimer > 0.0f || !m_bInPosition) {
                break;
            }
            // Within 10 m the burst goes straight at the threat's known position, without the
            // scatter a shell gets.
            if (distanceSq < kHideDistanceSq) {
                weapons.SetWeaponTargetPosition(m_xThreatPosition);
                weapons.ShootBurst(m_uThreatGuid, nullptr);
                m_iFireState = FIRE_BURST;
                break;
            }
            // Measured to the known position, which is what the shell is aimed at; distanceSq is
            // measured to the actor itself when there is one.
            const float distance = m_pxOwner->GetMovementSystem().GetPosition().DistanceTo(m_xThreatPosition);
            const bool toMiss = m_pxOwner->GetTacticalSystem().GetShouldShootToMiss(m_uThreatGuid);
            weapons.SetWeaponTargetPosition(ShellAimPoint(m_xThreatPosition, distance, toMiss));
            weapons.ShootBurst(m_uThreatGuid, nullptr);
            if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
                npc->Speak(kSpeechShell);
            }
            m_iFireState = FIRE_SHELL;
            break;
        }
    }
}

void KX_AI_Behaviour_MM_Defend::Update() {
    if (m_bFinished) {
        return;
    }
    UpdateEnemyData();
    if (m_bFinished) {
        return;
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    // Distances use the actor's real position while it exists and fall back on the last known one.
    const Tavik_Vector_3 threatPoint = actor != nullptr ? actor->GetPosition() : m_xThreatPosition;
    const float distanceSq = own.SqdDistanceTo(threatPoint);
    bool closingIn = false;
    if (actor != nullptr) {
        const Tavik_Vector_3 velocity = actor->GetVelocity();
        // The dot product is positive when the threat moves towards him. With him at the origin,
        // the threat at x = 10 and a velocity of -2 along x, it is (-2) * (-10) = 20, and the
        // squared speed 4 passes the threshold of 1.
        closingIn = velocity.LengthSquared() > kApproachSpeedSq && velocity.Dot(own - threatPoint) > 0.0f;
    }
    if (m_bThreatVisible) {
        // Tested before falling back, since any distance below 10 m is also below 15: at 8 m he
        // hides, at 12 m he backs off.
        if (distanceSq < kHideDistanceSq && m_iMoveState != MOVE_HIDING) {
            Release();
            m_pxOwner->DeleteAction(KX_AI_SLOT_0);
            movement.StandStill();
            movement.SetCrouched(true);
            m_bInPosition = true;
            // Lets FireStep start a burst in this same update if it is waiting.
            m_fFireTimer = 0.0f;
            m_fStateTimer = 0.0f;
            m_iMoveState = MOVE_HIDING;
        } else if ((distanceSq < kFallBackDistanceSq || (closingIn && distanceSq < kApproachDistanceSq)) &&
                   m_iMoveState != MOVE_FALLING_BACK && m_iMoveState != MOVE_HIDING) {
            Release();
            // Drops the walk to the firing position, which would otherwise compete with the
            // direction MoveStep gives him.
            m_pxOwner->DeleteAction(KX_AI_SLOT_0);
            movement.SetMovementMode(KX_AI_MOVE_SPRINT);
            m_bInPosition = false;
            m_fStateTimer = 0.0f;
            m_iMoveState = MOVE_FALLING_BACK;
        }
    }
    Tavik_Vector_3 aim = threatPoint;
    if (actor != nullptr) {
        actor->GetHeadPosition(aim);
    }
    movement.RotateToPosition(aim, false);
    // Movement goes first so that FireStep acts on this update's m_bInPosition.
    MoveStep(distanceSq, threatPoint, slice);
    FireStep(distanceSq, slice);
}
