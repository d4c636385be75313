// The scripted orders that fight: taking cover (speed and cover height, the fight cycle from a cover
// without emerge points, the grenade test), following a leader (the distance band, re-planning) and
// manning a gun emplacement (a gun in use, a gun taken on the way, a gun that cannot bear).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_FollowActor.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_GetToCover.h"
#include "game/ai/goals/KX_AI_Behaviour_Scr_UseEmplacement.h"
#include "game/machines/KX_ServerEntity_GunEmplacement.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/ScriptedSupport.h"
#include "tools/lib/AIOrderWriter.h"

namespace {
namespace KX_AI_Behaviour_Scripted_Combat_test_scope {

using scripted_test::MoveRecord;
using Cover = KX_AI_Behaviour_Scr_GetToCover;
using Follow = KX_AI_Behaviour_Scr_FollowActor;
using Gun = KX_AI_Behaviour_Scr_UseEmplacement;

// The order is created on the NPC and then stepped by hand, one AI slice at a time. Walks are
// recorded in MoveRecord rather than carried out, so a test puts the NPC where he should be with
// MoveNPCTo, or ends the walk with Arrive, and the next Step lets the order notice. The world
// holds one low cover, 2 m from the NPC at the origin, with no emerge points.
class ScriptedCombat : public scripted_test::OrderWorld {
protected:
    void SetUp() override {
        OrderWorld::SetUp();
        // The coverpoint and emerge point arrays are static, so whatever is left in them is
        // dropped before this test sets its own sizes.
        KX_AI_Location_System::Shutdown();
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(0, 0));
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
        KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
        point.m_iAllegianceGroup = 6;
        point.m_ucLowCover = 1;
        point.m_xPosition = {2, 0, 0};
    }
    void TearDown() override {
        // The order goes first, so that its ending runs while the AI and the coverpoints still
        // exist.
        m_pxAI->DeleteAllBehaviours();
        KX_AI_Location_System::Shutdown();
        OrderWorld::TearDown();
    }
    Cover* TakeCover(const tools::AIGetToCoverOrder& order) {
        // Clearing the slot first lets a test take cover several times over, each time with a
        // fresh order. The AI keeps the order, so a pointer from an earlier call must not be used
        // after this.
        m_pxAI->DeleteAllBehaviours();
        return static_cast<Cover*>(
            Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_GET_TO_COVER, 0x800B, tools::AIOrderWriter::GetToCover(order)));
    }
    // Steps until the state changes; the time that took.
    float TimeInState(KX_AI_Behaviour* behaviour, int32_t (*state)(KX_AI_Behaviour*)) {
        const int32_t start = state(behaviour);
        float time = 0.0f;
        // The limit of 1000 steps keeps a state that never changes from hanging the test; the time
        // returned is then far too long and the caller's check fails. The step that brings the
        // change is counted too, so the result is a whole number of slices.
        for (int step = 0; step < 1000 && state(behaviour) == start; ++step) {
            Step(behaviour);
            time += Slice();
        }
        return time;
    }
};

// A plain function because TimeInState takes a function pointer. The cast is unchecked: pass it
// only a cover order.
int32_t CoverState(KX_AI_Behaviour* behaviour) { return static_cast<Cover*>(behaviour)->GetState(); }

TEST_F(ScriptedCombat, SpeedAndCoverHeightChooseTheMovementMode) {
    struct Case {
        uint32_t speed;
        bool low;
        KX_AI_Movement_Mode mode;
    };
    // Speeds 0, 1 and 2 each have one mode for a high cover and a crouching one for a low cover.
    // Speed 7 is outside that range and moves like speed 0.
    const Case cases[] = {{0, false, KX_AI_MOVE_WALK},  {0, true, KX_AI_MOVE_CROUCH_STILL}, {1, false, KX_AI_MOVE_RUN},
                          {1, true, KX_AI_MOVE_CROUCH_WALK}, {2, false, KX_AI_MOVE_SPRINT}, {2, true, KX_AI_MOVE_CROUCH_RUN},
                          {7, false, KX_AI_MOVE_WALK},  {7, true, KX_AI_MOVE_CROUCH_STILL}};
    for (const Case& c : cases) {
        KX_AI_Location_System::s_pxCoverpoints[0].m_ucLowCover = c.low ? 1 : 0;
        KX_AI_Location_System::s_pxCoverpoints[0].m_iNumEmergePoints = c.low ? 0 : 1;
        Cover* cover = TakeCover({.coverpointIndex = 0, .speed = c.speed});
        EXPECT_EQ(cover->GetState(), Cover::STATE_GOING) << c.speed << (c.low ? " low" : " high");
        EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), c.mode) << c.speed << (c.low ? " low" : " high");
        // Speed and height change only the way he moves; the walk goes to the coverpoint's own
        // position in each case.
        EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(2, 0, 0));
    }
}

TEST_F(ScriptedCombat, FightingFromACoverWithoutEmergePointsFiresFiveSecondsEveryFour) {
    Cover* cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    // Read before any step: he speaks as the order is delivered, not when he arrives.
    EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), 12u);
    Arrive();
    Step(cover);
    ASSERT_EQ(cover->GetState(), Cover::STATE_WAITING);
    // The second round shows that both timers start afresh: a wait that carried over the first
    // round's time would come out shorter than 4 s.
    for (int cycle = 0; cycle < 2; ++cycle) {
        // The state can change only on a step, so the measured time may miss 4 s by up to one
        // slice; the small extra allows for rounding in the sum of slices.
        EXPECT_NEAR(TimeInState(cover, CoverState), 4.0f, Slice() + 1e-4f);
        ASSERT_EQ(cover->GetState(), Cover::STATE_FIRING);
        EXPECT_TRUE(cover->IsFiringNow());
        EXPECT_NEAR(TimeInState(cover, CoverState), 5.0f, Slice() + 1e-4f);
        ASSERT_EQ(cover->GetState(), Cover::STATE_DECIDING);
        // Deciding takes a single step. With no emerge point he fired from the cover itself, so
        // there is no way back to walk and STATE_RETURNING is skipped.
        Step(cover);
        EXPECT_EQ(cover->GetState(), Cover::STATE_WAITING) << "never emerged: straight back to waiting";
        EXPECT_FALSE(cover->IsFiringNow());
    }
}

TEST_F(ScriptedCombat, ACoverDroppedWhileSteppingBackStillTakesTheNPCBackToItsSpot) {
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(1, 1));
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = {2, 0, 3};
    // The coverpoint array is sized again here, so the fields this test depends on are all set
    // anew instead of being taken over from SetUp.
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
    point.m_iAllegianceGroup = 6;
    point.m_xPosition = {2, 0, 0};
    // The cover has to be high. Behind a low one with an emerge point he may also stand up and
    // fire where he is, and the states below would then depend on chance.
    point.m_ucLowCover = 0;
    point.m_iFirstEmergePoint = 0;
    point.m_iNumEmergePoints = 1;
    Cover* cover = TakeCover({.coverpointIndex = 0, .fightMode = 1});
    MoveNPCTo({2, 0, 0});
    Arrive();
    Step(cover);
    ASSERT_EQ(cover->GetState(), Cover::STATE_WAITING);
    // Only the change of state matters here, so the time returned is ignored. No enemy is known,
    // which rules out a grenade, so the wait can only end in emerging to fire.
    TimeInState(cover, CoverState);
    ASSERT_EQ(cover->GetState(), Cover::STATE_EMERGING_TO_FIRE);
    // Arrive is not called this time: standing at the emerge point is enough for the order to
    // count him as stepped out.
    MoveNPCTo({2, 0, 3});
    Step(cover);
    ASSERT_EQ(cover->GetState(), Cover::STATE_FIRING);
    TimeInState(cover, CoverState);
    Step(cover);
    ASSERT_EQ(cover->GetState(), Cover::STATE_RETURNING);

    // The level's coverpoints go while the NPC walks back: it still makes for where its cover stood and
    // gets there, rather than walking on for ever.
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(0, 0));
    // 0.2 m short of the spot counts as back. The array is empty by now, so the order must have
    // kept the position itself. The missing cover does not stop him here; it is looked for only
    // when the wait ends.
    MoveNPCTo({2, 0, 0.2f});
    Step(cover);
    EXPECT_EQ(cover->GetState(), Cover::STATE_WAITING);
}

TEST_F(ScriptedCombat, ACoverOrderWithoutACoverNearbyEndsAtOnce) {
    // Index -1 makes the order look for a cover itself. The only one is now 40 m away, too far for
    // that search, so the order is over on delivery, without a step.
    KX_AI_Location_System::s_pxCoverpoints[0].m_xPosition = {40, 0, 0};
    Cover* cover = TakeCover({.coverpointIndex = -1});
    EXPECT_TRUE(cover->IsFinished());
    EXPECT_EQ(cover->GetState(), Cover::STATE_NONE);
}

TEST_F(ScriptedCombat, TheGrenadeTestWantsRangeAClearMarkerAndNoMateNearTheTarget) {
    // A probability of 1 takes chance out of the test, so each refusal below comes from one of the
    // rules.
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(1.0f);
    KX_AI_ScriptedTarget target;
    target.m_uGuid = 1000;
    struct Case {
        const char* name;
        float distance;
        bool expected;
    };
    // Both ends of the range are shut out: exactly 15 m and exactly 40 m are refused, while 15.1 m
    // and 39.9 m pass.
    const Case cases[] = {{"15 m", 15.0f, false}, {"15.1 m", 15.1f, true}, {"39.9 m", 39.9f, true}, {"40 m", 40.0f, false}};
    for (const Case& c : cases) {
        target.m_xPosition = {0, 0, c.distance};
        EXPECT_EQ(KX_AI_Behaviour_Scripted::GrenadeTest(*m_pxAI, target), c.expected) << c.name;
    }
    target.m_xPosition = {0, 0, 30};
    // The target stands at z = 30 and the mate at 30 - 14.9 = 15.1, so he is 14.9 m from it, just
    // inside the 15 m kept clear of mates.
    KX_ServerActor_NPC* mate = MakeNPC(11, 4, {0, 0, 30 - 14.9f});
    EXPECT_FALSE(KX_AI_Behaviour_Scripted::GrenadeTest(*m_pxAI, target)) << "a mate 14.9 m from the target";
    // The mate is the last body made. At z = 14.9 he is 30 - 14.9 = 15.1 m from the target and no
    // longer prevents the throw.
    m_apxBodies.back()->SetPosition({0, 0, 15.0f - 0.1f});
    EXPECT_TRUE(KX_AI_Behaviour_Scripted::GrenadeTest(*m_pxAI, target)) << "15.1 m away";
    static_cast<void>(mate);
    // Range and mate both still pass from the check before, so the marker alone turns the answer
    // to false.
    m_pxTeam->AddGTEntry();
    EXPECT_FALSE(KX_AI_Behaviour_Scripted::GrenadeTest(*m_pxAI, target)) << "the GT marker is live";
    KX_AI_ScriptedTarget unknown;
    EXPECT_FALSE(KX_AI_Behaviour_Scripted::GrenadeTest(*m_pxAI, unknown));
}

class Following : public ScriptedCombat {
protected:
    void SetUp() override {
        ScriptedCombat::SetUp();
        // With the only cover out of use the follower has none to go to, and the distance to the
        // leader alone decides his state.
        KX_AI_Location_System::s_pxCoverpoints[0].SetInUse(false);
        m_pxLeader = MakeNPC(20, 4, {0, 0, 0}, false);
    }
    Follow* FollowAt(float distance) {
        // The NPC starts at the origin and the leader is put on the x axis, so the leader's x is
        // the distance between them. He has to be in place before the order is delivered. Near 4 m
        // and far 8 m give the middle distance of 6 m at which both kinds of move stop.
        MoveLeaderTo({distance, 0, 0});
        return static_cast<Follow*>(Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_FOLLOW_ACTOR, 0x800C,
                                          tools::AIOrderWriter::FollowActor({.leaderGuid = 20, .nearDistance = 4.0f,
                                                                             .farDistance = 8.0f})));
    }
    // The soldier is body 0 and the leader body 1, which holds only while the leader is the first
    // NPC a test makes after the soldier.
    void MoveLeaderTo(const Tavik_Vector_3& position) { m_apxBodies[1]->SetPosition(position); }
    KX_AI_Movement_Mode Mode() const { return m_pxAI->GetMovementSystem().GetMovementMode(); }
    // The move is planned again only once a second has passed and the leader has moved a metre: he stands
    // `start` metres away, moves 1.5 m to `moved` within the first second, and then 0.9 m to `then`.
    void ExpectReplannedOnlyAfterASecondAndAMetre(float start, float moved, float then, KX_AI_ACTION_ID action) {
        Follow* follow = FollowAt(start);
        Step(follow);
        // Counted after the first step, which starts the first move, so that only new plans show
        // up as a difference.
        const int starts = MoveRecord::Get().m_iStarts;
        MoveLeaderTo({moved, 0, 0});
        Step(follow);
        EXPECT_EQ(MoveRecord::Get().m_iStarts, starts) << "a metre and a half, but within the second";
        // The step just taken has already used one slice of the second. The loop then runs to one
        // slice past it, so that at least one step falls after the second is up.
        float time = Slice();
        while (time < 1.0f + Slice()) {
            Step(follow);
            time += Slice();
        }
        const int afterSecond = MoveRecord::Get().m_iStarts;
        EXPECT_EQ(afterSecond, starts + 1) << "the second has passed and the leader moved 1.5 m";
        EXPECT_EQ(MoveRecord::Get().m_eLastId, action);
        EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(moved, 0, 0));
        if (action == KX_AI_ACTION_GET_AWAY_FROM_POINT) {
            EXPECT_EQ(MoveRecord::Get().m_fRange, 8.0f);
        }
        // The metre is measured from where the leader stood at the last plan, not at the first.
        // Going from 20 to 21.5 and then 22.4 he is 2.4 m from his start but only 0.9 m from the
        // planned point, and no new move begins.
        MoveLeaderTo({then, 0, 0});
        for (int step = 0; step < 40; ++step) {
            Step(follow);
        }
        EXPECT_EQ(MoveRecord::Get().m_iStarts, afterSecond) << "0.9 m is not enough";
    }

    KX_ServerActor_NPC* m_pxLeader = nullptr;
};

TEST_F(Following, ALeaderThreeMetresAwayIsBackedAwayFromUntilPastSix) {
    Follow* follow = FollowAt(3.0f);
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND);
    // The distance is kept squared: (4 + 8) / 2 = 6, and 6 * 6 = 36.
    EXPECT_EQ(follow->GetMiddleDistanceSq(), 36.0f);
    Step(follow);
    EXPECT_EQ(follow->GetState(), Follow::STATE_BACKING_AWAY);
    EXPECT_EQ(MoveRecord::Get().m_eLastId, KX_AI_ACTION_GET_AWAY_FROM_POINT);
    EXPECT_EQ(MoveRecord::Get().m_fRange, 8.0f);
    EXPECT_EQ(Mode(), KX_AI_MOVE_SPRINT) << "closer than 4 m";
    // The leader is at x = 3, so this makes 5 m. That is already past the near distance, yet he
    // goes on backing away, only slower, until he passes the middle. Stopping at 4 m would have
    // him start and stop as the leader shifts.
    MoveNPCTo({-2.0f, 0, 0});
    Step(follow);
    EXPECT_EQ(follow->GetState(), Follow::STATE_BACKING_AWAY);
    EXPECT_EQ(Mode(), KX_AI_MOVE_WALK) << "5 m";
    MoveNPCTo({-3.1f, 0, 0});
    Step(follow);
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND) << "6.1 m";
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    // He stands at x = -3.1 and the leader at x = 3, so looking at the leader means looking along
    // +x.
    EXPECT_NEAR(follow->GetLookDirection().x, 1.0f, 1e-5f) << "looking at the leader";
}

TEST_F(Following, ALeaderTenMetresAwayIsRunToUntilEightThenWalkedToUntilSix) {
    Follow* follow = FollowAt(10.0f);
    Step(follow);
    EXPECT_EQ(follow->GetState(), Follow::STATE_CATCHING_UP);
    EXPECT_EQ(MoveRecord::Get().m_eLastId, KX_AI_ACTION_GET_TO_POINT);
    EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(10, 0, 0));
    EXPECT_EQ(Mode(), KX_AI_MOVE_SPRINT);
    // The same scheme from the other side: 10 - 3 = 7 m is inside the far distance, so he drops to
    // a walk but keeps coming, and at 10 - 4.1 = 5.9 m he has passed the middle and stops.
    MoveNPCTo({3.0f, 0, 0});
    Step(follow);
    EXPECT_EQ(Mode(), KX_AI_MOVE_WALK) << "7 m";
    MoveNPCTo({4.1f, 0, 0});
    Step(follow);
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_BAND) << "5.9 m";
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
}

TEST_F(Following, TheMoveIsReplannedOnlyAfterASecondAndAMetre) {
    // All three distances are beyond 8 m, so he stays in the catching up state and only the plan
    // of the move can change.
    ExpectReplannedOnlyAfterASecondAndAMetre(20.0f, 21.5f, 22.4f, KX_AI_ACTION_GET_TO_POINT);
}

TEST_F(Following, TheMoveAwayIsReplannedOnlyAfterASecondAndAMetre) {
    // All three distances are below the middle of 6 m, so he keeps backing away throughout.
    ExpectReplannedOnlyAfterASecondAndAMetre(2.0f, 3.5f, 2.6f, KX_AI_ACTION_GET_AWAY_FROM_POINT);
}

TEST_F(Following, AFollowerSteppingBackIntoACoverThatWentStillReachesItsSpot) {
    tools::NavigationGraph graph;
    // One waypoint each for the start, the cover and the emerge point, linked in that order, so
    // that a real route to the cover can be laid.
    graph.waypoints = {ai_test::At(0, 0, 0, 2.0f), ai_test::At(2, 0, 0, 2.0f), ai_test::At(2, 0, 3, 2.0f)};
    tools::NavigationWriter::Connect(graph, 0, 1);
    tools::NavigationWriter::Connect(graph, 1, 2);
    ai_test::LoadGraph(graph);
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(1, 1));
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = {2, 0, 3};
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(1, 1));
    KX_AI_Coverpoint& point = KX_AI_Location_System::s_pxCoverpoints[0];
    point.m_iAllegianceGroup = 6;
    point.m_xPosition = {2, 0, 0};
    point.m_iFirstEmergePoint = 0;
    point.m_iNumEmergePoints = 1;
    // The enemy will be 30 m off, within grenade range, so throwing is switched off to make sure
    // that he emerges to fire.
    m_pxAI->GetTacticalSystem().SetGrenadeProbability(0.0f);

    MoveLeaderTo({6, 0, 0});
    auto* follow = static_cast<Follow*>(Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_FOLLOW_ACTOR, 0x800C,
                                              tools::AIOrderWriter::FollowActor({.flags = 1, .leaderGuid = 20})));
    KnowEnemy(1000, {0, 0, 30});
    // The walk to the cover is a recorded one: the route the cover check weighs is laid here.
    ASSERT_TRUE(m_pxAI->GetMovementSystem().SetRoute({2, 0, 0}, true));
    Step(follow);
    ASSERT_EQ(follow->GetState(), Follow::STATE_TO_COVER);
    MoveNPCTo({2, 0, 0});
    Arrive();
    Step(follow);
    ASSERT_EQ(follow->GetState(), Follow::STATE_IN_COVER);
    TimeInState(follow, [](KX_AI_Behaviour* b) { return static_cast<Follow*>(b)->GetState(); });
    ASSERT_EQ(follow->GetState(), Follow::STATE_EMERGING_TO_FIRE);
    MoveNPCTo({2, 0, 3});
    Step(follow);
    ASSERT_EQ(follow->GetState(), Follow::STATE_FIRING);
    TimeInState(follow, [](KX_AI_Behaviour* b) { return static_cast<Follow*>(b)->GetState(); });
    Step(follow);
    ASSERT_EQ(follow->GetState(), Follow::STATE_RETURNING);

    // The level's coverpoints go on the way back: the follower still gets to where its cover stood,
    // and only in cover finds it gone.
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(0, 0));
    MoveNPCTo({2, 0, 0.2f});
    Step(follow);
    EXPECT_EQ(follow->GetState(), Follow::STATE_IN_COVER);
    // The navigation graph is static and would otherwise still be loaded for the tests that
    // follow.
    Tavik_AI_Navigation_System::Reset();
}

TEST_F(Following, ALeaderThatIsGoneFailsTheOrder) {
    // No entity with this guid was made, so the order fails on delivery, before any step.
    auto* follow = static_cast<Follow*>(Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_FOLLOW_ACTOR, 0x800C,
                                              tools::AIOrderWriter::FollowActor({.leaderGuid = 4242})));
    EXPECT_TRUE(follow->IsFinished());
    EXPECT_TRUE(follow->HasFailed());
    EXPECT_EQ(follow->GetState(), Follow::STATE_FAILED);
}

class Manning : public ScriptedCombat {
protected:
    void SetUp() override {
        ScriptedCombat::SetUp();
        m_pxGun = new KX_ServerEntity_GunEmplacement(900, KX_ServerEntity_GunEmplacement::kHeavyMachineGun);
        m_pxGun->SetPosition({0, -1.28f, 10});
    }
    void TearDown() override {
        // The order must end before the gun is deleted, because its ending gives the gun back and
        // so still uses it.
        m_pxAI->DeleteAllBehaviours();
        delete m_pxGun;
        ScriptedCombat::TearDown();
    }
    Gun* Man() {
        return static_cast<Gun*>(
            Order(m_pxNPC, KX_AI_BEHAVIOUR_SCR_USE_EMPLACEMENT, 0x800F, tools::AIOrderWriter::OneWord(900)));
    }
    KX_ServerEntity_GunEmplacement* m_pxGun = nullptr;
};

TEST_F(Manning, TheNPCWalksBehindTheGunAndTakesItOver) {
    Gun* gun = Man();
    EXPECT_EQ(gun->GetState(), Gun::STATE_WALKING);
    // The gun faces +z from z = 10, so 1.5 m behind it is z = 8.5. With y pointing down, its y of
    // -1.28 lies above the ground, and adding 1.28 brings the point down to y = 0.
    EXPECT_EQ(MoveRecord::Get().m_xPoint, Tavik_Vector_3(0, 0, 8.5f)) << "1.5 m behind, 1.28 m below";
    EXPECT_EQ(MoveRecord::Get().m_xFacing, Tavik_Vector_3(0, 0, 1));
    // The gun is reserved for the NPC, guid 10, as soon as the order is delivered. Taking the gun
    // over replaces the reservation, and 999 then stands for nobody.
    EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 10u);
    Arrive();
    Step(gun);
    EXPECT_EQ(gun->GetState(), Gun::STATE_MANNING);
    EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), 10u);
    EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 999u);
    m_pxAI->DeleteAllBehaviours();
    EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), 999u) << "the end of the order gives the gun back";
}

TEST_F(Manning, AGunInUseIsGivenUpAtTheFirstUpdate) {
    // Only a live actor can hold the gun.
    ASSERT_NE(MakeNPC(11, 4, {0, 0, 20}), nullptr);
    ASSERT_TRUE(m_pxGun->TakeFocus(11));
    Gun* gun = Man();
    Step(gun);
    EXPECT_TRUE(gun->IsFinished());
    EXPECT_EQ(gun->GetState(), Gun::STATE_GAVE_UP);
    EXPECT_EQ(m_pxAI->GetAction(0), nullptr);
    EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 999u);
    EXPECT_EQ(m_pxGun->GetTakeFocusGuid(), 11u) << "the user keeps it";
}

TEST_F(Manning, AGunTakenOnTheWayClearsTheReservation) {
    Gun* gun = Man();
    // A step with the gun still free leaves the reservation standing, so it is the other actor's
    // taking it that clears it below.
    Step(gun);
    EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 10u);
    ASSERT_NE(MakeNPC(11, 4, {0, 0, 20}), nullptr);
    ASSERT_TRUE(m_pxGun->TakeFocus(11));
    Step(gun);
    EXPECT_EQ(gun->GetState(), Gun::STATE_GAVE_UP);
    EXPECT_EQ(m_pxGun->GetPendingUserGuid(), 999u);
}

TEST_F(Manning, AGunThatCannotBearTurnsTheNPCToItsFacingLaidFlat) {
    Tavik_Matrix_3x3 orientation;
    // Facing +x and pitched up (y points down).
    orientation.SetColumn(0, {0, 0, -1});
    orientation.SetColumn(1, {0.6f, 0.8f, 0});
    // Column 2 is the way the gun faces. Laid flat, (0.8, -0.6, 0) loses its y and is brought back
    // to length 1, giving (1, 0, 0), the facing expected of the NPC at the end.
    orientation.SetColumn(2, {0.8f, -0.6f, 0});
    m_pxGun->SetOrientation(orientation);
    Gun* gun = Man();
    Arrive();
    Step(gun);
    ASSERT_EQ(gun->GetState(), Gun::STATE_MANNING);
    // The enemy is on the -x side while the gun faces +x, so he is behind it and out of its arc.
    KnowEnemy(1000, {-20, 0, 0});
    // A target left over from a burst before the enemy moved out of the gun's arc is dropped.
    m_pxAI->GetWeaponManager().SetTargetGuid(1000);
    // Turning takes time, so many steps are run before the facing is compared with its final
    // value.
    for (int step = 0; step < 200; ++step) {
        Step(gun);
    }
    EXPECT_FALSE(gun->CanAim());
    EXPECT_EQ(m_pxAI->GetWeaponManager().GetTargetGuid(), 999u);
    const Tavik_Vector_3 facing = m_pxAI->GetMovementSystem().GetOrientation().GetColumn(2);
    EXPECT_NEAR(facing.x, 1.0f, 0.01f);
    EXPECT_NEAR(facing.y, 0.0f, 0.01f);
    EXPECT_EQ(gun->GetShootingStep(), Gun::STEP_WAITING);
}

}  // namespace KX_AI_Behaviour_Scripted_Combat_test_scope
}  // namespace
