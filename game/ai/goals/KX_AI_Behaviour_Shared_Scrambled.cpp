/*
 * Holds an NPC in place after a short random delay, either staggering or firing bursts, for as
 * long as a scrambler affects it. The constructor looks up the grenade and its thrower; each
 * update first checks that a grenade still applies, then runs the current phase. When none is
 * left, the goal is asked to investigate the thrower and the behaviour finishes.
 */
#include "game/ai/goals/KX_AI_Behaviour_Shared_Scrambled.h"

#include "engine/core/Tavik_Random.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

KX_AI_Behaviour_Shared_Scrambled::KX_AI_Behaviour_Shared_Scrambled(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SHARED_SCRAMBLED) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    const auto* const order = static_cast<const KX_AI_TM_SwitchState*>(parameter);
    const KX_ServerEntity_Projectile* const grenade =
        order != nullptr ? KX_ServerEntity_Projectile::s_xList.FindObject(order->m_uTargetGuid) : nullptr;
    // Without a goal to report to or a live grenade, the behaviour ends here, and Update returns
    // before it uses either.
    if (m_pxGoal == nullptr || grenade == nullptr) {
        m_bFinished = true;
        return;
    }
    m_uGrenadeGuid = grenade->GetGuid();
    m_uThrowerGuid = grenade->GetFirerGuid();
    uint32_t knownThreat = 999;
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    // The team's own knowledge of the thrower comes first; the grenade's position stands in when
    // the team has no entry.
    if (team == nullptr || !team->GetTPEntry(m_uThrowerGuid, m_xThrowerPosition, knownThreat)) {
        m_xThrowerPosition = grenade->GetPosition();
    }
    m_iPhase = 1;
    m_fTimer = 0.5f * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    m_pxOwner->GetMovementSystem().StandStill();
    m_pxOwner->GetMovementSystem().SetCrouched(false);
}

KX_AI_Behaviour_Shared_Scrambled::~KX_AI_Behaviour_Shared_Scrambled() {
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_Shared_Scrambled::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    if (m_uThrowerGuid == a) {
        m_uThrowerGuid = b;
    } else if (m_uThrowerGuid == b) {
        m_uThrowerGuid = a;
    }
}

void KX_AI_Behaviour_Shared_Scrambled::Update() {
    if (m_bFinished) {
        return;
    }
    // A vanished grenade may be replaced by another one in reach, so overlapping scramblers
    // prolong the effect; 999 means none was found.
    if (KX_ServerEntity_Projectile::s_xList.FindObject(m_uGrenadeGuid) == nullptr) {
        m_uGrenadeGuid = KX_AI_Behaviour_Shared::FindScramblerReaching(m_pxOwner->GetPosition());
    }
    if (m_uGrenadeGuid == 999) {
        KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, KX_AI_STATE_INVESTIGATE, m_uThrowerGuid,
                                             m_xThrowerPosition, KX_AI_ALERT_GUNFIRE);
        m_bFinished = true;
    }
    switch (m_iPhase) {
        case 1:
            m_fTimer -= m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
            if (m_fTimer <= 0.0f) {
                m_iPhase = KX_AI_Behaviour_Shared::OneInThree() ? 3 : 2;
            }
            break;
        case 2:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimStagger);
            break;
        case 3:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimPanicFire);
            // A new burst is ordered only when the last command is no longer running, so bursts
            // follow one another without restarting each frame.
            if (m_pxOwner->GetWeaponManager().GetCommand() != KX_AI_Weapon_Manager::kCommandPanicBurst) {
                m_pxOwner->GetWeaponManager().PanicShootBurst();
            }
            break;
        default:
            m_bFinished = true;
            break;
    }
}
