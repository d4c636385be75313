/*
 * Steps a chase, hold and melee state machine that governs movement; biting is timed after it, by
 * distance alone, so a bite can start in any of these states. EnemyData must run first in each
 * update, since it refreshes the threat's GUID, position and visibility and decides whether to go
 * on. The pause between bites and the unseen time count AI time slices; the chase and hit delays
 * count game time.
 */
#include "game/ai/goals/KX_AI_Behaviour_Duzarer_AttackEnemies.h"

#include "engine/core/Tavik_Timers.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_CodeWidgets.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_System.h"
#include "game/core/KX_Msg_Damage.h"

KX_AI_Behaviour_Duzarer_AttackEnemies::KX_AI_Behaviour_Duzarer_AttackEnemies(KX_AI_System* owner, void* /*parameter*/)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_DUZARER_ATTACK_ENEMIES) {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_RUN);
}

KX_AI_Behaviour_Duzarer_AttackEnemies::~KX_AI_Behaviour_Duzarer_AttackEnemies() {
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    movement.SetMovementMode(KX_AI_MOVE_WALK);
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
    movement.SetFlag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS, false);
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_Duzarer_AttackEnemies::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThreatGuid == a) {
        m_uThreatGuid = b;
    } else if (m_uThreatGuid == b) {
        m_uThreatGuid = a;
    }
}

bool KX_AI_Behaviour_Duzarer_AttackEnemies::EnemyData() {
    KX_AI_System* ai = m_pxOwner;
    KX_AI_CodeWidgets::UpdateThreatDetails(ai, m_uThreatGuid, m_xThreatPosition, m_fThreatTime, m_bThreatVisible,
                                           m_fVisibleTime);
    const KX_AI_Knowledge* const best = m_pxOwner->GetKnowledgeSystem().GetBestKnowledge();
    if (best != nullptr && best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN) {
        m_fUnseenTime = 0.0f;
        return true;
    }
    // Read before the time is added: exactly zero means the threat was not yet out of sight, and
    // its position is then stored once as the last seen one.
    const bool wasSeen = m_fUnseenTime == 0.0f;
    m_fUnseenTime += m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    if (actor == nullptr || actor->GetHealth() <= 0.0f) {
        return false;
    }
    m_bThreatVisible = false;
    // Even unseen, the threat is tracked by its true position, so the chase follows it for up to 5
    // s rather than going to where it vanished.
    m_xThreatPosition = actor->GetPosition();
    if (wasSeen) {
        m_xLastSeenPosition = m_xThreatPosition;
    }
    return m_fUnseenTime <= kUnseenLimit;
}

void KX_AI_Behaviour_Duzarer_AttackEnemies::Chase() {
    Tavik_Vector_3 target = m_xThreatPosition;
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0, &target);
    m_fRechaseTimer = kRechaseInterval;
}

void KX_AI_Behaviour_Duzarer_AttackEnemies::Update() {
    if (m_bFinished) {
        return;
    }
    if (!EnemyData()) {
        m_bFinished = true;
        return;
    }
    const float step = Tavik_Timers::s_fGameTime;
    if (m_fRechaseTimer > 0.0f) {
        m_fRechaseTimer -= step;
    }
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    KX_AI_Tactical_System& tactics = m_pxOwner->GetTacticalSystem();
    KX_ServerEntity_Actor* const threat = KX_ServerEntity_Actor::FindEntity(m_uThreatGuid);
    const Tavik_Vector_3 own = movement.GetPosition();
    const Tavik_Vector_3 aimPoint = threat != nullptr ? threat->GetPosition() : m_xThreatPosition;
    const float aimDistanceSq = own.SqdDistanceTo(aimPoint);
    // Tested ahead of the switch, so melee takes over from any state. Clearing the chase timer
    // lets the next chase start without delay.
    if (aimDistanceSq < tactics.GetMaxMeleeRangeSq()) {
        m_pxOwner->DeleteAction(KX_AI_SLOT_0);
        m_fRechaseTimer = 0.0f;
        m_iState = STATE_MELEE;
    }
    switch (m_iState) {
        case STATE_CHASING: {
            // The timer starts at zero, so the first update creates the walk before asking about
            // it; after that the walk is re-aimed every 0.5 s.
            if (m_fRechaseTimer <= 0.0f) {
                Chase();
            }
            bool in = false;
            bool finished = false;
            m_pxOwner->InAction(in, finished, KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
            if (own.SqdDistanceTo(m_xThreatPosition) < kCloseEnoughSq || finished) {
                m_pxOwner->DeleteAction(KX_AI_ACTION_GET_TO_POINT, KX_AI_SLOT_0);
                m_iState = STATE_HOLDING;
            }
            break;
        }
        case STATE_HOLDING:
            // The chase ends under 2 m and restarts beyond 3 m. At 2.5 m a visible threat changes
            // neither state by distance, which stops it flickering between them.
            if (own.SqdDistanceTo(aimPoint) > kHoldRangeSq || !m_bThreatVisible) {
                Chase();
                m_iState = STATE_CHASING;
            }
            break;
        case STATE_MELEE:
            if (aimDistanceSq > tactics.GetMaxMeleeRangeSq()) {
                m_fRechaseTimer = 0.0f;
                m_iState = STATE_HOLDING;
            }
            break;
        default: m_bFinished = true; return;
    }
    if (aimDistanceSq < kHoldRangeSq) {
        m_fMeleeTimer -= m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
        // The timer starts at zero and runs only within 3 m, so the first bite starts on the first
        // update in reach. The pause must outlast the 0.35 s hit delay, or each new bite would
        // restart the delay before the last one landed.
        if (m_fMeleeTimer <= 0.0f) {
            m_fHitDelay = kHitDelay;
            m_fMeleeTimer = tactics.GetMeleePauseTime();
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimBite);
        }
    }
    if (m_fHitDelay > 0.0f) {
        // The threat is the one looked up in this update; if it can't be found by now, the bite is
        // lost.
        m_fHitDelay -= step;
        // The bite lands where it was aimed, even if the target has stepped back since.
        if (m_fHitDelay <= 0.0f && threat != nullptr) {
            KX_Msg_Damage bite;
            bite.m_xDirection = movement.GetOrientation().GetColumn(2);
            bite.m_uFlags = 1;
            bite.m_fTotalDamage = kBiteDamage;
            bite.m_uAttackerGuid = m_pxOwner->GetGuid();
            bite.m_uWeapon = kBiteWeapon;
            bite.m_iBoneId = 2;
            bite.m_uPassedWord = 0;
            threat->TakeDamageByMessage(&bite);
        }
    }
}
