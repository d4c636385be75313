/*
 * Runs the defending fight as a state machine: the NPC backs off, takes cover and leans out to
 * shoot or throw, mans a gun, or stands and fights. Each update checks that the threat is still
 * worth fighting, measures it, lets urgent conditions override the state, sets the facing, runs
 * one step of the state and paces the shooting last. That order matters, since each stage reads
 * what the one before has written. The state timer is shared and mostly counts down, so a change
 * to a state that waits on it has to set it too. Cover and gun claims come from the base class.
 */
#include "game/ai/goals/KX_AI_Behaviour_IM_Defend.h"

#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

KX_AI_Behaviour_IM_Defend::KX_AI_Behaviour_IM_Defend(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour_IM_CoverFighter(owner, KX_AI_BEHAVIOUR_IM_DEFEND) {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    m_pxGoal = m_pxOwner->GetActiveGoal();
    // The goal is tested first, so without one the message is not read. Either failure leaves the
    // behaviour finished at birth, and Update then returns at once.
    if (m_pxGoal == nullptr || !TakeThreatDetails(parameter)) {
        m_bFinished = true;
        return;
    }
    // Starts the burst pacing inside a pause, so the first burst does not come at the moment of
    // the switch.
    m_fBurstPauseTimer = 0.5f;
    m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    const auto* const message = static_cast<const KX_AI_TM_SwitchState*>(parameter);
    // An NPC with a preset gun skips the opening grenade and goes to the deciding state, where
    // that gun is the first choice. The distance is taken from the message because MeasureThreat
    // has not run yet and m_fDistanceSq is still 0.
    if (m_pxOwner->GetGuardParameters().m_uPresetEmplacementGuid == 999 &&
        GrenadeTest(OwnPosition().SqdDistanceTo(message->m_xPosition))) {
        GrenadeThrow();
        m_bMayShoot = false;
        m_iState = STATE_THROWING;
    } else {
        m_bMayShoot = true;
        // A zero timer lets the first update decide without waiting.
        m_fStateTimer = 0.0f;
        m_iState = STATE_DECIDING;
    }
}

// Puts back what the states may have changed, so the next behaviour starts from walking, facing
// its travel direction, with avoidance on and no weapon command or action left over.
KX_AI_Behaviour_IM_Defend::~KX_AI_Behaviour_IM_Defend() {
    ReleaseCoverpoint();
    ReleaseEmplacement();
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    SetFaceMovement(true);
    movement.SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
    SetDirectionAnimated(false);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

bool KX_AI_Behaviour_IM_Defend::EnemyData() {
    RefreshThreatDetails();
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        m_fUnseenTime = 0.0f;
    } else {
        // An unseen time of exactly 0 marks the previous update as a seen one, so it must be read
        // before the slice is added.
        const bool wasSeen = m_fUnseenTime == 0.0f;
        m_fUnseenTime += Slice();
        const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
        // A missing, destroyed or dead threat ends the fight before its position is overwritten,
        // so the goal is given the position known so far.
        if (actor == nullptr || actor->IsDestroyed() || actor->GetHealth() <= 0.0f) {
            AskGoal(KX_AI_STATE_SUSPICIOUS, KX_AI_ALERT_GUNFIRE);
            return false;
        }
        m_bThreatVisible = false;
        // While unseen, the threat is still followed by its real position. Only the first unseen
        // update copies it as the last seen one, which gives the distance test below a fixed
        // point.
        m_xThreatPosition = actor->GetPosition();
        if (wasSeen) {
            m_xLastSeenPosition = m_xThreatPosition;
        }
    }
    // A threat that stays near where it vanished is given the long limit; one that has moved away
    // from there is dropped after the short one. While it is seen the unseen time is 0, so an old
    // last seen position has no say.
    const bool near = m_xThreatPosition.SqdDistanceTo(m_xLastSeenPosition) < kLostDistanceSq;
    if ((near && m_fUnseenTime > kLongUnseenLimit) || (!near && m_fUnseenTime > kShortUnseenLimit)) {
        AskGoal(KX_AI_STATE_SUSPICIOUS, KX_AI_ALERT_GUNFIRE);
        return false;
    }
    return true;
}

bool KX_AI_Behaviour_IM_Defend::SwitchToMovingToCover(int32_t index, bool checkRoute) {
    if (!StartRunToCover(index, checkRoute)) {
        return false;
    }
    // Reached only once the claim and the walk stand. On failure the state is left alone and the
    // caller has to choose what follows.
    m_fStateTimer = 0.0f;
    m_bMayShoot = false;
    m_iState = STATE_RUNNING_TO_COVER;
    return true;
}

void KX_AI_Behaviour_IM_Defend::GoBackToCover() {
    // Switched off first so that the way out without a coverpoint leaves it off; the walk back
    // switches it on again below.
    SetDirectionAnimated(false);
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    if (coverpoint == nullptr) {
        // The cover went while the NPC stood out of it: nothing to return to, so it decides afresh.
        ReleaseCoverAndEmplacement();
        m_bMayShoot = true;
        m_bKeepFiring = false;
        m_fStateTimer = 0.0f;
        m_iState = STATE_DECIDING;
        return;
    }
    m_pxOwner->GetMovementSystem().SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
    SetDirectionAnimated(true);
    // The return is walked step by step towards this target by WalkToMoveTarget, not by an action,
    // and the claim on the cover is kept throughout.
    m_xMoveTarget = coverpoint->GetPosition();
    m_bMayShoot = false;
    m_iState = STATE_RETURNING_TO_COVER;
}

void KX_AI_Behaviour_IM_Defend::EnterCover() {
    m_bExposed = false;
    m_bMayShoot = false;
    // All ways into cover pass through here, so the hiding time starts anew after a run, a walk
    // back or crouching down on the spot.
    m_fStateTimer = kInCoverTime;
    m_iState = STATE_IN_COVER;
}

void KX_AI_Behaviour_IM_Defend::LeaveEmplacement() {
    m_bMayShoot = true;
    ReleaseEmplacement();
    // Undoes what TakeOverEmplacement switched off when the gun was manned.
    m_pxOwner->GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
    m_iState = STATE_DECIDING;
    // One second in the deciding state before a new choice, so the NPC does not pick the gun it
    // has just left in the next update.
    m_fStateTimer = 1.0f;
}

void KX_AI_Behaviour_IM_Defend::Update() {
    if (m_bFinished) {
        return;
    }
    if (!EnemyData()) {
        return;
    }
    MeasureThreat();
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const bool fight = m_fAimDistanceSq < KX_AI_Constants::fMAX_STAND_AND_FIGHT_RANGE_SQ;
    const bool backOff = !fight && m_bThreatVisible && (m_iRange == 0 || (m_iRange == 1 && m_bApproaching));
    const bool blindFired = m_pxOwner->GetKnowledgeSystem().BeingBlindfiredAt(m_uThreatGuid);
    // The overrides stay out of both throwing states, which wait for the grenade command to end
    // before they move on.
    if (m_iState != STATE_THROWING && m_iState != STATE_THROWING_OUT) {
        if (fight && m_iState != STATE_STAND_AND_FIGHT) {
            ReleaseCoverAndEmplacement();
            m_bMayShoot = true;
            m_bKeepFiring = false;
            m_fStateTimer = 0.0f;
            m_iState = STATE_STAND_AND_FIGHT;
            // Deletes by slot alone, because the interrupted state may have been running to cover
            // or walking to a gun, and these are different actions in the same slot.
            m_pxOwner->DeleteAction(KX_AI_SLOT_0);
            movement.StandStill();
            SetDirectionAnimated(false);
        }
        // An NPC already on a gun stays there when the threat is merely close; only the
        // stand-and-fight reach above pulls it off.
        if (backOff && m_iState != STATE_BACKING_AWAY && m_iState != STATE_ON_EMPLACEMENT) {
            ReleaseCoverAndEmplacement();
            m_bMayShoot = true;
            m_bKeepFiring = true;
            m_fStateTimer = 0.0f;
            m_iState = STATE_BACKING_AWAY;
            SetDirectionAnimated(false);
            m_pxOwner->DeleteAction(KX_AI_SLOT_0);
            movement.SetMovementMode(KX_AI_MOVE_SPRINT);
        }
        // Comes after the back-off test on purpose: a state set to backing away just above can
        // turn into a run to cover in this same update. Standing and fighting is not interrupted
        // by blind fire.
        if (blindFired && (m_iState == STATE_DECIDING || m_iState == STATE_BACKING_AWAY)) {
            const int index =
                Tactics().GetNearestCoverFrom(m_xAimPoint, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
            if (index >= 0) {
                SetDirectionAnimated(false);
                // Under fire the route is not checked, as any cover found beats staying in the
                // open. If none is found, the NPC crouches where it is and keeps shooting.
                SwitchToMovingToCover(index, false);
            } else {
                m_pxOwner->DeleteAction(KX_AI_SLOT_0);
                movement.SetCrouched(true);
                movement.StandStill();
                SetDirectionAnimated(false);
                m_bMayShoot = true;
                m_iState = STATE_CROUCHED_UNDER_FIRE;
            }
            KX_ServerEntity_AITeam* const team = Team();
            if (team != nullptr && !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC)) {
                team->AddGICEntry();
                Speak(kLineTakingCover);
            }
        }
    }
    // States that stand, back off or step out look at the threat; the others face where they go. A
    // manned gun falls under the default here and gets its own rotation in StateStep.
    switch (m_iState) {
        case STATE_DECIDING:
        case STATE_THROWING:
        case STATE_BACKING_AWAY:
        case STATE_STAND_AND_FIGHT:
        case STATE_IN_COVER:
        case STATE_SHOOTING_OUT:
        case STATE_STEPPING_OUT_TO_SHOOT:
        case STATE_STEPPING_OUT_TO_THROW: FaceThreat(); break;
        default: SetFaceMovement(true); break;
    }
    StateStep(fight, blindFired);
    // Last, so that a permission to shoot granted or withdrawn by the state step counts in this
    // update.
    ShootingStep();
}

void KX_AI_Behaviour_IM_Defend::StateStep(bool fight, bool blindFired) {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const float slice = Slice();
    const Tavik_Vector_3 own = OwnPosition();
    switch (m_iState) {
        case STATE_FINISHED: m_bFinished = true; break;
        case STATE_DECIDING: {
            m_fStateTimer -= slice;
            if (m_fStateTimer > 0.0f) {
                break;
            }
            // A gun is preferred to cover. Taking the operator place and ignoring the minimum
            // range are what the two flags ask for here.
            if (ChooseEmplacement(true, false, STATE_GOING_TO_EMPLACEMENT)) {
                break;
            }
            const int index =
                Tactics().GetNearestCoverFrom(m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
            // With no cover, or only a poor route to it, the state stays as it is and the search
            // is repeated after the pause, with the shooting permission unchanged.
            if (index < 0 || !SwitchToMovingToCover(index, true)) {
                m_fStateTimer = kNoCoverPause;
            }
            break;
        }
        case STATE_THROWING:
            if (!WeaponCommandRunning()) {
                m_bMayShoot = true;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_BACKING_AWAY:
            // Backing away starts in band 0, or in band 1 with an approaching threat, but goes on
            // until band 2. The gap keeps the NPC from stopping and starting at the edge of a
            // band.
            if (m_iRange <= 1) {
                movement.MoveInDirection(own - m_xThreatPosition, true);
                // Here the timer counts up, unlike in the deciding state: a retreat line needs
                // more than a second of backing away and the interval since the last one.
                m_fStateTimer += slice;
                const float now = Tavik_Timers::s_fLocalScaledTime;
                if (m_fStateTimer > 1.0f && now - m_fLastRetreatCallTime > kRetreatCallInterval) {
                    m_fLastRetreatCallTime = now;
                    Speak(Draw() < 0.5f ? kLineRetreatA : kLineRetreatB);
                }
            } else {
                movement.StandStill();
                m_bKeepFiring = false;
                m_fStateTimer = 1.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_STAND_AND_FIGHT:
            if (!fight) {
                m_fStateTimer = 0.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_CROUCHED_UNDER_FIRE:
            if (!blindFired) {
                m_fStateTimer = 0.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_IN_COVER: {
            m_fStateTimer -= slice;
            if (m_fStateTimer > 0.0f) {
                break;
            }
            KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
            if (coverpoint == nullptr) {
                ReleaseCoverpoint();
                m_fStateTimer = 1.0f;
                m_iState = STATE_DECIDING;
                break;
            }
            // Decided once the hiding time is over. A grenade makes the NPC step out wherever an
            // emerge point exists, even if the cover does not ask for it; without one it stands up
            // on the spot and throws or shoots from there.
            const bool grenade = GrenadeTest(m_fDistanceSq);
            if (coverpoint->ShouldEmerge() || (grenade && coverpoint->m_iNumEmergePoints > 0)) {
                SetDirectionAnimated(true);
                m_xMoveTarget = coverpoint->GetBestEmergePointPosition(m_xThreatPosition);
                m_iState = grenade ? STATE_STEPPING_OUT_TO_THROW : STATE_STEPPING_OUT_TO_SHOOT;
            } else {
                movement.SetCrouched(false);
                if (grenade) {
                    GrenadeThrow();
                    m_bMayShoot = false;
                    m_iState = STATE_THROWING_OUT;
                } else {
                    m_bMayShoot = true;
                    m_fStateTimer = kEmergedTime;
                    m_iState = STATE_SHOOTING_OUT;
                }
            }
            break;
        }
        case STATE_SHOOTING_OUT:
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f) {
                // Shooting and throwing both end in this deciding state, which picks the way back
                // into cover.
                m_iState = STATE_DECIDING_AFTER_COVER;
            }
            break;
        case STATE_THROWING_OUT:
            if (!WeaponCommandRunning()) {
                m_bMayShoot = true;
                m_iState = STATE_DECIDING_AFTER_COVER;
            }
            break;
        case STATE_DECIDING_AFTER_COVER: {
            KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
            if (coverpoint == nullptr) {
                ReleaseCoverpoint();
                m_fStateTimer = 1.0f;
                m_iState = STATE_DECIDING;
            } else if (!coverpoint->ProvidesCoverFrom(m_xThreatPosition)) {
                m_bExposed = false;
                const int index = Tactics().GetNearestCoverFrom(m_xThreatPosition,
                                                                KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
                if (index < 0 || !SwitchToMovingToCover(index, false)) {
                    ReleaseCoverpoint();
                    m_fStateTimer = 1.0f;
                    m_iState = STATE_DECIDING;
                }
            } else if (m_bExposed) {
                m_bExposed = false;
                GoBackToCover();
            } else {
                movement.SetCrouched(true);
                EnterCover();
            }
            break;
        }
        case STATE_RUNNING_TO_COVER: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                EnterCover();
            }
            break;
        }
        case STATE_RETURNING_TO_COVER:
            if (WalkToMoveTarget()) {
                EnterCover();
            }
            break;
        case STATE_STEPPING_OUT_TO_SHOOT:
            // Fire on the way out turns the NPC back before it is marked as exposed; the flag is
            // set only on arrival.
            if (blindFired) {
                GoBackToCover();
            } else if (WalkToMoveTarget()) {
                m_bExposed = true;
                m_bMayShoot = true;
                m_fStateTimer = kEmergedTime;
                m_iState = STATE_SHOOTING_OUT;
            }
            break;
        case STATE_STEPPING_OUT_TO_THROW:
            if (blindFired) {
                GoBackToCover();
            } else if (WalkToMoveTarget()) {
                m_bExposed = true;
                GrenadeThrow();
                // Shooting is withheld until the throwing state sees the weapon command end, which
                // then grants it again.
                m_bMayShoot = false;
                m_iState = STATE_THROWING_OUT;
            }
            break;
        case STATE_GOING_TO_EMPLACEMENT:
            // Asked in every update of the walk, because another user may take the gun or it may
            // vanish. It also has to precede TakeOverEmplacement, which relies on the gun being
            // there and free.
            if (!EmplacementFree()) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
                if (KX_ServerEntity_GunEmplacement* const gun =
                        KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid)) {
                    gun->SetPendingUserGuid(999);
                }
                m_bMayShoot = true;
                m_fStateTimer = 1.0f;
                m_iState = STATE_DECIDING;
            } else if (TakeOverEmplacement()) {
                m_bMayShoot = true;
                m_iState = STATE_ON_EMPLACEMENT;
            }
            break;
        case STATE_ON_EMPLACEMENT: {
            const KX_ServerEntity_GunEmplacement* const gun =
                KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
            // Manning lasts only while the gun exists and its focus is still this NPC's.
            if (gun == nullptr || gun->GetTakeFocusGuid() != m_pxOwner->GetGuid()) {
                LeaveEmplacement();
                break;
            }
            // Counts updates without a possible shot. A single one with a shot resets the count,
            // so only an unbroken run of them reaches the limit and makes the NPC leave.
            if (!gun->CanShootAt(m_xThreatPosition)) {
                m_bMayShoot = false;
                m_fNoShotCount += kNoShotStep;
            } else {
                m_bMayShoot = true;
                m_fNoShotCount = 0.0f;
            }
            bool leave = false;
            if (m_fNoShotCount >= kNoShotLimit) {
                m_fNoShotCount = 0.0f;
                leave = true;
            }
            // With a shot, the NPC turns to the head of a visible threat or to the remembered
            // position of an unseen one; without a shot it turns back along the gun's own forward
            // direction.
            if (m_bMayShoot) {
                movement.RotateToPosition(m_bThreatVisible && ThreatActor() != nullptr ? ThreatHead()
                                                                                         : m_xThreatPosition,
                                          false);
            } else {
                // The gun cannot bear: its target is dropped so it does not strain after it.
                m_pxOwner->GetWeaponManager().SetTargetGuid(999);
                movement.RotateToDirection(EmplacementForward(), false);
            }
            if (leave || Tactics().ShouldGetOffEmplacement(m_xThreatPosition)) {
                LeaveEmplacement();
            }
            break;
        }
        default: break;
    }
}
