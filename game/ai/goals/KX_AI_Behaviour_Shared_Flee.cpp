/*
 * Makes an NPC sprint away from a grenade or a dangerous team-mate, then asks its goal to
 * investigate. The constructor reads the order and picks the path: a grenade goes through phases 1
 * (react), 2 (short wait) and 3 (run), while a team-mate starts the run at once and stays in phase
 * 4. Update moves the phases on by timers and by polling the run action. Both paths end in
 * AskToInvestigate, which marks the behaviour finished.
 */
#include "game/ai/goals/KX_AI_Behaviour_Shared_Flee.h"

#include <initializer_list>

#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Action_GetAwayFromPoint.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_Conversation_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Shared.h"
#include "game/core/KX_Entity_System.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"

KX_AI_Behaviour_Shared_Flee::KX_AI_Behaviour_Shared_Flee(KX_AI_System* owner, void* parameter)
    : KX_AI_Behaviour(owner, KX_AI_BEHAVIOUR_SHARED_FLEE) {
    // Set ahead of the early exits below; the destructor puts the NPC back to walking whichever
    // way the constructor ended.
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_SPRINT);
    m_pxGoal = m_pxOwner->GetActiveGoal();
    const auto* const order = static_cast<const KX_AI_TM_SwitchState*>(parameter);
    if (m_pxGoal == nullptr || order == nullptr) {
        m_bFinished = true;
        return;
    }
    m_uDangerGuid = order->m_uTargetGuid;
    // The team-mate path needs both the alert source and a default position. Any other order is
    // taken as a grenade, with its target GUID looked up among the projectiles.
    if (order->m_eAlertSource == KX_AI_ALERT_DANGEROUS_TEAM_MATE && order->m_xPosition == Tavik_Vector_3()) {
        const KX_ServerActor_NPC* const mate = KX_ServerActor_NPC::FindEntity(m_uDangerGuid);
        if (mate == nullptr) {
            m_bFinished = true;
            return;
        }
        m_xDangerPosition = mate->GetPosition();
        RunAway();
        KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
        if (team != nullptr && !team->IsGWMarkerActive()) {
            team->AddGWEntry();
            KX_Conversation_System::AddToConversation(static_cast<int32_t>(m_pxOwner->GetTeamGuid()), m_pxOwner->GetGuid(), 36);
        }
        m_iPhase = 4;
        m_fTimer = 1.0f;
        return;
    }
    const KX_ServerEntity_Projectile* const grenade = KX_ServerEntity_Projectile::s_xList.FindObject(m_uDangerGuid);
    if (grenade == nullptr) {
        m_bFinished = true;
        return;
    }
    const KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
    Tavik_Vector_3 known;
    uint32_t knownThreat = 999;
    // A team entry for the firer replaces the grenade's own position and firer GUID. The chosen
    // position is both the point to run from and the one sent with the investigate request.
    if (team != nullptr && team->GetTPEntry(grenade->GetFirerGuid(), known, knownThreat)) {
        m_xDangerPosition = known;
        m_uSourceGuid = knownThreat;
    } else {
        m_xDangerPosition = grenade->GetPosition();
        m_uSourceGuid = grenade->GetFirerGuid();
    }
    // With time slices of 0.25, phase 1 ends on the second update (0.5, 0.25, 0), and phase 2 on
    // the third, which starts the run.
    m_iPhase = 1;
    m_fTimer = 0.5f;
}

KX_AI_Behaviour_Shared_Flee::~KX_AI_Behaviour_Shared_Flee() {
    m_pxOwner->GetMovementSystem().SetMovementMode(KX_AI_MOVE_WALK);
    m_pxOwner->DeleteAllActions();
}

void KX_AI_Behaviour_Shared_Flee::SwitchAllGuidKnowledge(uint32_t a, uint32_t b) {
    // Danger and source are swapped separately, as either may hold one of the two GUIDs; the else
    // keeps a fresh swap from being undone.
    for (uint32_t* guid : {&m_uDangerGuid, &m_uSourceGuid}) {
        if (*guid == a) {
            *guid = b;
        } else if (*guid == b) {
            *guid = a;
        }
    }
}

void KX_AI_Behaviour_Shared_Flee::RunAway() {
    // A local passed by address, so the action has to copy the point and range while it is being
    // created.
    KX_AI_PointAndRange away{m_xDangerPosition, kFleeDistance};
    m_pxOwner->CreateAction(KX_AI_ACTION_GET_AWAY_FROM_POINT, KX_AI_SLOT_0, &away);
}

// Stops the run before asking for the new state. The goal needs no null test, because the
// constructor finishes the behaviour when there is none and Update then returns early.
void KX_AI_Behaviour_Shared_Flee::AskToInvestigate(uint32_t target) {
    m_pxOwner->DeleteAction(KX_AI_ACTION_GET_AWAY_FROM_POINT, KX_AI_SLOT_0);
    KX_AI_TM_StateRequest request;
    request.m_uSenderGuid = m_pxOwner->GetGuid();
    request.m_eState = KX_AI_STATE_INVESTIGATE;
    request.m_uTargetGuid = target;
    request.m_xPosition = m_xDangerPosition;
    request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
    m_pxGoal->RequestStateChange(request);
    m_bFinished = true;
}

void KX_AI_Behaviour_Shared_Flee::Update() {
    if (m_bFinished) {
        return;
    }
    const float slice = m_pxOwner->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS);
    // Limited to the grenade phases: in phase 4 the GUID belongs to an NPC, and a search among
    // projectiles would wrongly clear it. If the grenade vanishes in phase 1 or 2, the NPC still
    // reacts and starts to run, and phase 3 ends the flight on its next update.
    if (m_iPhase >= 1 && m_iPhase <= 3 && KX_ServerEntity_Projectile::s_xList.FindObject(m_uDangerGuid) == nullptr) {
        m_uDangerGuid = 999;
    }
    switch (m_iPhase) {
        case 1:
            m_fTimer -= slice;
            if (m_fTimer <= 0.0f) {
                KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam();
                if (team != nullptr && !team->IsGWMarkerActive()) {
                    // Entered before the speaker's type is looked at, so an NPC that is neither
                    // sergeant nor infantryman takes the team's warning without a word.
                    team->AddGWEntry();
                    const KX_ServerActor_NPC* const npc = m_pxOwner->GetOwnerNPC();
                    const int32_t charType = npc != nullptr ? npc->GetCharType() : 0;
                    if (KX_Entity_System::IsSergeant(charType)) {
                        KX_AI_Behaviour_Shared::Speak(*m_pxOwner, KX_AI_Behaviour_Shared::kSpeechSergeantGrenade);
                    } else if (KX_Entity_System::IsInfantryman(charType)) {
                        KX_AI_Behaviour_Shared::Speak(*m_pxOwner, KX_AI_Behaviour_Shared::kSpeechGrenade);
                    }
                }
                m_iPhase = 2;
                m_fTimer = 0.25f;
            }
            break;
        case 2:
            m_fTimer -= slice;
            if (m_fTimer <= 0.0f) {
                RunAway();
                m_iPhase = 3;
            }
            break;
        case 3:
            if (m_uDangerGuid == 999 ||
                KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_GET_AWAY_FROM_POINT)) {
                // The source goes out as target, not the danger GUID, which may already be 999
                // here.
                AskToInvestigate(m_uSourceGuid);
            }
            break;
        case 4: {
            const KX_ServerActor_NPC* const mate = KX_ServerActor_NPC::FindEntity(m_uDangerGuid);
            // A dead or missing mate ends the danger. While he lives his position is refreshed, so
            // a renewed run leads away from where he is now.
            if (mate == nullptr || mate->GetHealth() <= 0.0f) {
                m_uDangerGuid = 999;
            } else {
                m_xDangerPosition = mate->GetPosition();
            }
            if (m_uDangerGuid == 999) {
                AskToInvestigate(1000);
                break;
            }
            m_fTimer -= slice;
            if (KX_AI_Behaviour_Shared::ActionFinished(*m_pxOwner, KX_AI_ACTION_GET_AWAY_FROM_POINT) || m_fTimer <= 0.0f) {
                RunAway();
            }
            break;
        }
        default:
            break;
    }
}
