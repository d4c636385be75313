/*
 * Drives a creature that fights at close quarters through one state machine. Update refreshes the
 * threat, turns its range and movement into a need, lets injury, need or blind fire change the
 * state, sets the facing, runs the state, and last tries a pounce and a bite whatever the state.
 * The states share m_fStateTimer, so a transition sets it for a state that counts time. A
 * coverpoint is claimed in SwitchToMovingToCover and given back by ReleaseCover, which the
 * destructor calls too.
 */
#include "game/ai/goals/KX_AI_Behaviour_Creature_AttackEnemies.h"

#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/core/KX_Msg_Damage.h"

namespace {
// Serves as the vertical axis in the strafing cross products; its sign merely settles which side
// m_bStrafeSide stands for.
const Tavik_Vector_3 kDown(0.0f, -1.0f, 0.0f);
}  // namespace

KX_AI_Behaviour_Creature_AttackEnemies::KX_AI_Behaviour_Creature_AttackEnemies(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES) {
    m_bStrafeSide = Draw() < 0.5f;
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    m_pxGoal = m_pxOwner->GetActiveGoal();
    if (m_pxGoal == nullptr || !TakeThreatDetails(parameter)) {
        m_bFinished = true;
        return;
    }
    m_fStateTimer = 1.0f;
    m_iState = STATE_DECIDING;
}

KX_AI_Behaviour_Creature_AttackEnemies::~KX_AI_Behaviour_Creature_AttackEnemies() {
    // Undoes what Update may have left behind: a sprint or crouch-run mode, facing held on the
    // threat, a walk under way and a claimed coverpoint, which would otherwise stay marked
    // occupied.
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    m_pxOwner->DeleteAllActions();
    ReleaseCover();
}

bool KX_AI_Behaviour_Creature_AttackEnemies::TakeThreatDetails(void* parameter) {
    KX_AI_System* ai = m_pxOwner;
    // A null parameter stops here with the threat fields untouched. The constructor treats false
    // as nothing to attack.
    return parameter != nullptr &&
           KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                               m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter));
}

// Takes the new threat but leaves state, timers and cover alone, so the fight goes on from where
// it is. The result is ignored, and a null parameter changes nothing.
void KX_AI_Behaviour_Creature_AttackEnemies::Restart(void* parameter) { TakeThreatDetails(parameter); }

void KX_AI_Behaviour_Creature_AttackEnemies::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

float KX_AI_Behaviour_Creature_AttackEnemies::Slice() const {
    return m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
}

float KX_AI_Behaviour_Creature_AttackEnemies::Draw() const { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

void KX_AI_Behaviour_Creature_AttackEnemies::ReleaseCover() {
    if (m_iCoverpointIndex != -1) {
        if (KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)) {
            coverpoint->SetOccupied(false);
        }
    }
    m_iCoverpointIndex = -1;
    m_xMoveTarget = Tavik_Vector_3();
    m_bExposed = false;
}

bool KX_AI_Behaviour_Creature_AttackEnemies::SwitchToMovingToCover(int32_t index, bool checkRoute) {
    // The old coverpoint is given up even if the new index leads nowhere, so a caller that gets
    // false must be ready to go on without cover.
    ReleaseCover();
    // Looked up before it is claimed: an index with no coverpoint claims nothing.
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(index);
    if (coverpoint == nullptr) {
        return false;
    }
    m_iCoverpointIndex = index;
    coverpoint->SetOccupied(true);
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
    Tavik_Vector_3 target = coverpoint->GetPosition();
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    // The route can be rated only once the walk exists. A poor one is undone, and m_iState keeps
    // its value so that the caller can choose what comes next.
    if (checkRoute && !movement.GetIsRouteGoodQuality(m_xThreatPosition, true)) {
        m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
        ReleaseCover();
        return false;
    }
    m_iState = STATE_RUNNING_TO_COVER;
    return true;
}

// Looks for cover on the creature's own side of the threat, 5 short of mid range: with a mid range
// of 20, the search starts 15 from the threat on the line towards the creature. The point is moved
// to a valid position before the search. True means the run to cover has already begun.
bool KX_AI_Behaviour_Creature_AttackEnemies::ProbeCover(const Tavik_Vector_3& away) {
    KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    Tavik_Vector_3 probe = m_xThreatPosition + away.Normalised() * (tactics.GetMidRange() - 5.0f);
    m_pxOwner->GetMovementSystem().ResolveToNearestValidPosition(probe);
    const int32_t index =
        tactics.GetNearestCoverFrom(probe, m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
    return index >= 0 && SwitchToMovingToCover(index, true);
}

bool KX_AI_Behaviour_Creature_AttackEnemies::StepToMoveTarget() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    const int result = movement.MoveInDirection(m_xMoveTarget - own, true);
    // A blocked step counts as arrival, so no state waits for ever. It does not stop the movement;
    // callers stand still themselves on true.
    return result != KX_AI_MOVE_MOVING || own.SqdDistanceTo(m_xMoveTarget) < KX_AI_Constants::fCLOSE_ENOUGH_DIST_SQ;
}

// Brings the threat up to date and tells whether it is still worth fighting. False means that it
// is unseen and either gone, dead or out of sight for too long.
bool KX_AI_Behaviour_Creature_AttackEnemies::EnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                           m_fVisibleTime);
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        m_fUnseenTime = 0.0f;
    } else {
        // Exactly 0 marks the threat as seen until now, since the timer is either reset to 0 or
        // added to. A run to cover stops the clock, so losing sight on the way does not count
        // towards giving up.
        const bool wasSeen = m_fUnseenTime == 0.0f;
        if (m_iState != STATE_RUNNING_TO_COVER) {
            m_fUnseenTime += Slice();
        }
        const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
        if (actor == nullptr || actor->GetHealth() <= 0.0f) {
            return false;
        }
        m_bThreatVisible = false;
        // Read from the actor itself, so the position goes on following a threat that is out of
        // sight.
        m_xThreatPosition = actor->GetPosition();
        if (wasSeen) {
            m_xLastSeenPosition = m_xThreatPosition;
        }
    }
    // A threat still close to where it went out of sight is held to kLongUnseenLimit, one that has
    // moved off to kShortUnseenLimit. While it is seen the timer is 0.
    const bool near = m_xThreatPosition.SqdDistanceTo(m_xLastSeenPosition) < kLostNearDistanceSq;
    return near ? m_fUnseenTime <= kLongUnseenLimit : m_fUnseenTime <= kShortUnseenLimit;
}

// Launches the body at the threat once the timer has run out and the threat is near enough. The
// damage is not dealt here: Update does that on contact, using m_fPounceTimer and m_bPounceHit.
void KX_AI_Behaviour_Creature_AttackEnemies::Pounce(const Tavik_Vector_3& away, float aimDistanceSq) {
    if (m_fPounceTimer > 0.0f) {
        m_fPounceTimer -= Slice();
    } else if (aimDistanceSq < kPounceDistanceSq) {
        KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
        if (Tavik_Dynamic_Object* const body = npc != nullptr ? npc->GetDynamicObject() : nullptr) {
            // Towards the threat, tilted upwards (y points down), at 5 to 10.
            Tavik_Vector_3 direction = away * -1.0f;
            // The horizontal part is not normalised first, so the leap is steeper at short range.
            // With the threat 3 away on the level, a draw of 0.5 takes 2 from y, about 34 degrees
            // upwards; at 1 away the same draw gives about 63.
            direction.y -= 1.0f + 2.0f * Draw();
            const float strength = 5.0f + 5.0f * Draw();
            body->SetLinImpulse(body->GetLinImpulse() + direction.Normalised() * strength);
        }
        m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimPounce);
        // Cleared for each new pounce, so that each can hurt the threat once.
        m_bPounceHit = false;
        m_fPounceTimer += kPounceInterval;
    }
}

void KX_AI_Behaviour_Creature_AttackEnemies::Bite(bool inBiteRange) {
    // The pause runs down even out of range, so a creature that closes in late can bite at once.
    if (m_fMeleePauseTimer > 0.0f) {
        m_fMeleePauseTimer -= Slice();
        return;
    }
    if (!inBiteRange) {
        return;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    KX_Msg_Damage bite;
    // The blow points along the creature's own orientation, not along the line to the threat.
    bite.m_xDirection = movement.GetOrientation().GetColumn(2);
    bite.m_uFlags = 0;
    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    bite.m_fTotalDamage = npc != nullptr && npc->GetCharType() == kSmallBiterCharType ? kSmallBiteDamage : kBiteDamage;
    bite.m_uAttackerGuid = m_pxOwner->GetGuid();
    bite.m_uWeapon = kCreatureWeapon;
    bite.m_iBoneId = 2;
    bite.m_uPassedWord = 0;
    bite.m_xPosition = movement.GetPosition();
    if (Tavik_Message* const message =
            Tavik_Network::CreateMessage(KX_Msg_Damage::kMessageID, KX_Msg_Damage::kDataSize, 0, nullptr)) {
        if (Tavik_MessageData::Write(bite, *message)) {
            // Addressed by guid and sent over the network, so this needs no pointer to the threat,
            // unlike the pounce damage in Update.
            message->m_uDestination = m_uThreatGuid;
            message->m_uSource = m_pxOwner->GetGuid();
            message->m_uFlags |= Tavik_Message::kFlagReliable;
            Tavik_Network::Send(message, true, true);
        } else {
            // A message that could not be written is not sent, so it has to be destroyed here.
            Tavik_Network::DestroyMessage(message);
        }
    }
    // The pause runs whether or not a message could be had.
    m_fMeleePauseTimer += m_pxOwner->GetTacticalSystem().GetMeleePauseTime();
}

void KX_AI_Behaviour_Creature_AttackEnemies::Update() {
    if (m_bFinished) {
        return;
    }
    KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    // An injured creature carries on even when the threat is lost, so that it can still reach
    // cover and heal. EnemyData comes first in the test because it must run on each update.
    if (!EnemyData() && !tactics.GetIsInjured()) {
        m_bFinished = true;
        m_iState = STATE_FINISHED;
        return;
    }

    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    KX_ServerEntity_Actor* const threat = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    const Tavik_Vector_3 aimPoint = threat != nullptr ? threat->GetPosition() : m_xThreatPosition;
    const Tavik_Vector_3 own = movement.GetPosition();
    // Two distances are kept: this one, to the known threat position, picks the range band, while
    // the one to the actor's real position decides melee, pounce and bite.
    const float distanceSq = own.SqdDistanceTo(m_xThreatPosition);
    const float aimDistanceSq = own.SqdDistanceTo(aimPoint);
    const Tavik_Vector_3 away = own - m_xThreatPosition;
    bool approaching = false;
    bool retreating = false;
    if (threat != nullptr) {
        const Tavik_Vector_3 velocity = threat->GetVelocity();
        if (velocity.LengthSquared() > kMovingSpeedSq) {
            // The sign tells the direction. With the creature 10 away along x and the threat
            // moving at 2 towards it, the dot is 20 and the threat is approaching; moving straight
            // away gives -20. Pure sideways movement gives 0 and counts as neither.
            const float dot = velocity.Dot(away);
            approaching = dot > 0.0f;
            retreating = dot < 0.0f;
        }
    }
    const KX_AI_ThreatRange range = tactics.GetThreatRange(distanceSq);
    const float slice = Slice();

    // An unseen threat leaves this at NEED_HOLD, which lets the current state run its course. Low
    // range bands are near and high ones far: band 1 matters only for a threat coming closer, band
    // 4 only for one drawing off.
    Need need = NEED_HOLD;
    if (m_bThreatVisible) {
        if (range == 0) {
            need = aimDistanceSq < tactics.GetMaxMeleeRangeSq() ? NEED_MELEE : NEED_BACK_OFF;
        } else if (range == 1 && approaching) {
            need = NEED_BACK_OFF;
        } else if (range == 5 || (range == 4 && retreating)) {
            need = NEED_ADVANCE;
        } else if (range == 2 || range == 3) {
            KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
            if (team != nullptr && team->GetOOTWEntry(m_pxOwner->GetGuid()) != nullptr) {
                // The entry is used up as it is read, so one entry gives one strafe of 1 s. A
                // strafe already under way is given a fresh second.
                team->RemoveOOTWEntry(m_pxOwner->GetGuid());
                if (m_iState != STATE_STRAFING) {
                    ReleaseCover();
                    m_iState = STATE_STRAFING;
                }
                m_fStateTimer = 1.0f;
            }
        }
    }

    bool healing = m_iState == STATE_INJURED_TO_COVER || m_iState == STATE_INJURED_HEALING;
    if (!healing && tactics.GetIsInjured()) {
        // A coverpoint already held is preferred, then one that covers from the threat, then
        // whatever is nearest. If none is found the creature fights on and searches again at the
        // next update.
        KX_AI_Coverpoint* target = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
        if (target == nullptr) {
            int32_t index = tactics.GetNearestCoverFrom(m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
            if (KX_AI_Location_System::GetCoverpointByIndex(index) == nullptr) {
                index = tactics.GetNearestCover(KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
            }
            target = KX_AI_Location_System::GetCoverpointByIndex(index);
        }
        if (target != nullptr) {
            Tavik_Vector_3 position = target->GetPosition();
            m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &position);
            m_bExposed = false;
            m_iState = STATE_INJURED_TO_COVER;
            healing = true;
        }
    }

    // Asked once, so that the overrides and the states below act on the same answer.
    const bool blindFired = m_pxOwner->GetKnowledgeSystem().BeingBlindfiredAt(m_uThreatGuid);
    // Healing takes precedence: neither need nor blind fire can pull the creature out of it. Each
    // need acts only on entering its state; otherwise the walk would be deleted or created anew at
    // each update.
    if (!healing) {
        if (need == NEED_MELEE && m_iState != STATE_MELEE) {
            ReleaseCover();
            m_fStateTimer = 0.0f;
            m_iState = STATE_MELEE;
            m_pxOwner->DeleteAction(KX_AI_SLOT_0);
        } else if (need == NEED_BACK_OFF && m_iState != STATE_BACKING_AWAY) {
            ReleaseCover();
            m_iState = STATE_BACKING_AWAY;
            m_pxOwner->DeleteAction(KX_AI_SLOT_0);
            movement.SetMovementMode(KX_AI_MOVE_SPRINT);
        } else if (need == NEED_ADVANCE && m_iState != STATE_ADVANCING && tactics.GetIsInsideCombatZone(own)) {
            ReleaseCover();
            m_fRetargetTimer = 1.0f;
            m_iState = STATE_ADVANCING;
            Tavik_Vector_3 target = m_xThreatPosition;
            m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
            movement.SetMovementMode(KX_AI_MOVE_SPRINT);
        }
        // States in or on the way to cover, crouched in the open and in melee are left out, so
        // blind fire does not restart the search for cover at each update or break off a melee.
        const bool exposedState = m_iState == STATE_FINISHED || m_iState == STATE_DECIDING ||
                                  m_iState == STATE_BACKING_AWAY || m_iState == STATE_ADVANCING ||
                                  m_iState == STATE_STRAFING || m_iState == STATE_RUSHING ||
                                  m_iState == STATE_BACKING_OFF;
        if (blindFired && exposedState) {
            const int32_t index =
                tactics.GetNearestCoverFrom(m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
            // Crouching on the spot is the fallback when there is no cover, or none with a good
            // route.
            if (index < 0 || !SwitchToMovingToCover(index, true)) {
                m_pxOwner->DeleteAction(KX_AI_SLOT_0);
                movement.SetCrouched(true);
                movement.StandStill();
                m_iState = STATE_CROUCHED_IN_OPEN;
            }
        }
    }

    // In these states the creature may move sideways or backwards, so facing is cut loose from
    // travel and turned to the threat by hand. This follows the overrides, so the facing suits the
    // state they chose; a change made in the switch below shows at the next update.
    switch (m_iState) {
        case STATE_DECIDING: case STATE_BACKING_AWAY: case STATE_CROUCHED_IN_OPEN: case STATE_IN_COVER:
        case STATE_STEPPING_OUT: case STATE_EXPOSED: case STATE_STRAFING: case STATE_RUSHING:
        case STATE_BACKING_OFF: case STATE_INJURED_HEALING:
            movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, false);
            movement.RotateToPosition(aimPoint, false);
            break;
        default: movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true); break;
    }

    switch (m_iState) {
        case STATE_FINISHED: m_bFinished = true; break;
        case STATE_DECIDING:
            m_fStateTimer -= slice;
            // Cover is tried only once the timer has run out, and a success has already changed
            // the state. Otherwise chance decides: half the draws strafe for 0.5 s, a quarter rush
            // in and a quarter back off, for 1 s each.
            if (m_fStateTimer <= 0.0f && !ProbeCover(away)) {
                const float draw = Draw();
                if (draw < 0.5f) {
                    m_iState = STATE_STRAFING;
                    m_fStateTimer = 0.5f;
                } else if (draw < 0.75f) {
                    m_iState = STATE_RUSHING;
                    m_fStateTimer = 1.0f;
                } else {
                    m_iState = STATE_BACKING_OFF;
                    m_fStateTimer = 1.0f;
                }
            }
            break;
        case STATE_RUNNING_TO_COVER: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_bExposed = false;
                m_fStateTimer = 2.0f;
                m_iState = STATE_IN_COVER;
            }
            break;
        }
        // Nothing to do here, since Pounce and Bite run after the switch. Another need, a strafe
        // or an injury leads out of this state.
        case STATE_MELEE: break;
        case STATE_BACKING_AWAY:
            // Backs off until band 2 or beyond, then waits 1 s before deciding.
            if (range == 0 || range == 1) {
                movement.MoveInDirection(away, true);
            } else {
                movement.StandStill();
                m_fStateTimer = 1.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_ADVANCING: {
            m_fRetargetTimer -= slice;
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            // While the threat is visible the walk is aimed afresh once a second. That comes
            // before the tests for stopping, which then wait for the next update.
            if (m_bThreatVisible && m_fRetargetTimer <= 0.0f) {
                m_fRetargetTimer = 1.0f;
                Tavik_Vector_3 target = m_xThreatPosition;
                m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
            } else if (finished || range == 2 || !tactics.GetIsInsideCombatZone(own)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_fStateTimer = 0.2f;
                m_iState = STATE_DECIDING;
            }
            break;
        }
        case STATE_CROUCHED_IN_OPEN:
            if (!blindFired) {
                // With the timer at 0, the decision falls at the next update without a further
                // wait.
                m_fStateTimer = 0.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        case STATE_IN_COVER: {
            m_fStateTimer -= slice;
            // Blind fire keeps the creature down even after its 2 s in cover are over.
            if (m_fStateTimer > 0.0f || blindFired) {
                break;
            }
            KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
            if (coverpoint == nullptr) {
                ReleaseCover();
                m_fStateTimer = 1.0f;
                m_iState = STATE_DECIDING;
            } else if (coverpoint->ShouldEmerge()) {
                m_xMoveTarget = coverpoint->GetBestEmergePointPosition(m_xThreatPosition);
                m_iState = STATE_STEPPING_OUT;
            } else {
                // Standing up in place leaves m_bExposed false. That later tells
                // STATE_DECIDING_AFTER_EXPOSURE to crouch again rather than walk back.
                movement.SetCrouched(false);
                m_fStateTimer = 5.0f;
                m_iState = STATE_EXPOSED;
            }
            break;
        }
        case STATE_STEPPING_OUT:
            // Blind fire turns the creature round halfway. Its coverpoint is still claimed, so the
            // way back needs no new search.
            if (blindFired) {
                KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
                if (coverpoint == nullptr) {
                    ReleaseCover();
                    m_fStateTimer = 1.0f;
                    m_iState = STATE_DECIDING;
                } else {
                    movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
                    m_xMoveTarget = coverpoint->GetPosition();
                    m_iState = STATE_RETURNING_TO_COVER;
                }
            } else if (StepToMoveTarget()) {
                movement.StandStill();
                m_bExposed = true;
                m_fStateTimer = 5.0f;
                m_iState = STATE_EXPOSED;
            }
            break;
        case STATE_RETURNING_TO_COVER:
            if (StepToMoveTarget()) {
                movement.StandStill();
                m_bExposed = false;
                m_fStateTimer = 2.0f;
                m_iState = STATE_IN_COVER;
            }
            break;
        case STATE_EXPOSED:
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f) {
                m_iState = STATE_DECIDING_AFTER_EXPOSURE;
            }
            break;
        case STATE_DECIDING_AFTER_EXPOSURE: {
            KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
            if (coverpoint == nullptr) {
                ReleaseCover();
                m_fStateTimer = 1.0f;
                m_iState = STATE_DECIDING;
            } else if (!coverpoint->ProvidesCoverFrom(m_xThreatPosition)) {
                m_bExposed = false;
                if (!ProbeCover(away)) {
                    // Needed here because ProbeCover can fail without finding a coverpoint, and
                    // then the old one is still claimed.
                    ReleaseCover();
                    m_fStateTimer = 1.0f;
                    m_iState = STATE_DECIDING;
                }
            } else if (m_bExposed) {
                m_bExposed = false;
                movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
                m_xMoveTarget = coverpoint->GetPosition();
                m_iState = STATE_RETURNING_TO_COVER;
            } else {
                movement.SetCrouched(true);
                m_bExposed = false;
                m_fStateTimer = 2.0f;
                m_iState = STATE_IN_COVER;
            }
            break;
        }
        case STATE_STRAFING:
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f) {
                movement.StandStill();
                // Changing sides at the end makes the next strafe go the other way.
                m_bStrafeSide = !m_bStrafeSide;
                m_fStateTimer = 2.0f;
                m_iState = STATE_DECIDING;
            } else {
                const Tavik_Vector_3 towards = m_xThreatPosition - own;
                // The two products are opposite and both at right angles to the line to the
                // threat: for a threat at (10, 0, 0) from the creature they give (0, 0, -10) and
                // (0, 0, 10).
                movement.MoveInDirection(m_bStrafeSide ? towards.Cross(kDown) : kDown.Cross(towards), true);
            }
            break;
        case STATE_RUSHING:
            m_fStateTimer -= slice;
            // Ends early at band 1, so that the rush does not carry on into the threat;
            // STATE_BACKING_OFF ends at band 4 in the same way, before it gets too far off.
            if (m_fStateTimer <= 0.0f || range == 1) {
                movement.StandStill();
                m_fStateTimer = 2.0f;
                m_iState = STATE_DECIDING;
            } else {
                movement.MoveInDirection(m_xThreatPosition - own, true);
            }
            break;
        case STATE_BACKING_OFF:
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f || range == 4) {
                movement.StandStill();
                m_fStateTimer = 2.0f;
                m_iState = STATE_DECIDING;
            } else {
                movement.MoveInDirection(away, true);
            }
            break;
        case STATE_INJURED_TO_COVER: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                movement.SetCrouched(true);
                // From here the shared timer counts up from 0 towards the recharge delay, where
                // the other states count it down.
                m_fStateTimer = 0.0f;
                m_iState = STATE_INJURED_HEALING;
            }
            break;
        }
        case STATE_INJURED_HEALING:
            m_fStateTimer += slice;
            if (m_fStateTimer > KX_AI_Constants::fINJURED_HEALTH_RECHARGE_DELAY) {
                if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
                    npc->SetHealthToInitialValue();
                }
                m_fStateTimer = 0.0f;
                m_iState = STATE_DECIDING;
            }
            break;
        default: break;
    }

    Pounce(away, aimDistanceSq);
    // Pounce has just restarted the timer if it leapt, and the timer counts down, so contact
    // counts only in the early part of a pounce, while more than kPounceHitWindowEnd is left.
    // m_bPounceHit limits it to one hit.
    if (m_fPounceTimer > kPounceHitWindowEnd && aimDistanceSq < kPounceHitDistanceSq && !m_bPounceHit &&
        threat != nullptr) {
        KX_Msg_Damage damage;
        damage.m_xDirection = m_xThreatPosition - own;
        damage.m_uFlags = 0;
        damage.m_fTotalDamage = kPounceDamage;
        damage.m_uAttackerGuid = m_pxOwner->GetGuid();
        damage.m_uWeapon = kCreatureWeapon;
        damage.m_iBoneId = 2;
        damage.m_uPassedWord = 0;
        threat->TakeDamageByMessage(&damage);
        m_bPounceHit = true;
    }
    // A threat that is moving closer or away is not bitten; it has to be nearly still or moving
    // straight across.
    Bite(aimDistanceSq < kBiteDistanceSq && !approaching && !retreating);
}
