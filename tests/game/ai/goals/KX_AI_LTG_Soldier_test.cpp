/*
 * Drives the soldier goal that the infantry kinds share through a subclass that only records what
 * it is asked to do. A test sets up the world or sends a message, usually runs one Update, and
 * reads the result from the recorded switches, the state or the shared log. Dangers, pending
 * requests, restarts, scripted orders, the saved block and the report of a death are covered this
 * way. Log entries are compared as a whole list, so an unexpected extra call fails a test as
 * surely as a missing one. What the knowledge system would answer is put into KnowledgeAnswers
 * before the update that asks.
 */
#include "game/ai/goals/KX_AI_LTG_Soldier.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "game/weapons/KX_ServerEntity_Projectile.h"
#include "game/weapons/KX_ServerEntity_ScramblerGrenade.h"
#include "tests/game/ai/AIWorldSupport.h"

namespace {
namespace KX_AI_LTG_Soldier_test_scope {

using ai_test::AIWorld;
using ai_test::KnowledgeAnswers;
using ai_test::Log;

constexpr uint32_t kGuid = 5401;
constexpr uint32_t kMateGuid = 5402;

// A soldier whose kind decides nothing: it records the switches it is told to make and takes them.
class TestSoldier : public KX_AI_LTG_Soldier {
public:
    explicit TestSoldier(KX_AI_System* owner) : KX_AI_LTG_Soldier(owner, KX_AI_LTG_INFANTRYMAN) {}

    void HandleStateRequestMessage() override {
        Log().push_back("request " + std::to_string(m_xPendingRequest.m_eState));
        // The handler is what drops the request, which is why the request test can expect
        // IsRequestPending to be false after a single Update.
        ClearPendingRequest();
    }
    void CheckForBehaviourChange(KX_AI_TM_BehaviourPollRequest* poll) override {
        Log().push_back("poll " + std::to_string(poll->m_eEvent));
    }
    void UpdateGuardState() override { Log().push_back("guard"); }
    void UpdateInvestigateState() override {}
    void UpdateAttackState() override {}
    void UpdateSuspiciousState() override {}
    void UpdateDefendingState() override {}
    void UpdateFleeingState() override { Log().push_back("fleeing"); }
    void UpdateScrambledState() override {}
    void UpdateLeakingState() override {}
    void UpdateStickyState() override {}
    void UpdateScriptedState() override { Log().push_back("scripted"); }
    // The message is stored by copy, so tests can read it after the sender's own is gone. The loop
    // then looks for the state whose AI value equals the one sent. It has no break, so the highest
    // match would win, and a value that no state maps to leaves m_iState unchanged.
    void SwitchToState(KX_AI_TM_SwitchState* message) override {
        m_axSwitches.push_back(*message);
        for (int32_t state = 0; state < kNumStates; ++state) {
            if (StateToAIState(state) == message->m_eState) {
                m_iState = state;
            }
        }
    }
    void SetState(int32_t state) { m_iState = state; }

    std::vector<KX_AI_TM_SwitchState> m_axSwitches;
};

// A projectile of a feared kind with a blast radius, at a place.
class TestProjectile : public KX_ServerEntity_Projectile {
public:
    // The entity and physical object classes are virtual bases, which C++ has the most derived
    // class initialise. Their arguments must therefore be given here, and the guid has to be the
    // same one the projectile gets.
    TestProjectile(uint32_t guid, uint16_t classification, const Tavik_Vector_3& position, float radius)
        : Tavik_Entity_Server(guid), Tavik_ServerEntity_PhysicalObject(-1), KX_ServerEntity_Projectile(guid, classification) {
        SetPosition(position);
        SetBlastRadius(radius);
    }
};

// A team that remembers the deaths it is told of.
class RecordingTeam : public KX_ServerEntity_AITeam {
public:
    using KX_ServerEntity_AITeam::KX_ServerEntity_AITeam;
    // The log is written first and the call is then passed on, so the team still handles the death
    // as usual. Flags print as 0 or 1, and x is cut to a whole number, so a killer at 7.0 reads
    // "at 7".
    void MemberIsDead(uint32_t guid, bool alert, bool friendly, uint32_t killer, const Tavik_Vector_3& position) override {
        Log().push_back("dead " + std::to_string(guid) + " alert " + std::to_string(alert) + " friendly " +
                        std::to_string(friendly) + " killer " + std::to_string(killer) + " at " +
                        std::to_string(static_cast<int>(position.x)));
        KX_ServerEntity_AITeam::MemberIsDead(guid, alert, friendly, killer, position);
    }
};

class Soldier : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        m_pxNPC = MakeNPC(kGuid);
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxSoldier = new TestSoldier(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxSoldier);
    }
    uint32_t LastSwitch() const {
        return m_pxSoldier->m_axSwitches.empty() ? 0u : m_pxSoldier->m_axSwitches.back().m_eState;
    }
    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    TestSoldier* m_pxSoldier = nullptr;
};

struct DangerCase {
    const char* name;
    int32_t state;
    // The world: 0 burning, 1 leaking tank, 2 scrambler gone off within its radius, 3 scrambler not
    // gone off, 4 dangerous mate at 4.9 m, 5 seen frag grenade within its radius, 6 sticky grenade.
    int world;
    uint32_t expectedSwitch;  // 0: none
};

class SoldierDanger : public Soldier, public ::testing::WithParamInterface<DangerCase> {};

TEST_P(SoldierDanger, SwitchesByStateAndWorld) {
    const DangerCase& row = GetParam();
    m_pxSoldier->SetState(row.state);
    switch (row.world) {
        case 0:
            m_pxNPC->SetFireTimeRemaining(3.0f);
            break;
        case 1:
            m_pxNPC->SetAirTankLeakTimer(3.0f);
            break;
        case 2:
        case 3: {
            // At 3 m with a radius of 4 the soldier is in reach in both worlds. Only world 2 sets
            // the grenade off, so that alone separates switch 128 from no switch.
            auto* grenade = new KX_ServerEntity_ScramblerGrenade(6000);
            grenade->SetPosition(Tavik_Vector_3(3.0f, 0.0f, 0.0f));
            grenade->SetBlastRadius(4.0f);
            if (row.world == 2) {
                grenade->SetGoneOff();
            }
            break;
        }
        case 4: {
            KX_ServerActor_NPC* const mate = MakeNPC(kMateGuid, 4, Tavik_Vector_3(4.9f, 0.0f, 0.0f));
            // Danger is read from the mate's own goal, so the mate needs one in its list.
            // STATE_LEAKING is one of the two states for which IsDangerous is true.
            auto* dangerous = new TestSoldier(mate->GetAISystem());
            dangerous->SetState(KX_AI_LTG_Soldier::STATE_LEAKING);
            mate->GetAISystem()->GetGoalList().AddToList(dangerous);
            break;
        }
        case 5: {
            // The knowledge record and the projectile must agree: the record leads to guid 6001,
            // whose blast radius of 6 is then set against the distance of 5, so the soldier is in
            // reach.
            new TestProjectile(6001, KX_AI_LTG_Soldier::kFragGrenade, Tavik_Vector_3(5.0f, 0.0f, 0.0f), 6.0f);
            KnowledgeAnswers::Get().m_usRecordClass = KX_AI_LTG_Soldier::kFragGrenade;
            KnowledgeAnswers::Get().m_xRecord.m_uGuid = 6001;
            KnowledgeAnswers::Get().m_xRecord.m_fDistance = 5.0f;
            KnowledgeAnswers::Get().m_xRecord.m_xPosition = Tavik_Vector_3(5.0f, 0.0f, 0.0f);
            break;
        }
        case 6:
            m_pxNPC->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_STICKY_GRENADE_ATTACHED, true);
            break;
        default:
            break;
    }
    m_pxSoldier->Update();
    EXPECT_EQ(LastSwitch(), row.expectedSwitch);
}

// The pairs of rows show which state gives way to which danger. Burning ends a scripted state but
// not the sticky one, and a leak ends guarding but not being scrambled. A fleeing soldier ignores
// a dangerous mate, yet still reacts to a scrambler or to a grenade stuck to it.
INSTANTIATE_TEST_SUITE_P(
    Table, SoldierDanger,
    ::testing::Values(DangerCase{"BurningWhileScripted", 10, 0, 512}, DangerCase{"BurningWhileSticky", 9, 0, 0},
                      DangerCase{"LeakWhileGuarding", 1, 1, 256}, DangerCase{"LeakWhileScrambled", 7, 1, 0},
                      DangerCase{"ScramblerGoneOffInItsRadius", 1, 2, 128},
                      DangerCase{"ScramblerNotGoneOff", 1, 3, 0},
                      DangerCase{"ScramblerWhileFleeing", 6, 2, 128},
                      DangerCase{"DangerousMateAt4_9m", 1, 4, 64}, DangerCase{"DangerousMateWhileFleeing", 6, 4, 0},
                      DangerCase{"SeenFragGrenadeInItsRadius", 1, 5, 64},
                      DangerCase{"StickyGrenadeWhileFleeing", 6, 6, 512}),
    [](const ::testing::TestParamInfo<DangerCase>& info) { return std::string(info.param.name); });

TEST_F(Soldier, TheScramblerSwitchNamesTheGrenade) {
    auto* grenade = new KX_ServerEntity_ScramblerGrenade(6000);
    grenade->SetPosition(Tavik_Vector_3(0.0f, 0.0f, 2.0f));
    // The grenade is 2 m away and its radius is 2, so this also fixes the edge: a distance equal
    // to the radius is within reach.
    grenade->SetBlastRadius(2.0f);
    grenade->SetGoneOff();
    m_pxSoldier->Update();
    ASSERT_EQ(m_pxSoldier->m_axSwitches.size(), 1u);
    const KX_AI_TM_SwitchState& sent = m_pxSoldier->m_axSwitches[0];
    EXPECT_EQ(sent.m_uSenderGuid, 999u);
    EXPECT_EQ(sent.m_uTargetGuid, 6000u);
    EXPECT_EQ(sent.m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_HIT_OR_GRENADE));
    EXPECT_EQ(sent.m_xPosition.z, 2.0f);
}

TEST_F(Soldier, FearedClassesAreAskedForInOrderAndAGrenadeOutOfReachIsIgnored) {
    new TestProjectile(6002, KX_AI_LTG_Soldier::kFragmentMortarShell, Tavik_Vector_3(9.0f, 0.0f, 0.0f), 6.0f);
    KnowledgeAnswers::Get().m_usRecordClass = KX_AI_LTG_Soldier::kFragmentMortarShell;
    KnowledgeAnswers::Get().m_xRecord.m_uGuid = 6002;
    // At 9 m against a radius of 6 the shell is known but cannot hurt, so the classes are asked
    // for and no switch follows.
    KnowledgeAnswers::Get().m_xRecord.m_fDistance = 9.0f;
    m_pxSoldier->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
    m_pxSoldier->Update();
    EXPECT_EQ(KnowledgeAnswers::Get().m_ausClassesAsked,
              (std::vector<uint16_t>{0x8002, 0x801E, 0x801F}));
    EXPECT_TRUE(m_pxSoldier->m_axSwitches.empty());
}

TEST_F(Soldier, StateNoneGoesToGuardOnlyWithSomethingToGuard) {
    m_pxSoldier->Update();
    EXPECT_TRUE(m_pxSoldier->m_axSwitches.empty());
    m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 88;
    m_pxSoldier->Update();
    EXPECT_EQ(LastSwitch(), static_cast<uint32_t>(KX_AI_STATE_GUARD));
    EXPECT_EQ(m_pxSoldier->m_axSwitches.back().m_uSenderGuid, kGuid);
    m_pxSoldier->Update();
    // Three updates leave a single "guard": the first has nothing to guard, the second is spent on
    // the switch, and only the third reaches UpdateGuardState.
    EXPECT_EQ(Log(), (std::vector<std::string>{"guard"}));
}

TEST_F(Soldier, APendingRequestIsHandledBeforeTheDangerChecksAndALaterOneReplacesIt) {
    KX_AI_TM_StateRequest request;
    request.m_eState = KX_AI_STATE_ATTACK;
    request.m_uTargetGuid = 1000;
    m_pxSoldier->RequestStateChange(request);
    request.m_eState = KX_AI_STATE_INVESTIGATE;
    // There is one slot for a request and no queue. This one replaces the attack before any
    // update, so only "request 4", the investigate request, is logged.
    m_pxSoldier->RequestStateChange(request);
    m_pxSoldier->SwitchAllGuidKnowledge(1000, 1001);
    EXPECT_EQ(m_pxSoldier->GetPendingRequest().m_uTargetGuid, 1001u);
    m_pxSoldier->Update();
    EXPECT_EQ(Log(), (std::vector<std::string>{"request 4"}));
    EXPECT_FALSE(m_pxSoldier->IsRequestPending());
}

TEST_F(Soldier, ARestartEndsScriptingAndClearsTheSlotsAtTheNextUpdate) {
    m_pxSoldier->SetIsBeingScripted(true);
    m_pxSoldier->SetStopScriptingOnCombat(true);
    m_pxSoldier->SetState(KX_AI_LTG_Soldier::STATE_SCRIPTED);
    m_pxAI->CreateBehaviour(KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_SLOT_0, nullptr);
    m_pxSoldier->Restart();
    // Restart only asks for the reset. State, flags and slot 0 stay as they are until the next
    // Update clears them together, so code that runs in between still sees a scripted soldier.
    EXPECT_EQ(m_pxSoldier->GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
    m_pxSoldier->Update();
    EXPECT_EQ(m_pxSoldier->GetState(), KX_AI_LTG_Soldier::STATE_NONE);
    EXPECT_EQ(m_pxSoldier->GetFlags(), 0);
    EXPECT_EQ(m_pxAI->GetBehaviour(0), nullptr);
}

TEST_F(Soldier, TeamMessagesSwitchOrPoll) {
    KX_AI_TM_SwitchState to;
    to.m_eState = KX_AI_STATE_ATTACK;
    EXPECT_TRUE(m_pxAI->HandleMessage(&to));
    EXPECT_EQ(m_pxSoldier->GetState(), KX_AI_LTG_Soldier::STATE_ATTACK);
    EXPECT_EQ(m_pxSoldier->GetStatus(), 5);
    KX_AI_TM_BehaviourPollRequest poll;
    poll.m_eEvent = KX_AI_TEAM_EVENT_MEMBER_KILLED;
    EXPECT_TRUE(m_pxAI->HandleMessage(&poll));
    KX_AI_TM_StateRequest notForGoals;
    // A state request is meant for the team, so the goal refuses it and false comes back. The log
    // holds only the poll because the recorded switches are kept in m_axSwitches.
    EXPECT_FALSE(m_pxAI->HandleMessage(&notForGoals));
    EXPECT_EQ(Log(), (std::vector<std::string>{"poll 4"}));
}

TEST_F(Soldier, AScriptedOrderBuildsItsBehaviourAndReportsTheTeamState) {
    Tavik_Message* const order = Tavik_Network::CreateMessage(0x800A, 0, 0, nullptr);
    m_pxAI->HandleMessage(order);
    // The message is destroyed before Update runs, so whatever the order needs must have been
    // taken from it during HandleMessage.
    Tavik_Network::DestroyMessage(order);
    m_pxAI->SetTimers(100.0f, 100.0f, 100.0f, 100.0f);
    m_pxAI->Update(false);
    EXPECT_TRUE(m_pxSoldier->GetIsBeingScripted());
    EXPECT_EQ(m_pxSoldier->GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION);
    EXPECT_EQ(m_pxTeam->FindMember(kGuid)->m_eState, static_cast<uint32_t>(KX_AI_STATE_SCRIPTED));
}

TEST_F(Soldier, AScriptedOrderWithoutATeamDoesNothing) {
    KX_ServerActor_NPC* const loner = MakeNPC(kGuid + 5, 4, {}, false);
    auto* soldier = new TestSoldier(loner->GetAISystem());
    loner->GetAISystem()->GetGoalList().AddToList(soldier);
    soldier->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, nullptr);
    EXPECT_FALSE(soldier->GetIsBeingScripted());
    EXPECT_EQ(loner->GetAISystem()->GetBehaviour(0), nullptr);
}

TEST_F(Soldier, ARestoredScriptedSoldierIsScriptedWithStatus1AndAShortBlockFails) {
    m_pxSoldier->SetIsBeingScripted(true);
    m_pxSoldier->SetStopScriptingOnCombat(true);
    uint8_t bytes[KX_AI_LTG_Soldier::kChunkBytes] = {};
    Tavik_DataWriter writer(bytes, sizeof bytes);
    ASSERT_TRUE(m_pxSoldier->FillInChunkBuffer(writer));
    // Checking single bytes fixes the layout of the block: the 4 comes last in the first four
    // bytes, and the two flags set above share byte 8 as 0x30.
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ(bytes[8], 0x30);

    TestSoldier restored(m_pxAI);
    Tavik_DataReader reader(bytes, sizeof bytes);
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    // The saved soldier was never put into STATE_SCRIPTED, only flagged as scripted, so the state
    // here is derived from the restored flag.
    EXPECT_EQ(restored.GetState(), KX_AI_LTG_Soldier::STATE_SCRIPTED);
    EXPECT_EQ(restored.GetStatus(), 1);
    EXPECT_TRUE(restored.GetStopScriptingOnCombat());

    TestSoldier truncated(m_pxAI);
    Tavik_DataReader shortReader(bytes, sizeof bytes - 1);
    EXPECT_FALSE(truncated.InitialiseFromChunkBuffer(shortReader));
    EXPECT_EQ(truncated.GetState(), KX_AI_LTG_Soldier::STATE_NONE);

    // A zero version or a non-zero reserved word ends the block with nothing set.
    uint8_t oldBlock[KX_AI_LTG_Soldier::kChunkBytes] = {0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0};
    TestSoldier fromOld(m_pxAI);
    Tavik_DataReader oldReader(oldBlock, sizeof oldBlock);
    // Unlike the short block, this one is accepted and returns true. Its byte 8 is not zero, so a
    // reader that went on past the zero version would pick up a flag.
    EXPECT_TRUE(fromOld.InitialiseFromChunkBuffer(oldReader));
    EXPECT_FALSE(fromOld.GetIsBeingScripted());
}

struct DeathCase {
    const char* name;
    int killer;  // 0 a friendly NPC, 1 a hostile NPC, 2 none
    bool alertsTeam;
    bool scripted;
    const char* expected;
};

class SoldierDeath : public AIWorld, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(SoldierDeath, TellsItsTeamWhoKilledIt) {
    const DeathCase& row = GetParam();
    constexpr uint32_t kTeam = 710;
    new RecordingTeam(kTeam);
    // The last argument keeps the NPC out of the world's usual team, and the next lines join it to
    // the recording team by hand, on both the team's side and the AI system's.
    KX_ServerActor_NPC* const npc = MakeNPC(kGuid, 4, {}, false);
    KX_ServerEntity_AITeam::FindEntity(kTeam)->AddMember(kGuid);
    npc->GetAISystem()->SetTeamGuid(kTeam);
    auto* soldier = new TestSoldier(npc->GetAISystem());
    npc->GetAISystem()->GetGoalList().AddToList(soldier);
    soldier->SetIsBeingScripted(row.scripted);
    // This soldier counts group 2 (the player's side) as friendly and group 0 as hostile.
    npc->GetAISystem()->GetTacticalSystem().SetAllegianceLevel(2, 1);
    npc->GetAISystem()->GetTacticalSystem().SetAllegianceLevel(0, 0);
    // When the row asks for no killer, no NPC is made with this guid, so it leads to nobody and
    // the report must fall back to killer 999 at position 0.
    uint32_t killer = 4242;
    if (row.killer == 0) {
        MakeNPC(killer, 6, Tavik_Vector_3(7.0f, 0.0f, 0.0f), false);
    } else if (row.killer == 1) {
        MakeNPC(killer, 11, Tavik_Vector_3(8.0f, 0.0f, 0.0f), false);
    }
    npc->GetAISystem()->MakeDead(row.alertsTeam, killer);
    EXPECT_EQ(Log(), (std::vector<std::string>{row.expected}));
}

// Being scripted silences the alert whoever the killer is. Otherwise a missing killer alerts even
// if the kill was silent, a friendly killer does not alert even if it was loud, and only a hostile
// killer leaves the choice to alertsTeam. So a hostile, loud kill gives alert 1, and the same kill
// of a scripted soldier gives alert 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SoldierDeath,
    ::testing::Values(
        DeathCase{"FriendlyKillerNeverAlerts", 0, true, false, "dead 5401 alert 0 friendly 1 killer 4242 at 7"},
        DeathCase{"HostileKillerAlerts", 1, true, false, "dead 5401 alert 1 friendly 0 killer 4242 at 8"},
        DeathCase{"SilentKill", 1, false, false, "dead 5401 alert 0 friendly 0 killer 4242 at 8"},
        DeathCase{"ScriptedDoesNotAlert", 1, true, true, "dead 5401 alert 0 friendly 0 killer 4242 at 8"},
        DeathCase{"MissingKillerAlertsEvenWhenSilent", 2, false, false, "dead 5401 alert 1 friendly 0 killer 999 at 0"},
        DeathCase{"MissingKillerWhileScripted", 2, true, true, "dead 5401 alert 0 friendly 0 killer 999 at 0"}),
    [](const ::testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

TEST(SoldierPredicates, StatusAndDangerByState) {
    TestSoldier soldier(nullptr);
    // The index is the state, so attack at index 3 gives the 5 that the message test also expects.
    // The array needs an entry for each of the kNumStates states, or the loop reads past its end.
    // No owner is needed, as these answers depend on the state alone.
    const KX_OBJ_STATUS statuses[] = {1, 1, 3, 5, 2, 4, 7, 8, 9, 1, 1};
    for (int32_t state = 0; state < KX_AI_LTG_Soldier::kNumStates; ++state) {
        soldier.SetState(state);
        EXPECT_EQ(soldier.GetStatus(), statuses[state]) << state;
        EXPECT_EQ(soldier.IsDangerous(), state == 8 || state == 9) << state;
        EXPECT_EQ(soldier.IsScrambled(), state == 7) << state;
    }
}

}  // namespace KX_AI_LTG_Soldier_test_scope
}  // namespace
