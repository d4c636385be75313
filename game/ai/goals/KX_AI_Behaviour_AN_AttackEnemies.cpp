/*
 * Runs the defending behaviour as a small fire state machine driven once per Update. The
 * constructor takes the threat from the switch message and starts in the waiting state with a
 * short pause. Each Update first refreshes the threat, which may finish the behaviour, then turns
 * the owner, works out whether it is engaged and whether the threat is far, and only then steps
 * the fire state. Those two flags choose between bursts and rockets and cut either short.
 */
#include "game/ai/goals/KX_AI_Behaviour_AN_AttackEnemies.h"

#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"

namespace {
// A signed offset of 1 to 5: the sign first (the draw's random bit), then the fraction.
float ScatterOffset() {
    Tavik_RandomGenerator& random = Tavik_Random::s_xSharedGenerator;
    const float sign = (random.Step() & 2u) != 0 ? -1.0f : 1.0f;
    // A fraction of 0.25 gives 1 + 4 * 0.25 = 2, so the result is 2 or -2. It is never nearer zero
    // than 1.
    return sign * (1.0f + 4.0f * random.GetUniformFloat());
}

}  // namespace

KX_AI_Behaviour_AN_AttackEnemies::KX_AI_Behaviour_AN_AttackEnemies(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_AN_ATTACK_ENEMIES) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_System* ai = m_pxOwner;
    // Without a goal, a message or usable threat details the behaviour is born finished, and
    // Update then returns at once.
    if (m_pxGoal == nullptr || parameter == nullptr ||
        !KX_AI_CodeWidgets::GetThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp,
                                             m_bThreatVisible, m_fVisibleTime,
                                             static_cast<KX_AI_TM_SwitchState*>(parameter))) {
        m_bFinished = true;
        return;
    }
    m_fPauseTimer = kStartPause;
    m_iFireState = FIRE_WAITING;
}

// Movement mode, weapon commands and actions belong to the owner and outlast this object, so they
// are put back or cancelled here for whatever behaviour follows.
KX_AI_Behaviour_AN_AttackEnemies::~KX_AI_Behaviour_AN_AttackEnemies() {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_WALK);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

// Exchanges the two guids in both directions. The else matters: with two separate tests, a threat
// equal to a would become b and then be turned straight back into a.
void KX_AI_Behaviour_AN_AttackEnemies::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

Tavik_Vector_3 KX_AI_Behaviour_AN_AttackEnemies::ScatterPoint(const Tavik_Vector_3& target) {
    // Drawn in separate statements because C++ does not fix the order in which arguments are
    // evaluated, and both draws advance the shared generator. Each axis is off by at least 1, so
    // the point lies between about 1.4 and 7.1 from the target, at the target's height.
    const float z = ScatterOffset();
    const float x = ScatterOffset();
    return target + Tavik_Vector_3(x, 0.0f, z);
}

void KX_AI_Behaviour_AN_AttackEnemies::FireRocket() {
    m_pxOwner->GetWeaponManager().FireRocket(ScatterPoint(m_xThreatPosition));
}

void KX_AI_Behaviour_AN_AttackEnemies::UpdateEnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTimeStamp, m_bThreatVisible,
                                           m_fVisibleTime);
    // With some best knowledge left, the details just updated stand. The rest handles having none.
    if (m_pxOwner->GetKnowledgeSystem().GetBestKnowledge() != nullptr) {
        return;
    }
    const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    const bool lost = actor == nullptr || actor->GetHealth() <= 0.0f;
    if (!lost) {
        // A threat still alive is followed by its real position but marked unseen, so the owner
        // keeps turning to it while engagement lasts only as long as the memory timer.
        m_bThreatVisible = false;
        m_xThreatPosition = actor->GetPosition();
        m_fThreatTimeStamp = Tavik_Timers::s_fLocalScaledTime;
        return;
    }
    // An injured suit keeps fighting at the last place it knew.
    if (!m_pxOwner->GetTacticalSystem().GetIsInjured()) {
        KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, KX_AI_STATE_SUSPICIOUS, m_uThreatGuid,
                                             m_xThreatPosition, KX_AI_ALERT_GUNFIRE);
        m_bFinished = true;
    }
}

void KX_AI_Behaviour_AN_AttackEnemies::Update() {
    if (m_bFinished) {
        return;
    }
    UpdateEnemyData();
    if (m_bFinished) {
        return;
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    if (m_fMemoryTimer > 0.0f) {
        m_fMemoryTimer -= slice;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const float distanceSq = movement.GetPosition().SqdDistanceTo(m_xThreatPosition);
    Tavik_Vector_3 aim = m_xThreatPosition;
    // The aim starts from the remembered position, moves to the actor's own position if the actor
    // exists, and is then offered to GetHeadPosition for refinement.
    if (const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid)) {
        aim = actor->GetPosition();
        actor->GetHeadPosition(aim);
    }
    movement.RotateToPosition(aim, false);
    // Set after the countdown above, so a visible threat holds the timer at its full 2.5 seconds
    // and the count starts from the last sighting.
    if (m_bThreatVisible) {
        m_fMemoryTimer = kMemoryTime;
    }
    m_bEngaged = m_bThreatVisible || m_fMemoryTimer > 0.0f;
    // Far begins beyond 30 m and ends at 25 m or less, so a threat hovering near one limit does
    // not flip the weapon choice. At 28 m (784 squared) the flag keeps whatever value it had.
    if (m_bFar) {
        m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimFar);
        m_bFar = distanceSq > kRocketRangeLeaveSq;
    } else {
        m_bFar = distanceSq > kRocketRangeEnterSq;
    }

    KX_AI_Weapon_Manager& weapons = m_pxOwner->GetWeaponManager();
    switch (m_iFireState) {
        case FIRE_BURST:
            m_fFireTimer -= slice;
            // A burst ends on its time or as soon as engagement is lost; either way a fresh pause
            // must run before the next attack.
            if (m_fFireTimer <= 0.0f || !m_bEngaged) {
                weapons.AbortShootCommands(true);
                m_fPauseTimer = weapons.GetBurstPauseTime();
                m_iFireState = FIRE_WAITING;
            }
            break;
        case FIRE_ROCKETS:
            m_fFireTimer -= slice;
            if (!m_bEngaged || !m_bFar) {
                m_fPauseTimer = weapons.GetBurstPauseTime();
                m_iFireState = FIRE_WAITING;
            }
            // A rocket whose time has come still goes, even as the volley ends.
            if (m_fFireTimer <= 0.0f) {
                m_fFireTimer = kRocketInterval;
                FireRocket();
            }
            break;
        default:
            // The pause is refilled while the threat is out of sight, so it has to be seen for a
            // whole pause before firing starts again. Memory alone does not start an attack.
            if (!m_bThreatVisible) {
                m_fPauseTimer = weapons.GetBurstPauseTime();
                break;
            }
            m_fPauseTimer -= slice;
            if (m_fPauseTimer > 0.0f) {
                break;
            }
            // The first rocket leaves at once and the timer then spaces the following ones.
            if (m_bFar) {
                FireRocket();
                m_fFireTimer = kRocketInterval;
                m_iFireState = FIRE_ROCKETS;
            } else {
                weapons.ShootBurst(m_uThreatGuid, nullptr);
                m_fFireTimer = kBurstTime;
                m_iFireState = FIRE_BURST;
            }
            break;
    }
}
