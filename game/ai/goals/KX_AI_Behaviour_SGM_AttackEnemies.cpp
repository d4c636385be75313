/*
 * Drives a shotgun-man's attack with one state for movement (charging, holding, melee) and another
 * for shooting. Update first lets EnemyData refresh the threat, which may end the behaviour, then
 * picks the movement and finally passes ShootingStep whether the target is in melee reach. The two
 * machines also share m_bCharging, which lets him fire without seeing the target as he runs but
 * not while he holds. The distances for stopping and for charging again differ, so he does not
 * flicker between the two.
 */
#include "game/ai/goals/KX_AI_Behaviour_SGM_AttackEnemies.h"

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/core/KX_Connection.h"

KX_AI_Behaviour_SGM_AttackEnemies::KX_AI_Behaviour_SGM_AttackEnemies(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES) {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_SPRINT);
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_System* ai = m_pxOwner;
    // The tests run left to right, so the message is not used when it is null. On failure the
    // sprint set above is undone by the destructor.
    if (m_pxGoal == nullptr || parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                             m_bThreatVisible, m_fVisibleTime,
                                             static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    // The first burst comes half a second in, not after a drawn pause as the later ones do.
    m_fBurstPauseTimer = kFirstBurstPause;
    m_iShootingState = SHOOTING_PAUSING;
    m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimAttackStart);
    // Compared as squares: at 6 m, 36 is more than 25 and he charges; at 4 m he stands and holds.
    if (movement.GetPosition().SqdDistanceTo(m_xThreatPosition) > kChargeDistanceSq) {
        Charge();
        // Drawn before the actor is looked up, so the shared generator advances whether or not
        // there is someone to shout. The lowest bit is dropped and the remainder by 4 gives a
        // sound from 1610 to 1613.
        const uint32_t draw = Tavik_Random::s_xSharedGenerator.Step() >> 1;
        if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
            npc->MakeSound(kFirstChargeShout + draw % kNumChargeShouts);
        }
    } else {
        movement.StandStill();
        m_iState = STATE_HOLDING;
    }
}

// Gives the next behaviour a walking actor that faces where it goes, with no attack or run left
// pending.
KX_AI_Behaviour_SGM_AttackEnemies::~KX_AI_Behaviour_SGM_AttackEnemies() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

// Keeps him on the same target when two guids trade places; a threat that is neither is left
// alone.
void KX_AI_Behaviour_SGM_AttackEnemies::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

// Serves both to start a charge and to re-aim one under way: every call sends him to the threat's
// present position and restarts the one-second interval.
void KX_AI_Behaviour_SGM_AttackEnemies::Charge() {
    Tavik_Vector_3 target = m_xThreatPosition;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_fRerouteTimer = kRerouteInterval;
    // Tested before the state is set, so that a re-route is not logged as a new charge.
    if (m_iState != STATE_CHARGING) {
        KX_Connection::Log(2, u"NPC %u charges %u", m_pxOwner->GetGuid(), m_uThreatGuid);
    }
    m_iState = STATE_CHARGING;
}

// Asks the goal to investigate the last known position. The behaviour finishes whether or not
// there is a goal to ask.
void KX_AI_Behaviour_SGM_AttackEnemies::GiveUp() {
    if (m_pxGoal != nullptr) {
        KX_AI_TM_StateRequest request;
        request.m_uSenderGuid = m_pxOwner->GetGuid();
        request.m_eState = KX_AI_STATE_INVESTIGATE;
        request.m_uTargetGuid = m_uThreatGuid;
        request.m_xPosition = m_xThreatPosition;
        request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
        m_pxGoal->RequestStateChange(request);
    }
    m_bFinished = true;
}

bool KX_AI_Behaviour_SGM_AttackEnemies::EnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp, m_bThreatVisible,
                                           m_fVisibleTime);
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        // A single update with the best knowledge coming from sight wipes out all the unseen time
        // gathered so far.
        m_fUnseenTime = 0.0f;
    } else {
        m_fUnseenTime += m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
        const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
        // A target that is gone or dead ends the attack at once, without waiting out the five
        // seconds.
        if (actor == nullptr || actor->IsDestroyed() || actor->GetHealth() <= 0.0f) {
            GiveUp();
            return false;
        }
        m_bThreatVisible = false;
        // While unseen, the target's real position is still followed, so the charge goes after it
        // around corners until the limit runs out.
        m_xThreatPosition = actor->GetPosition();
    }
    if (m_fUnseenTime > kUnseenLimit) {
        GiveUp();
        return false;
    }
    return true;
}

void KX_AI_Behaviour_SGM_AttackEnemies::Update() {
    // EnemyData must come before anything below: it refreshes the threat used there, and false
    // means that it has finished the behaviour.
    if (m_bFinished || !EnemyData()) {
        return;
    }
    // Counted in frames of game time, not the behaviour's slice: a shotgun-man thought about less often
    // re-routes less often.
    if (m_fRerouteTimer > 0.0f) {
        m_fRerouteTimer -= Tavik_Timers::s_fGameTime;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    const Tavik_Vector_3 own = movement.GetPosition();
    KX_ServerEntity_Actor* actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    // A destroyed actor is treated as none at all, so aiming falls back on the known position.
    if (actor != nullptr && actor->IsDestroyed()) {
        actor = nullptr;
    }
    const Tavik_Vector_3 aimPoint = actor != nullptr ? actor->GetPosition() : m_xThreatPosition;
    const float aimDistanceSq = own.SqdDistanceTo(aimPoint);

    Tavik_Vector_3 facing = aimPoint;
    if (actor != nullptr) {
        actor->GetHeadPosition(facing);
    }
    // Lets him look at the target's head while he runs, rather than along his path.
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, false);
    movement.RotateToPosition(facing, false);

    const float meleeRangeSq = tactics.GetMaxMeleeRangeSq();
    // Reach overrides whatever state he was in, and does so before the switch so that the run
    // stops in this update. Clearing m_bCharging matters to ShootingStep below.
    if (aimDistanceSq < meleeRangeSq) {
        m_pxOwner->DeleteAction(KX_AI_SLOT_0);
        m_fRerouteTimer = 0.0f;
        m_bCharging = false;
        m_iState = STATE_MELEE;
    }

    switch (m_iState) {
        case STATE_CHARGING: {
            // Set here rather than in Charge, so a charge begun from holding counts for the
            // shooting from the next update on.
            m_bCharging = true;
            if (m_fRerouteTimer <= 0.0f) {
                Charge();
            }
            bool in = false;
            bool finished = false;
            // Fills both flags; what matters here is whether the run has ended.
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            const bool closeAndSeen = own.SqdDistanceTo(m_xThreatPosition) < kChargeDistanceSq && m_bThreatVisible;
            // The charge ends when he is within 5 m with the target in sight, when the run is
            // over, or when he has left the combat zone himself.
            if (closeAndSeen || finished || !tactics.GetIsInsideCombatZone(own)) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_bCharging = false;
                m_iState = STATE_HOLDING;
            }
            break;
        }
        case STATE_HOLDING:
            // Between 5 and 10 m with the target in sight he stays put: at 7 m, 49 is below 100.
            // Beyond that, or out of sight, he charges again, provided the target stands inside
            // the combat zone.
            if ((aimDistanceSq > kRechargeDistanceSq || !m_bThreatVisible) && tactics.GetIsInsideCombatZone(aimPoint)) {
                Charge();
            }
            break;
        case STATE_MELEE:
            if (aimDistanceSq > meleeRangeSq) {
                m_fRerouteTimer = 0.0f;
                // Goes through holding, which decides on the next update whether the target is far
                // enough away to charge.
                m_iState = STATE_HOLDING;
            }
            break;
        default: m_bFinished = true; return;
    }
    ShootingStep(aimDistanceSq < meleeRangeSq);
}

void KX_AI_Behaviour_SGM_AttackEnemies::ShootingStep(bool inMelee) {
    KX_AI_Weapon_Manager& weapons = m_pxOwner->GetWeaponManager();
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    // Each pause is a fresh draw, taken only where one is needed.
    const KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    switch (m_iShootingState) {
        case SHOOTING_PAUSING:
            // A blow needs the timer to have run out on an earlier update; the update that takes
            // it below zero does not strike yet.
            if (m_fMeleePauseTimer > 0.0f) {
                m_fMeleePauseTimer -= slice;
            } else if (inMelee) {
                weapons.MeleeAttack();
                // Added rather than assigned, so the overshoot counts: a timer at -0.1 with a
                // pause of 1 leaves 0.9.
                m_fMeleePauseTimer += tactics.GetMeleePauseTime();
            }
            if (!m_bThreatVisible && !m_bCharging) {
                // Holding without sight of the target: hold fire.
                m_fBurstPauseTimer = weapons.GetBurstPauseTime();
            } else if (inMelee) {
                // Refilled for as long as the target is in reach, so no burst starts there and the
                // wait begins afresh once it steps away.
                m_fBurstPauseTimer = tactics.GetMeleePauseTime();
            } else {
                m_fBurstPauseTimer -= slice;
                if (m_fBurstPauseTimer <= 0.0f) {
                    weapons.ShootBurst(m_uThreatGuid, nullptr);
                    m_iShootingState = SHOOTING_BURST;
                }
            }
            break;
        case SHOOTING_BURST:
            if (weapons.GetStatus() != KX_AI_Weapon_Manager::STATUS_RUNNING) {
                m_fBurstPauseTimer = weapons.GetBurstPauseTime();
                m_iShootingState = SHOOTING_PAUSING;
                // About one burst in ten is followed by a line, and not during a charge.
                if (!m_bCharging && Tavik_Random::s_xSharedGenerator.GetUniformFloat() < 0.1f) {
                    if (KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC()) {
                        npc->Speak(kLineAfterBurst);
                    }
                }
            } else if (inMelee) {
                // The rest of the burst is dropped in favour of an immediate blow, whatever the
                // melee timer says; the timer is then set for the next one.
                weapons.AbortAllCommands();
                weapons.MeleeAttack();
                m_fMeleePauseTimer = tactics.GetMeleePauseTime();
                m_iShootingState = SHOOTING_PAUSING;
            }
            break;
        default:
            // Reached from a state that is neither pausing nor bursting: running shots are stopped
            // so that the pause begins with the weapon idle.
            if (weapons.GetStatus() == KX_AI_Weapon_Manager::STATUS_RUNNING) {
                weapons.AbortShootCommands(true);
            }
            m_fBurstPauseTimer = weapons.GetBurstPauseTime();
            m_iShootingState = SHOOTING_PAUSING;
            break;
    }
}
