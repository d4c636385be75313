/*
 * Runs a fighter's attack on one threat as a state machine stepped by Update. A step refreshes
 * what is known of the threat, decides the most pressing need, lets Overrides force a state, lets
 * StateStep carry the current one on, and updates the shooting last. STATE_HOLDING is the hub:
 * manoeuvres end there, and when its timer runs out Decide picks an emplacement, covering fire, a
 * grenade or another wait. Team-mates coordinate through entries on the shared AI team: RCP for
 * directions, PCF for who fires, UCF for who moves. m_fStateTimer counts down in some states and
 * up in others, so it means something only together with m_iState.
 */
#include "game/ai/goals/KX_AI_Behaviour_ET_AttackEnemies.h"

#include <algorithm>
#include <cmath>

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
#include "game/core/KX_Connection.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"

namespace {
constexpr float kPi = 3.14159265f;
// Seconds without sight of the threat at which a squad member picks a new compass direction.
constexpr float kUnseenMarks[] = {5.0f, 10.0f, 15.0f};

// Angle about the vertical in radians, measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0,
// 0) gives pi/2. The result lies within -pi to pi, so a difference of two headings has to be
// wrapped.
float Heading(const Tavik_Vector_3& vector) { return std::atan2(vector.x, vector.z); }

// Scales to length 1, for example (3, 0, 4) to (0.6, 0, 0.8). A zero vector stays zero instead of
// dividing by zero, which happens when the two points subtracted by the caller coincide.
Tavik_Vector_3 UnitOrZero(const Tavik_Vector_3& vector) {
    const float lengthSq = vector.LengthSquared();
    if (lengthSq <= 0.0f) {
        return Tavik_Vector_3();
    }
    return vector * (1.0f / std::sqrt(lengthSq));
}
}  // namespace

// Without a goal or usable threat details the behaviour is finished from the start, and Update
// then does nothing. The threat details have to be taken before ReserveCompassPoint, which works
// from the threat's position and guid.
KX_AI_Behaviour_ET_AttackEnemies::KX_AI_Behaviour_ET_AttackEnemies(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour_IM_CoverFighter(owner, KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES) {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    m_pxGoal = m_pxOwner->GetActiveGoal();
    if (m_pxGoal == nullptr || !TakeThreatDetails(parameter)) {
        m_bFinished = true;
        return;
    }
    ReserveCompassPoint();
    m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimAttackStart);
    m_fBurstPauseTimer = 0.01f;
    m_eShootingState = KX_AI_CodeWidgets::SHOOTING_PAUSING;
    m_bMayShoot = true;
    m_fStateTimer = 0.0f;
    m_iState = STATE_OPENING;
}

// Undoes what any state may have left behind, since the behaviour can be destroyed in the middle
// of a run, a burst or a spell on the emplacement. The RCP entry is dropped here because
// ReleaseAll leaves it alone: the direction is kept across state changes.
KX_AI_Behaviour_ET_AttackEnemies::~KX_AI_Behaviour_ET_AttackEnemies() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    SetFaceMovement(true);
    movement.SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
    SetDirectionAnimated(false);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
    if (KX_ServerEntity_AITeam* const team = Team()) {
        team->RemoveRCPEntry(m_pxOwner->GetGuid());
    }
    ReleaseCoverpoint();
    ReleaseEmplacement();
    if (KX_ServerEntity_AITeam* const team = Team()) {
        team->RemovePCFEntry(m_pxOwner->GetGuid());
        team->RemoveUCFEntry(m_pxOwner->GetGuid());
    }
}

// False without a team or with a count of 1 or less. Covering fire and the opening run to cover
// depend on this, while closing in on the threat is only done when it is false.
bool KX_AI_Behaviour_ET_AttackEnemies::IsSquad() const {
    const KX_ServerEntity_AITeam* const team = Team();
    return team != nullptr && team->GetAvailableDovureCount() > 1;
}

// Uses the team's guid as the conversation handle, so these lines from all members go into one
// conversation. The enemy-killed line takes a fresh handle instead.
void KX_AI_Behaviour_ET_AttackEnemies::TeamLine(uint32_t line) const {
    KX_Conversation_System::AddToConversation(static_cast<int32_t>(m_pxOwner->GetTeamGuid()), m_pxOwner->GetGuid(),
                                              line);
}

// Reports on slot 0 only. Both flags start false, and whether the action is still current is
// ignored.
bool KX_AI_Behaviour_ET_AttackEnemies::ActionFinished(KX_AI_ACTION_ID id) const {
    bool in = false;
    bool finished = false;
    m_pxOwner->InAction(in, finished, id, KX_AI_SLOT_0);
    return finished;
}

// Reserves a direction from the threat for this actor in the team's RCP entries and keeps it as
// m_xCompassVector, from which the station and the covered moves are worked out. Without a team
// the vector is left as it was.
void KX_AI_Behaviour_ET_AttackEnemies::ReserveCompassPoint() {
    KX_ServerEntity_AITeam* const team = Team();
    if (team == nullptr) {
        return;
    }
    // The free direction around the threat nearest the side the team stands on.
    Tavik_Vector_3 centroid;
    team->CalculateTeamMemberCentroid(centroid);
    const Tavik_Vector_3 direction = UnitOrZero(centroid - m_xThreatPosition);
    const uint32_t point = team->GetNearestUnusedCompassPoint(direction, m_uThreatGuid);
    team->AddRCPEntry(m_pxOwner->GetGuid(), point);
    m_xCompassVector = KX_AI_CodeWidgets::GetVectorFromCompassPoint(static_cast<KX_AI_CompassPoints>(point));
}

// Gives up cover, emplacement and both covering-fire entries before an override takes the actor
// elsewhere. A PCF or UCF entry left behind would mislead the team-mates: a provider fires on for
// as long as a UCF entry stands.
void KX_AI_Behaviour_ET_AttackEnemies::ReleaseAll() {
    ReleaseCoverAndEmplacement();
    if (KX_ServerEntity_AITeam* const team = Team()) {
        team->RemovePCFEntry(m_pxOwner->GetGuid());
        team->RemoveUCFEntry(m_pxOwner->GetGuid());
    }
}

// Common way back to the hub when a manoeuvre cannot go on. The pause is in seconds, and Holding
// counts it down before the next Decide.
void KX_AI_Behaviour_ET_AttackEnemies::BackToHolding(float pause) {
    ReleaseCoverAndEmplacement();
    m_bMayShoot = true;
    m_bKeepFiring = false;
    m_fStateTimer = pause;
    m_iState = STATE_HOLDING;
}

// Only puts the request to the goal; neither m_iState nor m_bFinished is changed here.
void KX_AI_Behaviour_ET_AttackEnemies::GiveUp() { AskGoal(KX_AI_STATE_INVESTIGATE, KX_AI_ALERT_GUNFIRE); }

// Distance still to go to the station, the point at mid range from the threat along the reserved
// direction. With the threat at the origin, mid range 20 and compass vector (1, 0, 0), an actor at
// (5, 0, 0) gets 15. In states other than holding and throwing the answer is 0, so those states
// never count as having a way to go.
float KX_AI_Behaviour_ET_AttackEnemies::GetDesiredMoveDistance() const {
    if (m_iState != STATE_HOLDING && m_iState != STATE_THROWING) {
        return 0.0f;
    }
    const Tavik_Vector_3 station = m_xThreatPosition + m_xCompassVector * Tactics().GetMidRange();
    return OwnPosition().DistanceTo(station);
}

// Keeps the unseen time, the threat's position and the last seen position, and returns false once
// it has asked the goal to give up. That happens when the threat is gone or dead, or has been out
// of sight too long. Those checks run only while the best knowledge is something other than a
// sighting.
bool KX_AI_Behaviour_ET_AttackEnemies::UpdateEnemyData() {
    RefreshThreatDetails();
    KX_ServerEntity_AITeam* const team = Team();
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    const float unseenBefore = m_fUnseenTime;
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        m_fUnseenTime = 0.0f;
    } else {
        const bool wasSeen = m_fUnseenTime == 0.0f;
        // Running to cover does not count as losing the threat.
        if (m_iState != STATE_RUNNING_TO_COVER) {
            m_fUnseenTime += Slice();
        }
        KX_ServerEntity_Actor* const actor =
            m_uThreatGuid != 999 ? KX_ServerEntity_Actor::FindEntity(m_uThreatGuid) : nullptr;
        if (actor == nullptr || actor->IsDestroyed()) {
            GiveUp();
            return false;
        }
        if (actor->GetHealth() <= 0.0f) {
            // The EK marker keeps team-mates from announcing the same kill while it is active. The
            // pause line goes into the conversation first, so it precedes the announcement.
            if (team != nullptr && !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_EK)) {
                const int32_t handle = KX_Conversation_System::TakeNewHandle();
                KX_Conversation_System::AddToConversation(handle, m_pxOwner->GetGuid(), kLinePause);
                KX_Conversation_System::AddToConversation(handle, m_pxOwner->GetGuid(), kLineEnemyKilled);
                team->AddEKEntry();
            }
            GiveUp();
            return false;
        }
        m_bThreatVisible = false;
        // The elite follows where its lost target really goes.
        m_xThreatPosition = actor->GetPosition();
        // Freezes the last seen position at the first update without sight. While a run to cover
        // holds the unseen time at 0, this stays true and the position keeps following the threat.
        if (wasSeen) {
            m_xLastSeenPosition = m_xThreatPosition;
        }
    }
    const bool squad = IsSquad();
    bool giveUp = false;
    // Both sides are squared distances. A threat still near where it was last seen is given the
    // full wait and the squad's repositioning; one that has moved further off is judged by its own
    // time limit below.
    if (m_xThreatPosition.SqdDistanceTo(m_xLastSeenPosition) < kLostThreatDistanceSq) {
        for (float mark : kUnseenMarks) {
            // True only in the update in which the time crosses the mark: going from 4.98 to 5.01
            // passes the 5 s mark, and the next update no longer does. The old RCP entry is
            // removed before a new direction is reserved, so the actor gives up its former claim
            // first.
            if (squad && unseenBefore < mark && m_fUnseenTime >= mark && team != nullptr) {
                team->RemoveRCPEntry(m_pxOwner->GetGuid());
                ReserveCompassPoint();
            }
        }
        // The TPIC marker limits the call to one speaker in the team while it is active. An actor
        // running to, walking back to or waiting in cover stays quiet.
        if (m_fUnseenTime > kLostCallTime && team != nullptr &&
            !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_TPIC) && m_iState != STATE_RUNNING_TO_COVER &&
            m_iState != STATE_WALKING_BACK && m_iState != STATE_WAITING_IN_COVER) {
            Speak(kLineLostTarget);
            team->AddTPICEntry();
        }
        if (m_fUnseenTime > kGiveUpTime) {
            // Kept while it still has a way to go to its station with a team-mate to cover it.
            giveUp = !(squad && GetDesiredMoveDistance() >= KX_AI_Constants::fCOVERING_FIRE_MOVE_LEAST_DISTANCE);
        }
    } else {
        giveUp = m_fUnseenTime > kGiveUpMovedOffTime;
    }
    if (giveUp) {
        GiveUp();
        return false;
    }
    return true;
}

// The state changes only once the run has really been started; on false the caller must choose
// something else. The timer starts at 0 because the running state counts it up to decide when to
// stop facing the threat.
bool KX_AI_Behaviour_ET_AttackEnemies::SwitchToMovingToCover(int32_t index, bool checkRoute) {
    if (!StartRunToCover(index, checkRoute)) {
        return false;
    }
    m_fStateTimer = 0.0f;
    m_bMayShoot = true;
    m_iState = STATE_RUNNING_TO_COVER;
    return true;
}

// Takes the provider's part: the PCF entry tells the team that someone is covering, which lets the
// waiting mover go at its next Decide. With a coverpoint the actor steps out or stands up behind
// it, as the point demands; without one it crouches and fires from where it is.
void KX_AI_Behaviour_ET_AttackEnemies::SwitchToProvidingCoveringFire() {
    if (KX_ServerEntity_AITeam* const team = Team()) {
        team->AddPCFEntry(m_pxOwner->GetGuid());
    }
    TeamLine(kLineCoveringFire);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (m_iCoverpointIndex != -1) {
        const KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
        if (coverpoint == nullptr) {
            BackToHolding(1.0f);
        } else if (coverpoint->ShouldEmerge()) {
            SetDirectionAnimated(true);
            m_xMoveTarget = coverpoint->GetBestEmergePointPosition(m_xThreatPosition);
            m_iState = STATE_STEPPING_OUT;
        } else {
            // It rises behind its cover to fire over it.
            movement.SetCrouched(false);
            m_bKeepFiring = true;
            m_fStateTimer = kFireSpell;
            m_iState = STATE_COVERING_IN_PLACE;
        }
        return;
    }
    movement.SetCrouched(true);
    m_bKeepFiring = true;
    m_fStateTimer = kFireSpell;
    m_iState = STATE_COVERING_IN_PLACE;
}

// Offset from the threat to the mover's next position. The length goes one step towards mid range
// without passing it, whether from nearer or further away, and range 2 keeps the present distance.
// The offset is then turned towards the compass direction, so repeated moves work round to it bit
// by bit.
Tavik_Vector_3 KX_AI_Behaviour_ET_AttackEnemies::CoveringFireMoveOffset(KX_AI_ThreatRange range, float midRange,
                                                                       float distance, const Tavik_Vector_3& direction,
                                                                       const Tavik_Vector_3& compass) {
    float length = distance;
    if (range != 2) {
        length = distance < midRange ? std::min(distance + kCoveringFireStep, midRange)
                                     : std::max(distance - kCoveringFireStep, midRange);
    }
    const Tavik_Vector_3 offset = direction * length;
    // Turn about the vertical towards the compass direction, by no more than the limit.
    float turn = Heading(direction) - Heading(compass);
    // Takes the shorter way round. Headings of 3.0 and -3.0 differ by 6.0, which becomes about
    // -0.28 after the wrap; unwrapped, the clamp would turn the actor the wrong way.
    if (turn > kPi) {
        turn -= 2.0f * kPi;
    } else if (turn < -kPi) {
        turn += 2.0f * kPi;
    }
    turn = std::clamp(turn, -kTurnLimit, kTurnLimit);
    const float cosine = std::cos(turn);
    const float sine = std::sin(turn);
    // A positive turn lowers the heading, which is why the turn was taken as direction minus
    // compass. The height passes through unchanged.
    return {offset.x * cosine - offset.z * sine, offset.y, offset.x * sine + offset.z * cosine};
}

// Takes the mover's part. The UCF entry keeps the provider firing until the mover arrives and
// removes it, and the coverpoint is let go because the actor is leaving it.
void KX_AI_Behaviour_ET_AttackEnemies::SwitchToMovingDuringCoveringFire(KX_AI_ThreatRange range, float distance,
                                                                       const Tavik_Vector_3& direction) {
    Tavik_Vector_3 target =
        m_xThreatPosition + CoveringFireMoveOffset(range, Tactics().GetMidRange(), distance, direction, m_xCompassVector);
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    KX_ServerEntity_AITeam* const team = Team();
    if (team != nullptr) {
        team->AddUCFEntry(m_pxOwner->GetGuid());
        KX_Connection::Log(2, u"NPC %u covers, %u moves", team->GetPCFGuid(), m_pxOwner->GetGuid());
    }
    TeamLine(kLineMovingUp);
    ReleaseCoverpoint();
    m_fStateTimer = 0.0f;
    m_iState = STATE_MOVING_UNDER_COVER;
}

// Forces a state when the need or enemy fire outweighs the present plan. The tests run in order on
// the live m_iState, so blind fire, tested last, can replace a state set just above. The throwing
// flag is read once at the start, and a throw in progress is never interrupted. Each branch
// releases everything before taking its new state, and the test against its own state keeps it
// from restarting every update.
void KX_AI_Behaviour_ET_AttackEnemies::Overrides(Need need, bool blindFired) {
    const bool throwing = m_iState == STATE_THROWING;
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (need == NEED_FIGHT && m_iState != STATE_STAND_AND_FIGHT && !throwing) {
        ReleaseAll();
        m_bMayShoot = true;
        m_bKeepFiring = false;
        m_fStateTimer = 0.0f;
        m_iState = STATE_STAND_AND_FIGHT;
        m_pxOwner->DeleteAction(KX_AI_SLOT_0);
        movement.StandStill();
        SetDirectionAnimated(false);
    }
    if (need == NEED_BACK_OFF && m_iState != STATE_BACKING_AWAY && !throwing) {
        ReleaseAll();
        m_bMayShoot = true;
        m_bKeepFiring = true;
        m_fStateTimer = 0.0f;
        m_iState = STATE_BACKING_AWAY;
        SetDirectionAnimated(false);
        m_pxOwner->DeleteAction(KX_AI_SLOT_0);
        movement.SetMovementMode(KX_AI_MOVE_SPRINT);
    }
    // Charging is for an actor without a squad and inside the combat zone; one heading for or
    // manning an emplacement stays with it.
    if (need == NEED_CLOSE_IN && m_iState != STATE_CLOSING_IN && m_iState != STATE_GOING_TO_EMPLACEMENT &&
        m_iState != STATE_ON_EMPLACEMENT && !throwing && Tactics().GetIsInsideCombatZone(OwnPosition()) && !IsSquad()) {
        ReleaseAll();
        m_bMayShoot = true;
        m_bKeepFiring = false;
        m_fRerouteTimer = kRerouteInterval;
        SetDirectionAnimated(false);
        Tavik_Vector_3 target = m_xThreatPosition;
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
        bool in = false;
        bool finished = false;
        bool failed = false;
        // The route can fail as soon as it is requested, so the result is checked before the actor
        // commits to the sprint.
        m_pxOwner->InAction(in, finished, failed, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
        if (failed) {
            m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            BackToHolding(1.0f);
        } else {
            movement.SetMovementMode(KX_AI_MOVE_SPRINT);
            m_iState = STATE_CLOSING_IN;
            if (Draw() < 0.5f) {
                Speak(kLineAdvance);
            }
        }
    }
    // The states left out here answer blind fire themselves in StateStep or are already on the way
    // to cover. An actor covering in place is not among them: it is forced down here, and
    // ReleaseAll withdraws its PCF entry.
    if (blindFired && !throwing && m_iState != STATE_RUNNING_TO_COVER && m_iState != STATE_STEPPING_OUT &&
        m_iState != STATE_COVERING_FROM_EMERGE && m_iState != STATE_WALKING_BACK) {
        ReleaseAll();
        m_pxOwner->DeleteAction(KX_AI_SLOT_0);
        movement.SetCrouched(true);
        movement.StandStill();
        SetDirectionAnimated(false);
        KX_ServerEntity_AITeam* const team = Team();
        if (team != nullptr && !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC)) {
            team->AddGICEntry();
            Speak(kLineTakingCover);
        }
        m_bMayShoot = true;
        m_iState = STATE_CROUCHED_UNDER_FIRE;
    }
}

void KX_AI_Behaviour_ET_AttackEnemies::Update() {
    if (m_bFinished) {
        return;
    }
    // A give-up still lets the rest of this update run.
    UpdateEnemyData();
    MeasureThreat();
    const Need need = DecideNeed(m_fAimDistanceSq, m_bThreatVisible, m_iRange, m_bApproaching, m_bRetreating);
    const bool blindFired = m_pxOwner->GetKnowledgeSystem().BeingBlindfiredAt(m_uThreatGuid);
    Overrides(need, blindFired);

    // The first test relies on the order of the State values: a state added between STATE_OPENING
    // and STATE_STAND_AND_FIGHT will face the threat too. StateStep runs afterwards and can set
    // the facing anew, as the run to cover and closing in do.
    if ((m_iState >= STATE_OPENING && m_iState <= STATE_STAND_AND_FIGHT) || m_iState == STATE_BACKING_AWAY ||
        m_iState == STATE_CROUCHED_UNDER_FIRE || m_iState == STATE_ON_EMPLACEMENT) {
        FaceThreat();
    } else {
        SetFaceMovement(true);
    }
    StateStep(need, blindFired);

    const bool inMelee = m_fAimDistanceSq < Tactics().GetMaxMeleeRangeSq();
    KX_AI_System* ai = m_pxOwner;
    // Comes after StateStep so that the shooting follows the m_bMayShoot and m_bKeepFiring set in
    // this same update.
    if (KX_AI_CodeWidgets::UpdateShootState(ai, m_eShootingState, m_fBurstPauseTimer, m_fMeleePauseTimer, m_uThreatGuid,
                                            m_bThreatVisible, m_bMayShoot, m_bKeepFiring, inMelee) &&
        Draw() < 0.1f) {
        Speak(kLineAfterBurst);
    }
}

// Picks the next manoeuvre from the hub, in order of preference: emplacement, covering fire,
// grenade, wait. Say A is the mover and B is not: A waits 1 s at a time until B enters itself as
// provider, then A moves under a UCF entry. B fires on until A arrives and clears it, then
// withdraws its own entry.
void KX_AI_Behaviour_ET_AttackEnemies::Decide() {
    if (ChooseEmplacement(true, true, STATE_GOING_TO_EMPLACEMENT)) {
        return;
    }
    KX_ServerEntity_AITeam* const team = Team();
    if (IsSquad() && team != nullptr && team->CoveringFireNeeded()) {
        const bool mover = team->ShouldMoveDuringCoveringFire(m_pxOwner->GetGuid());
        if (team->GetPCFGuid() != 999) {
            if (mover) {
                const float distance = m_fDistanceSq > 1.0e-15f ? std::sqrt(m_fDistanceSq) : 0.0f;
                SwitchToMovingDuringCoveringFire(m_iRange, distance, UnitOrZero(OwnPosition() - m_xThreatPosition));
            } else {
                m_fStateTimer = 1.0f;
            }
        } else if (mover) {
            // The mover waits for someone to cover it.
            m_fStateTimer = 1.0f;
        } else {
            SwitchToProvidingCoveringFire();
        }
        return;
    }
    // Past this point no covering fire is wanted, so the claimed coverpoint is given up before the
    // grenade test.
    ReleaseCoverpoint();
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (GrenadeTest(m_fDistanceSq)) {
        if (team != nullptr) {
            team->AddGTEntry();
        }
        KX_AI_Weapon_Manager& weapons = m_pxOwner->GetWeaponManager();
        weapons.AbortAllCommands();
        weapons.ThrowGrenade(m_xThreatPosition);
        Speak(kLineGrenade);
        // Shooting stays off during the throw; STATE_THROWING allows it again when no weapon
        // command is running.
        m_bMayShoot = false;
        m_iState = STATE_THROWING;
    } else {
        movement.SetCrouched(true);
        SetDirectionAnimated(false);
        m_fStateTimer = 1.0f;
    }
}

void KX_AI_Behaviour_ET_AttackEnemies::Holding() {
    if (m_iCoverpointIndex == -1) {
        m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimHolding);
    }
    m_fStateTimer -= Slice();
    if (m_fStateTimer > 0.0f) {
        return;
    }
    Decide();
}

// Advances the current state by one step. A state entered here does its first work in the next
// update, after Overrides has had its say.
void KX_AI_Behaviour_ET_AttackEnemies::StateStep(Need need, bool blindFired) {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    KX_ServerEntity_AITeam* const team = Team();
    const float slice = Slice();
    // 999 stands for no entity. Without a team nobody can be moving under cover, so the spell of
    // fire may end on its timer alone.
    const bool ucfFree = team == nullptr || team->GetUCFGuid() == 999;
    switch (m_iState) {
        // Only a squad member runs for cover at the start. Anyone else, or one with no suitable
        // coverpoint, crouches and holds for 2 s before the first Decide.
        case STATE_OPENING: {
            const int index = Tactics().GetNearestCoverFrom(m_xThreatPosition, KX_AI_Constants::fCLOSE_COVER_SEARCH_DISTANCE,
                                                            true, true);
            if (IsSquad() && index != -1 && SwitchToMovingToCover(index, false)) {
                break;
            }
            movement.SetCrouched(true);
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimHolding);
            m_fStateTimer = 2.0f;
            m_iState = STATE_HOLDING;
            break;
        }
        case STATE_HOLDING: Holding(); break;
        case STATE_RUNNING_TO_COVER:
            m_fStateTimer += slice;
            if (m_fStateTimer < kCoverRunFacingTime) {
                FaceThreat();
            } else {
                SetFaceMovement(true);
            }
            if (ActionFinished(KX_AI_ACTION_GET_TO_POINT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                if (blindFired) {
                    m_iState = STATE_WAITING_IN_COVER;
                } else {
                    movement.SetCrouched(true);
                    m_fStateTimer = 1.0f;
                    m_iState = STATE_HOLDING;
                }
            }
            break;
        // Blind fire on the way out turns the actor back to its coverpoint with shooting off, so
        // it never starts the spell of fire.
        case STATE_STEPPING_OUT:
            if (blindFired) {
                SetDirectionAnimated(false);
                if (const KX_AI_Coverpoint* const coverpoint =
                        KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)) {
                    m_xMoveTarget = coverpoint->GetPosition();
                    m_bMayShoot = false;
                    m_iState = STATE_WALKING_BACK;
                } else {
                    BackToHolding(1.0f);
                }
            } else if (WalkToMoveTarget()) {
                movement.SetCrouched(true);
                m_bMayShoot = true;
                m_bKeepFiring = true;
                m_fStateTimer = kFireSpell;
                m_iState = STATE_COVERING_FROM_EMERGE;
            }
            break;
        case STATE_COVERING_FROM_EMERGE: {
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimHolding);
            m_fStateTimer -= slice;
            // Once the spell is over it fires on for as long as a team-mate moves under its cover.
            const bool stop = m_fStateTimer <= 0.0f ? ucfFree : blindFired;
            if (stop) {
                if (team != nullptr) {
                    team->RemovePCFEntry(m_pxOwner->GetGuid());
                }
                if (const KX_AI_Coverpoint* const coverpoint =
                        KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)) {
                    m_xMoveTarget = coverpoint->GetPosition();
                    movement.SetCrouched(false);
                    m_bKeepFiring = false;
                    m_iState = STATE_WALKING_BACK;
                } else {
                    BackToHolding(1.0f);
                }
            }
            break;
        }
        case STATE_WALKING_BACK:
            if (WalkToMoveTarget()) {
                if (blindFired) {
                    m_iState = STATE_WAITING_IN_COVER;
                } else {
                    m_fStateTimer = 2.0f;
                    m_iState = STATE_HOLDING;
                }
            }
            break;
        // Has no blind fire test of its own because Overrides takes the actor out of this state
        // first.
        case STATE_COVERING_IN_PLACE:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimHolding);
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f && ucfFree) {
                if (team != nullptr) {
                    team->RemovePCFEntry(m_pxOwner->GetGuid());
                }
                m_bKeepFiring = false;
                m_fStateTimer = 2.0f;
                m_iState = STATE_HOLDING;
            }
            break;
        case STATE_MOVING_UNDER_COVER:
            if (ActionFinished(KX_AI_ACTION_GET_TO_POINT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                movement.SetCrouched(true);
                // Removing the entry on arrival is what lets the provider stop firing.
                if (team != nullptr) {
                    team->RemoveUCFEntry(m_pxOwner->GetGuid());
                }
                m_fStateTimer = 3.0f;
                m_iState = STATE_HOLDING;
            }
            break;
        case STATE_THROWING:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimHolding);
            if (!WeaponCommandRunning()) {
                m_bMayShoot = true;
                // The timer needs no new value: Decide started the throw with it at or below 0, so
                // the next holding step decides again at once.
                m_iState = STATE_HOLDING;
            }
            break;
        case STATE_STAND_AND_FIGHT:
            if (need != NEED_FIGHT) {
                m_fStateTimer = 0.0f;
                m_iState = STATE_HOLDING;
            }
            break;
        case STATE_CLOSING_IN: {
            const bool finished = ActionFinished(KX_AI_ACTION_GET_TO_POINT);
            m_fRerouteTimer -= slice;
            FaceThreat();
            // The route follows only a threat in sight. An update that reroutes skips the end
            // tests, which are then made in the next one.
            if (m_bThreatVisible && m_fRerouteTimer <= 0.0f) {
                m_fRerouteTimer = kRerouteInterval;
                Tavik_Vector_3 target = m_xThreatPosition;
                m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
            } else if (finished || m_iRange == 2 || !Tactics().GetIsInsideCombatZone(OwnPosition())) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_fStateTimer = 0.0f;
                m_iState = STATE_HOLDING;
            }
            break;
        }
        case STATE_BACKING_AWAY:
            // Goes on until the range reaches 2. The call needs more than 1 s of backing away and
            // a speed above 1, so an actor that is stuck stays silent, and the global clock spaces
            // the calls out across separate retreats.
            if (m_iRange <= 1) {
                movement.MoveInDirection(OwnPosition() - m_xThreatPosition, true);
                m_fStateTimer += slice;
                const float now = Tavik_Timers::s_fLocalScaledTime;
                if (m_fStateTimer > 1.0f && now - m_fLastRetreatCallTime > kBackOffCallInterval &&
                    movement.GetVelocity().LengthSquared() > 1.0f) {
                    m_fLastRetreatCallTime = now;
                    Speak(kLineBackingAway);
                }
            } else {
                movement.StandStill();
                m_bKeepFiring = false;
                m_fStateTimer = 1.0f;
                m_iState = STATE_HOLDING;
            }
            break;
        case STATE_CROUCHED_UNDER_FIRE:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimHolding);
            if (!blindFired) {
                m_fStateTimer = 0.0f;
                m_iState = STATE_HOLDING;
            }
            break;
        case STATE_WAITING_IN_COVER:
            if (!blindFired) {
                m_fStateTimer = 0.0f;
                m_iState = STATE_HOLDING;
            }
            break;
        case STATE_GOING_TO_EMPLACEMENT:
            // Someone else may take the gun during the walk, so it is checked in each step before
            // the attempt to man it.
            if (!EmplacementFree()) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_ORIENT, KX_AI_SLOT_0);
                ReleaseEmplacement();
                m_fStateTimer = kEmplacementTakenPause;
                m_iState = STATE_HOLDING;
            } else if (TakeOverEmplacement()) {
                m_iState = STATE_ON_EMPLACEMENT;
                m_fStateTimer = 0.0f;
            }
            break;
        case STATE_ON_EMPLACEMENT: {
            const KX_ServerEntity_GunEmplacement* const gun = KX_ServerEntity_GunEmplacement::FindEntity(m_uEmplacementGuid);
            m_bMayShoot = gun != nullptr && gun->CanShootAt(m_xThreatPosition);
            if (!m_bMayShoot) {
                // Adds up all the time without a shot since manning the gun and is not reset when
                // a shot comes back: two spells of 1 s count as 2 s towards the limit.
                m_fStateTimer += slice;
            }
            if (m_fStateTimer > kEmplacementNoShotLimit || Tactics().ShouldGetOffEmplacement(m_xThreatPosition)) {
                ReleaseEmplacement();
                movement.SetFlag(KX_AI_Movement_System::FLAG_AVOIDANCE, true);
                m_iState = STATE_HOLDING;
                m_fStateTimer = 0.0f;
            }
            break;
        }
        // A state without a step of its own ends the behaviour rather than leaving it idle.
        default: m_bFinished = true; break;
    }
}
