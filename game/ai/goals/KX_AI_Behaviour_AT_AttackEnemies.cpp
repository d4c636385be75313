/*
 * Fights a threat with two linked state machines, one for movement and one for firing. Each Update
 * refreshes the threat and stops if it has been lost, then runs the movement state, which tracks
 * from a distance, walks closer or holds at close quarters. That step decides the shared
 * m_bEngaged flag and whether a melee blow is allowed, and UpdateFiring acts on both, so it has to
 * come last.
 */
#include "game/ai/goals/KX_AI_Behaviour_AT_AttackEnemies.h"

#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

KX_AI_Behaviour_AT_AttackEnemies::KX_AI_Behaviour_AT_AttackEnemies(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_AT_ATTACK_ENEMIES) {
    // Read before the checks that may finish the behaviour; a full burst pause therefore comes
    // before the first shots.
    m_fBurstPause = m_pxOwner->GetWeaponManager().GetBurstPauseTime();
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_System* ai = m_pxOwner;
    if (m_pxGoal == nullptr || parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                             m_bThreatVisible, m_fVisibleTime,
                                             static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    m_bEngaged = true;
    m_iMoveState = MOVE_TRACKING;
}

KX_AI_Behaviour_AT_AttackEnemies::~KX_AI_Behaviour_AT_AttackEnemies() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    // Tracking scales the turn rate while engaged, so the character type's own rate has to be
    // restored for the next behaviour.
    movement.SetTurnRate(KX_AI_Movement_System::GetMaxTurnDeltaFromCharType(movement.GetCharType()));
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

// The threat follows its guid when two are exchanged: with a threat of 7, exchanging 7 and 9 makes
// it 9, and exchanging them again brings back 7.
void KX_AI_Behaviour_AT_AttackEnemies::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_AT_AttackEnemies::UpdateEnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp, m_bThreatVisible,
                                           m_fVisibleTime);
    // TrackUnseenThreat keeps its count and last seen place in this object's members between
    // updates. Once it reports the threat lost, the goal is asked to investigate the last position
    // held.
    if (KX_AI_CodeWidgets::TrackUnseenThreat(*m_pxOwner, m_uThreatGuid, m_bThreatVisible, m_xThreatPosition,
                                             m_fUnseenTimer, m_xLastSeenPosition, kLostWhenStayed, kLostWhenMoved)) {
        KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, KX_AI_STATE_INVESTIGATE, m_uThreatGuid,
                                             m_xThreatPosition, KX_AI_ALERT_GUNFIRE);
        m_bFinished = true;
    }
}

// Turns toward the head when there is one, otherwise toward the given point. The result is what
// Update uses as facing when it allows melee.
bool KX_AI_Behaviour_AT_AttackEnemies::FaceThreat(const Tavik_Vector_3& threatPoint, const Tavik_Vector_3* head) {
    return m_pxOwner->GetMovementSystem().RotateToPosition(head != nullptr ? *head : threatPoint, false);
}

void KX_AI_Behaviour_AT_AttackEnemies::UpdateFiring(bool meleeAllowed, float slice) {
    KX_AI_Weapon_Manager& weapons = m_pxOwner->GetWeaponManager();
    const float meleePause = m_pxOwner->GetTacticalSystem().GetMeleePauseTime();
    if (m_iFireState == FIRE_BURST) {
        // Losing engagement stops a running burst, which is also how entering close quarters or
        // starting to walk ends the shooting.
        if (weapons.GetStatus() != 1 || !m_bEngaged) {
            weapons.AbortShootCommands(true);
            m_fBurstPause = weapons.GetBurstPauseTime();
            m_iFireState = FIRE_PAUSING;
        } else if (meleeAllowed) {
            weapons.AbortAllCommands();
            weapons.MeleeAttack();
            m_fMeleePause = meleePause;
            m_iFireState = FIRE_PAUSING;
        }
        return;
    }
    // The melee pause runs down whether or not the owner is engaged, so a blow may be ready on
    // reaching close quarters.
    if (m_fMeleePause > 0.0f) {
        m_fMeleePause -= slice;
    } else if (meleeAllowed) {
        weapons.MeleeAttack();
        // Added rather than set, so time past zero counts toward the next wait: at -0.1, a pause
        // of 2 leaves 1.9.
        m_fMeleePause += meleePause;
    }
    // The burst pause is refilled for as long as the owner is not engaged, so shooting resumes
    // only after a full pause once it is.
    if (!m_bEngaged) {
        m_fBurstPause = weapons.GetBurstPauseTime();
        return;
    }
    if (meleeAllowed) {
        m_fBurstPause = meleePause;
        return;
    }
    m_fBurstPause -= slice;
    if (m_fBurstPause <= 0.0f) {
        weapons.ShootBurst(m_uThreatGuid, nullptr);
        m_iFireState = FIRE_BURST;
    }
}

void KX_AI_Behaviour_AT_AttackEnemies::Update() {
    if (m_bFinished) {
        return;
    }
    UpdateEnemyData();
    // UpdateEnemyData may just have given the threat up; going on would start actions or shots for
    // a finished behaviour.
    if (m_bFinished) {
        return;
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    if (m_fMemoryTimer > 0.0f) {
        m_fMemoryTimer -= slice;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    Tavik_Vector_3 threatPoint = m_xThreatPosition;
    Tavik_Vector_3 head;
    const Tavik_Vector_3* headPoint = nullptr;
    // Turning and walking use the actor's present position while it exists, and the remembered one
    // otherwise. The distance below is always measured to the remembered position.
    if (const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid)) {
        threatPoint = actor->GetPosition();
        head = threatPoint;
        actor->GetHeadPosition(head);
        headPoint = &head;
    }
    const float distanceSq = movement.GetPosition().SqdDistanceTo(m_xThreatPosition);
    const KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    bool facing = false;
    switch (m_iMoveState) {
        case MOVE_TRACKING: {
            facing = FaceThreat(threatPoint, headPoint);
            if (m_bThreatVisible) {
                m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimEngaged);
                // Refreshed in this state alone; in the other two the timer only runs down.
                m_fMemoryTimer = kMemoryTime;
                m_bEngaged = true;
            } else if (m_fMemoryTimer > 0.0f) {
                m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimEngaged);
                m_bEngaged = true;
            } else {
                m_bEngaged = false;
            }
            const float farRange = tactics.GetFarRange();
            // Close quarters takes precedence over closing in. The walk starts only when the
            // threat is at or beyond far range and the memory timer has run out, so a distant
            // threat still remembered is fought from where the owner stands.
            if (distanceSq < kCloseQuartersSq) {
                m_bEngaged = false;
                m_iMoveState = MOVE_CLOSE_QUARTERS;
            } else if (distanceSq >= farRange * farRange && m_fMemoryTimer <= 0.0f) {
                m_bEngaged = false;
                m_fMoveRefresh = kMoveRefresh;
                m_iMoveState = MOVE_CLOSING_IN;
                Tavik_Vector_3 target = threatPoint;
                m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
            }
            // Set after the transitions above, which clear m_bEngaged, so leaving this state for
            // another puts back the plain rate; the other states do not touch it.
            const float turnRate = KX_AI_Movement_System::GetMaxTurnDeltaFromCharType(movement.GetCharType());
            movement.SetTurnRate(m_bEngaged ? turnRate * kEngagedTurnFactor : turnRate);
            break;
        }
        case MOVE_CLOSING_IN: {
            m_bEngaged = false;
            const float midRange = tactics.GetMidRange();
            const float inner = midRange - kMidRangeTolerance;
            const float outer = midRange + kMidRangeTolerance;
            // A ring round mid range, compared in squares to avoid a root. With a mid range of 20
            // and a tolerance of 2, distances between 18 and 22 count as near.
            const bool near = distanceSq > inner * inner && distanceSq < outer * outer;
            m_fMoveRefresh -= slice;
            // The walk is ordered again at intervals with the threat's present point, so it
            // follows a moving threat. Arrival is not tested on an update that does this.
            if (m_fMoveRefresh <= 0.0f) {
                m_fMoveRefresh = kMoveRefresh;
                Tavik_Vector_3 target = threatPoint;
                m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
            } else if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_GET_TO_POINT) || near) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_iMoveState = MOVE_TRACKING;
            }
            break;
        }
        case MOVE_CLOSE_QUARTERS:
            facing = FaceThreat(threatPoint, headPoint);
            // Leaving has its own limit, separate from the one for entering. Engagement is set at
            // once so that the burst pause can start in this same update; tracking judges it
            // afresh on the next.
            if (distanceSq > kLeaveCloseQuartersSq) {
                m_bEngaged = true;
                m_iMoveState = MOVE_TRACKING;
            }
            break;
        default: break;
    }
    // The facing found while tracking still counts on the update that enters close quarters, so a
    // blow need not wait for the next one. Closing in leaves facing false and allows none.
    const bool meleeAllowed = m_iMoveState == MOVE_CLOSE_QUARTERS && facing;
    UpdateFiring(meleeAllowed, slice);
}
