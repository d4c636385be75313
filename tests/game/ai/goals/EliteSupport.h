// What the elite tests share: the squad world on a line of waypoints with a threat at the origin and an
// elite guarding 20 m off it, its goal on top and keeping the state requests it is sent; more elites on
// demand, and the switch and sightings that set them on the threat.
#pragma once

#include <vector>

#include "game/ai/goals/KX_AI_LTG_EliteSkirmer.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace elite_test {

constexpr uint32_t kGuid = 6401;
constexpr uint32_t kMateGuid = 6402;
constexpr uint32_t kThreatGuid = 6490;
constexpr int32_t kEliteType = KX_ServerEntity_AITeam::kEliteCharType;

// The real elite goal with a record of its requests. Each one still goes on to the base class, so
// states change as they do in the game.
class Goal : public KX_AI_LTG_EliteSkirmer {
public:
    using KX_AI_LTG_EliteSkirmer::KX_AI_LTG_EliteSkirmer;
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        // Recorded before it is handled, so a request raised while handling this one is listed
        // after it.
        m_axRequests.push_back(request);
        KX_AI_LTG_EliteSkirmer::RequestStateChange(request);
    }
    // Sets the number alone, with none of the work of a real state change, so no behaviour is
    // built here.
    void SetState(int32_t state) { m_iState = state; }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

class EliteWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        tools::NavigationGraph graph;
        for (int step = 0; step <= 8; ++step) {
            // The nine points run along z from -10 to 30 in steps of 5. Step 2 lies at 0, where
            // the threat stands, and step 6 at 20, where the elite starts.
            graph.waypoints.push_back(ai_test::At(0, 0, 5.0f * static_cast<float>(step) - 10.0f, 3.0f));
            // Each point is linked to the one before it, and the first has none.
            if (step > 0) {
                tools::NavigationWriter::Connect(graph, static_cast<uint16_t>(step - 1), static_cast<uint16_t>(step));
            }
        }
        ai_test::LoadGraph(graph);
        KX_ServerActor_NPC* const threat = MakeNPC(kThreatGuid, 4, {0, 0, 0}, false);
        threat->SetHealth(100.0f);
        m_pxThreat = threat;
        m_pxNPC = MakeElite(kGuid, {0, 0, 20}, m_pxGoal);
        m_pxAI = m_pxNPC->GetAISystem();
        Tavik_Timers::s_fGameTime = 0.25f;
    }
    void TearDown() override {
        // The navigation data is static and would otherwise carry this line of waypoints into the
        // next test.
        Tavik_AI_Navigation_System::Reset();
        SquadWorld::TearDown();
    }
    // Hands the new goal back through the reference as well as adding it to the NPC's goal list,
    // so each further elite needs a pointer of its own.
    KX_ServerActor_NPC* MakeElite(uint32_t guid, const Tavik_Vector_3& position, Goal*& goal) {
        KX_ServerActor_NPC* const npc = MakeNPC(guid, kEliteType, position);
        m_pxTeam->SetCharType(guid, kEliteType);
        KX_AI_GuardParameters& guard = npc->GetAISystem()->GetGuardParameters();
        guard.m_uGuardZoneGuid = 5700;
        guard.m_fCombatZoneRadius = 100.0f;
        goal = new Goal(npc->GetAISystem());
        npc->GetAISystem()->GetGoalList().AddToList(goal);
        // The goal and the team's record are both set to guard, so that they agree before the
        // first message arrives.
        goal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
        m_pxTeam->UpdateMemberState(guid, KX_AI_STATE_GUARD, 999);
        return npc;
    }
    // The guid and position are those of the threat at the moment of the call. After moving the
    // threat, build a new message.
    KX_AI_TM_SwitchState Message(uint32_t state = KX_AI_STATE_ATTACK) const {
        KX_AI_TM_SwitchState message;
        message.m_eState = state;
        message.m_uTargetGuid = m_pxThreat->GetGuid();
        message.m_xPosition = m_pxThreat->GetPosition();
        message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        return message;
    }
    // Clearing first leaves exactly one sighting however often this is called, at the place where
    // the threat stands now.
    void See(KX_AI_System& ai) {
        ai.GetKnowledgeSystem().DestroyAllKnowledge();
        Know(ai, KX_AI_KNOWLEDGE_SEEN, m_pxThreat->GetGuid(), m_pxThreat->GetPosition());
    }
    static void Lose(KX_AI_System& ai) { ai.GetKnowledgeSystem().DestroyAllKnowledge(); }

    KX_ServerEntity_Actor* m_pxThreat = nullptr;
    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Goal* m_pxGoal = nullptr;
};

}  // namespace elite_test
