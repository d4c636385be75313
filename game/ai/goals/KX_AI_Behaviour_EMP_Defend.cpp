/*
 * Fights a threat with a slow pulse that disables a player's chips and with a zap at close range.
 * The constructor and Restart read the threat from the switch message and call Engage, which picks
 * a rush, a walk to cover or an immediate discharge. After that Update refreshes the threat, lets
 * a close visible one break into most states, sets the facing and runs the current state's step.
 * The states share one cover claim, one action slot and one timer, so a change of state must leave
 * these as the next state expects them.
 */
#include "game/ai/goals/KX_AI_Behaviour_EMP_Defend.h"

#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Random.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Action_GetAwayFromPoint.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/player/KX_ServerActor_Player.h"

KX_AI_Behaviour_EMP_Defend::KX_AI_Behaviour_EMP_Defend(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_EMP_DEFEND) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_System* ai = m_pxOwner;
    if (m_pxGoal == nullptr || parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                             m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    Engage();
}

// Puts back the movement mode and the facing flag that the states changed. The coverpoint must be
// released too, since its occupied mark lives outside this object and would outlast it.
KX_AI_Behaviour_EMP_Defend::~KX_AI_Behaviour_EMP_Defend() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    ReleaseCoverpoint();
    m_pxOwner->DeleteAllActions();
}

// A message without usable threat details returns before anything is torn down, so the current
// action and cover claim carry on. Otherwise the old claim goes first, because Engage may claim
// another coverpoint. A running cooldown is kept.
void KX_AI_Behaviour_EMP_Defend::Restart(void* parameter) {
    KX_AI_System* ai = m_pxOwner;
    if (parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                             m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        return;
    }
    m_pxOwner->DeleteAction(KX_AI_SLOT_0);
    ReleaseCoverpoint();
    Engage();
}

// The else matters: with a = 4 and b = 7 a threat of 4 becomes 7, and a separate second test would
// turn it straight back to 4.
void KX_AI_Behaviour_EMP_Defend::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

float KX_AI_Behaviour_EMP_Defend::Slice() const { return m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }

// Works with nothing claimed, as -1 skips the lookup. Resetting the index keeps a second call from
// clearing the occupied mark after someone else has claimed the point.
void KX_AI_Behaviour_EMP_Defend::ReleaseCoverpoint() {
    if (m_iCoverpointIndex != -1) {
        if (KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)) {
            coverpoint->SetOccupied(false);
        }
    }
    m_iCoverpointIndex = -1;
    m_xMoveTarget = Tavik_Vector_3();
}

// Does not test the cooldown: Engage may discharge at once, while the cover and open states wait
// for it themselves. The timer counts up from 0 here, but down while zapping.
void KX_AI_Behaviour_EMP_Defend::StartDischarge() {
    m_fStateTimer = 0.0f;
    m_iState = STATE_DISCHARGING;
    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
        npc->Speak(kSpeechEngage);
    }
    KX_Connection::Log(2, u"NPC %u charges its pulse", m_pxOwner->GetGuid());
}

// The retarget timer spaces out new routes to a moving target, the state timer limits the whole
// rush. A caller with a coverpoint releases it first, or it would stay occupied during the rush.
void KX_AI_Behaviour_EMP_Defend::Rush(const Tavik_Vector_3& target) {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    Tavik_Vector_3 point = target;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
    m_fRetargetTimer = kRetargetInterval;
    m_fStateTimer = 0.0f;
    m_iState = STATE_RUSHING;
    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
        npc->Speak(kSpeechEngage);
    }
}

void KX_AI_Behaviour_EMP_Defend::BackOff(const Tavik_Vector_3& target) {
    KX_AI_PointAndRange away;
    away.m_xThreatPosition = target;
    away.m_fRange = kBackOffRange;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_AWAY_FROM_POINT, KX_AI_SLOT_0, &away);
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
    m_iState = STATE_BACKING_OFF;
}

bool KX_AI_Behaviour_EMP_Defend::SeekCover() {
    const int32_t index = m_pxOwner->GetTacticalSystem().GetNearestCoverFrom(
        m_xThreatPosition, KX_AI_Constants::fCOVER_SEARCH_DISTANCE, true, true);
    KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(index);
    if (coverpoint == nullptr) {
        return false;
    }
    // The index is overwritten without freeing an earlier claim, so callers must come with none:
    // it starts at -1, and Restart and EndDischarge release first.
    coverpoint->SetOccupied(true);
    m_iCoverpointIndex = index;
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN : KX_AI_MOVE_RUN);
    Tavik_Vector_3 target = coverpoint->GetPosition();
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    // The route can be judged only once the action has asked for it, so a bad one means undoing
    // both the action and the claim.
    if (!movement.GetIsRouteGoodQuality(m_xThreatPosition, true)) {
        m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
        ReleaseCoverpoint();
        return false;
    }
    return true;
}

void KX_AI_Behaviour_EMP_Defend::Engage() {
    // The last known position decides, seen or not: at 14 m (196 < 225) it rushes, at 16 m (256)
    // it looks for cover.
    if (m_pxOwner->GetMovementSystem().GetPosition().SqdDistanceTo(m_xThreatPosition) < kRushDistanceSq) {
        Rush(m_xThreatPosition);
        return;
    }
    if (SeekCover()) {
        m_iState = STATE_GOING_TO_COVER;
        return;
    }
    // No usable cover: discharge where it stands.
    StartDischarge();
}

void KX_AI_Behaviour_EMP_Defend::EndDischarge() {
    // Gives 8.5 plus up to 4.5; a draw of 0.5 makes 10.75. Update counts it down in every state,
    // so the walk back to cover is part of the wait.
    m_fCooldown = kCooldownBase + kCooldownSpread * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    KX_AI_Coverpoint* const coverpoint = m_iCoverpointIndex != -1
                                             ? KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex)
                                             : nullptr;
    // The threat may have moved during the discharge, so the old cover is kept only if it still
    // shields from it. A soldier who never left the cover also passes through the step back, which
    // ends once he is close enough.
    if (coverpoint != nullptr && coverpoint->ProvidesCoverFrom(m_xThreatPosition)) {
        m_pxOwner->GetMovementSystem().SetMovementMode(coverpoint->IsLowCover() ? KX_AI_MOVE_CROUCH_RUN
                                                                                 : KX_AI_MOVE_RUN);
        m_xMoveTarget = coverpoint->GetPosition();
        m_iState = STATE_STEPPING_BACK;
        return;
    }
    // The old claim must be gone before SeekCover sets a new index. Without new cover he waits in
    // the open and searches again after his next discharge.
    ReleaseCoverpoint();
    m_iState = SeekCover() ? STATE_GOING_TO_COVER : STATE_IN_THE_OPEN;
}

bool KX_AI_Behaviour_EMP_Defend::StepToMoveTarget() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    const int result = movement.MoveInDirection(m_xMoveTarget - own, true);
    // Any result other than moving counts as arrival; otherwise a soldier stopped short of the
    // point would stay in the stepping state.
    if (result != KX_AI_MOVE_MOVING || own.SqdDistanceTo(m_xMoveTarget) < KX_AI_Constants::fCLOSE_ENOUGH_DIST_SQ) {
        movement.StandStill();
        return true;
    }
    return false;
}

// A null victim skips only the damage; the chip effect and the client message go by the guid.
void KX_AI_Behaviour_EMP_Defend::Zap(KX_ServerEntity_Actor* victim) {
    const uint32_t own = m_pxOwner->GetGuid();
    if (victim != nullptr) {
        KX_Msg_Damage damage;
        const Tavik_Vector_3 offset = m_xThreatPosition - m_pxOwner->GetMovementSystem().GetPosition();
        const float length = offset.Length();
        // Makes a unit vector, (3, 0, 4) giving (0.6, 0, 0.8). When both positions coincide the
        // zero offset is passed on, which avoids a division by zero.
        damage.m_xDirection = length > 0.0f ? offset * (1.0f / length) : offset;
        damage.m_uFlags = 0;
        damage.m_fTotalDamage = kZapDamage;
        damage.m_uAttackerGuid = own;
        damage.m_uWeapon = 0;
        damage.m_iBoneId = 3;
        damage.m_uPassedWord = 0;
        victim->TakeDamageByMessage(&damage);
    }
    if (KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(m_uThreatGuid)) {
        player->FryChip(0);
    }
    KX_Connection::Log(2, u"NPC %u zaps %u", own, m_uThreatGuid);
    KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    if (npc == nullptr) {
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(kMessageZap, 4, npc->GetClassification(), nullptr);
    if (message == nullptr) {
        return;
    }
    Tavik_DataWriter writer(message->m_pData, message->m_uSize);
    writer.WriteU32(m_uThreatGuid);
    npc->Send(message, Tavik_Network::ROUTE_CLIENT_ENTITY);
}

void KX_AI_Behaviour_EMP_Defend::UpdateEnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                           m_fVisibleTime);
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        return;
    }
    // Keeps track of a live threat it no longer sees.
    if (const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid); actor != nullptr && actor->GetHealth() > 0.0f) {
        // Unseen, yet followed by its real position. This bars rushing and zapping, which need
        // sight, but not the pulse, which does not ask for it.
        m_bThreatVisible = false;
        m_xThreatPosition = actor->GetPosition();
        return;
    }
    if (m_pxGoal != nullptr) {
        KX_AI_TM_StateRequest request;
        request.m_uSenderGuid = m_pxOwner->GetGuid();
        request.m_eState = KX_AI_STATE_SUSPICIOUS;
        request.m_uTargetGuid = m_uThreatGuid;
        request.m_xPosition = m_xThreatPosition;
        request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
        m_pxGoal->RequestStateChange(request);
    }
    m_bFinished = true;
}

void KX_AI_Behaviour_EMP_Defend::Update() {
    if (m_bFinished) {
        return;
    }
    // The update goes on in this frame even when the behaviour has just given up.
    UpdateEnemyData();
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    KX_ServerEntity_Actor* const threat = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    const Tavik_Vector_3 target = threat != nullptr ? threat->GetPosition() : m_xThreatPosition;
    const Tavik_Vector_3 own = movement.GetPosition();
    const float distanceSq = own.SqdDistanceTo(target);
    const Tavik_Vector_3 threatDirection = m_xThreatPosition - own;

    // Breaks into the cover, open and backing-off states, but lets a discharge run to its end. The
    // claim is dropped because the rush does not come back to that cover.
    if (distanceSq < kRushDistanceSq && m_iState != STATE_DISCHARGING && m_iState != STATE_RUSHING &&
        m_iState != STATE_ZAPPING && m_bThreatVisible) {
        ReleaseCoverpoint();
        Rush(target);
    }

    // On these walks he looks where he goes; in the other states, the rush included, he turns to
    // the threat. This is worked out before the switch, so a state entered there gets its facing
    // in the next update.
    const bool faceTravel = m_iState == STATE_GOING_TO_COVER || m_iState == STATE_STEPPING_OUT ||
                            m_iState == STATE_STEPPING_BACK || m_iState == STATE_BACKING_OFF;
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, faceTravel);
    if (!faceTravel) {
        movement.RotateToDirection(threatDirection, false);
    }

    const float slice = Slice();
    if (m_fCooldown > 0.0f) {
        m_fCooldown -= slice;
    }

    switch (m_iState) {
        case STATE_GOING_TO_COVER: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_iState = STATE_IN_COVER;
            }
            break;
        }
        case STATE_IN_COVER: {
            // The cooldown starts at 0, so the first arrival in cover does not wait here.
            if (m_fCooldown > 0.0f) {
                break;
            }
            KX_AI_Coverpoint* const coverpoint = KX_AI_Location_System::GetCoverpointByIndex(m_iCoverpointIndex);
            if (coverpoint == nullptr) {
                m_iCoverpointIndex = -1;
                m_iState = STATE_IN_THE_OPEN;
            } else if (coverpoint->ShouldEmerge()) {
                m_xMoveTarget = coverpoint->GetBestEmergePointPosition(target);
                m_iState = STATE_STEPPING_OUT;
            } else {
                StartDischarge();
            }
            break;
        }
        case STATE_STEPPING_OUT:
            if (StepToMoveTarget()) {
                StartDischarge();
            }
            break;
        case STATE_STEPPING_BACK:
            if (StepToMoveTarget()) {
                m_iState = STATE_IN_COVER;
            }
            break;
        case STATE_DISCHARGING: {
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimDischarge);
            const float before = m_fStateTimer;
            m_fStateTimer += slice;
            // Compares the timer before and after the slice because it seldom lands on 6.75
            // itself: a step from 6.74 to 6.77 crosses it. Neither distance nor sight is tested.
            // Against a threat that is no live player nothing happens, but the discharge still
            // lasts until 9.9.
            if (before <= kChipTime && m_fStateTimer >= kChipTime) {
                if (KX_ServerActor_Player* const player = KX_ServerActor_Player::FindLive(m_uThreatGuid)) {
                    player->FryChip(0);
                    KX_Connection::Log(2, u"NPC %u discharges its pulse: the chips of player %u are disabled",
                                       m_pxOwner->GetGuid(), m_uThreatGuid);
                    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
                        Tavik_Message* const flash =
                            Tavik_Network::CreateMessage(kMessageFlash, 0, npc->GetClassification(), nullptr);
                        if (flash != nullptr) {
                            npc->Send(flash, Tavik_Network::ROUTE_CLIENT);
                        }
                    }
                }
            }
            if (m_fStateTimer >= kDischargeTime) {
                EndDischarge();
            }
            break;
        }
        case STATE_IN_THE_OPEN:
            if (m_fCooldown <= 0.0f) {
                StartDischarge();
            }
            break;
        case STATE_RUSHING: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            m_fRetargetTimer -= slice;
            m_fStateTimer += slice;
            // The end of the route counts as close at any distance. Close and seen leads to
            // zapping; close but unseen, or a rush of more than 5, leads to backing off.
            const bool close = finished || distanceSq < kZapDistanceSq;
            if (close && m_bThreatVisible) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                // Starting from 0 makes the first zapping update request the animation at once.
                m_fStateTimer = 0.0f;
                m_iState = STATE_ZAPPING;
            } else if (m_fStateTimer > kRushLimit || close) {
                BackOff(target);
            } else if (m_fRetargetTimer <= 0.0f) {
                Tavik_Vector_3 point = target;
                m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &point);
                m_fRetargetTimer = kRetargetInterval;
            }
            break;
        }
        case STATE_ZAPPING: {
            // Closing to 7.5 m starts the zapping, but only a distance over 12.5 m ends it, so a
            // threat drifting out to 9 m does not. Testing this before the countdown means a hit
            // needs the threat visible and in range in the same update.
            if (distanceSq > kZapEscapeDistanceSq || !m_bThreatVisible) {
                BackOff(target);
                break;
            }
            const float before = m_fStateTimer;
            m_fStateTimer -= slice;
            if (m_fStateTimer <= 0.0f) {
                m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimZap);
                // The count restarts at 5 with the animation and the hit comes as it passes 4.5,
                // about 0.5 later, for instance on a step from 4.52 to 4.49.
                m_fStateTimer = kZapInterval;
            } else if (before > kZapHitTime && m_fStateTimer < kZapHitTime) {
                Zap(threat);
            }
            break;
        }
        case STATE_BACKING_OFF: {
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_AWAY_FROM_POINT, KX_AI_SLOT_0);
            // Ends beyond 20 m (400 squared), which can come before the action, given a range of
            // 25, reports that it is finished.
            if (finished || distanceSq > kBackOffEndDistanceSq) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_AWAY_FROM_POINT, KX_AI_SLOT_0);
                m_iState = STATE_IN_THE_OPEN;
            }
            break;
        }
        default:
            ReleaseCoverpoint();
            m_iState = STATE_IN_THE_OPEN;
            break;
    }
}
