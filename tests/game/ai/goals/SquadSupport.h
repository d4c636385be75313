// What the squad tests share: the infantry world with the sergeant, shotgun-man and elite classes
// registered, alert behaviours that stand in for the real ones and keep the switch they were built
// with, and team-mates whose goals log the polls they are sent.
#pragma once

#include <optional>
#include <string>

#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/goals/KX_AI_LTG_EliteSkirmer.h"
#include "game/ai/goals/KX_AI_LTG_Sergeant.h"
#include "game/ai/goals/KX_AI_LTG_Shotgunman.h"
#include "tests/game/ai/goals/InfantrySupport.h"

namespace squad_test {

// An alert behaviour that keeps the switch it was built with and finishes when told.
class StandIn : public KX_AI_Behaviour {
public:
    StandIn(KX_AI_System* owner, void* parameter, KX_AI_BEHAVIOUR_ID id) : KX_AI_Behaviour(owner, id) {
        Keep(parameter);
    }
    void Restart(void* parameter) override { Keep(parameter); }
    void Update() override {}
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}
    void SetFinished() { m_bFinished = true; }
    static inline std::optional<KX_AI_TM_SwitchState> s_xLastSwitch;

private:
    static void Keep(void* parameter) {
        if (parameter != nullptr) {
            s_xLastSwitch = *static_cast<KX_AI_TM_SwitchState*>(parameter);
        }
    }
};
template <KX_AI_BEHAVIOUR_ID Id>
class StandInOf : public StandIn {
public:
    StandInOf(KX_AI_System* owner, void* parameter) : StandIn(owner, parameter, Id) {}
};

// A team-mate's goal that logs the polls it is sent.
class PollLog : public ai_test::RecordingGoal {
public:
    using RecordingGoal::RecordingGoal;
    bool HandleMessage(KX_AI_Team_Message* message) override {
        if (message->m_uType == KX_AI_Team_Message::kTypeBehaviourPollRequest) {
            ai_test::Log().push_back(
                "poll " + std::to_string(static_cast<KX_AI_TM_BehaviourPollRequest*>(message)->m_eEvent));
        }
        return true;
    }
};

class SquadWorld : public infantry_test::InfantryWorld {
protected:
    void SetUp() override {
        InfantryWorld::SetUp();
        KX_AI_LTG_Sergeant::RegisterClasses();
        KX_AI_LTG_Shotgunman::RegisterClasses();
        KX_AI_LTG_EliteSkirmer::RegisterClasses();
        StandIn::s_xLastSwitch.reset();
    }
    void TearDown() override {
        InfantryWorld::TearDown();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES);
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_SERGEANT, nullptr);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_SHOTGUNMAN, nullptr);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_ELITE_SKIRMER, nullptr);
    }

    // The four alert behaviours of the infantry (and, when asked, an attack id of another kind) as
    // stand-ins.
    static void StandInAlertBehaviours() {
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_IM_INVESTIGATE>>(
            KX_AI_BEHAVIOUR_IM_INVESTIGATE, "investigate");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES>>(
            KX_AI_BEHAVIOUR_IM_ATTACK_ENEMIES, "attack");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_IM_SUSPICIOUS>>(
            KX_AI_BEHAVIOUR_IM_SUSPICIOUS, "suspicious");
        KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_IM_DEFEND>>(KX_AI_BEHAVIOUR_IM_DEFEND,
                                                                                            "defend");
    }
    static void StandInAttack(KX_AI_BEHAVIOUR_ID id) {
        if (id == KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES) {
            KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_ET_ATTACK_ENEMIES>>(id, "et");
        } else if (id == KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES) {
            KX_AI_Placement_New_Support::RegisterBehaviour<StandInOf<KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES>>(id, "sgm");
        }
    }

    // A guarding team-mate of the character type whose goal logs its polls.
    KX_ServerActor_NPC* MakeMate(uint32_t guid, int32_t charType, const Tavik_Vector_3& position) {
        KX_ServerActor_NPC* const mate = MakeNPC(guid, charType, position);
        m_pxTeam->SetCharType(guid, charType);
        mate->GetAISystem()->GetGoalList().AddToList(new PollLog(mate->GetAISystem(), KX_AI_LTG_INFANTRYMAN, "mate"));
        m_pxTeam->UpdateMemberState(guid, KX_AI_STATE_GUARD, 999);
        return mate;
    }
    void SetLimit(int32_t limit) { m_pxTeam->SetTeamParameter(KX_ServerEntity_AITeam::PARAMETER_FIFTH, limit); }
    static void Poll(KX_AI_LongTermGoal& goal, KX_AI_Team_Event event) {
        KX_AI_TM_BehaviourPollRequest poll;
        poll.m_eEvent = event;
        goal.HandleMessage(&poll);
    }
    static void SwitchTo(KX_AI_LongTermGoal& goal, uint32_t state, uint32_t target, const Tavik_Vector_3& position,
                         uint32_t alertSource = KX_AI_ALERT_GUNFIRE) {
        KX_AI_TM_SwitchState message;
        message.m_eState = state;
        message.m_uTargetGuid = target;
        message.m_xPosition = position;
        message.m_eAlertSource = alertSource;
        goal.HandleMessage(&message);
    }
    static std::string Line(uint32_t speaker, uint32_t line) { return std::to_string(speaker) + ":" + std::to_string(line); }
};

}  // namespace squad_test
