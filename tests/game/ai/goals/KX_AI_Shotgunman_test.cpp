// The shotgun-man: the charge that starts only beyond 5 m with one of four shouts, the re-route timer
// that runs on the frame's game step, melee reach cancelling the move, the give-up after 5 s unseen and
// the combat zone that stops a charge; and its goal, which runs the charge as its attack, makes no attack
// lines and tells its team of a script.
#include "game/ai/goals/KX_AI_Behaviour_SGM_AttackEnemies.h"
#include "game/ai/goals/KX_AI_LTG_Shotgunman.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_Random.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Shotgunman_test_scope {

constexpr uint32_t kGuid = 6301;
constexpr uint32_t kThreatGuid = 6390;

// Stands in for the real goal in the fixture. It keeps a copy of each state request before passing
// it on unchanged, so a test can count what the charge asked for while the goal still reacts as
// usual.
class Goal : public KX_AI_LTG_Shotgunman {
public:
    using KX_AI_LTG_Shotgunman::KX_AI_LTG_Shotgunman;
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        m_axRequests.push_back(request);
        KX_AI_LTG_Shotgunman::RequestStateChange(request);
    }
    // Writes the state directly, without a message, so no behaviour is started and nobody is told.
    // Tests use it to set a starting point.
    void SetState(int32_t state) { m_iState = state; }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

using Charge = KX_AI_Behaviour_SGM_AttackEnemies;

// Puts the shotgun-man at the origin and his threat 20 m down the z axis, with a straight line of
// waypoints between and beyond them, so a route exists for any charge along that axis.
class ShotgunWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        tools::NavigationGraph graph;
        // Seven waypoints stand at z = 0, 5, 10 and so on up to 30, each joined to the one before
        // it. The first has none before it, and without the check step - 1 would wrap to 65535 in
        // the cast.
        for (int step = 0; step <= 6; ++step) {
            graph.waypoints.push_back(ai_test::At(0, 0, 5.0f * static_cast<float>(step), 3.0f));
            if (step > 0) {
                tools::NavigationWriter::Connect(graph, static_cast<uint16_t>(step - 1), static_cast<uint16_t>(step));
            }
        }
        ai_test::LoadGraph(graph);
        m_pxNPC = MakeNPC(kGuid, 4, {0, 0, 0});
        m_pxTeam->SetCharType(kGuid, 4);
        m_pxAI = m_pxNPC->GetAISystem();
        KX_AI_GuardParameters& guard = m_pxAI->GetGuardParameters();
        guard.m_uGuardZoneGuid = 5700;
        // Wide enough to hold both the man and the threat, so the zone has no say in a test unless
        // that test changes it.
        guard.m_fCombatZoneRadius = 100.0f;
        m_pxGoal = new Goal(m_pxAI);
        // The fixture keeps m_pxGoal only to look at the goal and never deletes it itself.
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        m_pxThreat = MakeNPC(kThreatGuid, 4, {0, 0, 20}, false);
        m_pxThreat->SetHealth(100.0f);
    }
    void TearDown() override {
        // The navigation system is reached through static calls, so the graph loaded in SetUp has
        // to be dropped here or it would still be there for the next test.
        Tavik_AI_Navigation_System::Reset();
        SquadWorld::TearDown();
    }
    KX_AI_TM_SwitchState Message(const Tavik_Vector_3& position) const {
        KX_AI_TM_SwitchState message;
        message.m_eState = KX_AI_STATE_ATTACK;
        message.m_uTargetGuid = kThreatGuid;
        message.m_xPosition = position;
        message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        return message;
    }
    // Wipes what the AI knows and enters one fresh sighting at the threat's present place. Tests
    // call it again after each SetPosition, so that what the AI knows and where the actor stands
    // agree.
    void SeeThreat() {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, m_pxThreat->GetPosition());
    }
    // True only while slot 0 holds a walk to a point. The null check matters because stopping a
    // charge leaves the slot empty, which several tests expect.
    bool MoveInSlot() const {
        const KX_AI_Action* const action = m_pxAI->GetAction(0);
        return action != nullptr && action->GetId() == KX_AI_ACTION_GET_TO_POINT;
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_ServerActor_NPC* m_pxThreat = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Goal* m_pxGoal = nullptr;
};

struct StartCase {
    const char* name;
    float distance;
    // The state expected straight after construction, before any update.
    int32_t state;
    // Also says whether a move is expected: a charge that begins brings both, a hold brings
    // neither.
    bool shout;
};

class ChargeStart : public ShotgunWorld, public ::testing::WithParamInterface<StartCase> {};

// The whole decision is made in the constructor, so the test never calls Update.
TEST_P(ChargeStart, OnlyBeyondFiveMetresWithAShoutOfTheSeededDraw) {
    const StartCase& row = GetParam();
    m_pxThreat->SetPosition({0, 0, row.distance});
    SeeThreat();
    Tavik_Random::s_xSharedGenerator.Seed(0x12345678u, 0x9ABCDEFu);
    // A copy of the generator, taken after seeding and before the charge is built. Stepping the
    // copy foretells the draw without using it up. This works only while the shout is the first
    // number the charge draws; an earlier draw in its constructor would shift the result.
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    // The lowest bit is dropped before the remainder is taken. With four shouts, a draw of 13
    // becomes 6, and 6 % 4 = 2 picks the third shout.
    const uint32_t shout = Charge::kFirstChargeShout + (expected.Step() >> 1) % Charge::kNumChargeShouts;
    KX_AI_TM_SwitchState message = Message({0, 0, row.distance});
    Charge charge(m_pxAI, &message);
    EXPECT_EQ(charge.GetState(), row.state);
    EXPECT_EQ(MoveInSlot(), row.shout);
    EXPECT_EQ(m_pxNPC->GetLastSoundId(), row.shout ? shout : 0u);
    // Expected in every row, so the start animation is asked for even when he only holds.
    EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(Charge::kAnimAttackStart));
}

// The first two rows sit on either side of the limit: exactly 5.0 m holds and 5.1 m charges, so
// the comparison must be strict.
INSTANTIATE_TEST_SUITE_P(Table, ChargeStart,
                         ::testing::Values(StartCase{"HoldsAtFiveMetres", 5.0f, Charge::STATE_HOLDING, false},
                                           StartCase{"ChargesAtFivePointOne", 5.1f, Charge::STATE_CHARGING, true},
                                           StartCase{"ChargesFromAfar", 20.0f, Charge::STATE_CHARGING, true}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(ShotgunWorld, EveryShoutIsOneOfTheFourAndTheSeedChoosesWhich) {
    std::vector<bool> heard(Charge::kNumChargeShouts, false);
    // Counting from 1 keeps both seed words above zero, and the factor gives them different
    // values. Each round builds a new charge at 20 m, which must shout.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Tavik_Random::s_xSharedGenerator.Seed(seed * 7919u, seed);
        SeeThreat();
        KX_AI_TM_SwitchState message = Message({0, 0, 20});
        Charge charge(m_pxAI, &message);
        const uint32_t shout = m_pxNPC->GetLastSoundId();
        // Both bounds must hold before the index below is formed. A sound id under the first shout
        // would wrap in the unsigned subtraction and write outside the vector.
        ASSERT_GE(shout, Charge::kFirstChargeShout);
        ASSERT_LT(shout, Charge::kFirstChargeShout + Charge::kNumChargeShouts);
        heard[shout - Charge::kFirstChargeShout] = true;
    }
    // Passes only if the 40 seeds between them reached every shout, so a draw stuck on some of
    // them fails.
    EXPECT_EQ(heard, std::vector<bool>(Charge::kNumChargeShouts, true));
}

TEST_F(ShotgunWorld, TheRerouteTimerRunsOnTheFramesGameStepAndRefreshesTheRouteEachSecond) {
    SeeThreat();
    KX_AI_TM_SwitchState message = Message({0, 0, 20});
    Charge charge(m_pxAI, &message);
    ASSERT_EQ(charge.GetState(), Charge::STATE_CHARGING);
    // A behaviour thought about only every third frame still loses a single frame's step per update.
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    charge.Update();
    // The timer starts at one second and loses exactly the game step: 1 - 0.0167 = 0.9833.
    EXPECT_FLOAT_EQ(charge.GetRerouteTimer(), 1.0f - 1.0f / 60.0f);
    Tavik_Timers::s_fGameTime = 0.25f;
    charge.Update();
    charge.Update();
    // Two more updates of 0.25 s bring it to about 0.483, still above zero, so the charge runs on
    // along its first route.
    EXPECT_FLOAT_EQ(charge.GetRerouteTimer(), 1.0f - 1.0f / 60.0f - 0.5f);
    EXPECT_TRUE(charge.GetCharging());
    // Past a second of game steps the route is made again towards where the target now is.
    m_pxThreat->SetPosition({0, 0, 25});
    SeeThreat();
    charge.Update();
    // From 0.483 the two updates lead to 0.233 and then to about -0.017, which is where the route
    // is due again. A reading above 0.5 afterwards can only come from a refilled timer.
    charge.Update();
    EXPECT_EQ(charge.GetState(), Charge::STATE_CHARGING);
    EXPECT_GT(charge.GetRerouteTimer(), 0.5f);
    EXPECT_TRUE(MoveInSlot());
}

TEST_F(ShotgunWorld, MeleeReachCancelsTheMoveAndLeavingItReturnsToHolding) {
    SeeThreat();
    KX_AI_TM_SwitchState message = Message({0, 0, 20});
    Charge charge(m_pxAI, &message);
    ASSERT_TRUE(MoveInSlot());
    // The actor is moved by hand, since nothing in this test walks the man along his route. At 1 m
    // the target is within melee reach.
    m_pxThreat->SetPosition({0, 0, 1.0f});
    SeeThreat();
    charge.Update();
    EXPECT_EQ(charge.GetState(), Charge::STATE_MELEE);
    // The walk must be gone from the slot, or he would go on moving while he strikes.
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    EXPECT_FALSE(charge.GetCharging());
    // 3 m is out of melee reach but too near for a new charge, so holding is the only state left.
    m_pxThreat->SetPosition({0, 0, 3.0f});
    SeeThreat();
    charge.Update();
    EXPECT_EQ(charge.GetState(), Charge::STATE_HOLDING);
    // Close and in sight: it holds and does not charge again.
    charge.Update();
    EXPECT_EQ(charge.GetState(), Charge::STATE_HOLDING);
    // Beyond 10 m it charges again.
    m_pxThreat->SetPosition({0, 0, 10.5f});
    SeeThreat();
    charge.Update();
    EXPECT_EQ(charge.GetState(), Charge::STATE_CHARGING);
    EXPECT_TRUE(MoveInSlot());
}

TEST_F(ShotgunWorld, ItGivesUpPastFiveSecondsUnseenButNotAtThem) {
    SeeThreat();
    KX_AI_TM_SwitchState message = Message({0, 0, 20});
    Charge charge(m_pxAI, &message);
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    // Half a second adds up without rounding, so ten updates give exactly 5.0 s and the limit
    // itself can be tested. The eleventh makes it 5.5 s and ends the charge.
    Tavik_Timers::s_fGameTime = 0.5f;
    for (int update = 0; update < 10; ++update) {
        charge.Update();
    }
    EXPECT_FLOAT_EQ(charge.GetUnseenTime(), 5.0f);
    EXPECT_FALSE(charge.IsFinished());
    EXPECT_TRUE(m_pxGoal->m_axRequests.empty());
    charge.Update();
    EXPECT_TRUE(charge.IsFinished());
    // One request in all, so giving up is announced once and not on every update.
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    const KX_AI_TM_StateRequest& request = m_pxGoal->m_axRequests.back();
    EXPECT_EQ(request.m_eState, static_cast<uint32_t>(KX_AI_STATE_INVESTIGATE));
    EXPECT_EQ(request.m_uTargetGuid, kThreatGuid);
    // The message that began the charge named a sighting; the request that ends it names gunfire
    // as its source.
    EXPECT_EQ(request.m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_GUNFIRE));
    EXPECT_EQ(request.m_xPosition.z, 20.0f);
}

TEST_F(ShotgunWorld, ADeadTargetEndsTheChargeAtOnceWhenUnseen) {
    SeeThreat();
    KX_AI_TM_SwitchState message = Message({0, 0, 20});
    Charge charge(m_pxAI, &message);
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    m_pxThreat->SetHealth(0.0f);
    // A single update is enough: with the target dead, the five seconds of patience are not waited
    // out, yet the goal still gets its request.
    charge.Update();
    EXPECT_TRUE(charge.IsFinished());
    EXPECT_EQ(m_pxGoal->m_axRequests.size(), 1u);
}

TEST_F(ShotgunWorld, LeavingTheCombatZoneStopsTheChargeAndATargetOutsideItIsNotChased) {
    SeeThreat();
    KX_AI_TM_SwitchState message = Message({0, 0, 20});
    Charge charge(m_pxAI, &message);
    m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 1.0f;
    // The man at the origin is 5 m from this centre and the radius is 1 m, so he counts as having
    // left the zone.
    m_pxAI->GetGuardParameters().m_xCombatZoneCentre = {0, 0, -5};
    charge.Update();
    EXPECT_EQ(charge.GetState(), Charge::STATE_HOLDING);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    // Holding, a far target outside the zone is left alone.
    charge.Update();
    EXPECT_EQ(charge.GetState(), Charge::STATE_HOLDING);
    // With the zone around both, it charges again.
    m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 100.0f;
    charge.Update();
    EXPECT_EQ(charge.GetState(), Charge::STATE_CHARGING);
}

TEST_F(ShotgunWorld, TheGoalChargesSilentlyStandsDownAfterAndTellsTheTeamOfAScript) {
    StandInAlertBehaviours();
    m_pxGoal->SetState(KX_AI_LTG_Soldier::STATE_GUARD);
    SeeThreat();
    KX_AI_TM_SwitchState message = Message({0, 0, 20});
    // The message goes through the goal here, so the goal itself creates the charge in slot 0.
    m_pxGoal->HandleMessage(&message);
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES);
    // The charge from 20 m does shout, but as a sound and not as speech, so this count shows that
    // the goal added no attack line of its own.
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 0u);
    EXPECT_FALSE(m_pxTeam->GetIsSTEntry(kThreatGuid));
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_ATTACK));

    // The charge gives up: the request turns the goal to investigating at its next update.
    m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
    m_pxThreat->SetHealth(0.0f);
    // The behaviour is updated by itself so that it files its request. The goal acts on it only in
    // its own Update on the next line.
    m_pxAI->GetBehaviour(0)->Update();
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_INVESTIGATE);

    // A finished charge ends the attack with a stand-down to guard.
    m_pxThreat->SetHealth(100.0f);
    SeeThreat();
    m_pxGoal->HandleMessage(&message);
    // Removing the behaviour plays the part of a charge that is over. UpdateAttackState then finds
    // nothing attacking and goes back to guard.
    m_pxAI->DeleteBehaviour(KX_AI_BEHAVIOUR_SGM_ATTACK_ENEMIES, KX_AI_SLOT_0);
    m_pxGoal->UpdateAttackState();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);

    m_pxGoal->SetIsBeingScripted(true);
    KX_AI_TM_SwitchState scripted = Message({});
    scripted.m_eState = KX_AI_STATE_SCRIPTED;
    m_pxGoal->HandleMessage(&scripted);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), static_cast<uint32_t>(KX_AI_STATE_SCRIPTED));
    // The message still carries the threat's id, but the team's entry reads 999, so the target of
    // a scripted switch is not handed on.
    EXPECT_EQ(m_pxTeam->GetMemberThreatGuid(kGuid), 999u);
}

}  // namespace KX_AI_Shotgunman_test_scope
}  // namespace
