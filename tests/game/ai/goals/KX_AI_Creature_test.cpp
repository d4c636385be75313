// Creatures: the goal's alarm table, its answers to team deaths, scripting and its save part; the
// attack behaviour's pounce, bite, give-up, healing in cover and strafing.
#include "game/ai/goals/KX_AI_Behaviour_Creature_AttackEnemies.h"
#include "game/ai/goals/KX_AI_LTG_Creature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "game/ai/KX_AI_Action.h"
#include "game/core/KX_Msg_Damage.h"
#include "tests/game/ai/goals/CreatureSupport.h"

namespace {
namespace KX_AI_Creature_test_scope {

constexpr uint32_t kGuid = creature_test::kCreatureGuid;
constexpr uint32_t kPreyGuid = creature_test::kPreyGuid;
// Serves as the damage sink, as the other side of the guid swap and as the killer that is not the
// target, so it must differ from both the creature and the prey.
constexpr uint32_t kTargetOnlyGuid = 6591;

using Attack = KX_AI_Behaviour_Creature_AttackEnemies;

// A target with no body that keeps the damage messages it is sent.
class DamageSink : public Tavik_Entity_Server {
public:
    explicit DamageSink(uint32_t guid) : Tavik_Entity_Server(guid) {}
    bool HandleMessage(const Tavik_Message* message) override {
        // Messages of other kinds are accepted and dropped, so only damage counts towards the size
        // the bite test checks.
        if (message->m_usID == KX_Msg_Damage::kMessageID) {
            KX_Msg_Damage damage;
            EXPECT_TRUE(Tavik_MessageData::Read(*message, damage));
            // Ties each recorded blow to the creature as sender; the attacker guid inside the
            // message is a separate field and is checked by the test itself.
            EXPECT_EQ(message->m_uSource, kGuid);
            m_axDamage.push_back(damage);
        }
        return true;
    }
    std::vector<KX_Msg_Damage> m_axDamage;
};

using creature_test::CreatureWorld;

// ---- The goal ----

struct AlarmCase {
    const char* name;
    int32_t charType;
    KX_AI_Knowledge_Origin origin;
    // Used as the z coordinate of the known position, so it equals the range only while the
    // creature stands at the origin.
    float distance;
    // Empty when the creature must go on guarding; otherwise the alert that the switch to attack
    // has to carry.
    std::optional<uint32_t> alertSource;
};

class CreatureAlarm : public CreatureWorld, public ::testing::WithParamInterface<AlarmCase> {};

// The first update brings the goal to guard and the second lets it react to what it knows.
// Knowledge given before the first update would blur which of the two steps caused the attack.
TEST_P(CreatureAlarm, WhatAGuardingCreatureNoticesDecidesWhetherItAttacks) {
    const AlarmCase& row = GetParam();
    MakeCreature(row.charType);
    StandInAttack();
    m_pxGoal->Update();
    ASSERT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_GUARD);
    Know(*m_pxAI, row.origin, kPreyGuid, {0, 0, row.distance});
    m_pxGoal->Update();
    if (row.alertSource.has_value()) {
        EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_ATTACK);
        // Stops the test here if no switch arrived, because the next line reads through the
        // optional.
        ASSERT_TRUE(squad_test::StandIn::s_xLastSwitch.has_value());
        EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, *row.alertSource);
        EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), KX_AI_STATE_ATTACK);
        EXPECT_EQ(m_pxGoal->GetStatus(), 5);
    } else {
        EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_GUARD);
        EXPECT_EQ(m_pxGoal->GetStatus(), 1);
    }
}

// The rows at 4.9 and 5.0 pin the limit for type 20 as exclusive: 5.0 itself is already too far.
// The felt row uses 30 with that same type to show the sight limit does not apply to it, and the
// heard row uses the type that sees furthest, at only 2, to show that hearing alone starts
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, CreatureAlarm,
    ::testing::Values(AlarmCase{"WatchfulSeesAt30m", 19, KX_AI_KNOWLEDGE_SEEN, 30.0f, KX_AI_ALERT_SIGHTING},
                      AlarmCase{"OrdinarySeesAt4_9m", 20, KX_AI_KNOWLEDGE_SEEN, 4.9f, KX_AI_ALERT_SIGHTING},
                      AlarmCase{"OrdinaryIgnoresAt5m", 20, KX_AI_KNOWLEDGE_SEEN, 5.0f, std::nullopt},
                      AlarmCase{"FeltAnywhere", 20, KX_AI_KNOWLEDGE_FELT, 30.0f, KX_AI_ALERT_HIT_OR_GRENADE},
                      AlarmCase{"HeardNothing", 19, KX_AI_KNOWLEDGE_HEARD, 2.0f, std::nullopt}),
    [](const ::testing::TestParamInfo<AlarmCase>& info) { return std::string(info.param.name); });

TEST_F(CreatureWorld, ATeamDeathStartsTheMarkerAndSendsAllButTheWatchfulKindAfterTheThreat) {
    for (int32_t charType : {20, 19}) {
        SCOPED_TRACE(charType);
        MakeCreature(charType);
        StandInAttack();
        m_pxGoal->Update();
        // Gives the team a threat to hand out. Its guid, 7001, must turn up below as the target of
        // the attack.
        m_pxTeam->AddTPEntry(7001, {0, 0, 12}, KX_AI_ALERT_GUNFIRE);
        // Without this check a marker that was already running would make the test after the poll
        // pass for nothing.
        ASSERT_FALSE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_TK));
        Poll(*m_pxGoal, KX_AI_TEAM_EVENT_MEMBER_KILLED);
        EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_TK));
        // Type 19 stays on guard although the marker has started, so the marker does not depend on
        // the creature's own answer to the death.
        if (charType == 19) {
            EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_GUARD);
        } else {
            EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_ATTACK);
            EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, 7001u);
            // The threat was entered with a gunfire alert, yet the switch names the team-mate's
            // death: the alert comes from the event, not from the team's entry.
            EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, KX_AI_ALERT_DANGEROUS_TEAM_MATE);
        }
        // Gives the next pass a new world. The framework runs its own TearDown after the test
        // body, which pairs with the SetUp made at the end of the last pass.
        TearDown();
        SetUp();
    }
}

TEST_F(CreatureWorld, AScriptedCreatureIgnoresPollsAndAnOrderNeedsATeam) {
    MakeCreature(20);
    StandInAttack();
    m_pxGoal->Update();
    m_pxTeam->AddTPEntry(7001, {0, 0, 12}, KX_AI_ALERT_GUNFIRE);
    // Set after the goal has reached guard, so the scripted flag alone accounts for the poll being
    // ignored.
    m_pxGoal->SetIsBeingScripted(true);
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_MEMBER_KILLED);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_GUARD);
    // A scripted creature drops the poll before the marker is touched, unlike the watchful kind in
    // the test above, which starts the marker and merely stays where it is.
    EXPECT_FALSE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_TK));

    // Without a team an order changes nothing.
    KX_ServerActor_NPC* const loner = MakeNPC(kGuid + 1, 20, {5, 0, 0}, false);
    auto* const lonerGoal = new KX_AI_LTG_Creature(loner->GetAISystem());
    loner->GetAISystem()->GetGoalList().AddToList(lonerGoal);
    Tavik_Message order;
    lonerGoal->ImplementBehaviour(KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, &order);
    // This goal was never updated, so none is its starting state; an accepted order would have
    // left it scripted with a behaviour in slot 0.
    EXPECT_EQ(lonerGoal->GetState(), KX_AI_LTG_Creature::STATE_NONE);
    EXPECT_FALSE(lonerGoal->GetIsBeingScripted());
    EXPECT_EQ(loner->GetAISystem()->GetBehaviour(0), nullptr);
}

TEST_F(CreatureWorld, TheSavePartFollowsOnlyABaseOfVersionTwoOrMoreAndALaterPartIsReadForItsFlags) {
    MakeCreature(20);
    m_pxGoal->SetIsBeingScripted(true);
    m_pxGoal->SetStopScriptingOnCombat(true);
    // Filled with 0xEE so that a byte the writer skips shows up in the comparison below.
    std::vector<uint8_t> bytes(m_pxGoal->GetChunkBufferSize(), 0xEE);
    // Three words of four bytes: the base version, the creature part's version and the flags.
    ASSERT_EQ(bytes.size(), 12u);
    Tavik_DataWriter writer(bytes.data(), 12);
    ASSERT_TRUE(m_pxGoal->FillInChunkBuffer(writer));
    // Words are stored high byte first, so the base version 4 ends the first word. The flags sit
    // in the first byte of the last word: 0x20 for being scripted plus 0x10 for stopping the
    // script on combat gives 0x30.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 4, 0, 0, 0, 0, 0x30, 0, 0, 0}));

    KX_AI_LTG_Creature restored(m_pxAI);
    Tavik_DataReader reader(bytes.data(), 12);
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    // The save holds no state of its own; the restored goal is in the scripted state because the
    // scripted flag was read.
    EXPECT_EQ(restored.GetState(), KX_AI_LTG_Creature::STATE_SCRIPTED);
    EXPECT_TRUE(restored.GetStopScriptingOnCombat());

    // A base of version 1 has no creature part: only its word is read.
    std::vector<uint8_t> old = {0, 0, 0, 1, 0, 0, 0, 0, 0x20, 0, 0, 0};
    KX_AI_LTG_Creature fromOld(m_pxAI);
    Tavik_DataReader oldReader(old.data(), 12);
    ASSERT_TRUE(fromOld.InitialiseFromChunkBuffer(oldReader));
    // Of the 12 bytes only the 4 of the base version are taken. The rest holds a scripted flag,
    // 0x20, so reading on by mistake would also show in the next check.
    EXPECT_EQ(oldReader.BytesLeft(), 8u);
    EXPECT_FALSE(fromOld.GetIsBeingScripted());

    // A later creature version is read for the flags word it begins with.
    std::vector<uint8_t> future = {0, 0, 0, 4, 0, 0, 0, 1, 0x20, 0, 0, 0};
    KX_AI_LTG_Creature fromFuture(m_pxAI);
    Tavik_DataReader futureReader(future.data(), 12);
    ASSERT_TRUE(fromFuture.InitialiseFromChunkBuffer(futureReader));
    EXPECT_TRUE(fromFuture.GetIsBeingScripted());
    EXPECT_EQ(fromFuture.GetState(), KX_AI_LTG_Creature::STATE_SCRIPTED);
}

enum GuardKind { PATROL, ZONE, NOWHERE };

// One way of telling a creature where to guard, with the goal state and the slot 0 behaviour that
// must follow from it.
struct GuardCase {
    const char* name;
    GuardKind kind;
    int32_t state;
    int behaviour;  // -1: none
};

class CreatureGuard : public CreatureWorld, public ::testing::WithParamInterface<GuardCase> {};

// Made by the goal factory for goal type 14, a creature starts guarding where it was told to: along its
// patrol route, in its guard zone, or, told neither, not at all; a switch to guard then leaves it as it
// was but still tells its team it guards.
TEST_P(CreatureGuard, TheFactorysGoalGuardsAlongItsRouteOrInItsZone) {
    const GuardCase& row = GetParam();
    // Made without a goal by hand, since the goal under test has to come from the factory; the
    // fixture's goal pointer is therefore not used here.
    KX_ServerActor_NPC* const npc = MakeNPC(kGuid, 20, {0, 0, 0});
    m_pxTeam->SetCharType(kGuid, 20);
    KX_AI_System& ai = *npc->GetAISystem();
    KX_AI_GuardParameters& guard = ai.GetGuardParameters();
    // A kind of NOWHERE matches neither branch and leaves the guard parameters as they were made.
    if (row.kind == PATROL) {
        guard.m_pxPatrolPoints = new KX_AI_PatrolPoint{{0, 0, 5}, {0, 0, 1}, 1.0f, 1.0f, nullptr};
    } else if (row.kind == ZONE) {
        guard.m_uGuardZoneGuid = 5700;
    }
    ai.AddLongTermGoal(KX_AI_LTG_CREATURE);
    // The cast gives null if the factory made a goal of another class, which the next line turns
    // into a failure.
    auto* const goal = dynamic_cast<KX_AI_LTG_Creature*>(ai.GetActiveGoal());
    ASSERT_NE(goal, nullptr);
    goal->Update();
    EXPECT_EQ(goal->GetState(), row.state);
    if (row.behaviour < 0) {
        EXPECT_EQ(ai.GetBehaviour(0), nullptr);
        // The update alone has already left this creature without a behaviour. The explicit switch
        // shows that asking again does not make one up either.
        SwitchTo(*goal, KX_AI_STATE_GUARD, 999, {});
        EXPECT_EQ(goal->GetState(), KX_AI_LTG_Creature::STATE_NONE);
        EXPECT_EQ(ai.GetBehaviour(0), nullptr);
    } else {
        ASSERT_NE(ai.GetBehaviour(0), nullptr);
        EXPECT_EQ(ai.GetBehaviour(0)->GetId(), row.behaviour);
    }
    // Holds for all three rows, so for the creature told nowhere the team's view and the goal's
    // own state differ on purpose: guarding for the team, none for the goal.
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), KX_AI_STATE_GUARD);
    // Ends the guard behaviours while the fixture's world still stands around them.
    ai.DeleteAllBehaviours();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CreatureGuard,
    ::testing::Values(GuardCase{"AlongItsPatrolRoute", PATROL, KX_AI_LTG_Creature::STATE_GUARD,
                                KX_AI_BEHAVIOUR_SHARED_GUARD_PATROL},
                      GuardCase{"InItsGuardZone", ZONE, KX_AI_LTG_Creature::STATE_GUARD, KX_AI_BEHAVIOUR_SHARED_GUARD_AREA},
                      GuardCase{"Nowhere", NOWHERE, KX_AI_LTG_Creature::STATE_NONE, -1}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// A team message of another kind is not the goal's, and a switch to a state a creature has not (suspicious,
// say) leaves it as it was.
TEST_F(CreatureWorld, OtherMessagesAndStatesLeaveTheGoalAsItWas) {
    MakeCreature(20);
    StandInAttack();
    m_pxGoal->Update();
    KX_AI_TM_StateRequest request;
    request.m_eState = KX_AI_STATE_ATTACK;
    // The goal refuses the message and stores nothing from it. A state request has to go in
    // through RequestStateChange, which is what fills the pending request.
    EXPECT_FALSE(m_pxGoal->HandleMessage(&request));
    EXPECT_EQ(m_pxGoal->GetPendingRequest().m_eState, static_cast<uint32_t>(KX_AI_STATE_NONE));
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_GUARD);
    // Starts from attack and not guard, so a goal that fell back to guarding on an unknown state
    // would be caught by the checks below.
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPreyGuid, {0, 0, 4});
    SwitchTo(*m_pxGoal, KX_AI_STATE_SUSPICIOUS, kPreyGuid, {0, 0, 4});
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_ATTACK);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), KX_AI_STATE_ATTACK);
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());
}

// The two spare flags are kept through a save; a creature part cut short fails its read.
TEST_F(CreatureWorld, TheSaveKeepsTheSpareFlagsAndAPartCutShortFails) {
    MakeCreature(20);
    // The flags byte 0xC0 is 0x80 plus 0x40, the two spare flags, with the scripted bit 0x20 left
    // out. That is why the restored goal's state is none.
    const std::vector<uint8_t> saved = {0, 0, 0, 4, 0, 0, 0, 0, 0xC0, 0, 0, 0};
    KX_AI_LTG_Creature restored(m_pxAI);
    Tavik_DataReader reader(saved.data(), 12);
    ASSERT_TRUE(restored.InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(restored.GetFlags(), KX_AI_LTG_Creature::FLAG_SAVED_80 | KX_AI_LTG_Creature::FLAG_SAVED_40);
    EXPECT_EQ(restored.GetState(), KX_AI_LTG_Creature::STATE_NONE);
    std::vector<uint8_t> again(12, 0xEE);
    Tavik_DataWriter writer(again.data(), 12);
    ASSERT_TRUE(restored.FillInChunkBuffer(writer));
    // Loading and saving again must give the same bytes, so flags the goal has no use for here
    // still have to be written back.
    EXPECT_EQ(again, saved);

    // The cuts fall at different points of the 12 bytes: 0 has nothing at all, 6 ends inside the
    // creature part's version, 8 ends just before the flags and 11 is one byte short of them.
    for (const size_t length : {size_t{0}, size_t{6}, size_t{8}, size_t{11}}) {
        SCOPED_TRACE(length);
        KX_AI_LTG_Creature cut(m_pxAI);
        Tavik_DataReader shortReader(saved.data(), static_cast<uint32_t>(length));
        EXPECT_FALSE(cut.InitialiseFromChunkBuffer(shortReader));
    }
}

// ---- The goal through its AI ----

// Frames until the goal is in the state (at most the given game time); whether it got there.
bool GoalReaches(KX_AI_System& ai, const KX_AI_LTG_Creature& goal, int32_t state, float limit = 2.0f) {
    // A goal already in the state returns at once without running a frame. The limit counts in
    // steps of the global game time, which must be above zero for the loop to end on it.
    for (float time = 0.0f; time < limit && goal.GetState() != state; time += Tavik_Timers::s_fGameTime) {
        ai_test::ThinkFrame(ai);
    }
    // Reads the state again because the loop may have ended on the limit in the same frame that
    // reached it.
    return goal.GetState() == state;
}

// An order handed to the creature's AI, as the router hands it over: a pool message.
void Order(KX_AI_System& ai, uint16_t id) {
    // The message is made and destroyed here, and the AI answers in a later frame, so whatever the
    // order needs must be taken over during HandleMessage.
    Tavik_Message* const message = Tavik_Network::CreateMessage(id, 0, 0, nullptr);
    // A fatal failure here leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(message, nullptr);
    ai.HandleMessage(message);
    Tavik_Network::DestroyMessage(message);
}

// A scripted order reaches the goal through its AI: whatever the creature was doing goes, the ordered
// behaviour runs and the goal is scripted, no longer set to drop the script for combat. A restart order
// then empties the slots and the goal starts again from guarding, its flags and pending request cleared.
TEST_F(CreatureWorld, AnOrderScriptsItAndARestartStartsItAgainFromGuard) {
    MakeCreature(20);
    StandInAttack();
    ASSERT_TRUE(GoalReaches(*m_pxAI, *m_pxGoal, KX_AI_LTG_Creature::STATE_GUARD));
    // Puts the creature into a fight first, so the order has something to interrupt and the
    // alerted state is already set.
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPreyGuid, {0, 0, 4});
    // Fills a second slot, to show that the order clears actions there and not only the behaviour
    // in slot 0.
    m_pxAI->CreateAction(KX_AI_ACTION_STAND_GUARD, KX_AI_SLOT_1, nullptr);
    ASSERT_NE(m_pxAI->GetAction(1), nullptr);
    // Set beforehand so that finding it unset after the order proves the order cleared it.
    m_pxGoal->SetStopScriptingOnCombat(true);
    // Empties the log so the comparison after the order can demand exactly one entry.
    ai_test::Log().clear();

    Order(*m_pxAI, KX_AI_System::kMessageScrGetToPosition);
    ai_test::ThinkFrame(*m_pxAI);
    EXPECT_EQ(ai_test::Log(), std::vector<std::string>{"scripted built"});
    EXPECT_EQ(m_pxAI->GetAction(1), nullptr);
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION);
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Creature::STATE_SCRIPTED);
    EXPECT_TRUE(m_pxGoal->GetIsBeingScripted());
    EXPECT_FALSE(m_pxGoal->GetStopScriptingOnCombat());
    EXPECT_TRUE(m_pxAI->GetTacticalSystem().GetIsAlerted());

    KX_AI_TM_StateRequest request;
    request.m_eState = KX_AI_STATE_ATTACK;
    request.m_uTargetGuid = kPreyGuid;
    // Leaves an attack waiting when the restart arrives. If the restart kept it, the goal would
    // carry it out at an update and take on the prey again.
    m_pxGoal->RequestStateChange(request);
    Order(*m_pxAI, KX_AI_System::kMessageRestart);
    ASSERT_TRUE(GoalReaches(*m_pxAI, *m_pxGoal, KX_AI_LTG_Creature::STATE_GUARD));
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), KX_AI_BEHAVIOUR_SHARED_GUARD_AREA);
    // The scripted behaviour must really be torn down by the restart, not just replaced in the
    // slot.
    EXPECT_EQ(ai_test::Log().back(), "scripted destroyed");
    EXPECT_EQ(m_pxGoal->GetFlags(), 0) << "every flag from 0x08 up";
    EXPECT_EQ(m_pxGoal->GetPendingRequest().m_eState, static_cast<uint32_t>(KX_AI_STATE_NONE)) << "the request was dropped";
    // A cleared request reads 999 as its target, so code that looks at the target must not take
    // zero for the empty value.
    EXPECT_EQ(m_pxGoal->GetPendingRequest().m_uTargetGuid, 999u);
    EXPECT_FALSE(m_pxAI->GetTacticalSystem().GetIsAlerted());
}

// One requested state with everything it should lead to. The goal's state and the state told to
// the team are listed apart because they use different sets of values.
struct RequestCase {
    const char* name;
    uint32_t requested;
    int32_t goalState;
    KX_AI_BEHAVIOUR_ID behaviour;
    uint32_t teamState;  // a request to investigate is reported as guarding
};

class CreatureRequest : public CreatureWorld, public ::testing::WithParamInterface<RequestCase> {};

// A state request (as a script sends when it lets the creature go) waits for the goal's next update,
// which switches to the requested state with the request's target, place and alert.
TEST_P(CreatureRequest, IsCarriedOutAtTheGoalsNextUpdate) {
    const RequestCase& row = GetParam();
    MakeCreature(20);
    StandInAttack();
    m_pxGoal->Update();
    // Begins in the opposite state to the one asked for, so the change can be seen. The target
    // 7001 and place (0, 0, 9) differ from the request's, so values left over from this switch
    // cannot pass for the request's own.
    SwitchTo(*m_pxGoal, row.requested == KX_AI_STATE_ATTACK ? KX_AI_STATE_GUARD : KX_AI_STATE_ATTACK, 7001, {0, 0, 9});
    const int32_t before = m_pxGoal->GetState();
    // Forgets the switches made so far; whatever is found at the end must come from the goal's
    // update.
    squad_test::StandIn::s_xLastSwitch.reset();
    KX_AI_TM_StateRequest request;
    request.m_uSenderGuid = kGuid;
    request.m_eState = row.requested;
    request.m_uTargetGuid = kPreyGuid;
    request.m_xPosition = {3, 0, 4};
    request.m_eAlertSource = KX_AI_ALERT_HIT_OR_GRENADE;
    m_pxGoal->RequestStateChange(request);
    EXPECT_EQ(m_pxGoal->GetState(), before) << "nothing before the goal's update";
    m_pxGoal->Update();
    EXPECT_EQ(m_pxGoal->GetState(), row.goalState);
    ASSERT_NE(m_pxAI->GetBehaviour(0), nullptr);
    EXPECT_EQ(m_pxAI->GetBehaviour(0)->GetId(), row.behaviour);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), row.teamState);
    // The request is used up by the update, so a second update would not switch again.
    EXPECT_EQ(m_pxGoal->GetPendingRequest().m_eState, static_cast<uint32_t>(KX_AI_STATE_NONE));
    if (row.requested == KX_AI_STATE_ATTACK) {
        ASSERT_TRUE(squad_test::StandIn::s_xLastSwitch.has_value());
        EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_uTargetGuid, kPreyGuid);
        EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_xPosition, Tavik_Vector_3(3, 0, 4));
        EXPECT_EQ(squad_test::StandIn::s_xLastSwitch->m_eAlertSource, KX_AI_ALERT_HIT_OR_GRENADE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CreatureRequest,
    ::testing::Values(RequestCase{"InvestigateGuards", KX_AI_STATE_INVESTIGATE, KX_AI_LTG_Creature::STATE_GUARD,
                                  KX_AI_BEHAVIOUR_SHARED_GUARD_AREA, KX_AI_STATE_GUARD},
                      RequestCase{"Attack", KX_AI_STATE_ATTACK, KX_AI_LTG_Creature::STATE_ATTACK,
                                  KX_AI_BEHAVIOUR_CREATURE_ATTACK_ENEMIES, KX_AI_STATE_ATTACK}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// When the player and his decoy double swap places, the creature's fight and its pending request follow
// the one it was after.
TEST_F(CreatureWorld, APlayerSwapMovesTheFightAndThePendingRequestToTheOtherGuid) {
    MakeCreature(20);
    MakePrey({0, 0, 4});
    See(kPreyGuid, {0, 0, 4});
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPreyGuid, {0, 0, 4}, KX_AI_ALERT_SIGHTING);
    auto* const attack = dynamic_cast<Attack*>(m_pxAI->GetBehaviour(0));
    ASSERT_NE(attack, nullptr);
    KX_AI_TM_StateRequest request;
    request.m_eState = KX_AI_STATE_ATTACK;
    request.m_uTargetGuid = kPreyGuid;
    m_pxGoal->RequestStateChange(request);
    KX_AI_System::SwitchAllGuidKnowledge(kPreyGuid, kTargetOnlyGuid);
    EXPECT_EQ(attack->GetThreatGuid(), kTargetOnlyGuid);
    EXPECT_EQ(m_pxGoal->GetPendingRequest().m_uTargetGuid, kTargetOnlyGuid);
    // The same call with the same order of arguments has to undo the first one. That works only if
    // the two guids are exchanged; replacing the first by the second would leave the threat on the
    // second.
    KX_AI_System::SwitchAllGuidKnowledge(kPreyGuid, kTargetOnlyGuid);
    EXPECT_EQ(attack->GetThreatGuid(), kPreyGuid) << "and back";
    EXPECT_EQ(m_pxGoal->GetPendingRequest().m_uTargetGuid, kPreyGuid);
}

// A team-mate's death sends a fighting creature after the team's nearest least attended threat: its
// fight is started again in place on that threat, in the state it was in.
TEST_F(CreatureWorld, ATeamDeathTurnsARunningFightOntoTheLeastAttendedThreat) {
    MakeCreature(20);
    KX_ServerActor_NPC* const prey = MakePrey({0, 0, 16});
    See(kPreyGuid, prey->GetPosition());
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPreyGuid, prey->GetPosition(), KX_AI_ALERT_SIGHTING);
    auto* const attack = dynamic_cast<Attack*>(m_pxAI->GetBehaviour(0));
    ASSERT_NE(attack, nullptr);
    // Runs the fight on a little, so that its state and timer have moved past the opening and a
    // restart from scratch would be noticed.
    for (int frame = 0; frame < 5; ++frame) {
        attack->Update();
    }
    const int32_t state = attack->GetState();
    const float timer = attack->GetStateTimer();
    // The new threat stands at 10 against the prey's 16, so it is the nearer of the two as well.
    m_pxTeam->AddTPEntry(7001, {0, 0, 10}, KX_AI_ALERT_GUNFIRE);
    Poll(*m_pxGoal, KX_AI_TEAM_EVENT_MEMBER_KILLED);
    // The same pointer as before: the goal hands the new target to the running behaviour, which
    // keeps its state and timer while only the threat and its position change.
    EXPECT_EQ(m_pxAI->GetBehaviour(0), attack) << "restarted, not rebuilt";
    EXPECT_EQ(attack->GetThreatGuid(), 7001u);
    EXPECT_EQ(attack->GetThreatPosition(), Tavik_Vector_3(0, 0, 10));
    EXPECT_EQ(attack->GetState(), state);
    EXPECT_FLOAT_EQ(attack->GetStateTimer(), timer);
}

// Crosses who killed the creature with whether that killer can still be found, and gives whether
// the team's other member must hear of it.
struct DeathCase {
    const char* name;
    bool byItsTarget;   // the killer is the creature's own target, else another actor
    bool killerGone;    // the killer has left the live actors by the time the creature dies
    bool matePolled;
};

class CreatureDeath : public CreatureWorld, public ::testing::WithParamInterface<DeathCase> {};

// The creature's death, as its actor reports it: the team marks it dead and, when its own target killed
// it, polls the others; a killer no longer among the live actors counts as nobody.
TEST_P(CreatureDeath, TheTeamPollsTheOthersOnlyWhenItsTargetKilledIt) {
    const DeathCase& row = GetParam();
    MakeCreature(20);
    // A second member is needed, since without one there would be nobody to poll in any row.
    MakeMate(6502, 4, {30, 0, 0});
    KX_ServerActor_NPC* const prey = MakePrey({0, 0, 4});
    // Made without a team and standing by in all rows, so the rows differ only in who is named as
    // killer.
    KX_ServerActor_NPC* const other = MakeNPC(kTargetOnlyGuid, 4, {0, 0, 8}, false);
    See(kPreyGuid, prey->GetPosition());
    SwitchTo(*m_pxGoal, KX_AI_STATE_ATTACK, kPreyGuid, prey->GetPosition(), KX_AI_ALERT_SIGHTING);
    KX_ServerActor_NPC* const killer = row.byItsTarget ? prey : other;
    if (row.killerGone) {
        // Done before the blow is delivered. The message names the killer by guid alone, so the
        // death is handled at a time when that guid no longer leads to a live actor.
        killer->SetThisAndClientsAsDestroyed();
    }
    // Drops entries from the setup, so the count below covers only what the death itself causes.
    ai_test::Log().clear();
    KX_Msg_Damage blow;
    blow.m_uAttackerGuid = killer->GetGuid();
    blow.m_fTotalDamage = 500.0f;
    m_pxNPC->MakeDeadByMessage(&blow);
    EXPECT_EQ(m_pxTeam->GetMemberState(kGuid), KX_AI_STATE_DEAD);
    // Counts exact entries, so a poll sent twice fails just as a missing one does.
    EXPECT_EQ(std::count(ai_test::Log().begin(), ai_test::Log().end(), "poll 4"), row.matePolled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CreatureDeath,
                         ::testing::Values(DeathCase{"ByItsTarget", true, false, true},
                                           DeathCase{"ByAnother", false, false, false},
                                           DeathCase{"ByItsTargetNoLongerLive", true, true, false}),
                         [](const ::testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

// ---- The behaviour ----

TEST_F(CreatureWorld, APounceComesOnceEveryFiveSecondsAndHurtsOnlyCloseInItsFirstMoment) {
    // Steps the attack for 7 seconds per row and notes the time of each pounce. With 5 seconds
    // between pounces that window holds the ones at 0 and about 5, while a third would fall at 10.
    struct Case {
        const char* name;
        float startDistance;
        float laterDistance;
        float moveAfter;
        float damage;
    };
    // The second and third rows differ only in when the prey comes from 2.0 to 1.5: at 0.5 seconds
    // the first pounce still hurts for 10, at 0.8 it no longer does. The last row stays at 2.0 and
    // is not hurt at all.
    for (const Case& row : {Case{"close at once", 1.5f, 1.5f, 0.0f, 10.0f},
                            Case{"closes within 0.7 s", 2.0f, 1.5f, 0.5f, 10.0f},
                            Case{"closes after 0.7 s", 2.0f, 1.5f, 0.8f, 0.0f},
                            Case{"never near enough", 2.0f, 2.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(row.name);
        MakeCreature(20);
        {  // the behaviour ends before the world it runs in
            KX_ServerActor_NPC* const prey = MakePrey({0, 0, row.startDistance});
            See(kPreyGuid, prey->GetPosition());
            KX_AI_TM_SwitchState message = Message(kPreyGuid, prey->GetPosition());
            Attack attack(m_pxAI, &message);
            const float slice = Slice();
            std::vector<float> pounces;
            bool moved = false;
            // Below zero means the damage has not been read yet; zero is a valid result, so it
            // cannot serve as the mark.
            float firstDamage = -1.0f;
            for (float time = 0.0f; time < 7.0f; time += slice) {
                // Read once, shortly before the second pounce is due at about 5 seconds, because
                // that one may hurt the prey too and would spoil the figure for the first.
                if (firstDamage < 0.0f && time > 4.5f) {
                    firstDamage = 100.0f - prey->GetHealth();
                }
                if (!moved && time >= row.moveAfter) {
                    prey->SetPosition({0, 0, row.laterDistance});
                    See(kPreyGuid, prey->GetPosition());
                    moved = true;
                }
                // Clears the requests before the update, so the pounce flag seen after it was
                // raised by this very step and is not counted again in the next.
                m_pxAI->GetCurrentAnimRequests().ClearAll();
                attack.Update();
                if (m_pxAI->GetCurrentAnimRequests().CheckFlag(Attack::kAnimPounce)) {
                    pounces.push_back(time);
                }
            }
            ASSERT_EQ(pounces.size(), 2u);
            EXPECT_FLOAT_EQ(pounces[0], 0.0f);
            // The time grows in whole slices, so the second pounce may come up to one slice away
            // from 5 seconds; the small extra covers rounding.
            EXPECT_NEAR(pounces[1], 5.0f, slice + 1e-3f);
            EXPECT_FLOAT_EQ(firstDamage, row.damage) << "hurt once at most by the first pounce";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(CreatureWorld, ABiteCarriesItsDamageRecordAndATargetRunningAtTheCreatureIsNeverBitten) {
    MakeCreature(20);
    auto* const sink = new DamageSink(kTargetOnlyGuid);
    See(kTargetOnlyGuid, {0, 0, 1.0f});
    KX_AI_TM_SwitchState message = Message(kTargetOnlyGuid, {0, 0, 1.0f});
    Attack attack(m_pxAI, &message);
    attack.Update();
    ASSERT_EQ(sink->m_axDamage.size(), 1u);
    // Refers into the sink's vector, which stays valid because this attack is not updated again
    // and so adds no further records.
    const KX_Msg_Damage& bite = sink->m_axDamage[0];
    EXPECT_FLOAT_EQ(bite.m_fTotalDamage, Attack::kSmallBiteDamage) << "character type 20 bites lightly";
    EXPECT_EQ(bite.m_uAttackerGuid, kGuid);
    EXPECT_EQ(bite.m_uWeapon, Attack::kCreatureWeapon);
    EXPECT_EQ(bite.m_iBoneId, 2);
    EXPECT_EQ(bite.m_uPassedWord, 0u);
    // The blow's direction is the third column of the creature's orientation and its position is
    // the creature's own. Neither is worked out from where the target stands.
    EXPECT_EQ(bite.m_xDirection, m_pxAI->GetMovementSystem().GetOrientation().GetColumn(2));
    EXPECT_EQ(bite.m_xPosition, m_pxAI->GetMovementSystem().GetPosition());
    EXPECT_GE(attack.GetMeleePauseTimer(), 1.5f);

    // A target that runs at the creature is never bitten, however close.
    KX_ServerActor_NPC* const prey = MakePrey({0, 0, 1.0f});
    // The prey stands at z = 1, so a speed of -3 along z takes it towards the creature.
    prey->SetLinVelocity({0, 0, -3.0f});
    See(kPreyGuid, prey->GetPosition());
    KX_AI_TM_SwitchState preyMessage = Message(kPreyGuid, prey->GetPosition());
    Attack second(m_pxAI, &preyMessage);
    // Stops at 4.5 seconds, before a second pounce can come. The 90 left at the end is therefore
    // 100 less one pounce of 10, with no room for a bite.
    for (float time = 0.0f; time < 4.5f; time += Slice()) {
        See(kPreyGuid, prey->GetPosition());
        second.Update();
    }
    EXPECT_FLOAT_EQ(prey->GetHealth(), 90.0f) << "the pounce alone";
}

TEST_F(CreatureWorld, ALostTargetIsGivenUpAfter20sNearWhereItWasSeenOr1sAwayButNeverWhenInjured) {
    // The prey is last seen at 11. Moving to 12 keeps it near that place and to 20 takes it away,
    // and the injured row repeats the longer move so that only the injury can change the outcome.
    struct Case {
        const char* name;
        float moveTo;
        bool injured;
        float expectedEnd;  // 0: never within 30 s
    };
    for (const Case& row : {Case{"stays near", 12.0f, false, 20.0f}, Case{"moves away", 20.0f, false, 1.0f},
                            Case{"injured", 20.0f, true, 0.0f}}) {
        SCOPED_TRACE(row.name);
        MakeCreature(20);
        {  // the behaviour ends before the world it runs in
            KX_ServerActor_NPC* const prey = MakePrey({0, 0, 11.0f});
            See(kPreyGuid, prey->GetPosition());
            KX_AI_TM_SwitchState message = Message(kPreyGuid, prey->GetPosition());
            Attack attack(m_pxAI, &message);
            m_pxAI->GetTacticalSystem().SetInjured(row.injured);
            attack.Update();
            // From here the creature knows nothing of the prey, and the next update is the first
            // one to run without sight of it.
            m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
            attack.Update();
            // Moved only once unseen, so the place where the prey was last seen stays at 11.
            prey->SetPosition({0, 0, row.moveTo});
            const float slice = Slice();
            // Starts at one slice to count the unseen update already made above.
            float time = slice;
            while (!attack.IsFinished() && time < 30.0f) {
                attack.Update();
                time += slice;
            }
            if (row.expectedEnd > 0.0f) {
                EXPECT_TRUE(attack.IsFinished());
                EXPECT_NEAR(time, row.expectedEnd, 2.0f * slice + 1e-3f);
            } else {
                EXPECT_FALSE(attack.IsFinished());
            }
        }
        TearDown();
        SetUp();
    }
}

// Without a switch to take its target from, or without a goal, the fight is over before it starts; a target
// that has left play while unseen is given up at once.
TEST_F(CreatureWorld, AFightWithoutATargetEndsAtOnceAndAPreyGoneFromPlayIsGivenUp) {
    MakeCreature(20);
    {
        Attack attack(m_pxAI, nullptr);
        EXPECT_TRUE(attack.IsFinished());
        // Updating a fight that was over from the start must leave it finished and not set it
        // going.
        attack.Update();
        EXPECT_EQ(attack.GetState(), Attack::STATE_FINISHED);
    }
    KX_ServerActor_NPC* const prey = MakePrey({0, 0, 11.0f});
    See(kPreyGuid, prey->GetPosition());
    KX_AI_TM_SwitchState message = Message(kPreyGuid, prey->GetPosition());
    {
        Attack attack(m_pxAI, &message);
        attack.Update();
        ASSERT_FALSE(attack.IsFinished());
        m_pxAI->GetKnowledgeSystem().DestroyAllKnowledge();
        // With the knowledge gone as well, the next update finds no such actor and ends the fight
        // at once, without the wait of 1 or 20 seconds that a lost but living target gets.
        prey->SetThisAndClientsAsDestroyed();
        attack.Update();
        EXPECT_TRUE(attack.IsFinished());
    }
    // The message is the one that started a proper fight above, so the missing goal is the only
    // reason for the next attack to be finished when built.
    m_pxAI->GetGoalList().RemoveAll();
    Attack orphan(m_pxAI, &message);
    EXPECT_TRUE(orphan.IsFinished());
}

TEST_F(CreatureWorld, AnInjuredCreatureRunsToCoverAndIsHealed15sAfterReachingIt) {
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0));
    // A single coverpoint leaves no choice of cover, and its place at z = 2 lies between the
    // creature and the prey at 30.
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
    point.m_iAllegianceGroup = 6;
    point.m_ucEnabled = 1;
    point.m_ucLowCover = 1;
    point.m_xPosition = {0, 0, 2};
    MakeCreature(20);
    // Low health makes the healing visible at the end. The injury itself is a separate flag on the
    // tactical system, set below.
    m_pxNPC->SetHealth(10.0f);
    KX_ServerActor_NPC* const prey = MakePrey({0, 0, 30.0f});
    See(kPreyGuid, prey->GetPosition());
    KX_AI_TM_SwitchState message = Message(kPreyGuid, prey->GetPosition());
    Attack attack(m_pxAI, &message);
    m_pxAI->GetTacticalSystem().SetInjured(true);
    attack.Update();
    // Both states are accepted, since the creature may already count as being in cover by the end
    // of its first update.
    ASSERT_TRUE(attack.GetState() == Attack::STATE_INJURED_TO_COVER || attack.GetState() == Attack::STATE_INJURED_HEALING);
    EXPECT_EQ(attack.GetCoverpointIndex(), -1) << "the cover it runs to when hurt is not claimed";
    // Once the run there ends it crouches and starts healing.
    for (int step = 0; step < 10 && attack.GetState() == Attack::STATE_INJURED_TO_COVER; ++step) {
        // Taking the action out of slot 0 stands for the run having ended. The ten steps are a
        // bound, so an attack that keeps running fails the check below and does not hang the test.
        m_pxAI->DeleteAction(KX_AI_SLOT_0);
        attack.Update();
    }
    ASSERT_EQ(attack.GetState(), Attack::STATE_INJURED_HEALING);
    const float slice = Slice();
    float time = 0.0f;
    while (attack.GetState() == Attack::STATE_INJURED_HEALING && time < 20.0f) {
        // The prey is kept in sight throughout, so healing has to go on for its full time with a
        // known enemy.
        See(kPreyGuid, prey->GetPosition());
        attack.Update();
        time += slice;
    }
    EXPECT_NEAR(time, 15.0f, slice + 1e-3f);
    // Healing restores the health the creature respawns with, in one go, and does not add a fixed
    // amount to the 10 it had.
    EXPECT_FLOAT_EQ(m_pxNPC->GetHealth(), m_pxNPC->GetRespawnHealth());
    EXPECT_EQ(attack.GetState(), Attack::STATE_DECIDING);
}

TEST_F(CreatureWorld, TheStrafeSideFlipsAtTheEndOfEachStrafe) {
    MakeCreature(20);
    // A distance in the creature's middle ranges, where the team may ask it out of the way.
    float distance = 0.0f;
    for (float candidate = 1.0f; candidate < 40.0f && distance == 0.0f; candidate += 0.5f) {
        // The range is looked up by squared distance: a candidate of 3.0 is passed as 9.0.
        // Searching for a fitting distance keeps the test independent of where the range limits
        // lie.
        const int32_t range = m_pxAI->GetTacticalSystem().GetThreatRange(candidate * candidate);
        if (range == 2 || range == 3) {
            distance = candidate;
        }
    }
    // Zero means that no candidate up to 40 lay in range 2 or 3, and the rest of the test would
    // then mean nothing.
    ASSERT_GT(distance, 0.0f);
    KX_ServerActor_NPC* const prey = MakePrey({0, 0, distance});
    See(kPreyGuid, prey->GetPosition());
    KX_AI_TM_SwitchState message = Message(kPreyGuid, prey->GetPosition());
    Attack attack(m_pxAI, &message);
    // Read before the first update, as the strafe that follows changes it when it ends.
    const bool side = attack.GetStrafeSide();
    // This entry is what makes the creature strafe; the first update finds it, removes it and
    // starts the strafe in the same step.
    m_pxTeam->AddOOTWEntry(kGuid);
    attack.Update();
    ASSERT_EQ(attack.GetState(), Attack::STATE_STRAFING);
    EXPECT_EQ(m_pxTeam->GetOOTWEntry(kGuid), nullptr) << "the entry is taken";
    float time = 0.0f;
    // Gives up at 2 seconds, twice the time a strafe should take, so one that never ends fails the
    // time check below.
    while (attack.GetState() == Attack::STATE_STRAFING && time < 2.0f) {
        See(kPreyGuid, prey->GetPosition());
        attack.Update();
        time += Slice();
    }
    EXPECT_NEAR(time, 1.0f, Slice() + 1e-3f);
    EXPECT_EQ(attack.GetState(), Attack::STATE_DECIDING);
    // The side is a yes or no value, so being different from before means it has turned to the
    // other side for the next strafe.
    EXPECT_NE(attack.GetStrafeSide(), side);
}

TEST_F(CreatureWorld, CoverIsClaimedOnlyWhenTheCoverpointExists) {
    // No coverpoints: deciding claims none and picks a move of its own.
    MakeCreature(20);
    KX_ServerActor_NPC* const prey = MakePrey({0, 0, 16.0f});
    See(kPreyGuid, prey->GetPosition());
    KX_AI_TM_SwitchState message = Message(kPreyGuid, prey->GetPosition());
    Attack attack(m_pxAI, &message);
    // Runs long enough for more than the opening decision, so the checks below cover what follows
    // from it too.
    for (float time = 0.0f; time < 1.2f; time += Slice()) {
        attack.Update();
    }
    // An index of -1 means that no coverpoint is held.
    EXPECT_EQ(attack.GetCoverpointIndex(), -1);
    EXPECT_NE(attack.GetState(), Attack::STATE_RUNNING_TO_COVER);
}

}  // namespace KX_AI_Creature_test_scope
}  // namespace
