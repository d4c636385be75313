// The scripted orders as behaviours: going to a point (the scatter, the two movement actions, every
// arrival action, repeated animations, holding the point, stopping on combat), staying put, fighting in
// a combat zone and delivering a line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ai/KX_AI_Action_GetToPointOrient.h"
#include "game/ai/KX_AI_Knowledge_System.h"
#include "game/ai/KX_ServerEntity_AI_CombatZone.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_DeliverDialogue.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_FightInCombatZone.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_GetToPosition.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_StayPut.h"
#include "engine/animation/Tavik_AnimationStatus.h"
#include "game/actors/KX_Animation_Posable.h"
#include "tests/game/ai/ClientTwinSupport.h"
#include "tests/game/ai/ScriptedSupport.h"
#include "tests/game/ai/goals/InfantrySupport.h"
#include "tools/lib/AIOrderWriter.h"

namespace {
namespace KX_AI_Behaviour_Scripted_test_scope {

using GetTo = KX_AI_Behaviour_Scr_GetToPosition;
using scripted_test::MoveAction;
using scripted_test::MoveRecord;

// Fixture for orders given to a single NPC. Orders reach him as message bytes, so the writer's
// layout and the behaviour's reading of it are tested together with the behaviour itself.
class ScriptedOrders : public scripted_test::OrderWorld {
protected:
    // Gives a go-to order to an NPC with nothing else running and returns the behaviour it
    // created. The cast is unchecked, so the behaviour id and GetTo must stay a pair. Each call
    // deletes the behaviour returned by the call before, so don't use an older pointer afterwards.
    GetTo* GoTo(const tools::AIGetToPositionOrder& order) {
        // An order with the id of a running behaviour restarts that one in place, as the stay-put
        // test below shows. Deleting it first makes every order here begin from a new behaviour.
        m_pxAI->DeleteAllBehaviours();
        // Slot 0 is emptied too, so that a later look at GetAction(0) tells only what this order
        // did.
        m_pxAI->DeleteAllActions();
        return static_cast<GetTo*>(
            Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, 0x800A, tools::AIOrderWriter::GetToPosition(order)));
    }
};

// The scatter is random, so the order is given forty times and the bounds are checked on each.
// With a radius of 4 around x = 10, x must land in 6 to 9 or in 11 to 14: each axis moves by at
// least a metre, and the height stays as ordered.
TEST_F(ScriptedOrders, AScatterOfFourMovesEachAxisByOneToFourMetres) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        GetTo* order = GoTo({.position = {10, 0, -10}, .scatterRadius = 4.0f, .flags = 0x1});
        ASSERT_EQ(order->GetState(), GetTo::STATE_GOING);
        const Tavik_Vector_3 point = MoveRecord::Get().m_xPoint;
        EXPECT_GE(std::fabs(point.x - 10.0f), 1.0f);
        EXPECT_LE(std::fabs(point.x - 10.0f), 4.0f);
        // The ordered z is -10, so adding 10 gives the offset: a point at z = -12.5 is 2.5 m off.
        EXPECT_GE(std::fabs(point.z + 10.0f), 1.0f);
        EXPECT_LE(std::fabs(point.z + 10.0f), 4.0f);
        EXPECT_EQ(point.y, 0.0f);
    }
    GoTo({.position = {10, 0, -10}, .flags = 0x1});
    EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(10, 0, -10)) << "no radius, no scatter";
}

// With neither flag the order is over as soon as it is given. No Step is needed, and the ordered
// position is never walked to.
TEST_F(ScriptedOrders, WithoutEitherMoveFlagTheNPCSaysItsLineAndIsDone) {
    GetTo* order = GoTo({.position = {10, 0, 0}, .flags = 0});
    EXPECT_TRUE(order->IsFinished());
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), 6u);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
}

// Flag 0x2 alone asks only for the facing. The ordered position (10, 0, 0) is ignored, and the
// move's point is where the NPC already stands.
TEST_F(ScriptedOrders, FacingWithoutGoingTurnsOnTheSpot) {
    MoveNPCTo({3, 0, 4});
    GetTo* order = GoTo({.position = {10, 0, 0}, .heading = 1.5707964f, .flags = 0x2});
    EXPECT_EQ(order->GetState(), GetTo::STATE_GOING_AND_TURNING);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxAI->GetAction(0)->GetId(), KX_AI_ACTION_GET_TO_POINT_ORIENT);
    EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(3, 0, 4));
    // A heading of a quarter turn faces along +x: the sine gives x = 1 and the cosine gives z = 0.
    // The tolerance is there because the cosine of a float quarter turn is not exactly zero.
    EXPECT_NEAR(MoveRecord::Get().m_xFacing.x, 1.0f, 1e-6f);
    EXPECT_NEAR(MoveRecord::Get().m_xFacing.z, 0.0f, 1e-6f);
}

// Runs one order through to arrival for each arrival action, then repeats some of them to look at
// what they leave in the guard parameters and in the goal's requests.
TEST_F(ScriptedOrders, EachArrivalActionLeadsToItsStateAndEffect) {
    // The zone has to exist before the row that names guid 800 runs, and until the last order that
    // names it has been checked.
    auto* const zone = new KX_ServerEntity_AI_GuardZone(800);
    // State, finished and scripted are separate columns because they don't follow from one
    // another. A guard arrival reaches STATE_DONE without being finished and ends the goal's
    // scripted mode, while a deactivation is finished and leaves that mode on.
    struct Case {
        const char* name;
        uint32_t action;
        uint32_t subject;
        int32_t state;
        bool finished;
        bool scripted;
    };
    // Actions 0 to 9 each have a row, and action 3 has two because its subject may or may not name
    // a zone. The last row pins the fallback: a value above nine behaves like 0 and holds.
    const Case cases[] = {
        {"hold", 0, 999, GetTo::STATE_HOLDING, false, true},
        {"alert", 1, 999, GetTo::STATE_DONE, false, false},
        {"animation", 2, 999, GetTo::STATE_ANIMATING, false, true},
        {"guard here", 3, 999, GetTo::STATE_DONE, false, false},
        {"guard zone", 3, 800, GetTo::STATE_DONE, false, false},
        {"deactivate", 4, 999, GetTo::STATE_DONE, true, true},
        {"use nothing", 5, 999, GetTo::STATE_DONE, false, true},
        {"watch", 6, 999, GetTo::STATE_WATCHING, false, true},
        {"goal's action", 7, 999, GetTo::STATE_DONE, false, true},
        {"restart goal", 8, 999, GetTo::STATE_DONE, true, true},
        {"shoot object", 9, 999, GetTo::STATE_SHOOTING_OBJECT, false, true},
        {"above nine holds", 10, 999, GetTo::STATE_HOLDING, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The alert and guard rows clear this flag, so it is set again for each row; otherwise the
        // row after them would start out unscripted.
        m_pxGoal->m_bScripted = true;
        m_pxGoal->m_axRequests.clear();
        // The deactivate row switches the NPC off, and the rows after it need him active again.
        m_pxNPC->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, true);
        // He is put on the ordered point itself, so a holding row isn't taken for one where he has
        // been shoved away.
        MoveNPCTo({1, 0, 2});
        GetTo* order = GoTo({.position = {1, 0, 2}, .flags = 0x1, .arrivalAction = c.action, .animationKind = 1,
                             .subjectGuid = c.subject});
        Arrive();
        // The behaviour reacts to the arrival in its own update, so the state is read only after
        // this step.
        Step(order);
        EXPECT_EQ(order->GetState(), c.state);
        EXPECT_EQ(order->IsFinished(), c.finished);
        EXPECT_EQ(m_pxGoal->m_bScripted, c.scripted);
        EXPECT_EQ(m_pxAI->GetAction(0), nullptr) << "the move is deleted on arrival";
    }
    // What the actions left behind, checked on the last of their kind.
    GetTo* order = GoTo({.flags = 0x1, .arrivalAction = 3});
    Arrive();
    Step(order);
    // Guarding without a zone is expressed as a patrol of a single point: no next point, a look
    // cone of a full turn (two pi radians) and a stand time of 5.
    const KX_AI_PatrolPoint* point = m_pxAI->GetGuardParameters().m_pxPatrolPoints;
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_pxNext, nullptr);
    EXPECT_FLOAT_EQ(point->m_fLookConeAngle, 6.2831855f);
    EXPECT_EQ(point->m_fStandTime, 5.0f);
    // With no zone given, the guard parameters hold 999, the same value the table's rows pass when
    // they have no subject.
    EXPECT_EQ(m_pxAI->GetGuardParameters().m_uGuardZoneGuid, 999u);
    // The request list was last cleared at the start of the table's final row. The count of one
    // therefore also relies on that holding row having asked the goal for nothing.
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, KX_AI_STATE_GUARD);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eAlertSource, KX_AI_ALERT_NONE);

    order = GoTo({.flags = 0x1, .arrivalAction = 3, .subjectGuid = 800});
    Arrive();
    Step(order);
    EXPECT_EQ(m_pxAI->GetGuardParameters().m_uGuardZoneGuid, 800u);
    // Guarding a named zone leaves no patrol point, although the order just before had set one.
    EXPECT_EQ(m_pxAI->GetGuardParameters().m_pxPatrolPoints, nullptr);

    order = GoTo({.flags = 0x1, .arrivalAction = 1});
    // The two guard orders have left their requests in the list. Clearing it after the order is
    // given and before the arrival leaves only what the arrival itself asks for.
    m_pxGoal->m_axRequests.clear();
    Arrive();
    Step(order);
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, KX_AI_STATE_INVESTIGATE);
    // The alert arrival names 1000 as its target and gunfire as its source, where the guard
    // arrival above gave no alert source.
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_uTargetGuid, 1000u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eAlertSource, KX_AI_ALERT_GUNFIRE);

    order = GoTo({.flags = 0x1, .arrivalAction = 4});
    Arrive();
    Step(order);
    EXPECT_FALSE(m_pxNPC->IsActive());
    // This list and the restart count are not reset between rows, so they sum up the whole test.
    // Only the row with action 7 handed an action to the goal, and only the row with action 8
    // restarted it; the deactivation just above added to neither.
    EXPECT_EQ(m_pxGoal->m_auArrivalActions, (std::vector<uint32_t>{7}));
    EXPECT_EQ(m_pxGoal->m_iRestarts, 1);
    delete zone;
}

// Records the time of every step that shows the request and checks the gaps between them. Three
// entries in all also means that each play shows its request in one step only, since a flag that
// stayed up would be recorded again.
TEST_F(ScriptedOrders, ThreeRepeatsOfKindOneRequestSixtyTwoThreeTimesHalfASecondApart) {
    GetTo* order = GoTo({.flags = 0x1, .arrivalAction = 2, .repeatCount = 3, .animationKind = 1});
    Arrive();
    std::vector<float> requestTimes;
    float time = 0.0f;
    // The limit of 200 steps turns an order that never ends into a failed check instead of a hang.
    for (int step = 0; step < 200 && !order->IsFinished(); ++step) {
        Step(order);
        if (m_pxAI->GetCurrentAnimRequests().CheckFlag(62)) {
            requestTimes.push_back(time);
        }
        // Time moves on after the check, so a request made in the first step is recorded at 0.
        time += Slice();
    }
    EXPECT_TRUE(order->IsFinished());
    EXPECT_EQ(order->GetState(), GetTo::STATE_DONE);
    ASSERT_EQ(requestTimes.size(), 3u);
    // Only a lower bound is checked, because the next request waits for a whole step and may come
    // a little after the half second.
    EXPECT_GE(requestTimes[1] - requestTimes[0], 0.5f);
    EXPECT_GE(requestTimes[2] - requestTimes[1], 0.5f);
}

// The NPC's client half shows the arrival animation as a one-shot: the next is asked for only once it
// has played out, however long it runs past the half-second pause.
class ScriptedOrdersShown : public ScriptedOrders {
protected:
    void SetUp() override {
        ScriptedOrders::SetUp();
        ai_test::StartTwins();
    }
    // The world is taken down first and the twins are stopped last, so the twins are still there
    // while the world's teardown runs.
    void TearDown() override {
        ScriptedOrders::TearDown();
        ai_test::StopTwins();
    }
};

TEST_F(ScriptedOrdersShown, ARepeatWaitsForTheClientHalfsOneShotToPlayOut) {
    ai_test::TwinActor* const twin = ai_test::MakeTwin(10);
    ASSERT_NE(twin->GetPosableAnimation(), nullptr);
    GetTo* order = GoTo({.flags = 0x1, .arrivalAction = 2, .repeatCount = 2, .animationKind = 1});
    Arrive();
    Step(order);
    ASSERT_EQ(order->GetState(), GetTo::STATE_ANIMATING);
    // The first play counts from the step that notices the arrival, before any clip has been
    // started on the twin.
    ASSERT_EQ(order->GetAnimationsPlayed(), 1u);
    // The client half starts the clip the request asked for.
    const int handle = twin->GetPosableAnimation()->AddOneShotAnim2(ai_test::MakeMovingClip("arrival_wave", 0.0f),
                                                                    1.0f, 0, 0.0f);
    // The handle is used further down to look up the clip's status, which is dereferenced
    // unchecked, so the test must stop here if no clip was started.
    ASSERT_GT(handle, 0);
    // Two seconds is four times the pause between repeats, so only the clip that is still playing
    // can be holding the second request back.
    for (float time = 0.0f; time < 2.0f; time += Slice()) {
        Step(order);
    }
    EXPECT_EQ(order->GetAnimationsPlayed(), 1u) << "the one-shot still plays";
    EXPECT_FALSE(order->IsFinished());
    // The clip is marked as finished by hand. The pause has long run out by now, so a single step
    // is enough for the second play.
    twin->GetPosableAnimation()->FindStatus(handle)->m_uFlags |= Tavik_AnimationStatus::FLAG_FINISHED;
    Step(order);
    EXPECT_EQ(order->GetAnimationsPlayed(), 2u);
    EXPECT_TRUE(m_pxAI->GetCurrentAnimRequests().CheckFlag(62));
}

TEST_F(ScriptedOrders, AHoldingNPCShovedMoreThanAMetreWalksBack) {
    MoveNPCTo({2, 0, 2});
    GetTo* order = GoTo({.position = {2, 0, 2}, .flags = 0x1});
    Arrive();
    Step(order);
    ASSERT_EQ(order->GetState(), GetTo::STATE_HOLDING);
    MoveNPCTo({2.9f, 0, 2});
    Step(order);
    EXPECT_EQ(order->GetState(), GetTo::STATE_HOLDING) << "0.9 m stays";
    MoveNPCTo({3.5f, 0, 2});
    Step(order);
    EXPECT_EQ(order->GetState(), GetTo::STATE_GOING) << "1.5 m walks back";
    EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(2, 0, 2));
}

// Flags 0x9 combine 0x1, which sends him, with 0x8, which ends the order once he knows of an
// enemy. The goal carries the stop flag from the moment the order is given.
TEST_F(ScriptedOrders, StopOnCombatEndsTheOrderAtTheFirstKnowledge) {
    GetTo* order = GoTo({.position = {10, 0, 0}, .flags = 0x9});
    EXPECT_TRUE(m_pxGoal->m_bStopOnCombat);
    // This step without any knowledge shows that the order doesn't end by itself, so the end after
    // the next one is the enemy's doing.
    Step(order);
    EXPECT_FALSE(order->IsFinished());
    KnowEnemy(1000, {4, 0, 4});
    Step(order);
    EXPECT_TRUE(order->IsFinished());
    EXPECT_EQ(order->GetState(), GetTo::STATE_DONE);
    // Ending this way takes the goal out of its scripted mode and asks it to investigate the known
    // enemy at the position he is known at, here (4, 0, 4).
    EXPECT_FALSE(m_pxGoal->m_bScripted);
    ASSERT_EQ(m_pxGoal->m_axRequests.size(), 1u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eState, KX_AI_STATE_INVESTIGATE);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_uTargetGuid, 1000u);
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_xPosition, Tavik_Vector_3(4, 0, 4));
    EXPECT_EQ(m_pxGoal->m_axRequests[0].m_eAlertSource, KX_AI_ALERT_GUNFIRE);
    m_pxAI->DeleteAllBehaviours();
    EXPECT_FALSE(m_pxGoal->m_bStopOnCombat) << "the order's end clears the flag";
}

TEST_F(ScriptedOrders, AShortOrderTakesTheNoPayloadPath) {
    std::vector<uint8_t> bytes = tools::AIOrderWriter::GetToPosition({.position = {5, 0, 5}, .flags = 0x1});
    // One byte short is enough for the whole payload to be dropped. The order did contain the go
    // flag, yet he gets no move and ends like an order without flags.
    bytes.pop_back();
    auto* order = static_cast<GetTo*>(Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION, 0x800A, bytes));
    EXPECT_TRUE(order->IsFinished());
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), 6u) << "the line is still said";
}

// The place he keeps is the one where he stands when the order arrives, here the origin. At 0.8 m
// he stays and at 1.2 m he returns to it.
TEST_F(ScriptedOrders, AStayingNPCWalksBackOnlyWhenShovedMoreThanAMetre) {
    MoveNPCTo({0, 0, 0});
    auto* stay = static_cast<KX_AI_Behaviour_Scr_StayPut*>(
        Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_STAY_PUT, 0x800D, tools::AIOrderWriter::OneWord(0)));
    EXPECT_EQ(stay->GetState(), KX_AI_Behaviour_Scr_StayPut::STATE_STANDING);
    EXPECT_FALSE(stay->IsShootingAllowed());
    MoveNPCTo({0.8f, 0, 0});
    Step(stay);
    EXPECT_EQ(stay->GetState(), KX_AI_Behaviour_Scr_StayPut::STATE_STANDING);
    MoveNPCTo({1.2f, 0, 0});
    Step(stay);
    EXPECT_EQ(stay->GetState(), KX_AI_Behaviour_Scr_StayPut::STATE_RETURNING);
    EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(0, 0, 0));
    Arrive();
    Step(stay);
    EXPECT_EQ(stay->GetState(), KX_AI_Behaviour_Scr_StayPut::STATE_STANDING);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    // Replaced while walking back, it takes the walk with it.
    MoveNPCTo({2.0f, 0, 0});
    Step(stay);
    ASSERT_EQ(stay->GetState(), KX_AI_Behaviour_Scr_StayPut::STATE_RETURNING);
    ASSERT_NE(m_pxAI->GetAction(0), nullptr);
    // Only the behaviours are deleted here, not the actions, so the empty slot proves that the
    // behaviour removes its own walk when it goes.
    m_pxAI->DeleteAllBehaviours();
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
}

// The word in the order is the shooting flag. With 0 the NPC's knowledge of enemy 1000 never
// becomes the behaviour's target; with 1 a single step picks it up.
TEST_F(ScriptedOrders, AStayingNPCWithoutTheShootingFlagLearnsNoTarget) {
    auto* stay = static_cast<KX_AI_Behaviour_Scr_StayPut*>(
        Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_STAY_PUT, 0x800D, tools::AIOrderWriter::OneWord(0)));
    KnowEnemy(1000, {4, 0, 4});
    Step(stay);
    EXPECT_FALSE(stay->GetTarget().IsKnown());
    auto* shooting = static_cast<KX_AI_Behaviour_Scr_StayPut*>(
        Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_STAY_PUT, 0x800D, tools::AIOrderWriter::OneWord(1)));
    EXPECT_EQ(shooting, stay) << "the same id restarts in place";
    // The restarted behaviour is thrown away so that the check on shooting runs on a new one, with
    // nothing kept from the order that forbade it.
    m_pxAI->DeleteAllBehaviours();
    shooting = static_cast<KX_AI_Behaviour_Scr_StayPut*>(
        Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_STAY_PUT, 0x800D, tools::AIOrderWriter::OneWord(1)));
    Step(shooting);
    // The enemy is not made known a second time: the knowledge belongs to the NPC's AI and
    // outlives the deleted behaviour.
    EXPECT_EQ(shooting->GetTarget().m_uGuid, 1000u);
}

// The same order is given twice. Without a zone of that guid it is finished at once; once the zone
// has been created it stays running and keeps the guid.
TEST_F(ScriptedOrders, AFightInAZoneNeedsALiveZone) {
    auto* fight = Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_FIGHT_IN_COMBAT_ZONE, 0x800E, tools::AIOrderWriter::OneWord(5701));
    EXPECT_TRUE(fight->IsFinished());
    m_pxAI->DeleteAllBehaviours();
    auto* const zone = new KX_ServerEntity_AI_CombatZone(5701);
    fight = Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_FIGHT_IN_COMBAT_ZONE, 0x800E, tools::AIOrderWriter::OneWord(5701));
    EXPECT_FALSE(fight->IsFinished());
    EXPECT_EQ(static_cast<KX_AI_Behaviour_Scr_FightInCombatZone*>(fight)->GetCombatZoneGuid(), 5701u);
    // The behaviour goes before its zone, so that it is never left running with the zone deleted.
    m_pxAI->DeleteAllBehaviours();
    delete zone;
}

TEST_F(ScriptedOrders, ALineWithAWalkStartsWithinTheTalkDistanceAndEndsHalfASecondLater) {
    MakeNPC(20, 4, {10, 0, 0}, false);
    using Line = KX_AI_Behaviour_Scr_DeliverDialogue;
    auto* line = static_cast<Line*>(Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, 0x801B,
                                          tools::AIOrderWriter::DeliverDialogue({.sound = 20001, .addresseeGuid = 20,
                                                                                 .flags = 0x3, .talkDistanceSq = 9.0f,
                                                                                 .staticMessageIndex = 0})));
    EXPECT_EQ(line->GetState(), Line::STATE_WALKING);
    EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(10, 0, 0));
    MoveNPCTo({6.9f, 0, 0});
    Step(line);
    EXPECT_EQ(line->GetState(), Line::STATE_WALKING) << "3.1 m is not close enough";
    MoveNPCTo({7.1f, 0, 0});
    Step(line);
    EXPECT_EQ(line->GetState(), Line::STATE_SPEAKING);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    float time = 0.0f;
    // The count starts once the line is being spoken, so it measures the line alone and not the
    // walk. Five seconds is the limit for a line that never ends.
    while (!line->IsFinished() && time < 5.0f) {
        Step(line);
        time += Slice();
    }
    EXPECT_EQ(line->GetState(), Line::STATE_DONE);
    EXPECT_GT(time, 0.5f) << "no twin plays the line, so it ends once half a second has passed";
    EXPECT_FALSE(line->HasFailed());
}

// No entity has guid 4242. The order is both finished and failed without a step, so whoever waits
// for its end is not kept waiting.
TEST_F(ScriptedOrders, ALineToNobodyFailsAtOnce) {
    auto* line = Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, 0x801B,
                       tools::AIOrderWriter::DeliverDialogue({.sound = 1, .addresseeGuid = 4242}));
    EXPECT_TRUE(line->IsFinished());
    EXPECT_TRUE(line->HasFailed());
}

// A dead addressee is nobody too, at the start and when it dies during the walk up.
TEST_F(ScriptedOrders, ALineToTheDeadFails) {
    using Line = KX_AI_Behaviour_Scr_DeliverDialogue;
    KX_ServerActor_NPC* const addressee = MakeNPC(20, 4, {10, 0, 0}, false);
    addressee->SetHealth(0.0f);
    auto* line = static_cast<Line*>(Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, 0x801B,
                                          tools::AIOrderWriter::DeliverDialogue(
                                              {.sound = 1, .addresseeGuid = 20, .flags = 0x1, .talkDistanceSq = 9.0f})));
    EXPECT_TRUE(line->HasFailed());
    // The check comes before the line is spoken: a failed order has said nothing at all.
    EXPECT_EQ(m_pxNPC->GetSpeechCount(), 0u);

    // The failed behaviour is removed and the addressee brought back to life, so the second order
    // starts afresh and gets as far as the walk.
    m_pxAI->DeleteAllBehaviours();
    addressee->SetHealth(100.0f);
    line = static_cast<Line*>(Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_DELIVER_DIALOGUE, 0x801B,
                                    tools::AIOrderWriter::DeliverDialogue(
                                        {.sound = 1, .addresseeGuid = 20, .flags = 0x1, .talkDistanceSq = 9.0f})));
    ASSERT_EQ(line->GetState(), Line::STATE_WALKING);
    addressee->SetHealth(0.0f);
    // The addressee is looked at again in each update of the walk, so one step after his death is
    // enough to fail the order.
    Step(line);
    EXPECT_EQ(line->GetState(), Line::STATE_FAILED);
    EXPECT_TRUE(line->HasFailed());
}

// ---- A guard ordered away --------------------------------------------------------------------------------

constexpr uint32_t kGuardZone = 830;
// The second guard takes the next guid, 6602, so that one must stay free too.
constexpr uint32_t kGuard = 6601;

// An infantryman guarding a zone as his own goal has him do; orders reach him through his AI.
class GuardOrderedAway : public infantry_test::InfantryWorld {
protected:
    // The scripted classes are registered on top of those of the infantry world, since an order
    // can only become a behaviour whose class is registered.
    void SetUp() override {
        InfantryWorld::SetUp();
        KX_AI_Behaviour_Scripted::RegisterClasses();
    }
    // His behaviours and actions are deleted while their classes are still registered and the
    // world still stands. The null check covers a test that stopped before making him.
    void TearDown() override {
        if (m_pxNPC != nullptr) {
            m_pxNPC->GetAISystem()->DeleteAllBehaviours();
            m_pxNPC->GetAISystem()->DeleteAllActions();
        }
        // Undoes the registration made in SetUp. The range relies on the scripted ids being
        // consecutive and running up to KX_AI_BEHAVIOUR_LAST, so a new id has to keep to that.
        for (int id = KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION; id <= KX_AI_BEHAVIOUR_LAST; ++id) {
            KX_AI_Placement_New_Support::UnregisterBehaviour(static_cast<KX_AI_BEHAVIOUR_ID>(id));
        }
        InfantryWorld::TearDown();
    }
    // AI updates as the scheduler gives them, every timer run out each time.
    void Updates(int count) {
        for (int update = 0; update < count; ++update) {
            m_pxNPC->GetAISystem()->SetTimers(0.0f, 0.0f, 0.0f, 0.0f);
            m_pxNPC->GetAISystem()->Update(false);
        }
    }
    // Gives KX_AI_BEHAVIOUR_NONE for an empty slot, so a comparison fails with a readable id
    // instead of reading through null.
    KX_AI_BEHAVIOUR_ID Behaviour() const {
        const KX_AI_Behaviour* const behaviour = m_pxNPC->GetAISystem()->GetBehaviour(0);
        return behaviour != nullptr ? behaviour->GetId() : KX_AI_BEHAVIOUR_NONE;
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
};

// The zone point a guard holds is freed as his guarding ends, when the order replaces it; the order's
// guard arrival then clears a hold that is already empty, and the point is free for another guard.
TEST_F(GuardOrderedAway, HisPointIsFreedWhenTheOrderTakesHimAndStaysFree) {
    auto* const zone = new KX_ServerEntity_AI_GuardZone(kGuardZone);
    ASSERT_TRUE(zone->AddPoint({0, 0, 0}, {0, 0, 1}, 0.0f, 1.0f));
    KX_AI_GuardPoint* const point = zone->GetFirstPoint();
    m_pxNPC = MakeNPC(kGuard, 4, {0, 0, 0});
    // Taken by reference, so the later checks see what the behaviours have since written to his
    // parameters.
    KX_AI_GuardParameters& guard = m_pxNPC->GetAISystem()->GetGuardParameters();
    guard.m_uGuardZoneGuid = kGuardZone;
    m_pxNPC->GetAISystem()->AddLongTermGoal(KX_AI_LTG_INFANTRYMAN);
    Updates(4);
    ASSERT_EQ(Behaviour(), KX_AI_BEHAVIOUR_SHARED_GUARD_AREA);
    // The hold in his parameters and the point's own occupied mark are two records of one fact.
    // The test checks both each time, because freeing only one would either block the point or
    // leave him a stale hold.
    ASSERT_EQ(KX_ServerEntity_AI_GuardZone::FindHeldPoint(guard.m_xOccupiedGuardPoint), point);
    ASSERT_TRUE(point->m_bOccupied);

    // Go where he stands and guard there.
    scripted_test::OrderMessage order(
        0x800A, tools::AIOrderWriter::GetToPosition({.position = {0, 0, 0}, .flags = 0x1, .arrivalAction = 3}));
    ASSERT_NE(order.m_pxMessage, nullptr);
    m_pxNPC->GetAISystem()->HandleMessage(order.m_pxMessage);
    Updates(1);
    ASSERT_EQ(Behaviour(), KX_AI_BEHAVIOUR_SCR_GET_TO_POSITION);
    // At this stage the order has only just taken over and he has not yet arrived, so the release
    // comes from the guard behaviour's end and not from the arrival.
    EXPECT_FALSE(point->m_bOccupied) << "freed as his guarding ended";
    EXPECT_FALSE(guard.m_xOccupiedGuardPoint.IsHeld());
    const auto* const getTo = static_cast<const GetTo*>(m_pxNPC->GetAISystem()->GetBehaviour(0));
    // The pointer stays good through this loop because a guard arrival reaches STATE_DONE without
    // finishing, so the order keeps its slot.
    for (int update = 0; update < 20 && getTo->GetState() != GetTo::STATE_DONE; ++update) {
        Updates(1);
    }
    ASSERT_EQ(getTo->GetState(), GetTo::STATE_DONE) << "arrived and set to guard";
    EXPECT_FALSE(point->m_bOccupied);
    EXPECT_FALSE(guard.m_xOccupiedGuardPoint.IsHeld());
    EXPECT_NE(guard.m_pxPatrolPoints, nullptr) << "he guards the place he was sent to";

    // Another guard of the zone takes the point.
    KX_ServerActor_NPC* const other = MakeNPC(kGuard + 1, 4, {0, 0, 0});
    KX_AI_GuardParameters& otherGuard = other->GetAISystem()->GetGuardParameters();
    otherGuard.m_uGuardZoneGuid = kGuardZone;
    // Creating the action is enough to claim the point; no update runs before the check.
    other->GetAISystem()->CreateAction(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, KX_AI_SLOT_0, &otherGuard);
    EXPECT_EQ(KX_ServerEntity_AI_GuardZone::FindHeldPoint(otherGuard.m_xOccupiedGuardPoint), point);
    // TearDown clears only m_pxNPC, so the second guard's action and his hold on the point are
    // given up here.
    other->GetAISystem()->DeleteAllActions();
    KX_ServerEntity_AI_GuardZone::ReleaseHeldPoint(otherGuard.m_xOccupiedGuardPoint);
}

}  // namespace KX_AI_Behaviour_Scripted_test_scope
}  // namespace
