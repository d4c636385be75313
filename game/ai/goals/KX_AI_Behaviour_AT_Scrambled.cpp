/*
 * Holds the suit through two timed states, then reports where the threat was. The constructor
 * looks up the grenade named by the message, notes the thrower and the threat position and starts
 * the timer; Update counts it down, looks for another grenade when the current one is gone and
 * moves the states on. Both states share m_fTimer, and a grenade guid of 999 means that none is
 * holding the suit.
 */
#include "game/ai/goals/KX_AI_Behaviour_AT_Scrambled.h"

#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/hud/KX_HUD.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

KX_AI_Behaviour_AT_Scrambled::KX_AI_Behaviour_AT_Scrambled(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_AT_SCRAMBLED) {
    m_pxGoal = m_pxOwner->GetActiveGoal();
    KX_AI_Movement_System& movement = m_pxOwner->GetMovementSystem();
    const int32_t charType = movement.GetCharType();
    const auto* const message = static_cast<const KX_AI_TM_SwitchState*>(parameter);
    // The grenade may be gone by the time the message is handled; the lookup then gives null and
    // the behaviour finishes at once.
    const KX_ServerEntity_Projectile* const grenade =
        message != nullptr ? KX_ServerEntity_Projectile::s_xList.FindObject(message->m_uTargetGuid) : nullptr;
    if (m_pxGoal == nullptr || grenade == nullptr) {
        m_bFinished = true;
    } else {
        m_uGrenadeGuid = grenade->GetGuid();
        m_uThrowerGuid = grenade->GetFirerGuid();
        uint32_t knownThreat = 999;
        const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
        // The team's entry for the thrower is preferred. Without a team or an entry, the grenade's
        // own position is what the suit will later investigate.
        if (team == nullptr || !team->GetTPEntry(m_uThrowerGuid, m_xThreatPosition, knownThreat)) {
            m_xThreatPosition = grenade->GetPosition();
        }
        m_fTimer = charType == kHintCharType ? kScrambleTimeHintType : kScrambleTime;
        m_iState = STATE_SCRAMBLED;
        movement.StandStill();
        movement.SetCrouched(false);
    }
    // The hint shows whether or not the grenade was still found.
    if (charType == kHintCharType) {
        KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByIndex(0);
        if (player != nullptr && player->GetHUD() != nullptr) {
            player->GetHUD()->ShowHintMessage(kHint);
        }
    }
}

KX_AI_Behaviour_AT_Scrambled::~KX_AI_Behaviour_AT_Scrambled() {
    m_pxOwner->GetWeaponManager().AbortAllCommands();
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_AT_Scrambled::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    // The thrower is the one guid exchanged here; the grenade's guid names a projectile and stays.
    if (m_uThrowerGuid == a) {
        m_uThrowerGuid = b;
    } else if (m_uThrowerGuid == b) {
        m_uThrowerGuid = a;
    }
}

void KX_AI_Behaviour_AT_Scrambled::Update() {
    if (m_bFinished) {
        return;
    }
    if (m_fTimer > 0.0f) {
        m_fTimer -= m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    }
    // A second scrambler grenade keeps the suit scrambled when the first is gone.
    if (KX_ServerEntity_Projectile::s_xList.FindObject(m_uGrenadeGuid) == nullptr) {
        m_uGrenadeGuid = KX_AI_Behaviour_Shared::FindScramblerReaching(m_pxOwner->GetPosition());
    }
    switch (m_iState) {
        case STATE_SCRAMBLED:
            m_pxOwner->GetCurrentAnimRequests().AddFlag(kAnimScrambled);
            // Both conditions must hold. If the 10 s run out while a grenade still reaches the
            // suit, it stays scrambled until the search above comes back with 999, and the 2 s of
            // recovery start from there.
            if (m_fTimer <= 0.0f && m_uGrenadeGuid == 999) {
                m_fTimer = kRecoveryTime;
                m_iState = STATE_RECOVERING;
            }
            break;
        case STATE_RECOVERING:
            if (m_fTimer <= 0.0f) {
                KX_AI_Behaviour_Shared::RequestState(*m_pxOwner, m_pxGoal, KX_AI_STATE_INVESTIGATE, m_uThrowerGuid,
                                                     m_xThreatPosition, KX_AI_ALERT_GUNFIRE);
                m_bFinished = true;
            }
            break;
        default: break;
    }
}
