// A world for AI tests: the entity system and router, NPCs with bodies and AIs, an AI team, recording
// goals, behaviours and actions registered at ids of their own, and the knowledge system's answers
// set by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Tavik_ProjectHooks.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_ServerActor_NPC.h"
#include "game/ai/KX_AI_Placement_New_Support.h"
#include "game/ai/KX_AI_System.h"
#include "game/ai/KX_AI_Team_Message.h"
#include "game/ai/KX_AI_UpdateScheduler.h"
#include "game/ai/KX_ServerEntity_AITeam.h"
#include "tests/engine/entity/Tavik_EntityTestSupport.h"

namespace ai_test {

// Lets a test drive NPC AIs frame by frame and read back what was asked of them. AIWorld::SetUp
// points the engine's hooks at the answer functions, registers the recording classes and makes the
// team; MakeNPC and PushGoal then fill the world, and ThinkFrame runs it. Recorders write to the
// shared Log() or to counters of their own, while the hooks read and write the single
// KnowledgeAnswers. Both outlive a test, so SetUp resets them, and a test sets its answers after
// that.
constexpr uint32_t kTeamGuid = 700;

// An inline function's static is one object for the whole program, so lines from every source file
// land in one list, in call order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Records its updates, restarts and destruction; finishes when told.
class RecordingBehaviour : public KX_AI_Behaviour {
public:
    RecordingBehaviour(KX_AI_System* owner, void* parameter, KX_AI_BEHAVIOUR_ID id, const char* name)
        : KX_AI_Behaviour(owner, id), m_pParameter(parameter), m_szName(name) {
        Log().push_back(std::string(name) + " built");
    }
    // Reads the name through the stored pointer, so the text passed to the constructor must live
    // at least as long as the behaviour; the subclasses pass literals.
    ~RecordingBehaviour() override { Log().push_back(std::string(m_szName) + " destroyed"); }
    void Update() override { ++m_iUpdates; }
    // Keeps the latest parameter in place of the constructor's. Construction does not count as a
    // restart, so a behaviour built once and restarted once shows 1.
    void Restart(void* parameter) override {
        m_pParameter = parameter;
        ++m_iRestarts;
    }
    void SwitchAllGuidKnowledge(uint32_t, uint32_t) override {}
    // Returns false for every message and does not read it, so a null message is counted like the
    // others.
    bool HandleMessage(KX_AI_Team_Message*) override {
        ++m_iMessages;
        return false;
    }
    // The flag is inherited, and nothing in this class clears it, Restart included.
    void SetFinished() { m_bFinished = true; }

    void* m_pParameter;
    const char* m_szName;
    int m_iUpdates = 0;
    int m_iRestarts = 0;
    int m_iMessages = 0;
};

// Fixes the id and name so that the constructor takes only owner and parameter. The id has to
// match the one SetUp registers the class under; the same holds for BehaviourB and
// ScriptedBehaviour.
class BehaviourA : public RecordingBehaviour {
public:
    BehaviourA(KX_AI_System* owner, void* parameter)
        : RecordingBehaviour(owner, parameter, KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, "A") {}
};
class BehaviourB : public RecordingBehaviour {
public:
    BehaviourB(KX_AI_System* owner, void* parameter)
        : RecordingBehaviour(owner, parameter, KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, "B") {}
};
class ScriptedBehaviour : public RecordingBehaviour {
public:
    ScriptedBehaviour(KX_AI_System* owner, void* parameter)
        : RecordingBehaviour(owner, parameter, KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, "scripted") {}
};

// Unlike RecordingBehaviour, it hands the name to its base class and drops the restart parameter,
// keeping only counts.
class RecordingAction : public KX_AI_Action {
public:
    RecordingAction(KX_AI_System* owner, KX_AI_ACTION_ID id, const char* name) : KX_AI_Action(owner, id, name) {
        Log().push_back(std::string(name) + " built");
    }
    ~RecordingAction() override { Log().push_back(std::string(m_szName) + " destroyed"); }
    void Update() override { ++m_iUpdates; }
    void Restart(void*) override { ++m_iRestarts; }
    int m_iUpdates = 0;
    int m_iRestarts = 0;
};
class ActionX : public RecordingAction {
public:
    ActionX(KX_AI_System* owner, void*) : RecordingAction(owner, KX_AI_ACTION_STAND_GUARD, "X") {}
};
class ActionY : public RecordingAction {
public:
    ActionY(KX_AI_System* owner, void*) : RecordingAction(owner, KX_AI_ACTION_LOOK_AROUND, "Y") {}
};

// A goal that logs what is asked of it and finishes when told.
class RecordingGoal : public KX_AI_LongTermGoal {
public:
    // The goal owns a copy of its name, so a temporary string will do. Building a goal logs
    // nothing; only later calls do.
    RecordingGoal(KX_AI_System* owner, KX_AI_LTG_TYPE type, std::string name)
        : KX_AI_LongTermGoal(owner, type), m_sName(std::move(name)) {}
    ~RecordingGoal() override { Log().push_back(m_sName + " destroyed"); }
    // Logs before it answers, so the update that finishes the goal appears in the log too.
    bool Update() override {
        Log().push_back(m_sName + " update");
        return m_bFinishes;
    }
    // Looks at slots 0 to 2 of both kinds at the moment of the call; a single one in use is enough
    // for "slots occupied".
    void Restart() override {
        // Whether the slots were already empty when the goal restarted.
        const bool empty = m_pxOwner->GetBehaviour(0) == nullptr && m_pxOwner->GetBehaviour(1) == nullptr &&
                           m_pxOwner->GetBehaviour(2) == nullptr && m_pxOwner->GetAction(0) == nullptr &&
                           m_pxOwner->GetAction(1) == nullptr && m_pxOwner->GetAction(2) == nullptr;
        Log().push_back(m_sName + (empty ? " restart, slots empty" : " restart, slots occupied"));
    }
    void ApplyFlags() override { ++m_iApplyFlags; }
    // The order is dereferenced unchecked, so it must not be null. For a goal named G, id 5 and an
    // order whose m_usID is 12 log "G implement 5 from 12".
    void ImplementBehaviour(KX_AI_BEHAVIOUR_ID id, Tavik_Message* order) override {
        Log().push_back(m_sName + " implement " + std::to_string(id) + " from " + std::to_string(order->m_usID));
    }
    // The bool prints as 1 or 0: goal G with alertsTeam true and killer 42 logs "G died 1 42".
    void NPCHasDied(bool alertsTeam, uint32_t killer) override {
        Log().push_back(m_sName + " died " + std::to_string(alertsTeam) + " " + std::to_string(killer));
    }
    bool IsScrambled() const override { return m_bScrambled; }
    KX_OBJ_STATUS GetStatus() const override { return 3; }

    std::string m_sName;
    bool m_bFinishes = false;
    bool m_bScrambled = false;
    int m_iApplyFlags = 0;
};

// Knowledge answers the test sets: whether a pass completes, and the record a class query finds.
struct KnowledgeAnswers {
    static KnowledgeAnswers& Get() {
        static KnowledgeAnswers answers;
        return answers;
    }
    bool m_bPassCompletes = true;
    std::vector<bool> m_abRestarts;
    std::vector<uint16_t> m_ausClassesAsked;
    // While this is left at 0, a query for class 0 matches and gets the default record.
    uint16_t m_usRecordClass = 0;
    KX_AI_Knowledge m_xRecord;
};

// Adds one entry per call, so the vector's size is the number of passes asked for and its values
// show which were restarts.
inline bool AnswerPass(KX_AI_Knowledge_System&, bool restart) {
    KnowledgeAnswers::Get().m_abRestarts.push_back(restart);
    return KnowledgeAnswers::Get().m_bPassCompletes;
}

// Ignores origin and the float. With m_usRecordClass at 9, queries for 9 and then 4 return the
// record and then null, and m_ausClassesAsked holds 9, 4. The record stays owned by
// KnowledgeAnswers, so later changes to it show through the pointer.
inline const KX_AI_Knowledge* AnswerClass(KX_AI_Knowledge_System&, uint16_t classification, KX_AI_Knowledge_Origin,
                                          float) {
    KnowledgeAnswers& answers = KnowledgeAnswers::Get();
    answers.m_ausClassesAsked.push_back(classification);
    return classification == answers.m_usRecordClass ? &answers.m_xRecord : nullptr;
}

// Accepts any position and leaves the int32_t reference unwritten, so the caller keeps the value
// it passed in.
inline bool InModule(const Tavik_Vector_3&, int32_t&) { return true; }

// One frame of the game for some NPCs: the scheduler's frame round their AIs' updates, in the order given,
// then (the dynamics not running) each body moved on by the velocity its AI left it, unless the test holds
// them where they stand.
inline void ThinkFrame(const std::vector<KX_AI_System*>& ais, bool moveBody = true) {
    // Frame number and clock move on before BeginFrame, so the scheduler and the AIs work with the
    // new frame's values.
    ++Tavik_Timers::s_uFrameNumber;
    Tavik_Timers::s_fLocalScaledTime += Tavik_Timers::s_fGameTime;
    KX_AI_UpdateScheduler::BeginFrame();
    for (KX_AI_System* ai : ais) {
        ai->Update(false);
    }
    KX_AI_UpdateScheduler::EndFrame();
    // A second loop, so that no body is moved on here until all the AIs have updated; otherwise
    // later AIs would see earlier NPCs already displaced.
    for (KX_AI_System* ai : ais) {
        KX_ServerActor_NPC* const npc = ai->GetOwnerNPC();
        Tavik_Dynamic_Object* const body = npc != nullptr ? npc->GetDynamicObject() : nullptr;
        if (moveBody && body != nullptr) {
            // At the fixture's step of 1/60, a velocity of 3 moves the body 0.05 a frame, or 3
            // units in 60 frames.
            body->SetPosition(body->GetPosition() + body->GetLinVelocity() * Tavik_Timers::s_fGameTime);
        }
    }
}
inline void ThinkFrame(KX_AI_System& ai, bool moveBody = true) { ThinkFrame({&ai}, moveBody); }

class AIWorld : public entity_test::EntityWorld {
protected:
    void SetUp() override {
        EntityWorld::SetUp();
        Log().clear();
        KnowledgeAnswers::Get() = KnowledgeAnswers();
        m_xKnowledgeHooks->pfnUpdate = &AnswerPass;
        m_xKnowledgeHooks->pfnGetClosestKnowledgeClass = &AnswerClass;
        m_xSchedulerHooks->pfnIsInLinkedInModule = &InModule;
        Tavik_Random::Initialise();
        Tavik_Timers::Initialise();
        // Read after Initialise, so TearDown puts back the step as it stands here, before the
        // fixed one replaces it.
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
        KX_AI_Placement_New_Support::RegisterBehaviour<BehaviourA>(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, "A");
        KX_AI_Placement_New_Support::RegisterBehaviour<BehaviourB>(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL, "B");
        KX_AI_Placement_New_Support::RegisterBehaviour<ScriptedBehaviour>(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION,
                                                                          "scripted");
        KX_AI_Placement_New_Support::RegisterAction<ActionX>(KX_AI_ACTION_STAND_GUARD, "X");
        KX_AI_Placement_New_Support::RegisterAction<ActionY>(KX_AI_ACTION_LOOK_AROUND, "Y");
        KX_AI_UpdateScheduler::PrePlayInitialise();
        // Begins a frame now, so that work done ahead of the first ThinkFrame, such as the
        // importance query in MakeNPC, already follows a BeginFrame.
        KX_AI_UpdateScheduler::BeginFrame();
        m_pxTeam = new KX_ServerEntity_AITeam(kTeamGuid);
    }
    void TearDown() override {
        // Comes first because NPCs hold plain pointers to the bodies: the entities have to be torn
        // down before m_apxBodies is cleared.
        EntityWorld::TearDown();
        m_apxBodies.clear();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA);
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL);
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION);
        KX_AI_Placement_New_Support::UnregisterAction(KX_AI_ACTION_STAND_GUARD);
        KX_AI_Placement_New_Support::UnregisterAction(KX_AI_ACTION_LOOK_AROUND);
        KX_AI_UpdateScheduler::PrePlayInitialise();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        // A global switch, set back on in case a test turned it off.
        KX_AI_System::g_bUpdateAI = true;
    }

    // An NPC with a body at the position, in the team, alive and active.
    KX_ServerActor_NPC* MakeNPC(uint32_t guid, int32_t charType = 4, const Tavik_Vector_3& position = {},
                                bool inTeam = true) {
        auto* npc = new KX_ServerActor_NPC(guid);
        npc->SetCharType(charType);
        auto body = std::make_unique<Tavik_Dynamic_DynamicObject>();
        body->Initialise();
        body->SetPosition(position);
        npc->SetDynamicObject(body.get());
        // Moving the unique_ptr leaves the body at the same address, so the pointer given to the
        // NPC stays good even when the vector grows.
        m_apxBodies.push_back(std::move(body));
        if (inTeam) {
            // Membership is recorded on both sides, the team's list and the AI's team GUID; with
            // inTeam false, neither is set.
            m_pxTeam->AddMember(guid);
            npc->GetAISystem()->SetTeamGuid(kTeamGuid);
        }
        // Its module test as activation would make it.
        npc->GetAISystem()->GetSchedulerEntry().GetMyImportance(npc->GetAISystem(), true);
        return npc;
    }

    // The goal is returned so the test can set m_bFinishes or m_bScrambled later; the pointer is
    // dead once the log shows that goal's "destroyed" line.
    static RecordingGoal* PushGoal(KX_AI_System& ai, const std::string& name, KX_AI_LTG_TYPE type = KX_AI_LTG_INFANTRYMAN) {
        auto* goal = new RecordingGoal(&ai, type, name);
        ai.GetGoalList().AddToList(goal);
        return goal;
    }

    Tavik_ProjectHooksOverride<KX_AI_Knowledge_System::Hooks> m_xKnowledgeHooks{KX_AI_Knowledge_System::s_xHooks};
    Tavik_ProjectHooksOverride<KX_AI_UpdateScheduler::Hooks> m_xSchedulerHooks{KX_AI_UpdateScheduler::s_xHooks};
    std::vector<std::unique_ptr<Tavik_Dynamic_DynamicObject>> m_apxBodies;
    KX_ServerEntity_AITeam* m_pxTeam = nullptr;
    float m_fSavedStep = 0.0f;
};

}  // namespace ai_test
