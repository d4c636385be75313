// A world for the scripted orders: the AI world with the real actions and scripted behaviours
// registered, a goal that records its state requests and whether it is being scripted, and order
// messages owned by the pool.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_Network.h"
#include "game/ai/KX_AI_Action.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace scripted_test {

// An order as the router would hand it over: the data copied into a pool message.
struct OrderMessage {
    OrderMessage(uint16_t id, const std::vector<uint8_t>& data) {
        m_pxMessage = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        for (size_t index = 0; m_pxMessage != nullptr && index < data.size(); ++index) {
            m_pxMessage->m_pData[index] = data[index];
        }
    }
    ~OrderMessage() { Tavik_Network::DestroyMessage(m_pxMessage); }
    OrderMessage(const OrderMessage&) = delete;
    OrderMessage& operator=(const OrderMessage&) = delete;
    Tavik_Message* m_pxMessage;
};

// A goal that keeps its state requests and its scripting flags, and saves whether it is scripted.
class ScriptGoal : public KX_AI_LongTermGoal {
public:
    ScriptGoal(KX_AI_System* owner, KX_AI_LTG_TYPE type) : KX_AI_LongTermGoal(owner, type) {}
    bool Update() override { return false; }
    void Restart() override { ++m_iRestarts; }
    void SetIsBeingScripted(bool scripted) override { m_bScripted = scripted; }
    bool GetIsBeingScripted() const override { return m_bScripted; }
    void SetStopScriptingOnCombat(bool stop) override { m_bStopOnCombat = stop; }
    bool GetStopScriptingOnCombat() const override { return m_bStopOnCombat; }
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override { m_axRequests.push_back(request); }
    void ProcessArrivalAction(uint32_t action) override { m_auArrivalActions.push_back(action); }
    bool FillInChunkBuffer(Tavik_DataWriter& writer) override {
        return writer.WriteU32(kChunkVersion) && writer.WriteU32(m_bScripted ? 1u : 0u);
    }
    bool InitialiseFromChunkBuffer(Tavik_DataReader& reader) override {
        uint32_t version = 0;
        uint32_t scripted = 0;
        if (!reader.ReadU32(version)) {
            return false;
        }
        // Version 0 is the level tools' short form: nothing stored.
        if (version == 0) {
            return true;
        }
        if (!reader.ReadU32(scripted)) {
            return false;
        }
        m_bScripted = scripted != 0;
        return true;
    }
    uint32_t GetChunkBufferSize() override { return 8; }

    static KX_AI_LongTermGoal* Make(KX_AI_System* owner, KX_AI_LTG_TYPE type) {
        return new (std::nothrow) ScriptGoal(owner, type);
    }

    bool m_bScripted = false;
    bool m_bStopOnCombat = false;
    int m_iRestarts = 0;
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
    std::vector<uint32_t> m_auArrivalActions;
};

class ScriptedWorld : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        KX_AI_Action::RegisterClasses();
        KX_AI_Behaviour_Scripted::RegisterClasses();
        m_pfnSavedFactory = KX_AI_System::s_apfnGoalFactories[KX_AI_LTG_INFANTRYMAN];
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_INFANTRYMAN, &ScriptGoal::Make);
        Tavik_Timers::s_fGameTime = 0.05f;
    }
    void TearDown() override {
        for (KX_ServerActor_NPC* npc : m_apxNPCs) {
            npc->GetAISystem()->DeleteAllBehaviours();
            npc->GetAISystem()->DeleteAllActions();
        }
        for (int id = KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION; id <= KX_AI_BEHAVIOUR_LAST; ++id) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(id));
        }
        for (int id = KX_AI_ACTION_STAND_GUARD; id <= KX_AI_ACTION_LAST; ++id) {
            KX_AI_Placement_New_Support::UnregisterAction(static_cast<KX_AI_ACTION_ID>(id));
        }
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_INFANTRYMAN, m_pfnSavedFactory);
        AIWorld::TearDown();
    }

    // An NPC in the team whose only goal is a script goal.
    KX_ServerActor_NPC* MakeScriptedNPC(uint32_t guid, const Tavik_Vector_3& position = {}) {
        KX_ServerActor_NPC* const npc = MakeNPC(guid, 4, position);
        npc->GetAISystem()->GetGoalList().RemoveAll();
        npc->GetAISystem()->AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
        m_apxNPCs.push_back(npc);
        return npc;
    }
    static ScriptGoal* Goal(KX_ServerActor_NPC* npc) {
        return static_cast<ScriptGoal*>(npc->GetAISystem()->GetActiveGoal());
    }
    // Builds the behaviour in slot 0 from an order, as the goal would.
    static KX_AI_Behaviour* Order(KX_ServerActor_NPC* npc, KX_AI_BEHAVIOUR_ID id, uint16_t messageId,
                                  const std::vector<uint8_t>& data) {
        OrderMessage message(messageId, data);
        npc->GetAISystem()->CreateBehaviour(id, KX_AI_SLOT_0, message.m_pxMessage);
        return npc->GetAISystem()->GetBehaviour(0);
    }

    KX_AI_System::GoalFactory m_pfnSavedFactory = nullptr;
    std::vector<KX_ServerActor_NPC*> m_apxNPCs;
};

}  // namespace scripted_test
