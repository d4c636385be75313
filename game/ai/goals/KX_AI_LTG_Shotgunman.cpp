/*
 * Supplies the charging variant of the infantryman's goal: a factory entered in the goal table
 * under its type, its attack behaviour entered beside it, and a report to the team when a script
 * takes the NPC.
 */
#include "game/ai/goals/KX_AI_LTG_Shotgunman.h"

#include <new>

#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "game/ai/goals/KX_AI_Behaviour_SGM_AttackEnemies.h"

namespace {
KX_AI_LongTermGoal* MakeShotgunman(KX_AI_System* owner, KX_AI_LTG_TYPE) {
    // A failed allocation yields null instead of an exception, so null is a possible result of
    // this factory.
    return new (std::nothrow) KX_AI_LTG_Shotgunman(owner);
}
}  // namespace

KX_AI_LTG_Shotgunman::KX_AI_LTG_Shotgunman(KX_AI_System* owner) : KX_AI_LTG_Infantryman(owner, KX_AI_LTG_SHOTGUNMAN) {}

void KX_AI_LTG_Shotgunman::RegisterClasses() {
    KX_AI_System::RegisterGoalClass(KX_AI_LTG_SHOTGUNMAN, &MakeShotgunman);
    KX_AI_Placement_New_Support::RegisterBehaviour<KX_AI_Behaviour_SGM_AttackEnemies>(
        KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES, "SGM Attack Enemies");
}

void KX_AI_LTG_Shotgunman::TellTeamOfScripting(const KX_AI_TM_SwitchState&) {
    if (KX_ServerEntity_AITeam* const team = m_pxOwner->GetTeam()) {
        team->UpdateMemberState(m_pxOwner->GetGuid(), KX_AI_STATE_SCRIPTED, 999);
    }
}
