/*
 * Runs the fight as a state machine, one step per Update. An update refreshes the threat and may
 * give up, measures distance and need, lets the overrides replace the state, picks a facing, steps
 * the state and finally handles shooting. The states steer that last part through m_bMayShoot and
 * m_bKeepFiring, so a change of state has to leave both right for the new one. They also share
 * m_fStateTimer, which counts down in waits and dodges but up while running to cover, backing away
 * or sitting at a gun that cannot bear, so it must be set before entering a state that reads it.
 */
#include "game/ai/goals/KX_AI_Behaviour_IM_AttackEnemies.h"

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_Entity_System.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

// Opens with a grenade if the test allows one, otherwise with a decision on the first update.
// Without an active goal or usable threat details the behaviour is finished at once, and Update
// then does nothing.
KX_AI_Behaviour_IM_AttackEnemies::KX_AI_Behaviour_IM_AttackEnemies(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour_IM_CoverFighter(owner, KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES) {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    m_pxGoal = m_pxOwner->GetActiveGoal();
    // The parameter is read as a switch message further down, so this test has to come first.
    if (m_pxGoal == nullptr || !TakeThreatDetails(parameter)) {
        m_bFinished = true;
        return;
    }
    m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimAttackStart);
    // The burst cycle begins in a pause of a hundredth of a second, so the opening burst is hardly
    // delayed.
    m_fBurstPauseTimer = 0.01f;
    m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    const auto* const message = static_cast<const KX_AI_TM_SwitchState*>(parameter);
    if (GrenadeTest(OwnPosition().SqdDistanceTo(message->m_xPosition))) {
        GrenadeThrow();
        // Shooting stays off during a throw; the throwing state turns it on again once the weapon
        // command has ended.
        m_bMayShoot = false;
        m_iState = STATE_THROWING;
    } else {
        m_bMayShoot = true;
        m_fStateTimer = 0.0f;
        m_iState = STATE_DECIDING;
    }
}

// Puts back what any state may have left behind: sprint or crouch-run mode, facing, animated
// direction, running weapon commands and actions. It also gives up the coverpoint and the gun, so
// the behaviour can be destroyed in any state.
KX_AI_Behaviour_IM_AttackEnemies::~KX_AI_Behaviour_IM_AttackEnemies() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    SetFaceMovement(true);
    movement.SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
    SetDirectionAnimated(false);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
    ReleaseCoverpoint();
    ReleaseEmplacement();
}

// Keeps the threat's position and the time since it was last seen, and returns false once the goal
// has been asked to investigate. Update must then stop, since the rest of the step needs a living
// threat.
bool KX_AI_Behaviour_IM_AttackEnemies::EnemyData() {
    RefreshThreatDetails();
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    KX_ServerEntity_AITeam* const team = Team();
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        m_fUnseenTime = 0.0f;
    } else {
        // An unseen time of exactly zero marks the threat as seen until now, so this has to be
        // read before the clock advances.
        const bool wasSeen = m_fUnseenTime == 0.0f;
        // The clock stands still during a run to cover, so a run cannot use up the time before
        // giving up. If it stood at zero when the run began, wasSeen stays true and the last seen
        // position keeps following the threat.
        if (m_iState != STATE_RUNNING_TO_COVER) {
            m_fUnseenTime += Slice();
        }
        KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
        // This check comes before the health check, which needs an existing actor.
        if (actor == nullptr || actor->IsDestroyed()) {
            AskGoal(KX_AI_STATE_INVESTIGATE, KX_AI_ALERT_GUNFIRE);
            return false;
        }
        if (actor->GetHealth() <= 0.0f) {
            // The team's marker keeps several members from announcing the same kill: whoever finds
            // it inactive speaks and then adds the entry.
            if (team != nullptr && !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_EK)) {
                const int32_t handle = KX_Conversation_System::TakeNewHandle();
                KX_Conversation_System::AddToConversation(handle, m_pxOwner->GetGuid(), kLinePause);
                KX_Conversation_System::AddToConversation(handle, m_pxOwner->GetGuid(), kLineEnemyKilled);
                team->AddEKEntry();
            }
            AskGoal(KX_AI_STATE_INVESTIGATE, KX_AI_ALERT_GUNFIRE);
            return false;
        }
        m_bThreatVisible = false;
        // Even an unseen threat is tracked by its real position; only m_bThreatVisible tells the
        // states that it is out of sight.
        m_xThreatPosition = actor->GetPosition();
        if (wasSeen) {
            m_xLastSeenPosition = m_xThreatPosition;
        }
    }
    bool giveUp = false;
    // The patience depends on how far the threat has moved since it was lost. At 12 m the square
    // is 144, over the limit of 100, and the soldier gives up after 10 s; at 8 m it is 64 and he
    // waits 45 s.
    if (m_xThreatPosition.SqdDistanceTo(m_xLastSeenPosition) >= kMovedOffDistanceSq) {
        giveUp = m_fUnseenTime > kGiveUpAfterMovingOffTime;
    } else {
        // The call that the target is lost comes after 5 s, once per team marker, and not while
        // running to cover, waiting in it or returning to it.
        if (m_fUnseenTime > kLostCallTime && team != nullptr &&
            !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_TPIC) && m_iState != STATE_RUNNING_TO_COVER &&
            m_iState != STATE_IN_COVER && m_iState != STATE_RETURNING_TO_COVER) {
            Speak(kLineLostTarget);
            team->AddTPICEntry();
        }
        giveUp = m_fUnseenTime > kGiveUpTime;
    }
    if (giveUp) {
        AskGoal(KX_AI_STATE_INVESTIGATE, KX_AI_ALERT_GUNFIRE);
        return false;
    }
    return true;
}

// Starts the run and sets up its state only if the run could start, so on false the caller must
// choose another state itself. The timer starts at zero because it measures how long the run has
// lasted.
bool KX_AI_Behaviour_IM_AttackEnemies::SwitchToMovingToCover(int32_t index, bool checkRoute) {
    if (!StartRunToCover(index, checkRoute)) {
        return false;
    }
    m_fStateTimer = 0.0f;
    m_bMayShoot = true;
    m_bKeepFiring = true;
    m_iState = STATE_RUNNING_TO_COVER;
    return true;
}

// A negative index means no cover was found. True means the state has already changed to running,
// so the caller should return without setting another.
bool KX_AI_Behaviour_IM_AttackEnemies::CoverSearch() {
    const int index = Tactics().GetNearestCoverFrom(m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
    return index >= 0 && SwitchToMovingToCover(index, true);
}

int32_t KX_AI_Behaviour_IM_AttackEnemies::GetBestDodgeDirection() const {
    const KX_ServerEntity_AITeam* const team = Team();
    const Tavik_Vector_3 own = OwnPosition();
    const KX_ServerActor_NPC* mate = nullptr;
    if (team != nullptr) {
        mate = KX_ServerActor_NPC::FindEntity(team->GetNearestAttackingMemberGuid(own, m_pxOwner->GetGuid()));
    }
    const float separation = KX_AI_Constants::fATTACK_SEPERATION_DISTANCE_MIN;
    // A missing team leaves mate null and so ends in this branch, which is why team can be used
    // below without a check.
    if (mate == nullptr || mate->GetPosition().SqdDistanceTo(own) >= separation * separation) {
        const float u = Draw();
        return u < 0.25f ? 0 : (u < 0.5f ? 1 : (u < 0.75f ? 2 : 3));
    }
    Tavik_Vector_3 centroid;
    team->CalculateAttackingTeamMemberCentroid(centroid, own, KX_AI_Constants::fDODGE_DIRECTION_CHECK_DISTANCE);
    const Tavik_Vector_3 offset = centroid - own;
    const float along = offset.Dot(m_pxOwner->GetMovementSystem().GetOrientation().GetColumn(0));
    return along >= 0.0f ? 0 : 1;
}

// Picks the direction and sets how long the dodge may last; StateStep does the moving and may end
// a forward or backward dodge earlier, by range.
void KX_AI_Behaviour_IM_AttackEnemies::Dodge() {
    m_iDodgeDirection = GetBestDodgeDirection();
    SetDirectionAnimated(true);
    // An earlier decision may have left the soldier crouched.
    m_pxOwner->GetMovementSystem().SetCrouched(false);
    switch (m_iDodgeDirection) {
        case 2:
            m_iState = STATE_DODGE_FORWARDS;
            m_fStateTimer = 0.9f;
            break;
        case 3:
            m_iState = STATE_DODGE_BACKWARDS;
            m_fStateTimer = 0.667f;
            break;
        default:
            m_iState = STATE_DODGE_SIDEWAYS;
            m_fStateTimer = 1.0f;
            break;
    }
}

// Walks back to the coverpoint still held, holding fire on the way. If the coverpoint no longer
// exists, everything is released and the soldier decides afresh in the open.
void KX_AI_Behaviour_IM_AttackEnemies::GoBackToCover() {
    SetDirectionAnimated(false);
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    if (coverpoint == nullptr) {
        ReleaseCoverAndEmplacement();
        m_bMayShoot = true;
        m_bKeepFiring = false;
        m_bExposed = false;
        m_fStateTimer = 0.0f;
        m_iState = STATE_DECIDING;
        return;
    }
    // Low cover is approached in a crouch run.
    m_pxOwner->GetMovementSystem().SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
    SetDirectionAnimated(true);
    m_xMoveTarget = coverpoint->GetPosition();
    m_bMayShoot = false;
    m_iState = STATE_RETURNING_TO_COVER;
}

// Lets urgent needs replace the current state before it is stepped. The tests on m_iState make
// each change happen on entry only, so timers and actions are not reset at every update.
void KX_AI_Behaviour_IM_AttackEnemies::Overrides(Need need, bool blindFired) {
    // A throw is a weapon command in progress, and only the throwing states wait for its end, so
    // nothing may replace them.
    if (m_iState == STATE_THROWING || m_iState == STATE_THROWING_OUT) {
        return;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (need == NEED_FIGHT && m_iState != STATE_STAND_AND_FIGHT) {
        ReleaseCoverAndEmplacement();
        m_bMayShoot = true;
        m_bKeepFiring = false;
        m_fStateTimer = 0.0f;
        m_iState = STATE_STAND_AND_FIGHT;
        // The old movement action must go, or it would keep carrying the soldier along while he
        // should stand.
        m_pxOwner->DeleteAction(KX_AI_SLOT_0);
        movement.StandStill();
        SetDirectionAnimated(false);
    }
    // A soldier on a gun stays there; StateStep decides when he gets off.
    if (need == NEED_BACK_OFF && m_iState != STATE_BACKING_AWAY && m_iState != STATE_ON_EMPLACEMENT) {
        ReleaseCoverAndEmplacement();
        m_bMayShoot = true;
        m_bKeepFiring = true;
        m_fStateTimer = 0.0f;
        m_iState = STATE_BACKING_AWAY;
        SetDirectionAnimated(false);
        m_pxOwner->DeleteAction(KX_AI_SLOT_0);
        movement.SetMovementMode(KX_AI_MOVE_SPRINT);
    }
    // Only states in the open react here; the cover states deal with blind fire themselves in
    // StateStep. The state is read afresh, so backing away begun just above can turn into a run to
    // cover in the same update.
    if (blindFired && (m_iState == STATE_DECIDING || m_iState == STATE_BACKING_AWAY || m_iState == STATE_ADVANCING ||
                       m_iState == STATE_DODGE_SIDEWAYS || m_iState == STATE_DODGE_FORWARDS ||
                       m_iState == STATE_DODGE_BACKWARDS)) {
        ReleaseCoverAndEmplacement();
        const int index =
            Tactics().GetNearestCoverFrom(m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
        bool running = false;
        if (index >= 0) {
            SetDirectionAnimated(false);
            running = SwitchToMovingToCover(index, true);
            KX_ServerEntity_AITeam* const team = Team();
            if (running && team != nullptr && !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC)) {
                team->AddGICEntry();
                Speak(kLineTakingCover);
            }
        }
        // With no cover to reach, he stops and crouches but may still shoot, until the blind fire
        // ends.
        if (!running) {
            m_pxOwner->DeleteAction(KX_AI_SLOT_0);
            movement.SetCrouched(true);
            movement.StandStill();
            SetDirectionAnimated(false);
            m_bMayShoot = true;
            m_iState = STATE_CROUCHED_UNDER_FIRE;
        }
    }
}

// The order matters: the need is worked out from fresh threat data, and the overrides come before
// facing and step so that both act on the new state.
void KX_AI_Behaviour_IM_AttackEnemies::Update() {
    if (m_bFinished) {
        return;
    }
    if (!EnemyData()) {
        return;
    }
    MeasureThreat();
    const Need need = DecideNeed(m_fAimDistanceSq, m_bThreatVisible, m_iRange, m_bApproaching, m_bRetreating);
    const bool blindFired = m_pxOwner->GetKnowledgeSystem().BeingBlindfiredAt(m_uThreatGuid);
    Overrides(need, blindFired);

    // Walking states look where they go and the rest look at the threat. Running to cover,
    // advancing and manning a gun are left out because StateStep turns the soldier itself there.
    switch (m_iState) {
        case STATE_FINISHED:
        case STATE_RETURNING_TO_COVER:
        case STATE_DECIDING_AFTER_COVER:
        case STATE_GOING_TO_EMPLACEMENT: SetFaceMovement(true); break;
        case STATE_RUNNING_TO_COVER:
        case STATE_ADVANCING:
        case STATE_ON_EMPLACEMENT: break;
        default: FaceThreat(); break;
    }
    // False comes from the update in which an advance renews its route; shooting is then skipped
    // for that update.
    if (!StateStep(need, blindFired)) {
        return;
    }
    ShootingStep();
}

// Waits out the timer, then takes the first choice that works: a gun, cover, a dodge the team has
// asked for, a grenade, and last a dodge or a crouch.
void KX_AI_Behaviour_IM_AttackEnemies::Decide() {
    m_fStateTimer -= Slice();
    if (m_fStateTimer > 0.0f) {
        return;
    }
    if (ChooseEmplacement(true, true, STATE_GOING_TO_EMPLACEMENT)) {
        return;
    }
    if (CoverSearch()) {
        return;
    }
    KX_ServerEntity_AITeam* const team = Team();
    if (team != nullptr && team->GetOOTWEntry(m_pxOwner->GetGuid()) != nullptr) {
        // The entry is removed as it is acted on, so one entry causes one dodge.
        team->RemoveOOTWEntry(m_pxOwner->GetGuid());
        Dodge();
    } else if (GrenadeTest(m_fDistanceSq)) {
        GrenadeThrow();
        m_bMayShoot = false;
        m_iState = STATE_THROWING;
    } else {
        const uint32_t draw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
        // Three draws in four lead to a dodge; for example 5 leaves 1 and dodges, 8 leaves 0 and
        // crouches. An injured soldier always crouches. Crouching changes neither state nor timer,
        // so the next update decides again.
        if ((draw % 4u) != 0 && !Tactics().GetIsInjured()) {
            Dodge();
        } else {
            m_pxOwner->GetMovementSystem().SetCrouched(true);
        }
    }
}

// Prefers to move up from cover to cover: it looks for cover around a point 10 m nearer the
// threat, provided that point is in the combat zone. Failing that, it gives up its cover and walks
// straight at the threat.
void KX_AI_Behaviour_IM_AttackEnemies::Advance() {
    Tavik_Vector_3 direction = m_xThreatPosition - OwnPosition();
    direction.Normalise();
    const Tavik_Vector_3 probe = OwnPosition() + direction * kAdvanceProbe;
    KX_AI_Tactical_System& tactics = Tactics();
    if (tactics.GetIsInsideCombatZone(probe)) {
        const int index =
            tactics.GetNearestCoverFrom(probe, m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
        if (index >= 0 && SwitchToMovingToCover(index, true)) {
            const float u = Draw();
            const KX_ServerEntity_AITeam* const team = Team();
            // A draw below 0.1 makes the leader give the order and this soldier answer. Without a
            // leader the same draw falls through to the next test, and he speaks for himself.
            if (u < 0.1f && team != nullptr && team->HasLeader()) {
                const int32_t handle = static_cast<int32_t>(m_pxOwner->GetTeamGuid());
                KX_Conversation_System::AddToConversation(handle, team->GetLeaderGuid(), kLineLeaderAdvance);
                KX_Conversation_System::AddToConversation(handle, team->GetLeaderGuid(), kLinePause);
                KX_Conversation_System::AddToConversation(handle, m_pxOwner->GetGuid(), kLineLeaderAfter);
            } else if (u < 0.5f) {
                Speak(kLineAdvance);
            }
            return;
        }
    }
    ReleaseCoverpoint();
    m_xMoveTarget = Tavik_Vector_3();
    m_bExposed = false;
    m_bMayShoot = true;
    m_bKeepFiring = false;
    // The route is renewed after a second, as the threat may have moved.
    m_fRerouteTimer = 1.0f;
    SetDirectionAnimated(false);
    Tavik_Vector_3 target = m_xThreatPosition;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_iState = STATE_ADVANCING;
    if (Draw() < 0.5f) {
        Speak(kLineAdvance);
    }
}

// Chooses what follows a spell of shooting or throwing from cover. A gun comes first, then an
// advance on a far threat, then the question whether the coverpoint still shields him from where
// the threat is now.
void KX_AI_Behaviour_IM_AttackEnemies::DecideAfterCover(Need need, bool blindFired) {
    if (ChooseEmplacement(false, true, STATE_GOING_TO_EMPLACEMENT)) {
        return;
    }
    if (need == NEED_CLOSE_IN && !blindFired) {
        Advance();
        return;
    }
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    if (coverpoint == nullptr || !coverpoint->ProvidesCoverFrom(m_xThreatPosition)) {
        m_bExposed = false;
        if (!CoverSearch()) {
            ReleaseCoverAndEmplacement();
            m_bMayShoot = true;
            m_bKeepFiring = false;
            m_fStateTimer = 0.0f;
            m_iState = STATE_DECIDING;
        }
        return;
    }
    // Set when he walked out to an emerge point, so he has to walk back. If he only stood up
    // behind the cover, it is false and crouching is enough.
    if (m_bExposed) {
        m_bExposed = false;
        GoBackToCover();
        return;
    }
    m_pxOwner->GetMovementSystem().SetCrouched(true);
    m_bExposed = false;
    m_bMayShoot = false;
    m_bKeepFiring = false;
    m_fStateTimer = Tactics().GetTimeInCover();
    m_iState = STATE_IN_COVER;
}

// Performs one update of the current state. States that end by setting the timer to zero and going
// to STATE_DECIDING decide on the next update; a larger value delays that decision.
bool KX_AI_Behaviour_IM_AttackEnemies::StateStep(Need need, bool blindFired) {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const float slice = Slice();
    const Tavik_Vector_3 own = OwnPosition();
    // Ends a dodge and leaves two seconds before the next decision, during which he can stand and
    // shoot.
    auto stop = [&]() {
        movement.StandStill();
        SetDirectionAnimated(false);
        m_fStateTimer = 2.0f;
        m_iState = STATE_DECIDING;
    };
    switch (m_iState) {
        case STATE_FINISHED: m_bFinished = true; break;
        case STATE_DECIDING: Decide(); break;
        case STATE_THROWING:
            if (!WeaponCommandRunning()) {
                m_bMayShoot = true;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_RUNNING_TO_COVER: {
            m_fStateTimer += slice;
            // For the first 3 s he runs facing the threat and may fire; on a longer run he holds
            // fire and looks ahead.
            if (m_fStateTimer < kCoverRunFacingTime) {
                FaceThreat();
            } else {
                m_bMayShoot = false;
                m_bKeepFiring = false;
                SetFaceMovement(true);
            }
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_bExposed = false;
                m_bMayShoot = false;
                m_bKeepFiring = false;
                m_fStateTimer = Tactics().GetTimeInCover();
                m_iState = STATE_IN_COVER;
            }
            break;
        }
        case STATE_STAND_AND_FIGHT:
            if (need != NEED_FIGHT) {
                m_fStateTimer = 0.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_BACKING_AWAY:
            // Range bands grow with distance. He keeps backing off while in band 1 or below, then
            // stops and waits a second before deciding.
            if (m_iRange <= 1) {
                movement.MoveInDirection(own - m_xThreatPosition, true);
                m_fStateTimer += slice;
                const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
                const float now = Tavik_Timers::s_fLocalScaledTime;
                // The retreat call needs more than a second of backing away, real movement, and 10
                // s since his last one.
                if (m_fStateTimer > 1.0f && npc != nullptr && KX_Entity_System::IsNorther(npc->GetCharType()) &&
                    now - m_fLastRetreatCallTime > kRetreatCallInterval &&
                    movement.GetVelocity().LengthSquared() > 1.0f) {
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
        case STATE_ADVANCING: {
            m_fRerouteTimer -= slice;
            FaceThreat();
            // The target is renewed only while the threat is visible; otherwise he carries on to
            // the last one given.
            if (m_bThreatVisible && m_fRerouteTimer <= 0.0f) {
                m_fRerouteTimer = 1.0f;
                Tavik_Vector_3 target = m_xThreatPosition;
                m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
                return false;
            }
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            // The advance also ends on reaching band 2 or on leaving the combat zone, not just on
            // arrival.
            if (finished || m_iRange == 2 || !Tactics().GetIsInsideCombatZone(own)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_fStateTimer = 0.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        }
        case STATE_CROUCHED_UNDER_FIRE:
            if (!blindFired) {
                m_fStateTimer = 0.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_IN_COVER: {
            m_fStateTimer -= slice;
            // A wait that is over needs no look at the time in cover: that look is a draw from the generator
            // every NPC shares, so it is made only while the wait still runs.
            const bool act = m_fStateTimer <= 0.0f || (m_fStateTimer < Tactics().GetTimeInCover() - 1.0f &&
                                                       m_pxOwner->GetKnowledgeSystem().BeingShot());
            // Blind fire keeps him down even when the wait is over; the timer goes on falling, so
            // he acts as soon as it stops.
            if (!act || blindFired) {
                break;
            }
            KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
            if (coverpoint == nullptr) {
                ReleaseCoverAndEmplacement();
                m_bMayShoot = true;
                m_bKeepFiring = false;
                m_bExposed = false;
                m_fStateTimer = 0.0f;
                m_iState = STATE_DECIDING;
                break;
            }
            const bool grenade = GrenadeTest(m_fDistanceSq);
            // Stepping out needs an emerge point. A grenade makes him use one even where the cover
            // does not call for it; without one he stands up and throws or shoots over the cover.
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
                    m_fStateTimer = Tactics().GetTimeInEmerge();
                    m_iState = STATE_SHOOTING_OUT;
                }
            }
            break;
        }
        case STATE_STEPPING_OUT_TO_SHOOT:
            // Blind fire while stepping out sends him back before he has fired or thrown.
            if (blindFired) {
                GoBackToCover();
            } else if (WalkToMoveTarget()) {
                m_bExposed = true;
                m_bMayShoot = true;
                m_fStateTimer = Tactics().GetTimeInEmerge();
                m_iState = STATE_SHOOTING_OUT;
            }
            break;
        case STATE_STEPPING_OUT_TO_THROW:
            if (blindFired) {
                GoBackToCover();
            } else if (WalkToMoveTarget()) {
                m_bExposed = true;
                GrenadeThrow();
                m_bMayShoot = false;
                m_iState = STATE_THROWING_OUT;
            }
            break;
        case STATE_RETURNING_TO_COVER:
            if (WalkToMoveTarget()) {
                m_bExposed = false;
                m_bMayShoot = false;
                m_bKeepFiring = false;
                m_fStateTimer = Tactics().GetTimeInCover();
                m_iState = STATE_IN_COVER;
            }
            break;
        case STATE_SHOOTING_OUT:
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f) {
                m_iState = STATE_DECIDING_AFTER_COVER;
            }
            break;
        case STATE_THROWING_OUT:
            if (!WeaponCommandRunning()) {
                m_bMayShoot = true;
                m_iState = STATE_DECIDING_AFTER_COVER;
            }
            break;
        case STATE_DECIDING_AFTER_COVER: DecideAfterCover(need, blindFired); break;
        case STATE_DODGE_SIDEWAYS: {
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f) {
                stop();
                break;
            }
            const Tavik_Vector_3 toThreat = m_xThreatPosition - own;
            const Tavik_Vector_3 up{0.0f, -1.0f, 0.0f};
            // The cross product with the vertical gives a level direction at right angles to the
            // threat. With the threat at (0, 0, 10), direction 1 moves along (10, 0, 0) and
            // direction 0 along (-10, 0, 0). It is worked out anew each update, so he circles the
            // threat.
            movement.MoveInDirection(m_iDodgeDirection == 1 ? toThreat.Cross(up) : up.Cross(toThreat), true);
            break;
        }
        case STATE_DODGE_FORWARDS:
            m_fStateTimer -= slice;
            // A forward dodge stops early in band 1, so that it does not carry him right up to the
            // threat.
            if (m_fStateTimer <= 0.0f || m_iRange == 1) {
                stop();
            } else {
                movement.MoveInDirection(m_xThreatPosition - own, true);
            }
            break;
        case STATE_DODGE_BACKWARDS:
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f || m_iRange == 4) {
                stop();
            } else {
                movement.MoveInDirection(own - m_xThreatPosition, true);
            }
            break;
        case STATE_GOING_TO_EMPLACEMENT:
            // Someone else may take the gun while he is on his way; he then drops the walk and the
            // claim and decides again after a quarter of a second.
            if (!EmplacementFree()) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
                ReleaseEmplacement();
                m_fStateTimer = 0.25f;
                m_iState = STATE_DECIDING;
            } else if (TakeOverEmplacement()) {
                m_fStateTimer = 0.0f;
                m_iState = STATE_ON_EMPLACEMENT;
            }
            break;
        case STATE_ON_EMPLACEMENT: {
            const KX_ServerEntity_GunEmplacement* const gun =
                KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
            const bool canShoot = gun != nullptr && gun->CanShootAt(m_xThreatPosition);
            m_bMayShoot = canShoot;
            if (canShoot) {
                movement.RotateToPosition(m_bThreatVisible ? ThreatHead() : m_xThreatPosition, false);
            } else {
                if (gun != nullptr) {
                    // The gun cannot bear: its target is dropped so it does not strain after it.
                    m_pxOwner->GetWeaponManager().SetTargetGuid(999);
                    movement.RotateToDirection(EmplacementForward(), false);
                }
                // Only time without a shot is counted, and it is not reset when the gun can bear
                // again: two spells of 12 s and 9 s together pass the limit of 20 s and make him
                // leave.
                m_fStateTimer += slice;
            }
            if (m_fStateTimer > kEmplacementNoShotLimit || Tactics().ShouldGetOffEmplacement(m_xThreatPosition)) {
                ReleaseEmplacement();
                movement.SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
                m_fStateTimer = 1.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        }
        default: break;
    }
    return true;
}
