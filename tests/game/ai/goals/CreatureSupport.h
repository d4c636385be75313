// What the creature tests share: the squad world with the creature classes registered and no
// coverpoints, a creature of a given character type guarding its zone with its goal on top, its prey
// (an NPC outside the team) and the knowledge and switch messages that set it on the prey.
#pragma once

#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Creature_AttackEnemies.h"
#include "game/ai/goals/KX_AI_LTG_Creature.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace creature_test {

constexpr uint32_t kCreatureGuid = 6501;
constexpr uint32_t kPreyGuid = 6590;

class CreatureWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        KX_AI_LTG_Creature::RegisterClasses();
        KX_AI_Location_System::Shutdown();
    }
    void TearDown() override {
        if (m_pxAI != nullptr) {
            m_pxAI->DeleteAllBehaviours();
        }
        // A test that tears down and sets up again between cases leaves no pointer into the old world.
        m_pxAI = nullptr;
        m_pxGoal = nullptr;
        m_pxNPC = nullptr;
        KX_AI_Location_System::Shutdown();
        SquadWorld::TearDown();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_CREATURE, nullptr);
    }
    void MakeCreature(int32_t charType) {
        m_pxNPC = MakeNPC(kCreatureGuid, charType, {0, 0, 0});
        m_pxTeam->SetCharType(kCreatureGuid, charType);
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 5700;
        m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 100.0f;
        m_pxGoal = new KX_AI_LTG_Creature(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
    }
    KX_ServerActor_NPC* MakePrey(const Tavik_Vector_3& position) {
        KX_ServerActor_NPC* const prey = MakeNPC(kPreyGuid, 4, position, false);
        prey->SetHealth(100.0f);
        return prey;
    }
    void See(uint32_t guid, const Tavik_Vector_3& position) {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, guid, position);
    }
    static KX_AI_TM_SwitchState Message(uint32_t target, const Tavik_Vector_3& position) {
        KX_AI_TM_SwitchState message;
        message.m_eState = KX_AI_STATE_ATTACK;
        message.m_uTargetGuid = target;
        message.m_xPosition = position;
        message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        return message;
    }
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }
    void StandInAttack() {
        KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES>>(
            KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES, "creature attack");
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    KX_AI_LTG_Creature* m_pxGoal = nullptr;
};

}  // namespace creature_test
