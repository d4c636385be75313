/*
 * Runs a soldier's search for the source of a disturbance, from the first alert until he gives up
 * or asks his goal for the attack state. Each Update gathers the latest threat details, compares
 * them with m_xCurrent, and uses any worthwhile news to adjust the vision delay and choose a new
 * movement. StateStep then advances the chosen movement through arrival, looking around and a few
 * random searches nearby. A sighting whose vision delay has run out leads to RequestAttack. Injury
 * and blind fire are checked first and hold back the ordinary reactions. Movement and looking
 * share action slot 0.
 */
#include "game/ai/goals/KX_AI_Behaviour_IM_Investigate.h"

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Action_GetToPointUsingCover.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_LTG_Soldier.h"
#include "game/player/KX_ServerActor_Player.h"

namespace {
float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

// The result points from the first argument to the second. The cover searches pass the threat
// position first, so their direction points back towards the soldier.
Tavik_Vector_3 UnitFromTo(const Tavik_Vector_3& from, const Tavik_Vector_3& to) {
    Tavik_Vector_3 direction = to - from;
    direction.Normalise();
    return direction;
}
}  // namespace

KX_AI_Behaviour_IM_Investigate::KX_AI_Behaviour_IM_Investigate(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_IM_INVESTIGATE) {
    // The remainder is 0, 1 or 2, so each instance plans one to three searches. Restart does not
    // draw again, so the number holds for the life of the object.
    m_cSearchesPlanned = static_cast<int8_t>(1 + (Tavik_Random::s_xSharedGenerator.Step() >> 1) % 3u);
    Startup(parameter);
    m_pxOwner->GetMovementSystem().SetFlag(kMovementBehaviourMark, true);
}

// CleanUp works through m_pxOwner and gives back the coverpoint and actions, so the owner must
// still be alive when the behaviour is destroyed.
KX_AI_Behaviour_IM_Investigate::~KX_AI_Behaviour_IM_Investigate() {
    CleanUp();
    m_pxOwner->GetMovementSystem().SetFlag(kMovementBehaviourMark, false);
}

// Puts back the walking, upright, facing-travel defaults that the states change, and frees the
// claimed coverpoint so that it does not stay marked as occupied after the behaviour has gone.
void KX_AI_Behaviour_IM_Investigate::CleanUp() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    movement.SetCrouched(false);
    ReleaseCoverpoint();
    m_pxOwner->DeleteAllActions();
}

// Clearing m_xCurrent makes Startup treat the new message as a first stimulus, so its age and
// source are not weighed against the previous threat. The shout pause is kept, so a restart cannot
// make the soldier shout again early.
void KX_AI_Behaviour_IM_Investigate::Restart(void* parameter) {
    m_bFinished = false;
    m_xCurrent = ThreatDetails();
    m_fVisionDelay = 0.0f;
    m_fLastDelayUpdateTime = 0.0f;
    m_fLastReactionTime = 0.0f;
    m_iStimulusCount = 0;
    Startup(parameter);
}

// Swaps the two guids in either direction: with a threat of 7, a call with (7, 9) or (9, 7) leaves
// 9. A threat that matches neither is untouched.
void KX_AI_Behaviour_IM_Investigate::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_xCurrent.m_uThreatGuid == a) {
        m_xCurrent.m_uThreatGuid = b;
    } else if (m_xCurrent.m_uThreatGuid == b) {
        m_xCurrent.m_uThreatGuid = a;
    }
}

float KX_AI_Behaviour_IM_Investigate::Slice() const { return m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

// Rate-limited by m_fShoutPause, which Update counts down, so callers may ask on every update. The
// new pause is a random length between the two constants and is set even if there is no NPC to
// speak.
void KX_AI_Behaviour_IM_Investigate::Shout() {
    if (m_fShoutPause > 0.0f) {
        return;
    }
    m_fShoutPause = KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MIN +
                    (KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MAX - KX_AI_Constants::fINVESTIGATING_SHOUT_PAUSE_MIN) *
                        Draw();
    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
        npc->Speak(kLineShout);
    }
}

// Takes the first stimulus from the message and acts on it at once. With no active goal, no
// message or no alert source the behaviour is marked finished, and Update then does nothing.
void KX_AI_Behaviour_IM_Investigate::Startup(void* parameter) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    if (m_pxGoal == nullptr) {
        m_bFinished = true;
        return;
    }
    if (const auto* const soldier = dynamic_cast<const KX_AI_LTG_Soldier*>(m_pxGoal)) {
        m_bCameFromAttack = (soldier->GetFlags() & KX_AI_LTG_Soldier::FLAG_CAME_FROM_ATTACK) != 0;
    }
    // The cast is unchecked, so whoever creates or restarts this behaviour must pass a
    // KX_AI_TM_SwitchState or null.
    const auto* const message = static_cast<const KX_AI_TM_SwitchState*>(parameter);
    if (message == nullptr) {
        m_bFinished = true;
        return;
    }
    ThreatDetails details;
    details.m_uThreatGuid = message->m_uTargetGuid;
    details.m_xPosition = message->m_xPosition;
    details.m_eAlertSource = message->m_eAlertSource;
    details.m_fTimeStamp = Tavik_Timers::s_fLocalScaledTime;
    ResolveInvestigationPosition(details);
    // Both checks are stored before they are tested, because the first also records the stimulus
    // time and count. Each compares the new details with m_xCurrent, so they must run before it is
    // overwritten.
    const bool update = SetShouldUpdateVisionDelay(details);
    const bool act = SetShouldActionThreatDetails(details);
    if (!update || !act) {
        m_bFinished = true;
        return;
    }
    // The delay has to be worked out while m_xCurrent still holds the old threat: an alert source
    // of none there is what selects the distance-based starting value. The guid comparison depends
    // on the same order.
    UpdateVisionResponseDelay(details);
    const bool guidChanged = details.m_uThreatGuid != m_xCurrent.m_uThreatGuid;
    m_xCurrent = details;
    NotifyTeam(details, guidChanged);
    ActionThreatDetails();
    Shout();
}

// For most sources the soldier goes to the reported position itself. For a hit, a grenade or a
// dangerous team mate he gets only a rough idea: a random direction in a cone around the true one,
// at 60 to 80 percent of the distance. A threat 20 units away gives a point 12 to 16 units out,
// which is then moved to a valid position.
void KX_AI_Behaviour_IM_Investigate::ResolveInvestigationPosition(ThreatDetails& details) const {
    if (details.m_eAlertSource != KX_AI_ALERT_DANGEROUS_TEAM_MATE &&
        details.m_eAlertSource != KX_AI_ALERT_HIT_OR_GRENADE) {
        details.m_xInvestigationPosition = details.m_xPosition;
        return;
    }
    const KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    const float distance = own.DistanceTo(details.m_xPosition);
    const Tavik_Vector_3 direction = UnitFromTo(own, details.m_xPosition).ChooseRandomDirectionInCone(0.7853982f, 0.0f);
    Tavik_Vector_3 position = own + direction * (distance * (0.6f + 0.2f * Draw()));
    movement.ResolveToNearestValidPosition(position);
    details.m_xInvestigationPosition = position;
}

// Builds a fresh picture from the soldier's own best knowledge or, failing that, from the team's
// entry for the current threat. It also drives the vision delay, so it should run once per update.
void KX_AI_Behaviour_IM_Investigate::UpdateThreatDetails(ThreatDetails& details) {
    details = ThreatDetails();
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    const Tavik_Vector_3 own = m_pxOwner->GetMovementSystem().GetPosition();
    if (best != nullptr) {
        details.m_uThreatGuid = best->m_uGuid;
        details.m_xPosition = best->m_xPosition;
        details.m_fTimeStamp = best->m_fTimeStamp;
        details.m_eAlertSource = KX_AI_CodeWidgets::GetAlertSource(*best);
        // This is the countdown to recognition. It runs only while the best knowledge is something
        // seen: an enemy within the near distance ends it at once, and one further off takes a
        // time slice from it. A delay of 1.5 with slices of 0.5 runs out on the third update,
        // unless a new stimulus shortens it sooner.
        if (best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
            if (own.SqdDistanceTo(best->m_xPosition) <= kReactAtOnceDistanceSq) {
                m_fVisionDelay = 0.0f;
            } else {
                m_fVisionDelay -= Slice();
            }
        }
    } else if (m_xCurrent.m_uThreatGuid != 999) {
        const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
        const KX_ServerEntity_AITeam::ThreatPosition* const entry =
            team != nullptr ? team->GetTPEntry(m_xCurrent.m_uThreatGuid) : nullptr;
        if (entry != nullptr) {
            details.m_uThreatGuid = entry->m_uThreatGuid;
            details.m_xPosition = entry->m_xPosition;
            details.m_eAlertSource = entry->m_eAlertSource;
            details.m_fTimeStamp = entry->m_fTimeStamp;
            // Marks the details as borrowed, so that NotifyTeam does not post the team's own entry
            // back to it.
            details.m_bFromTeam = true;
        }
    }
    if (const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        // Counts the members fighting the threat already held in m_xCurrent, not the one just
        // found. One is enough to remove the vision delay.
        details.m_bMembersEngaged =
            team->CountMembersInState(KX_AI_STATE_ATTACK | KX_AI_STATE_DEFENDING, m_xCurrent.m_uThreatGuid, true, true) >= 1;
    }
    if (details.m_eAlertSource != KX_AI_ALERT_NONE) {
        ResolveInvestigationPosition(details);
    }
}

// Decides whether a stimulus counts towards recognition. It has side effects, as accepting one
// moves the time stamps and raises m_iStimulusCount, so call it once per set of details. Engaged
// team mates give true without touching either.
bool KX_AI_Behaviour_IM_Investigate::SetShouldUpdateVisionDelay(const ThreatDetails& details) {
    if (details.m_bMembersEngaged) {
        return true;
    }
    if (details.m_eAlertSource == KX_AI_ALERT_NONE) {
        return false;
    }
    const float now = Tavik_Timers::s_fLocalScaledTime;
    // A first or different threat is accepted at once and leaves m_fLastReactionTime alone, so the
    // next stimulus from that threat is not held back by this one.
    if (m_xCurrent.m_eAlertSource == KX_AI_ALERT_NONE || details.m_uThreatGuid != m_xCurrent.m_uThreatGuid) {
        m_fLastDelayUpdateTime = now;
        ++m_iStimulusCount;
        return true;
    }
    if (m_fLastDelayUpdateTime >= details.m_fTimeStamp || m_xCurrent.m_fTimeStamp >= details.m_fTimeStamp) {
        return false;
    }
    // Further stimuli from the same threat count at most once a second. If a new threat is noticed
    // at 10.0 and heard again at 10.4, 10.8 and 11.5, with no earlier reaction, the count goes 1,
    // 2, 2, 3.
    if (now - m_fLastReactionTime > 1.0f) {
        m_fLastReactionTime = now;
        m_fLastDelayUpdateTime = now;
        ++m_iStimulusCount;
        return true;
    }
    return false;
}

// Decides whether the details should replace m_xCurrent and perhaps change the movement. Unlike
// the vision delay check it alters nothing. A new threat is accepted, old news about the same
// threat is refused, and a newer sighting always gets through.
bool KX_AI_Behaviour_IM_Investigate::SetShouldActionThreatDetails(const ThreatDetails& details) const {
    const uint32_t source = details.m_eAlertSource;
    const uint32_t current = m_xCurrent.m_eAlertSource;
    if (source == KX_AI_ALERT_NONE) {
        return false;
    }
    if (current == KX_AI_ALERT_NONE || details.m_uThreatGuid != m_xCurrent.m_uThreatGuid) {
        return true;
    }
    if (m_xCurrent.m_fTimeStamp >= details.m_fTimeStamp) {
        return false;
    }
    if (source == KX_AI_ALERT_SIGHTING) {
        return true;
    }
    // A current position equal to a default-constructed vector is taken to mean that none is
    // known, which disables the distance comparisons below.
    const bool hasPosition = !(m_xCurrent.m_xPosition == Tavik_Vector_3());
    const float moveSq = details.m_xPosition.SqdDistanceTo(m_xCurrent.m_xPosition);
    if (source == KX_AI_ALERT_MELEE) {
        // A repeated melee alert is dropped if the position has moved less than 0.1 units, since
        // 0.01 is a squared distance.
        return current == KX_AI_ALERT_MELEE && hasPosition ? moveSq >= 0.01f : true;
    }
    if ((source == KX_AI_ALERT_HIT_OR_GRENADE && current != KX_AI_ALERT_HIT_OR_GRENADE &&
         current != KX_AI_ALERT_BULLET_IMPACT) ||
        (source == KX_AI_ALERT_EXPLOSION && !Searching()) ||
        (source == KX_AI_ALERT_BULLET_IMPACT && current != KX_AI_ALERT_BULLET_IMPACT) ||
        (source == 5 && current != 5 && current != KX_AI_ALERT_BULLET_IMPACT)) {
        return false;
    }
    // News of almost the same place would only restart the journey already under way, so it is
    // ignored unless the soldier is already searching.
    if (hasPosition && moveSq < kFriendAtRouteEndDistanceSq && !Searching()) {
        return false;
    }
    return true;
}

// Sets how long the soldier must see the enemy before he is sure. The first stimulus gives a
// starting value based on distance and later ones shorten it. If he came from an attack or team
// mates are engaged, no delay is left.
void KX_AI_Behaviour_IM_Investigate::UpdateVisionResponseDelay(const ThreatDetails& details) {
    if (m_bCameFromAttack || details.m_bMembersEngaged) {
        m_fVisionDelay = 0.0f;
        return;
    }
    const KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    const Tavik_Vector_3 own = m_pxOwner->GetMovementSystem().GetPosition();
    if (m_xCurrent.m_eAlertSource == KX_AI_ALERT_NONE) {
        const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(details.m_uThreatGuid);
        // The actor's real position is preferred for the distance, because the reported position
        // may be where a noise was heard. The reported one serves if the guid finds no actor.
        const Tavik_Vector_3 where = actor != nullptr ? actor->GetPosition() : details.m_xPosition;
        m_fVisionDelay = tactics.GetVisionDelayTime(own.DistanceTo(where));
    } else {
        // Stronger evidence cuts more. From a delay of 2.0, a hit leaves 1.0, gunfire 1.5,
        // movement 1.75 and melee nothing. A sighting can only lower the delay, so seeing the
        // enemy from further away never lengthens it.
        switch (details.m_eAlertSource) {
            case KX_AI_ALERT_HIT_OR_GRENADE: m_fVisionDelay *= 0.5f; break;
            case KX_AI_ALERT_BULLET_IMPACT:
            case KX_AI_ALERT_EXPLOSION:
            case KX_AI_ALERT_GUNFIRE: m_fVisionDelay -= 0.5f; break;
            case KX_AI_ALERT_MELEE: m_fVisionDelay = 0.0f; break;
            case 5:
            case KX_AI_ALERT_MOVEMENT: m_fVisionDelay -= 0.25f; break;
            case KX_AI_ALERT_SIGHTING: {
                const float delay = tactics.GetVisionDelayTime(own.DistanceTo(details.m_xPosition));
                m_fVisionDelay = delay < m_fVisionDelay ? delay : m_fVisionDelay;
                break;
            }
            default: break;
        }
    }
    if (m_fVisionDelay < 0.0f) {
        m_fVisionDelay = 0.0f;
    }
}

// Shares the threat with the team, except while a script controls the goal and is not set to stop
// for combat. What is posted is the investigation position, so team mates get the same rough point
// that this soldier walks to.
void KX_AI_Behaviour_IM_Investigate::NotifyTeam(const ThreatDetails& details, bool guidChanged) {
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (team == nullptr || m_pxGoal == nullptr ||
        (m_pxGoal->GetIsBeingScripted() && !m_pxGoal->GetStopScriptingOnCombat())) {
        return;
    }
    if (guidChanged) {
        team->UpdateTargetGuid(m_pxOwner->GetGuid(), details.m_uThreatGuid);
    }
    if (!details.m_bFromTeam) {
        team->AddTPEntry(details.m_uThreatGuid, details.m_xInvestigationPosition, details.m_eAlertSource);
    }
}

// The index is checked first, so a failed claim keeps the point already held. The old point is
// released before the new one is marked: if both are the same, the reverse order would leave it
// unoccupied while still in use.
bool KX_AI_Behaviour_IM_Investigate::ClaimCoverpoint(int32_t index) {
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(index);
    if (coverpoint == nullptr) {
        return false;
    }
    ReleaseCoverpoint();
    m_iCoverpointIndex = index;
    coverpoint->SetOccupied(true);
    return true;
}

// Called freely, even when nothing is claimed, so it relies on the lookup giving null for index
// -1.
void KX_AI_Behaviour_IM_Investigate::ReleaseCoverpoint() {
    if (KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)) {
        coverpoint->SetOccupied(false);
    }
    m_iCoverpointIndex = -1;
}

bool KX_AI_Behaviour_IM_Investigate::ActionFinished(KX_AI_ACTION_ID id) const {
    bool in = false;
    bool finished = false;
    m_pxOwner->InAction(in, finished, id, KX_AI_SLOT_0);
    return finished;
}

void KX_AI_Behaviour_IM_Investigate::LookAround(const Tavik_Vector_3* towards) {
    Tavik_Vector_3 target = towards != nullptr ? *towards : Tavik_Vector_3();
    m_pxOwner->CreateAction(KX_AI_ACTION_LOOK_AROUND, KX_AI_SLOT_0, towards != nullptr ? &target : nullptr);
}

// Resetting the search count gives every new destination its full set of searches. A failure to
// reach the point shows up as soon as the action is created, and the soldier then takes cover
// instead, with GetCoverFromThreat setting the state.
void KX_AI_Behaviour_IM_Investigate::Run() {
    m_cSearchesMade = 0;
    Tavik_Vector_3 target = m_xCurrent.m_xInvestigationPosition;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    bool in = false;
    bool finished = false;
    bool failed = false;
    m_pxOwner->InAction(in, finished, failed, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
    if (failed) {
        GetCoverFromThreat();
        return;
    }
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    m_iState = STATE_RUNNING;
}

void KX_AI_Behaviour_IM_Investigate::Walk() {
    m_cSearchesMade = 0;
    Tavik_Vector_3 target = m_xCurrent.m_xInvestigationPosition;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    bool in = false;
    bool finished = false;
    bool failed = false;
    m_pxOwner->InAction(in, finished, failed, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
    if (failed) {
        GetCoverFromThreat();
        return;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    // Facing is separated from travel so that MovingStep can turn the walking soldier towards the
    // point or let him glance about.
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, false);
    m_iState = STATE_WALKING;
}

// Approaches a distant noise from cover to cover. The cover search is centred 15 units from the
// point on the soldier's side: with the point at x = 0 and the soldier at x = 40, it looks around
// x = 15. Without a usable coverpoint he heads for the point itself, still by the cover-using
// route.
void KX_AI_Behaviour_IM_Investigate::StartCoverTracking() {
    ReleaseCoverpoint();
    m_cSearchesMade = 0;
    const Tavik_Vector_3 position = m_xCurrent.m_xInvestigationPosition;
    const Tavik_Vector_3 own = m_pxOwner->GetMovementSystem().GetPosition();
    const Tavik_Vector_3 probe = position + UnitFromTo(position, own) * 15.0f;
    const int index = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(
        probe, position, KX_AI_Constants::fCLOSE_COVER_SEARCH_DISTANCE, true, true);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    if (index >= 0 && ClaimCoverpoint(index)) {
        movement.SetMovementMode(KX_AI_MOVE_CROUCH_RUN);
        KX_AI_TargetAndThreat route{KX_AI_Location_System::GetCoverpointByIndex(index)->GetPosition(), position};
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_USING_COVER, KX_AI_SLOT_0, &route);
        bool in = false;
        bool finished = false;
        bool failed = false;
        m_pxOwner->InAction(in, finished, failed, KX_AI_ACTION_GET_TO_POINT_USING_COVER, KX_AI_SLOT_0);
        if (!failed) {
            m_iState = STATE_COVER_TO_COVERPOINT;
        }
        return;
    }
    movement.SetMovementMode(KX_AI_MOVE_RUN);
    KX_AI_TargetAndThreat route{position, position};
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT_USING_COVER, KX_AI_SLOT_0, &route);
    m_iState = STATE_COVER_TO_POSITION;
}

// Looks for cover around a spot 5 units from the threat on the soldier's side, then for the
// nearest cover without that offset. If neither search gives a point he can claim, he crouches
// where he is and looks towards the threat.
void KX_AI_Behaviour_IM_Investigate::GetCoverFromThreat() {
    ReleaseCoverpoint();
    const Tavik_Vector_3 position = m_xCurrent.m_xInvestigationPosition;
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 probe = position + UnitFromTo(position, movement.GetPosition()) * 5.0f;
    const KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    int index = tactics.GetNearestCoverFrom(probe, position, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
    if (index < 0) {
        index = tactics.GetNearestCover(position, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
    }
    if (index >= 0 && ClaimCoverpoint(index)) {
        const KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(index);
        movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
        Tavik_Vector_3 target = coverpoint->GetPosition();
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
        bool in = false;
        bool finished = false;
        bool failed = false;
        m_pxOwner->InAction(in, finished, failed, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
        if (!failed) {
            m_iState = STATE_RUNNING_TO_COVER;
        }
        return;
    }
    movement.SetCrouched(true);
    LookAround(&m_xCurrent.m_xInvestigationPosition);
    m_iState = STATE_CROUCHED_LOOKING;
}

// Turns m_xCurrent into a movement. A soldier already running, to the point or to cover, is not
// interrupted. The tests compare state numbers, so adding or reordering enum values changes which
// states react.
void KX_AI_Behaviour_IM_Investigate::ActionThreatDetails() {
    if (m_iState == STATE_RUNNING || m_iState == STATE_RUNNING_TO_COVER || m_iState < 0 ||
        m_iState > STATE_WALKING_TO_SEARCH) {
        return;
    }
    ReleaseCoverpoint();
    const uint32_t source = m_xCurrent.m_eAlertSource;
    // From this state onwards the soldier has already reached the area, so he no longer walks or
    // tracks by cover: a bullet impact sends him into cover and anything else makes him run.
    if (m_iState >= STATE_STOPPED_AT_BODY) {
        if (source == KX_AI_ALERT_BULLET_IMPACT) {
            GetCoverFromThreat();
        } else {
            Run();
        }
        return;
    }
    switch (source) {
        case KX_AI_ALERT_MOVEMENT:
        case KX_AI_ALERT_SIGHTING:
        case 5:
            // Weak evidence earns a walk until it builds up. Three stimuli with a delay of 0.8
            // make him run, while two stimuli, or a delay of 1.2, leave him walking. Coming from
            // an attack skips this caution.
            if ((m_iStimulusCount > 2 && m_fVisionDelay <= 1.0f) || m_bCameFromAttack) {
                Run();
            } else {
                Walk();
            }
            break;
        case KX_AI_ALERT_EXPLOSION: StartCoverTracking(); break;
        case KX_AI_ALERT_GUNFIRE:
        case KX_AI_ALERT_HIT_OR_GRENADE:
            if (m_pxOwner->GetMovementSystem().GetPosition().SqdDistanceTo(m_xCurrent.m_xInvestigationPosition) >=
                kDistantNoiseDistanceSq) {
                StartCoverTracking();
            } else {
                Run();
            }
            break;
        case KX_AI_ALERT_BULLET_IMPACT: GetCoverFromThreat(); break;
        default: Run(); break;
    }
}

// Reports whether the threat is a player blind firing towards this soldier and, if so, moves him
// into a blind fire state. The result is returned even when the state does not change, because
// Update and StateStep use it to hold back other reactions and to see when the firing ends.
bool KX_AI_Behaviour_IM_Investigate::CheckForBlindfiringStateSwitch() {
    bool blindFired = false;
    const KX_ServerActor_Player* const player = KX_ServerActor_Player::s_xList.FindObject(m_xCurrent.m_uThreatGuid);
    const Tavik_Vector_3 own = m_pxOwner->GetMovementSystem().GetPosition();
    // The firing player must be within the cull distance and have the soldier in front of him. The
    // dot product is positive only when the soldier lies in the half-space that the player's third
    // orientation column points into.
    if (player != nullptr && player->IsBlindFiring() &&
        player->GetPosition().SqdDistanceTo(own) <
            KX_AI_Constants::fBLINDFIRE_CULL_DISTANCE * KX_AI_Constants::fBLINDFIRE_CULL_DISTANCE &&
        player->GetOrientation().GetColumn(2).Dot(own - player->GetPosition()) > 0.0f) {
        blindFired = true;
        m_fBlindfireLagTimer = KX_AI_Constants::fBLINDFIRE_TIME_LAG;
    } else if (m_fBlindfireLagTimer > 0.0f) {
        // Keeps the answer true for a while after the firing stops, so short gaps do not bring the
        // soldier out. A lag of 1.0 with slices of 0.25 covers four more updates.
        m_fBlindfireLagTimer -= Slice();
        blindFired = true;
    }
    if (!blindFired || m_iState == STATE_RUNNING_TO_COVER || m_iState == STATE_LOOKING_IN_COVER ||
        (m_iState >= STATE_RUNNING_TO_COVER_BLINDFIRE && m_iState <= STATE_RECOVERING)) {
        return blindFired;
    }
    m_pxOwner->DeleteAction(KX_AI_SLOT_0);
    const int index = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(
        m_xCurrent.m_xInvestigationPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    bool running = false;
    if (index >= 0 && ClaimCoverpoint(index)) {
        const KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(index);
        movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
        Tavik_Vector_3 target = coverpoint->GetPosition();
        m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
        // The route can be judged only after the action has been created. If it is poor, both the
        // action and the claim are undone, and the soldier crouches on the spot below.
        if (movement.GetIsRouteGoodQuality(m_xCurrent.m_xPosition, true)) {
            running = true;
            m_iState = STATE_RUNNING_TO_COVER_BLINDFIRE;
        } else {
            m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            ReleaseCoverpoint();
        }
    }
    KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    if (running && team != nullptr && !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC)) {
        team->AddGICEntry();
        if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
            npc->Speak(kLineTakingCover);
        }
    }
    if (!running) {
        movement.SetCrouched(true);
        m_iState = STATE_CROUCHED_BLINDFIRE;
    }
    return true;
}

// Sends an injured soldier to cover to recover, trying the point he already holds, then cover from
// the threat, then any nearby cover. With none available it returns false, and he carries on
// investigating in spite of the injury.
bool KX_AI_Behaviour_IM_Investigate::CheckForInjuredStateSwitch() {
    if (!m_pxOwner->GetTacticalSystem().GetIsInjured()) {
        return false;
    }
    if (m_iState == STATE_RUNNING_TO_COVER_INJURED || m_iState == STATE_RECOVERING) {
        return true;
    }
    const KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    const KX_AI_Coverpoint* coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
    if (coverpoint == nullptr) {
        coverpoint = KX_AI_Location_System::GetCoverpointByIndex(tactics.GetNearestCoverFrom(
            m_xCurrent.m_xInvestigationPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true));
    }
    if (coverpoint == nullptr) {
        coverpoint = KX_AI_Location_System::GetCoverpointByIndex(
            tactics.GetNearestCover(KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true));
    }
    if (coverpoint == nullptr) {
        return false;
    }
    Tavik_Vector_3 target = coverpoint->GetPosition();
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_iState = STATE_RUNNING_TO_COVER_INJURED;
    return true;
}

// Hands the threat to the goal and ends this behaviour. The source is reported as a sighting
// whatever m_xCurrent holds, because the blind fire states also leave this way. Without a goal the
// behaviour simply finishes.
void KX_AI_Behaviour_IM_Investigate::RequestAttack() {
    if (m_pxGoal != nullptr) {
        KX_AI_TM_StateRequest request;
        request.m_uSenderGuid = m_pxOwner->GetGuid();
        request.m_eState = KX_AI_STATE_ATTACK;
        request.m_uTargetGuid = m_xCurrent.m_uThreatGuid;
        request.m_xPosition = m_xCurrent.m_xInvestigationPosition;
        request.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        m_pxGoal->RequestStateChange(request);
    }
    m_iState = STATE_FINISHED;
    m_bFinished = true;
}

void KX_AI_Behaviour_IM_Investigate::Update() {
    if (m_bFinished) {
        return;
    }
    // Both checks run before new details are gathered and may change the state themselves. Their
    // results then stop ActionThreatDetails from pulling the soldier away from the cover they
    // chose.
    const bool injured = CheckForInjuredStateSwitch();
    const bool blindFired = CheckForBlindfiringStateSwitch();
    const float slice = Slice();
    if (m_fShoutPause > 0.0f) {
        m_fShoutPause -= slice;
    }
    ThreatDetails details;
    UpdateThreatDetails(details);
    const bool update = SetShouldUpdateVisionDelay(details);
    const bool act = SetShouldActionThreatDetails(details);
    // This must come before m_xCurrent is replaced, because the delay is adjusted according to
    // whether a threat was already known.
    if (update) {
        UpdateVisionResponseDelay(details);
        Shout();
    }
    if (act) {
        const bool guidChanged = details.m_uThreatGuid != m_xCurrent.m_uThreatGuid;
        m_xCurrent = details;
        NotifyTeam(details, guidChanged);
        // The new threat is stored and shared even when injury or blind fire prevents a new
        // movement, so later states turn to and report the latest position.
        if (!injured && !blindFired) {
            ActionThreatDetails();
        }
    } else if (update && m_iState == STATE_WALKING && !injured && !blindFired && m_iStimulusCount > 3 &&
               m_fVisionDelay < 1.0f) {
        // Stimuli too slight to change the plan still add up. A walking soldier breaks into a run
        // at the fourth one, provided the vision delay is below 1.0.
        ReleaseCoverpoint();
        Run();
    }
    // He has seen the enemy for long enough to be sure. StateStep is skipped because RequestAttack
    // has already finished the behaviour.
    if (m_xCurrent.m_eAlertSource == KX_AI_ALERT_SIGHTING && m_fVisionDelay <= 0.0f) {
        if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
            npc->Speak(Draw() < 0.5f ? kLineTargetCall : kLineSeen);
        }
        RequestAttack();
        return;
    }
    StateStep(injured, blindFired);
}

// Makes the soldier glance around while moving, choosing a new direction every 2 to 3.5 seconds.
// MovingStep uses it on the walk to the point, and StateStep on the walks between searches.
void KX_AI_Behaviour_IM_Investigate::LookAbout() {
    const float slice = Slice();
    if (m_fLookTimer <= 0.0f) {
        // The direction is relative to travel, with z forwards. As z is at least half the largest
        // x, a glance strays no more than about 63 degrees from the path. Normalising before y is
        // set gives the horizontal part length 1, so the small negative y has the same effect
        // whichever way he looks.
        Tavik_Vector_3 direction{-1.0f + 2.0f * Draw(), 0.0f, 0.5f + 0.5f * Draw()};
        direction.Normalise();
        direction.y = m_iState == STATE_WALKING ? -0.15f + 0.15f * Draw() : -0.25f + 0.25f * Draw();
        direction.Normalise();
        m_xLookDirection = direction;
        m_fLookTimer = 2.0f + 1.5f * Draw();
    } else {
        m_fLookTimer -= slice;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    // The frame is rebuilt from the current velocity on every call, so a held glance turns with
    // the path instead of staying fixed in the world.
    Tavik_Matrix_3x3 frame;
    Tavik_Maths::OrientationFromDirection(frame, movement.GetVelocity());
    movement.RotateToDirection(frame * m_xLookDirection, false);
}

// Shared by walking, running and the cover route to the point. It first settles where the soldier
// faces, then checks three reasons to stop: arrival, a friend already standing at the route's end,
// and leaving the combat zone.
void KX_AI_Behaviour_IM_Investigate::MovingStep() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    const Tavik_Vector_3 position = m_xCurrent.m_xInvestigationPosition;
    const KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    // He keeps his eyes on the point if it lies outside the combat zone, if he came from an attack
    // or if he saw the enemy. Close to the point this is dropped, and he glances about when
    // walking or faces his travel otherwise.
    if ((!tactics.GetIsInsideCombatZone(position) || m_bCameFromAttack ||
         m_xCurrent.m_eAlertSource == KX_AI_ALERT_SIGHTING) &&
        own.SqdDistanceTo(position) > kFacePositionDistanceSq) {
        movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, false);
        movement.RotateToDirection(position - own, false);
    } else if (m_iState == STATE_WALKING) {
        LookAbout();
    } else {
        movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    }

    // The cover route runs under a different action id, so asking about the wrong one would miss
    // the arrival.
    const bool byCover = m_iState == STATE_COVER_TO_POSITION;
    const Tavik_Vector_3* const lookTowards = byCover ? &m_xCurrent.m_xInvestigationPosition : nullptr;
    if (ActionFinished(byCover ? KX_AI_ACTION_GET_TO_POINT_USING_COVER : KX_AI_ACTION_GET_TO_POINT)) {
        movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
        // At a fallen team mate he stands for 3 seconds before looking around. The cover route
        // does not make this stop.
        if (!byCover && m_xCurrent.m_eAlertSource == KX_AI_ALERT_FALLEN_TEAM_MATE) {
            m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            m_fStateTimer = 3.0f;
            m_iState = STATE_STOPPED_AT_BODY;
        } else {
            LookAround(lookTowards);
            m_iState = STATE_LOOKING_AROUND;
        }
        return;
    }
    if (KX_AI_CodeWidgets::FriendStandsAtRouteEnd(*m_pxOwner)) {
        movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
        LookAround(lookTowards);
        m_iState = STATE_LOOKING_AROUND;
        return;
    }
    // The soldier does not follow a point beyond the combat zone: he stops once outside and looks
    // towards it. The cover route is exempt.
    if (!byCover && !tactics.GetIsInsideCombatZone(own)) {
        movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
        LookAround(&m_xCurrent.m_xInvestigationPosition);
        m_iState = STATE_LOOKING_AROUND;
    }
}

// Advances the current state by one update. Most states wait for the slot 0 action or for
// m_fStateTimer, which is shared between states and so has to be set on entering each one that
// uses it.
void KX_AI_Behaviour_IM_Investigate::StateStep(bool /*injured*/, bool blindFired) {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const float slice = Slice();
    switch (m_iState) {
        case STATE_DECIDING: ActionThreatDetails(); break;
        case STATE_WALKING:
        case STATE_RUNNING:
        case STATE_COVER_TO_POSITION: MovingStep(); break;
        case STATE_COVER_TO_COVERPOINT: {
            if (!ActionFinished(KX_AI_ACTION_GET_TO_POINT_USING_COVER)) {
                break;
            }
            m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT_USING_COVER, KX_AI_SLOT_0);
            const KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
            if (coverpoint == nullptr) {
                Run();
            } else if (coverpoint->ShouldEmerge()) {
                movement.SetCrouched(false);
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, true);
                m_xEmergePosition = coverpoint->GetBestEmergePointPosition(m_xCurrent.m_xInvestigationPosition);
                m_fStateTimer = 1.0f;
                m_iState = STATE_WAITING_IN_COVER;
            } else {
                movement.SetCrouched(false);
                LookAround(&m_xCurrent.m_xInvestigationPosition);
                m_iState = STATE_LOOKING_AROUND;
            }
            break;
        }
        case STATE_WAITING_IN_COVER:
            m_fStateTimer -= slice;
            if (m_fStateTimer < 0.0f) {
                m_iState = STATE_STEPPING_OUT;
            }
            break;
        case STATE_STEPPING_OUT: {
            const Tavik_Vector_3 own = movement.GetPosition();
            const int result = movement.MoveInDirection(m_xEmergePosition - own, true);
            // Any result other than still moving also counts as arrival, so a blocked step cannot
            // hold him in this state. Otherwise he has arrived within 0.5 units, 0.25 being the
            // squared distance.
            if (result != KX_AI_MOVE_MOVING || own.SqdDistanceTo(m_xEmergePosition) < 0.25f) {
                movement.StandStill();
                movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
                m_xEmergePosition = Tavik_Vector_3();
                LookAround(&m_xCurrent.m_xInvestigationPosition);
                m_fStateTimer = 5.0f;
                m_iState = STATE_LOOKING_FROM_EMERGE;
            }
            break;
        }
        case STATE_LOOKING_FROM_EMERGE:
            m_fStateTimer -= slice;
            if (m_fStateTimer < 0.0f) {
                ReleaseCoverpoint();
                Run();
            }
            break;
        case STATE_RUNNING_TO_COVER:
            if (ActionFinished(KX_AI_ACTION_GET_TO_POINT)) {
                LookAround(&m_xCurrent.m_xInvestigationPosition);
                m_iState = STATE_LOOKING_IN_COVER;
            }
            break;
        // Both cover states end the investigation once the look is over. Only STATE_LOOKING_AROUND
        // goes on to search the area.
        case STATE_LOOKING_IN_COVER:
        case STATE_CROUCHED_LOOKING:
            if (ActionFinished(KX_AI_ACTION_LOOK_AROUND)) {
                m_bFinished = true;
                m_iState = STATE_FINISHED;
            }
            break;
        case STATE_STOPPED_AT_BODY:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimStopped);
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f) {
                LookAround(nullptr);
                m_iState = STATE_LOOKING_AROUND;
            }
            break;
        case STATE_LOOKING_AROUND: {
            if (!ActionFinished(KX_AI_ACTION_LOOK_AROUND)) {
                break;
            }
            // With two searches planned, he looks, walks, looks, walks, looks and then finishes.
            if (m_cSearchesMade >= m_cSearchesPlanned) {
                m_bFinished = true;
                m_iState = STATE_FINISHED;
                break;
            }
            Tavik_Vector_3 direction{-1.0f + 2.0f * Draw(), 0.0f, -1.0f + 2.0f * Draw()};
            direction.Normalise();
            const float radius = KX_AI_Constants::fAREA_SEARCH_MIN_RADIUS +
                                 (KX_AI_Constants::fAREA_SEARCH_MAX_RADIUS - KX_AI_Constants::fAREA_SEARCH_MIN_RADIUS) *
                                     Draw();
            movement.SetMovementMode(KX_AI_MOVE_WALK);
            Tavik_Vector_3 spot = movement.GetPosition() + direction * radius;
            m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &spot);
            // A spot with no good route makes him look around again where he stands. The attempt
            // still counts below, so a soldier in a cramped place cannot go on trying for ever.
            if (!movement.GetIsRouteGoodQuality(Tavik_Vector_3(), false)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                LookAround(nullptr);
            } else {
                movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, false);
                m_fLookTimer = 0.0f;
                m_iState = STATE_WALKING_TO_SEARCH;
                KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
                // The line about searching together is spoken only before the first search, when
                // the count of investigating members exceeds one and the team's marker is not
                // active.
                if (m_cSearchesMade == 0 && team != nullptr &&
                    !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_SA) &&
                    team->CountMembersInState(KX_AI_STATE_INVESTIGATE, m_xCurrent.m_uThreatGuid, true, false) > 1) {
                    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
                        npc->Speak(kLineSearchTogether);
                    }
                    team->AddSAEntry();
                }
            }
            ++m_cSearchesMade;
            break;
        }
        case STATE_WALKING_TO_SEARCH:
            if (ActionFinished(KX_AI_ACTION_GET_TO_POINT)) {
                movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
                LookAround(nullptr);
                m_iState = STATE_LOOKING_AROUND;
            } else {
                LookAbout();
            }
            break;
        // The end of blind fire, including its lag, leads straight to an attack request from all
        // three blind fire states. The two that use cover release their point first.
        case STATE_RUNNING_TO_COVER_BLINDFIRE:
            if (!blindFired) {
                ReleaseCoverpoint();
                RequestAttack();
            } else if (ActionFinished(KX_AI_ACTION_GET_TO_POINT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_iState = STATE_IN_COVER_BLINDFIRE;
            }
            break;
        case STATE_IN_COVER_BLINDFIRE:
            if (!blindFired) {
                ReleaseCoverpoint();
                RequestAttack();
            }
            break;
        case STATE_CROUCHED_BLINDFIRE:
            movement.RotateToDirection(m_xCurrent.m_xInvestigationPosition - movement.GetPosition(), false);
            if (!blindFired) {
                movement.SetCrouched(false);
                RequestAttack();
            }
            break;
        case STATE_RUNNING_TO_COVER_INJURED:
            if (ActionFinished(KX_AI_ACTION_GET_TO_POINT)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                movement.SetCrouched(true);
                m_fStateTimer = 0.0f;
                m_iState = STATE_RECOVERING;
            }
            break;
        case STATE_RECOVERING:
            // Here the timer counts upwards from the zero set on arrival. After the recharge delay
            // his health is restored in one step.
            m_fStateTimer += slice;
            if (m_fStateTimer > KX_AI_Constants::fINJURED_HEALTH_RECHARGE_DELAY) {
                if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
                    npc->SetHealthToInitialValue();
                }
                // The state is changed before the call because ActionThreatDetails chooses its
                // reaction by m_iState. If it makes no move, he is left in the looking state.
                m_iState = STATE_LOOKING_IN_COVER;
                ActionThreatDetails();
            }
            break;
        default: break;
    }
}
