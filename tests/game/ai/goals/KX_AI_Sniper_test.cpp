// The sniper: its goal's guard table (sounds never move it), its state requests while scripted, and
// its behaviours: the suspicious watch with or without the vision delay, the marked aim point and the
// burst at that point after the beam's time, and the patience with a lost threat.
#include "game/ai/goals/KX_AI_Behaviour_S_Defend.h"
#include "game/ai/goals/KX_AI_Behaviour_S_Suspicious.h"
#include "game/ai/goals/KX_AI_LTG_Sniper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/entity/Tavik_Entity_System.h"
#include "game/actors/KX_ClientActor_RivuInfantryman.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Sniper_test_scope {

constexpr uint32_t kGuid = 6901;
constexpr uint32_t kMateGuid = 6902;
constexpr uint32_t kThreatGuid = 6990;

using Suspicious = KX_AI_Behaviour_S_Suspicious;
using Defend = KX_AI_Behaviour_S_Defend;

// Keeps a copy of every state request and then lets the real goal handle it, so tests can check
// both what a behaviour asked for and what the goal made of it.
class Goal : public KX_AI_LTG_Sniper {
public:
    using KX_AI_LTG_Sniper::KX_AI_LTG_Sniper;
    void RequestStateChange(const KX_AI_TM_StateRequest& request) override {
        m_axRequests.push_back(request);
        KX_AI_LTG_Sniper::RequestStateChange(request);
    }
    void SetState(int32_t state) { m_iState = state; }
    // Sets the flag by which the goal lets a watcher skip the vision delay, as the watching test
    // shows.
    void SetReactAtOnce() { SetFlag(FLAG_CAME_FROM_ATTACK, true); }
    std::vector<KX_AI_TM_StateRequest> m_axRequests;
};

class SniperWorld : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        KX_AI_LTG_Sniper::RegisterClasses();
        m_pxNPC = MakeNPC(kGuid, 13, {0, 0, 0});
        m_pxTeam->SetCharType(kGuid, 13);
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 5700;
        m_pxGoal = new Goal(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        m_pxThreat = MakeNPC(kThreatGuid, 4, {0, 0, 40}, false);
        m_pxThreat->SetHealth(100.0f);
        // The client half shares the sniper's id. What it receives is logged under the name given
        // here, which is how a test finds "sniper got 32910".
        new entity_test::TestClient(13, kGuid, "sniper");
    }
    void TearDown() override {
        // Comes first, while the AI system and the registered classes are both still in place.
        m_pxAI->DeleteAllBehaviours();
        SquadWorld::TearDown();
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_S_SUSPICIOUS);
        KX_AI_Placement_New_Support::UnregisterBehaviour(KX_AI_BEHAVIOUR_S_DEFEND);
        KX_AI_System::RegisterGoalClass(KX_AI_LTG_SNIPER, nullptr);
    }
    // Takes the position as an argument and does not read it from the actor, so a test that moves
    // the threat has to update both.
    void See(const Tavik_Vector_3& position) {
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        Know(*m_pxAI, KX_AI_KNOWLEDGE_SEEN, kThreatGuid, position);
    }
    void Unsee() { m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge(); }
    static KX_AI_TM_SwitchState Message(uint32_t state, const Tavik_Vector_3& position) {
        KX_AI_TM_SwitchState message;
        message.m_eState = state;
        message.m_uTargetGuid = kThreatGuid;
        message.m_xPosition = position;
        message.m_eAlertSource = KX_AI_ALERT_SIGHTING;
        return message;
    }
    // Counts whole entries only; a longer entry that merely contains the text is not counted.
    static size_t Count(const std::string& event) {
        return static_cast<size_t>(std::count(entity_test::Events().begin(), entity_test::Events().end(), event));
    }
    // The time one behaviour update stands for. Tests add it up to measure waits and allow one or
    // two slices as tolerance, since a wait can end only on an update.
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }
    // Updates until the defence leaves the state or the time runs out; the time it took.
    float RunWhile(Defend& defend, int32_t state, float limit) {
        float time = 0.0f;
        while (defend.GetState() == state && !defend.IsFinished() && time < limit) {
            defend.Update();
            time += Slice();
        }
        return time;
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_ServerActor_NPC* m_pxThreat = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    Goal* m_pxGoal = nullptr;
};

// ---- The goal ----

struct GuardCase {
    const char* name;
    KX_AI_Knowledge_Origin origin;
    bool alerted;
    // Not looked at in rows that expect no alert, because the test returns before the comparison.
    uint32_t alertSource;
};

class SniperGuardTable : public SniperWorld, public ::testing::WithParamInterface<GuardCase> {};

// The goal must reach guard before it learns anything, so that the change of state can be put down
// to the one piece of knowledge added afterwards.
TEST_P(SniperGuardTable, OnlyWhatItSeesOrFeelsMakesAGuardSuspiciousAndPollsTheTeam) {
    const GuardCase& row = GetParam();
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_S_SUSPICIOUS>>(
        KX_AI_BEHAVIOUR_S_SUSPICIOUS, "suspicious");
    MakeMate(kMateGuid, 13, {0, 0, 3});
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    // Drops what was logged while settling into guard; from here on the log holds only the
    // reaction.
    ai_test::Log().clear();
    Know(*m_pxAI, row.origin, kThreatGuid, {0, 0, 12}, 2);
    m_pxGoal->Update();
    // For knowledge that must not move him, it is not enough that the state stays: the team must
    // not be polled and the alerted mark must stay off.
    if (!row.alerted) {
        EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
        EXPECT_TRUE(ai_test::Log().empty());
        EXPECT_FALSE(m_pxAI->GetTacticalSystem().GetIsAlerted());
        return;
    }
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_SUSPICIOUS);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), KX_AI_STATE_SUSPICIOUS);
    // The last switch is an optional value, so it has to be checked before the lines below read
    // from it.
    ASSERT_TRUE(squad_test::StandIn::s_xLastSwitch.has_value());
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, row.alertSource);
    EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, kThreatGuid);
    // The whole log is compared, so a second poll or any other logged event would fail as well.
    EXPECT_EQ(ai_test::Log(), std::vector<std::string>{"poll 1"});
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());
}

INSTANTIATE_TEST_SUITE_P(Table, SniperGuardTable,
                         ::testing::Values(GuardCase{"Seen", KX_AI_KNOWLEDGE_SEEN, true, KX_AI_ALERT_SIGHTING},
                                           GuardCase{"Felt", KX_AI_KNOWLEDGE_FELT, true, KX_AI_ALERT_HIT_OR_GRENADE},
                                           GuardCase{"GunfireHeard", KX_AI_KNOWLEDGE_HEARD, false, 0}),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

struct RequestCase {
    const char* name;
    // The state the goal is put in by hand before the request arrives.
    int32_t from;
    uint32_t asked;
    int32_t expected;
};

class SniperRequestTable : public SniperWorld, public ::testing::WithParamInterface<RequestCase> {};

// A request is only stored when it is made and is settled in the goal's next Update. What comes
// out depends on the state the goal is in: the same wish to defend gives suspicious when fleeing
// and defending when already suspicious.
TEST_P(SniperRequestTable, APendingRequestIsTurnedIntoTheStateASniperCanTake) {
    const RequestCase& row = GetParam();
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_S_SUSPICIOUS>>(
        KX_AI_BEHAVIOUR_S_SUSPICIOUS, "suspicious");
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_S_DEFEND>>(
        KX_AI_BEHAVIOUR_S_DEFEND, "defend");
    m_pxGoal->Update();
    // Set after the first Update, so that the goal's own start-up cannot overwrite it.
    m_pxGoal->SetState(row.from);
    KX_AI_TM_StateRequest request;
    request.m_eState = row.asked;
    request.m_uTargetGuid = kThreatGuid;
    request.m_eAlertSource = KX_AI_ALERT_GUNFIRE;
    m_pxGoal->RequestStateChange(request);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), row.expected);
    // Holds for the ignored rows too: a request the goal cannot follow is dropped and not kept for
    // a later update.
    EXPECT_FALSE(m_pxGoal->IsRequestPending());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SniperRequestTable,
    ::testing::Values(
        RequestCase{"ScriptedInvestigateWatches", KX_AI_LTG_Soldier::STATE_SCRIPTED, KX_AI_STATE_INVESTIGATE,
                    KX_AI_LTG_Soldier::STATE_SUSPICIOUS},
        RequestCase{"ScriptedAttackIsIgnored", KX_AI_LTG_Soldier::STATE_SCRIPTED, KX_AI_STATE_ATTACK,
                    KX_AI_LTG_Soldier::STATE_SCRIPTED},
        RequestCase{"GuardInvestigateIsIgnored", KX_AI_LTG_Soldier::STATE_GUARD, KX_AI_STATE_INVESTIGATE,
                    KX_AI_LTG_Soldier::STATE_GUARD},
        RequestCase{"FleeingDefendWatches", KX_AI_LTG_Soldier::STATE_FLEEING, KX_AI_STATE_DEFENDING,
                    KX_AI_LTG_Soldier::STATE_SUSPICIOUS},
        RequestCase{"SuspiciousDefends", KX_AI_LTG_Soldier::STATE_SUSPICIOUS, KX_AI_STATE_DEFENDING,
                    KX_AI_LTG_Soldier::STATE_DEFENDING}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(SniperWorld, WatchingAndDefendingReturnToGuardWhenTheirBehaviourEnds) {
    KX_AI_Placement_New_Support::RegisterBehaviour<squad_test::StandInOf<KX_AI_BEHAVIOUR_S_DEFEND>>(
        KX_AI_BEHAVIOUR_S_DEFEND, "defend");
    m_pxGoal->Update();
    SwitchTo(*m_pxGoal, KX_AI_STATE_DEFENDING, kThreatGuid, {0, 0, 40});
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_DEFENDING);
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_DEFENDING);
    static_cast<squad_test::StandIn*>(m_pxAI->GetBehaviour(0))->SetFinished();
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
}

// ---- Watching ----

TEST_F(SniperWorld, AWatcherAsksToDefendAfterTheVisionDelayOrAtOnceWhenItsGoalSaysSo) {
    // 40 m away the vision delay is above zero.
    const float delay = m_pxAI->GetTacticalSystem().GetVisionDelayTime(40.0f);
    // Were the delay zero, one look would be enough and the check after the first update would
    // prove nothing.
    ASSERT_GT(delay, 0.0f);
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 40});
    {
        // Lives in its own block, so that it is destroyed before the second watcher is built on
        // the same AI.
        Suspicious watch(m_pxAI, &message);
        ASSERT_EQ(watch.GetState(), Suspicious::STATE_WATCHING);
        EXPECT_GE(watch.GetLookTimer(), 2.0f);
        EXPECT_LE(watch.GetLookTimer(), 4.0f);
        // The direction is of unit length: from the origin to (0, 0, 40) it is (0, 0, 1).
        EXPECT_FLOAT_EQ(watch.GetLookDirection().z, 1.0f);
        watch.Update();
        EXPECT_FALSE(watch.IsFinished()) << "one look is not enough at 40 m";
        // The cap turns a watcher that never makes up its mind into a failed test instead of an
        // endless loop.
        for (int step = 0; step < 600 && !watch.IsFinished(); ++step) {
            watch.Update();
        }
        ASSERT_TRUE(watch.IsFinished());
        ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
        EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, KX_AI_STATE_DEFENDING);
        EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eAlertSource, KX_AI_ALERT_SIGHTING);
    }
    m_pxGoal->m_axRequests.clear();
    // Same distance and same sighting as before, so the flag alone explains why one update is now
    // enough.
    m_pxGoal->SetReactAtOnce();
    Suspicious quick(m_pxAI, &message);
    quick.Update();
    EXPECT_TRUE(quick.IsFinished());
    EXPECT_EQ(m_pxGoal->m_axRequests.size(), 1u);
}

TEST_F(SniperWorld, AWatcherGlancesWithinAQuarterTurnOfItsThreatAndEndsWithoutOne) {
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_SUSPICIOUS, {0, 0, 40});
    Suspicious watch(m_pxAI, &message);
    // With nothing in sight he never asks to defend and goes on glancing about for all 600
    // updates.
    Unsee();
    for (int step = 0; step < 600; ++step) {
        watch.Update();
        // The dot product is the cosine of the angle between the two, given that both are unit
        // vectors. 0.7071 is the cosine of 45 degrees, so a glance may swing 45 degrees to either
        // side, a quarter turn from edge to edge.
        const float cosine = watch.GetGlanceDirection().Dot(watch.GetLookDirection());
        ASSERT_GE(cosine, 0.7071f - 1e-3f) << step;
    }
    EXPECT_FALSE(watch.IsFinished());
    // Without a message there is no threat to watch, and the watcher is finished before any
    // update.
    Suspicious none(m_pxAI, nullptr);
    EXPECT_TRUE(none.IsFinished());
}

// ---- Defending ----

TEST_F(SniperWorld, ItMarksTheThreatAndFiresAtTheMarkedPointAfterTheBeamTimeThoughTheTargetMoved) {
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 40});
    Defend defend(m_pxAI, &message);
    ASSERT_EQ(defend.GetState(), Defend::STATE_WAITING);
    const float waited = RunWhile(defend, Defend::STATE_WAITING, 5.0f);
    // The wait of one second can end up to one slice late, because it is only checked once per
    // update.
    EXPECT_NEAR(waited, 1.0f, Slice() + 1e-3f);
    ASSERT_EQ(defend.GetState(), Defend::STATE_AIMING);
    // Exactly one message reaches the client half as aiming begins; it is not repeated on each
    // update.
    EXPECT_EQ(Count("sniper got 32910"), 1u);
    // No client half for the threat: 1.5 m above its position (y points down).
    EXPECT_FLOAT_EQ(defend.GetAimPoint().y, -1.5f);
    EXPECT_FLOAT_EQ(defend.GetAimPoint().z, 40.0f);
    // A copy of the point, to compare with after the threat has moved.
    const Tavik_Vector_3 marked = defend.GetAimPoint();
    m_pxThreat->SetPosition({6, 0, 40});
    // The sniper is told of the new place as well, so firing at the old point cannot be put down
    // to not knowing better.
    See({6, 0, 40});
    const float aimed = RunWhile(defend, Defend::STATE_AIMING, 5.0f);
    // The aim lasts 1 / 1.3, about 0.77 s.
    EXPECT_NEAR(aimed, 1.0f / 1.3f, Slice() + 1e-3f);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), kThreatGuid);
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetGivenPosition(), marked) << "the burst goes where the beam was";
    // After the burst the pause is drawn between 4 and 7 s. The lower bound gives way by one
    // slice, for time that may already have run off.
    EXPECT_GE(defend.GetTimer(), 4.0f - Slice());
    EXPECT_LE(defend.GetTimer(), 7.0f);
}

TEST_F(SniperWorld, AThreatWithAClientHalfIsMarkedAtItsFirstAutoTargetPoint) {
    // Makes the next client actor take the threat's id, so that it becomes the client half of the
    // server actor the fixture made.
    Tavik_Entity_System::NextClientGuid = kThreatGuid;
    KX_ClientActor_RivuInfantryman* const client =
        KX_ClientActor_RivuInfantryman::Create(Tavik_Vector_3(0.0f, 0.0f, 40.0f), 0.0f, 100.0f, 0, 0);
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(client->GetGuid(), kThreatGuid);
    Tavik_Vector_3 expected;
    // Asked of the same actor with the same index, so the test does not depend on where the point
    // lies on the body.
    client->GetAutoTargetPosition(expected, 0);
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 40});
    Defend defend(m_pxAI, &message);
    // A restart marks at once.
    defend.Restart(&message);
    EXPECT_EQ(defend.GetState(), Defend::STATE_AIMING);
    EXPECT_EQ(defend.GetAimPoint(), expected);
    EXPECT_NEAR(defend.GetTimer(), 1.0f / 1.3f, 1e-5f);
    // Made by this test and unknown to the fixture, so it is deleted here.
    delete client;
}

struct LostCase {
    const char* name;
    // Where the threat goes once lost, measured against (0, 0, 40) where it was last seen: 2 m
    // away is nearby, 10 m is running off.
    Tavik_Vector_3 hideAt;
    bool injured;
    float patience;  // < 0: never given up
};

class SniperLostTable : public SniperWorld, public ::testing::WithParamInterface<LostCase> {};

TEST_P(SniperLostTable, ALostThreatIsGivenUpByWhereItWentUnlessTheSniperIsInjured) {
    const LostCase& row = GetParam();
    See({0, 0, 40});
    KX_AI_TM_SwitchState message = Message(KX_AI_STATE_DEFENDING, {0, 0, 40});
    Defend defend(m_pxAI, &message);
    defend.Update();
    m_pxAI->GetTacticalSystem().SetInjured(row.injured);
    Unsee();
    // The sniper must notice the loss while the threat still stands at its old place. If the
    // threat moved first, there would be no distance between where it was lost and where it went.
    defend.Update();
    m_pxThreat->SetPosition(row.hideAt);
    float time = 0.0f;
    // 30 s is longer than the longest patience in the table, so reaching it means that he never
    // gives up.
    while (!defend.IsFinished() && time < 30.0f) {
        defend.Update();
        time += Slice();
    }
    if (row.patience < 0.0f) {
        EXPECT_FALSE(defend.IsFinished());
        EXPECT_TRUE(m_pxGoal->m_axRequests.empty());
        return;
    }
    ASSERT_TRUE(defend.IsFinished());
    // The update made before the threat moved has already used one slice, so it is added to the
    // time counted in the loop.
    EXPECT_NEAR(time + Slice(), row.patience, 2.0f * Slice() + 1e-3f);
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, KX_AI_STATE_SUSPICIOUS);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eAlertSource, KX_AI_ALERT_GUNFIRE);
}

INSTANTIATE_TEST_SUITE_P(Table, SniperLostTable,
                         ::testing::Values(LostCase{"HidesNearby", {2, 0, 40}, false, 20.0f},
                                           LostCase{"RunsOff", {10, 0, 40}, false, 1.0f},
                                           LostCase{"InjuredStays", {10, 0, 40}, true, -1.0f}),
                         [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

TEST_F(SniperWorld, WithoutAMessageOrThreatTheDefenceEndsAtOnce) {
    Defend defend(m_pxAI, nullptr);
    // It is finished by the constructor alone; no update is needed.
    EXPECT_TRUE(defend.IsFinished());
}

}  // namespace KX_AI_Sniper_test_scope
}  // namespace
