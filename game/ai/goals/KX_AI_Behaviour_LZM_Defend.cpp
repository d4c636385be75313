/*
 * Drives a stationary fighter that alternates bursts and pauses until its threat comes close
 * enough to set off a countdown to its own explosion. Each Update refreshes the threat, turns
 * towards it if visible, checks the range and then advances the state. UpdateEnemyData can end the
 * behaviour by asking the goal for the suspicious state, and Suicide ends it by death. One timer
 * serves both phases, falling during pauses and rising during the countdown, so a change of state
 * has to set it to suit the new direction.
 */
#include "game/ai/goals/KX_AI_Behaviour_LZM_Defend.h"

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_LongTermGoal.h"
#include "game/core/KX_Connection.h"
#include "game/core/KX_Damage_System.h"
#include "game/core/KX_Msg_Damage.h"
#include "game/fx/KX_SpecialFX_System.h"

const KX_DamageBlock KX_AI_Behaviour_LZM_Defend::s_xSuicideExplosionDamage(5.0f, 150.0f, 0.0f, 0.0f, 0.0f);

namespace {
float Draw() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }
// Uses the second lowest bit of one generator step: 6 (binary 110) gives -1, 5 (binary 101) gives
// 1.
float Sign() { return (Tavik_Random::s_xSharedGenerator.Step() >> 1) & 1u ? -1.0f : 1.0f; }
}  // namespace

KX_AI_Behaviour_LZM_Defend::KX_AI_Behaviour_LZM_Defend(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_LZM_DEFEND) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_System* ai = m_pxOwner;
    // The tests run left to right, so the message is read only when both the goal and the
    // parameter exist. A failure marks the behaviour finished, which is why later code can use the
    // goal pointer without a check.
    if (m_pxGoal == nullptr || parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                             m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    m_pxOwner->GetMovementSystem().SetCrouched(true);
    // Zero means no opening pause: the first update with time elapsed and the threat visible can
    // fire.
    m_fTimer = 0.0f;
    m_iState = STATE_WAITING;
}

KX_AI_Behaviour_LZM_Defend::~KX_AI_Behaviour_LZM_Defend() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    // A burst may still be running when the behaviour goes away, so the weapon commands are
    // aborted along with the actions.
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_LZM_Defend::Restart(void* parameter) {
    KX_AI_System* ai = m_pxOwner;
    // Without a usable message the current state and timer carry on as they were.
    if (parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                             m_fVisibleTime, static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        return;
    }
    m_fTimer = 0.0f;
    m_iState = STATE_WAITING;
}

// Exchanges the two guids wherever one is held. The else matters: holding 7 with the pair 7 and 9
// must end at 9, while a second independent test would turn it straight back to 7.
void KX_AI_Behaviour_LZM_Defend::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

void KX_AI_Behaviour_LZM_Defend::UpdateEnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                           m_fVisibleTime);
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    // Only knowledge gained by sight resets the clock; any other origin counts as unseen time.
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        m_fUnseenTime = 0.0f;
        return;
    }
    // Must be read before the slice is added, since an unseen time of exactly zero is what marks
    // the first update after losing sight.
    const bool justLost = m_fUnseenTime == 0.0f;
    m_fUnseenTime += m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    // A threat that no longer exists or has no health left is given up at once, with no waiting.
    bool givenUp = actor == nullptr || actor->GetHealth() <= 0.0f;
    if (!givenUp) {
        // It keeps following where the threat truly is while it is hidden.
        m_bThreatVisible = false;
        m_xThreatPosition = actor->GetPosition();
        if (justLost) {
            // Fixed once per loss, so the distance below measures how far the threat has moved
            // since it vanished.
            m_xPositionWhenLost = m_xThreatPosition;
        }
        // The limit is a squared distance, about 3.2 m. A threat 3 m away (9) is waited for up to
        // 20 s, one 4 m away (16) only 1 s. The choice is made anew each update, so after 5 s
        // hidden a move from 3 m to 4 m ends the wait immediately.
        const bool near = m_xThreatPosition.SqdDistanceTo(m_xPositionWhenLost) < kNearLostDistanceSq;
        givenUp = m_fUnseenTime > (near ? kNearLostPatience : kMovedPatience);
    }
    // The countdown is never abandoned.
    if (!givenUp || m_pxOwner->GetTacticalSystem().GetIsInjured() || m_iState == STATE_COUNTDOWN) {
        // The unseen time keeps growing while an injury holds the request back, so the request can
        // go out on the first update after recovery if the threat is still hidden.
        return;
    }
    KX_AI_TM_StateRequest request;
    request.m_uSenderGuid = m_pxOwner->GetGuid();
    request.m_eState = KX_AI_STATE_SUSPICIOUS;
    request.m_uTargetGuid = m_uThreatGuid;
    request.m_xPosition = m_xThreatPosition;
    request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
    m_pxGoal->RequestStateChange(request);
    m_bFinished = true;
}

void KX_AI_Behaviour_LZM_Defend::Suicide() {
    const Tavik_Vector_3 position = m_pxOwner->GetMovementSystem().GetPosition();
    const uint32_t own = m_pxOwner->GetGuid();
    KX_Connection::Log(2, u"NPC %u blows itself up", own);
    KX_SpecialFX_System::MakeGlobalPFX(kExplosionEffect, position, KX_SpecialFX_System::s_xEffectOriUp, 999, 15);
    KX_Damage_System::CreateExplosion(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), kExplosionRadius,
                                      s_xSuicideExplosionDamage, 999, own, static_cast<KX_WEAPON_ID>(kExplosionWeapon),
                                      own);
    // The death below empties this NPC's behaviour slots; the behaviour is marked done before it so
    // that nothing of it runs on once its death is known.
    m_iState = STATE_EXPLODED;
    m_bFinished = true;
    // Without an NPC object there is no death to deliver, but the explosion has happened and the
    // behaviour is finished all the same.
    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
        KX_Msg_Damage death;
        death.m_uFlags = 0;
        // The NPC is named as its own attacker.
        death.m_uAttackerGuid = own;
        death.m_uWeapon = 0;
        death.m_iBoneId = 0;
        death.m_uPassedWord = 0;
        npc->MakeDeadByMessage(&death);
    }
}

void KX_AI_Behaviour_LZM_Defend::Update() {
    if (m_bFinished) {
        return;
    }
    m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimAim);
    // Even a give-up here lets the rest of this update run.
    UpdateEnemyData();
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const KX_ServerEntity_Actor* const threat = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    // The live position is preferred; the remembered one serves only when the entity cannot be
    // found.
    const Tavik_Vector_3 target = threat != nullptr ? threat->GetPosition() : m_xThreatPosition;
    const float distanceSq = movement.GetPosition().SqdDistanceTo(target);
    if (m_bThreatVisible) {
        // Starts from the target position so that there is still a point to face when no entity is
        // there to give a head position.
        Tavik_Vector_3 aim = target;
        if (threat != nullptr) {
            threat->GetHeadPosition(aim);
        }
        movement.RotateToPosition(aim, false);
    }
    KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
    // Checked before the switch in every state but the countdown itself, so it can interrupt a
    // pause or a burst, and it does not require the threat to be visible. Excluding the countdown
    // keeps the timer from being reset on each update.
    if (distanceSq < KX_AI_Constants::fZOVADAZ_SUICIDE_RANGE_SQ && m_iState != STATE_COUNTDOWN) {
        m_iState = STATE_COUNTDOWN;
        m_fTimer = 0.0f;
        if (npc != nullptr) {
            npc->Speak(kSpeechCountdown);
        }
        KX_Connection::Log(2, u"NPC %u starts its countdown", m_pxOwner->GetGuid());
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    KX_AI_Weapon_Manager& weapons = m_pxOwner->GetWeaponManager();
    switch (m_iState) {
        case STATE_WAITING:
            m_fTimer -= slice;
            // The timer goes on falling below zero while the threat is hidden, so once the pause
            // has run out the burst comes as soon as the threat is seen.
            if (m_fTimer < 0.0f && m_bThreatVisible) {
                Tavik_Vector_3 aimAt = target;
                if (m_pxOwner->GetTacticalSystem().GetShouldShootToMiss(m_uThreatGuid)) {
                    // z first, then x: each 7.5 m to 12.5 m wide with its own sign.
                    const float zSign = Sign();
                    // A draw of 0.2 gives 7.5 + 5 * 0.2 = 8.5 m, to either side. With both axes
                    // shifted by at least 7.5 m, the aim point lands at least 10.6 m from the
                    // target. Separate statements fix the order of the draws from the shared
                    // generator.
                    const float zOffset = zSign * (kMissBase + kMissSpread * Draw());
                    const float xSign = Sign();
                    const float xOffset = xSign * (kMissBase + kMissSpread * Draw());
                    aimAt += Tavik_Vector_3(xOffset, 0.0f, zOffset);
                }
                weapons.SetWeaponTargetPosition(aimAt);
                weapons.ShootBurst(m_uThreatGuid, nullptr);
                m_iState = STATE_FIRING;
                // The draw comes before the null test, so it uses up a random number even when
                // there is no NPC to speak.
                if (Draw() < 0.5f && npc != nullptr) {
                    npc->Speak(kSpeechFiring);
                }
            }
            break;
        case STATE_FIRING:
            // Any status other than running ends the burst, however it came to stop. The pause
            // follows from one draw: 0.4 gives 5 + 5 * 0.4 = 7 s.
            if (weapons.GetStatus() != KX_AI_Weapon_Manager::STATUS_RUNNING) {
                m_fTimer = kPauseBase + kPauseSpread * Draw();
                m_iState = STATE_WAITING;
            }
            break;
        case STATE_COUNTDOWN:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimCountdown);
            // Counts up from the zero set on entry, and the entering update already adds its
            // slice.
            m_fTimer += slice;
            if (m_fTimer > kCountdown) {
                Suicide();
            }
            break;
        case STATE_EXPLODED: m_bFinished = true; break;
        // Neither of these is a working state; both lead into waiting with no pause, so firing can
        // start from the next update.
        case STATE_NONE:
        case STATE_RESTART:
            m_fTimer = 0.0f;
            m_iState = STATE_WAITING;
            break;
        default: break;
    }
}
