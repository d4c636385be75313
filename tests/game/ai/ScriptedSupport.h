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
#include "game/ai/KX_AI_Action_GetAwayFromPoint.h"
#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_Knowledge_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Scripted.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace scripted_test {

// An order as the router would hand it over: the data copied into a pool message.
struct OrderMessage {
    // A null from CreateMessage is kept as it is. The loop condition tests it before each byte, so
    // nothing is written and m_pxMessage stays null for the caller to see.
    OrderMessage(uint16_t id, const std::vector<uint8_t>& data) {
        m_pxMessage = Tavik_Network::CreateMessage(id, static_cast<uint32_t>(data.size()), 0, nullptr);
        for (size_t index = 0; m_pxMessage != nullptr && index < data.size(); ++index) {
            m_pxMessage->m_pData[index] = data[index];
        }
    }
    // The message goes back when this object leaves scope, so whatever was given m_pxMessage must
    // have read it by then.
    ~OrderMessage() { Tavik_Network::DestroyMessage(m_pxMessage); }
    // A copy would hold the same pointer, and the message would be destroyed twice.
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
    // The request is only kept, in order of arrival, and not passed to the base class, so asking
    // for a state changes nothing in the goal.
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override { m_axRequests.push_back(request); }
    void ProcessArrivalAction(uint32_t action) override { m_auArrivalActions.push_back(action); }
    // The chunk is two 32-bit words, the version and then 1 or 0 for the scripted flag. A failed
    // first write skips the second and returns false.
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
        // The flag is assigned only once both words have been read, so a chunk that ends early
        // fails the load and leaves m_bScripted as it was.
        if (!reader.ReadU32(scripted)) {
            return false;
        }
        m_bScripted = scripted != 0;
        return true;
    }
    // Two words of 4 bytes each. This has to grow with whatever FillInChunkBuffer writes.
    uint32_t GetChunkBufferSize() override { return 8; }

    // Has the shape of a goal factory so that ScriptedWorld can register it in place of the
    // infantryman's. A failed allocation gives null instead of throwing.
    static KX_AI_LongTermGoal* Make(KX_AI_System* owner, KX_AI_LTG_TYPE type) {
        return new (std::nothrow) ScriptGoal(owner, type);
    }

    bool m_bScripted = false;
    bool m_bStopOnCombat = false;
    int m_iRestarts = 0;
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
    std::vector<uint32_t> m_auArrivalActions;
};

// The registrations and the goal factory table are static and outlive the fixture, so TearDown
// undoes what SetUp put in them. NPCs made with MakeScriptedNPC are listed so that their
// behaviours and actions can be deleted first.
class ScriptedWorld : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        KX_AI_Action::RegisterClasses();
        KX_AI_Behaviour_Scripted::RegisterClasses();
        // Read before the next line overwrites the entry, or TearDown would put the script goal
        // back instead of the real one.
        m_pfnSavedFactory = KX_AI_System::s_apfnGoalFactories[KX_AI_LTG_INFANTRYMAN];
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_INFANTRYMAN, &ScriptGoal::Make);
        Tavik_Timers::s_fGameTime = 0.05f;
    }
    void TearDown() override {
        // Behaviours and actions go while their classes are still registered and the base world
        // still stands.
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
        // Emptying the list first leaves the script goal as the only candidate for the active
        // goal, which the cast in Goal relies on.
        npc->GetAISystem()->GetGoalList().RemoveAll();
        npc->GetAISystem()->AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
        m_apxNPCs.push_back(npc);
        return npc;
    }
    // The cast is unchecked, so pass only an NPC that came from MakeScriptedNPC and still has its
    // script goal active.
    static ScriptGoal* Goal(KX_ServerActor_NPC* npc) {
        return static_cast<ScriptGoal*>(npc->GetAISystem()->GetActiveGoal());
    }
    // Builds the behaviour in slot 0 from an order, as the goal would.
    static KX_AI_Behaviour* Order(KX_ServerActor_NPC* npc, KX_AI_BEHAVIOUR_ID id, uint16_t messageId,
                                  const std::vector<uint8_t>& data) {
        // The message is destroyed when this function returns, so the behaviour can use its data
        // only while CreateBehaviour runs.
        OrderMessage message(messageId, data);
        npc->GetAISystem()->CreateBehaviour(id, KX_AI_SLOT_0, message.m_pxMessage);
        return npc->GetAISystem()->GetBehaviour(0);
    }

    KX_AI_System::GoalFactory m_pfnSavedFactory = nullptr;
    std::vector<KX_ServerActor_NPC*> m_apxNPCs;
};

// Movement actions that keep where they were sent and finish when the test says so.
struct MoveRecord {
    // One record is shared by all movement actions, because the AI builds them itself and a test
    // has no chance to hand them an object. OrderWorld::SetUp resets it for each test.
    static MoveRecord& Get() {
        static MoveRecord record;
        return record;
    }
    // The starting value is not one of the ids OrderWorld registers as moves, so it shows that no
    // move has started yet.
    KX_AI_ACTION_ID m_eLastId = KX_AI_ACTION_STAND_GUARD;
    Tavik_Vector_3 m_xPoint;
    Tavik_Vector_3 m_xFacing;
    // Written only by a get-away move. Later moves of another kind leave the old value, just as
    // m_xFacing keeps that of the last oriented move.
    float m_fRange = 0.0f;
    // Counts constructions and restarts alike, so an action built once and restarted once gives 2.
    int m_iStarts = 0;
};
class MoveAction : public KX_AI_Action {
public:
    MoveAction(KX_AI_System* owner, KX_AI_ACTION_ID id, void* parameters) : KX_AI_Action(owner, id, "move") {
        Record(id, parameters);
    }
    // A reused action has to drop its finished flag, or it would count as arrived at the new point
    // straight away.
    void Restart(void* parameters) override {
        m_bFinished = false;
        Record(GetId(), parameters);
    }
    void Update() override {}
    void Arrive() { m_bFinished = true; }

private:
    static void Record(KX_AI_ACTION_ID id, void* parameters) {
        MoveRecord& record = MoveRecord::Get();
        ++record.m_iStarts;
        record.m_eLastId = id;
        // The parameters come untyped, and the id alone tells which block they point to. An id
        // without a branch of its own is read as a bare position, so a new action with a larger
        // block needs its own branch here.
        if (id == KX_AI_ACTION_GET_TO_POINT_ORIENT) {
            const auto* block = static_cast<const KX_AI_PointAndFacing*>(parameters);
            record.m_xPoint = block->m_xPosition;
            record.m_xFacing = block->m_xFacing;
        } else if (id == KX_AI_ACTION_GET_AWAY_FROM_POINT) {
            const auto* block = static_cast<const KX_AI_PointAndRange*>(parameters);
            record.m_xPoint = block->m_xThreatPosition;
            record.m_fRange = block->m_fRange;
        } else {
            record.m_xPoint = *static_cast<const Tavik_Vector_3*>(parameters);
        }
    }
};
// Puts the id into the type, which leaves a constructor taking only the owner and the parameters
// while MoveAction still learns which move it stands for.
template <KX_AI_ACTION_ID Id>
class MoveOf : public MoveAction {
public:
    MoveOf(KX_AI_System* owner, void* parameters) : MoveAction(owner, Id, parameters) {}
};

class OrderWorld : public ScriptedWorld {
protected:
    void SetUp() override {
        ScriptedWorld::SetUp();
        // These replace the real classes that ScriptedWorld::SetUp has just registered, so they
        // must come after it.
        KX_AI_Placement_New_Support::RegisterAction<MoveOf<KX_AI_ACTION_GET_TO_POINT>>(KX_AI_ACTION_GET_TO_POINT, "move");
        KX_AI_Placement_New_Support::RegisterAction<MoveOf<KX_AI_ACTION_GET_TO_POINT_ORIENT>>(
            KX_AI_ACTION_GET_TO_POINT_ORIENT, "move oriented");
        KX_AI_Placement_New_Support::RegisterAction<MoveOf<KX_AI_ACTION_GET_AWAY_FROM_POINT>>(
            KX_AI_ACTION_GET_AWAY_FROM_POINT, "move away");
        MoveRecord::Get() = MoveRecord();
        m_pxNPC = MakeScriptedNPC(10, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxGoal = Goal(m_pxNPC);
        m_pxGoal->m_bScripted = true;
    }
    // The movement action in slot 0 arrives.
    void Arrive() {
        auto* action = static_cast<MoveAction*>(m_pxAI->GetAction(0));
        ASSERT_NE(action, nullptr);
        action->Arrive();
    }
    // One behaviour update as the AI runs it: the requests of the last one cleared first.
    void Step(KX_AI_Behaviour* behaviour) {
        m_pxAI->GetCurrentAnimRequests().ClearAll();
        behaviour->Update();
    }
    // Takes the first body in the world's list instead of looking up the NPC's own, so it relies
    // on that body being at the front.
    void MoveNPCTo(const Tavik_Vector_3& position) { m_apxBodies.front()->SetPosition(position); }
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }
    // Puts a sighting straight into the seen list without running the senses. Earlier records
    // stay, so a second call for the same guid adds a second record.
    void KnowEnemy(uint32_t guid, const Tavik_Vector_3& position) {
        KX_AI_Knowledge* const record = KX_AI_Knowledge_System::NewRecord();
        record->m_eOrigin = KX_AI_KNOWLEDGE_SEEN;
        record->m_uGuid = guid;
        record->m_fDistance = 5.0f;
        record->m_fThreat = 0.5f;
        record->m_usClassification = 0x8000;
        record->m_xPosition = position;
        m_pxAI->GetKnowledgeSystem().GetSeenList().AddToFront(record);
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    ScriptGoal* m_pxGoal = nullptr;
};

}  // namespace scripted_test
