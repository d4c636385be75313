/*
 * Static helpers with which scripted behaviours track an enemy, face it, test for melee or a
 * grenade, and hand the NPC back to its goal. The shared state is a KX_AI_ScriptedTarget: Refresh
 * fills it from the NPC's best knowledge and the other helpers read it. Facing and range tests
 * prefer the live actor found by GUID, while grenades and the investigate request use the stored
 * position. ThrowGrenade repeats none of GrenadeTest's checks, so the test has to come first.
 */
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"

#include "engine/core/Tavik_Random.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/actors/KX_ServerEntity_Actor.h"
#include "game/ai/KX_AI_Constants.h"
#include "game/ai/KX_AI_Knowledge.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_DeliverDialogue.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_FightInCombatZone.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_FollowActor.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_GetToCover.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_GetToPosition.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_StayPut.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_UseEmplacement.h"
#include "game/core/KX_Entity_System.h"

namespace {
// Compared with a uniform draw: 0.05 lets the bark go on, 0.1 or more stops it.
constexpr float kBarkChance = 0.1f;
// No team-mate may stand this close (15 m) to where a grenade would land.
constexpr float kMateClearOfGrenade = 15.0f;
}  // namespace

void KX_AI_ScriptedTarget::Refresh(KX_AI_System& ai) {
    if (const KX_AI_Knowledge* const best = ai.GetKnowledgeSystem().GetBestKnowledge()) {
        m_uGuid = best->m_uGuid;
        // Knowledge with another origin than sight still sets the GUID and position, but leaves
        // the target unsighted.
        m_bSighted = best->m_eOrigin == KX_AI_KNOWLEDGE_SEEN;
        m_xPosition = best->m_xPosition;
        return;
    }
    // IsKnown tests for 999, so the melee and grenade tests refuse this target until a later
    // Refresh finds one.
    m_uGuid = 999;
    m_bSighted = false;
}

// Exchanges the two GUIDs in both directions. The else matters: with a = 7 and b = 12 a stored 7
// becomes 12, and a second independent test would turn it straight back to 7.
void KX_AI_ScriptedTarget::SwitchGuid(uint32_t a, uint32_t b) {
    if (m_uGuid == a) {
        m_uGuid = b;
    } else if (m_uGuid == b) {
        m_uGuid = a;
    }
}

Tavik_Vector_3 KX_AI_ScriptedTarget::GetCurrentPosition() const {
    const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uGuid);
    return actor != nullptr ? actor->GetPosition() : m_xPosition;
}

Tavik_Vector_3 KX_AI_ScriptedTarget::GetAimPosition() const {
    Tavik_Vector_3 position = m_xPosition;
    if (const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(m_uGuid)) {
        // The actor's own position goes in first, so position already holds a live place when the
        // head lookup receives it.
        position = actor->GetPosition();
        actor->GetHeadPosition(position);
    }
    return position;
}

// Pairs each behaviour id with its class and a readable name. Nothing in this function checks the
// pairing, so a class put under the wrong id would go unnoticed here.
void KX_AI_Behaviour_Scripted::RegisterClasses() {
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Scr_GetToPosition>(
        KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, "Scripted Get To Position");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Scr_GetToCover>(KX_AI_BEHAVIOUR_SCR_GET_TO_COVER,
                                                                                  "Scripted Get To Cover");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Scr_FollowActor>(
        KX_AI_BEHAVIOUR_SCR_FOLLOW_ACTOR, "Scripted Follow Actor");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Scr_UseEmplacement>(
        KX_AI_BEHAVIOUR_SCR_USE_EMPLACEMENT, "Scripted Use Emplacement");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Scr_StayPut>(KX_AI_BEHAVIOUR_SCR_STAY_PUT,
                                                                               "Scripted Stay Put");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Scr_FightInCombatZone>(
        KX_AI_BEHAVIOUR_SCR_FIGHT_IN_COMBAT_ZONE, "Scripted Fight In Combat Zone");
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_Scr_DeliverDialogue>(
        KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, "Scripted Deliver Dialogue");
}

float KX_AI_Behaviour_Scripted::Uniform() { return Tavik_Random::s_xSharedGenerator.GetUniformFloat(); }

void KX_AI_Behaviour_Scripted::Speak(KX_AI_System& ai, uint32_t category) {
    if (KX_ServerActor_NPC* const npc = ai.GetOwnerNPC()) {
        npc->Speak(category);
    }
}

bool KX_AI_Behaviour_Scripted::ActionFinished(const KX_AI_System& ai, int32_t action) {
    bool in = false;
    bool finished = false;
    ai.InAction(in, finished, static_cast<KX_AI_ACTION_ID>(action), KX_AI_SLOT_0);
    return finished;
}

void KX_AI_Behaviour_Scripted::StopScripting(KX_AI_System& ai, KX_AI_LongTermGoal* goal,
                                             const KX_AI_ScriptedTarget& target) {
    if (goal == nullptr) {
        return;
    }
    // Cleared before the request goes out, so the goal is no longer marked as scripted when it
    // receives the state change.
    goal->SetIsBeingScripted(false);
    KX_AI_TM_StateRequest request;
    request.m_uSenderGuid = ai.GetGuid();
    request.m_eState = KX_AI_STATE_INVESTIGATE;
    request.m_uTargetGuid = target.m_uGuid;
    request.m_xPosition = target.m_xPosition;
    request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
    goal->RequestStateChange(request);
}

void KX_AI_Behaviour_Scripted::FaceTarget(KX_AI_System& ai, const KX_AI_ScriptedTarget& target) {
    KX_AI_Movement_System& movement = ai.GetMovementSystem();
    // Turned off before the turn to the target, so the two ways of facing do not compete. This
    // helper leaves it off; FaceTravelDirection sets it again.
    movement.SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, false);
    movement.RotateToPosition(target.GetAimPosition(), false);
}

void KX_AI_Behaviour_Scripted::FaceTravelDirection(KX_AI_System& ai) {
    ai.GetMovementSystem().SetFlag(KX_AI_Movement_System::FLAG_FACE_TRAVEL, true);
}

// Compares squared lengths: a reach of 2 is held as 4, and a target exactly at the reach is out of
// range.
bool KX_AI_Behaviour_Scripted::IsInMeleeRange(KX_AI_System& ai, const KX_AI_ScriptedTarget& target) {
    // A forgotten target leaves its last position behind: nobody stands there to be struck.
    return target.IsKnown() &&
           (target.GetCurrentPosition() - ai.GetPosition()).LengthSquared() < ai.GetTacticalSystem().GetMaxMeleeRangeSq();
}

void KX_AI_Behaviour_Scripted::BarkAfterBurst(KX_AI_System& ai, uint32_t actorGuid) {
    if (!(Uniform() < kBarkChance)) {
        return;
    }
    const KX_ServerEntity_Actor* const actor = KX_ServerEntity_Actor::FindEntity(actorGuid);
    if (actor == nullptr || !KX_Entity_System::IsCreature(actor->GetCharType())) {
        Speak(ai, kSpeechBark);
    }
}

// Goes from the target to the range, then to the NPC's tactics and the team. Both range limits are
// squared and exclusive, and an NPC without a team gets no grenade.
bool KX_AI_Behaviour_Scripted::GrenadeTest(KX_AI_System& ai, const KX_AI_ScriptedTarget& target) {
    if (!target.IsKnown()) {
        return false;
    }
    const float distanceSq = (target.GetCurrentPosition() - ai.GetPosition()).LengthSquared();
    if (!(distanceSq > KX_AI_Constants::fMIN_GRENADE_RANGE_SQ && distanceSq < KX_AI_Constants::fMAX_GRENADE_RANGE_SQ)) {
        return false;
    }
    const KX_ServerEntity_AITeam* const team = ai.GetTeam();
    // Team-mates are measured from the stored position, not the live one, because that is the
    // point ThrowGrenade throws at.
    return ai.GetTacticalSystem().ShouldThrowGrenade() && team != nullptr &&
           !team->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GT) &&
           !team->IsMemberWithinRangeOf(target.m_xPosition, kMateClearOfGrenade);
}

void KX_AI_Behaviour_Scripted::ThrowGrenade(KX_AI_System& ai, const KX_AI_ScriptedTarget& target) {
    if (KX_ServerEntity_AITeam* const team = ai.GetTeam()) {
        team->AddGTEntry();
    }
    // Earlier weapon commands are dropped before the throw is ordered; the other way round, the
    // abort could take the throw with it.
    ai.GetWeaponManager().AbortAllCommands();
    ai.GetWeaponManager().ThrowGrenade(target.m_xPosition);
    Speak(ai, kSpeechGrenade);
}
