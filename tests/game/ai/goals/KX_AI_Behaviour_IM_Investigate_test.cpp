// The infantryman's investigation past its first plan, sent by its goal and run by its AI frame by frame
// on a waypoint grid, its body moved by the velocity its AI gives it: the stop at a fallen team-mate and
// the look round, the planned searches (a search whose route is poor still counts), the approach from
// cover to cover with its step out, the run to cover from the threat, the reaction to a player's blind
// fire and the states that suppress it, the recovery in cover while injured, and the stop short of a
// friend who already stands at the end of the route.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/goals/KX_AI_Behaviour_IM_Investigate.h"
#include "game/player/KX_Msg_Player_Commands.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/goals/BehaviourRunSupport.h"
#include "tests/game/ai/goals/SquadSupport.h"

namespace {
namespace KX_AI_Behaviour_IM_Investigate_test_scope {

using Investigate = KX_AI_Behaviour_IM_Investigate;
constexpr uint32_t kGuid = 6301;
constexpr uint32_t kMateGuid = 6302;
constexpr uint32_t kThreatGuid = 6390;
constexpr uint32_t kPlayerGuid = 1000;

// An infantryman at the origin with its goal, on a grid of waypoints 40 m across and 50 m deep, inside a
// combat zone of 60 m round the origin; a hostile NPC stands 40 m ahead.
class Investigation : public squad_test::SquadWorld {
protected:
    void SetUp() override {
        SquadWorld::SetUp();
        ai_test::LoadGrid(-20.0f, 20.0f, -10.0f, 40.0f, 5.0f, 4.0f);
        KX_AI_Location_System::Shutdown();
        m_pxNPC = MakeNPC(kGuid, 4, {0, 0, 0});
        m_pxTeam->SetCharType(kGuid, 4);
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxAI->GetGuardParameters().m_fCombatZoneRadius = 60.0f;
        m_pxAI->GetGuardParameters().m_uGuardZoneGuid = 5700;
        m_pxGoal = new KX_AI_LTG_Infantryman(m_pxAI);
        m_pxAI->GetGoalList().AddToList(m_pxGoal);
        MakeNPC(kThreatGuid, 4, {0, 0, 40}, false);
    }
    void TearDown() override {
        m_pxAI->DeleteAllBehaviours();
        m_pxAI->DeleteAllActions();
        KX_AI_Location_System::Shutdown();
        Tavik_AI_Navigation_System::Reset();
        SquadWorld::TearDown();
    }

    // The goal is sent into the investigate state; the behaviour it builds.
    Investigate* Start(uint32_t source, const Tavik_Vector_3& position, uint32_t threat = kThreatGuid) {
        SwitchTo(*m_pxGoal, KX_AI_STATE_INVESTIGATE, threat, position, source);
        return Current();
    }
    // The investigation while it is the behaviour in the first slot.
    Investigate* Current() const { return dynamic_cast<Investigate*>(m_pxAI->GetBehaviour(0)); }
    // One frame of the game. A step out is carried by the NPC's animation, which its client half plays
    // (absent here): the body is put at the emerge point it steps out to.
    void Frame() {
        if (Current() != nullptr && Current()->GetState() == Investigate::STATE_STEPPING_OUT &&
            KX_AI_Location_System::s_pxEmergePoints != nullptr) {
            m_pxNPC->SetPosition(KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition);
        }
        ai_test::ThinkFrame(*m_pxAI, m_bBodyMoves);
    }

    // The states the investigation goes through, each with the game time it came after the one before,
    // until it has finished or is gone.
    std::vector<behaviour_test::StateChange> Trace(size_t states, float limit,
                                                   const std::function<void(int32_t)>& onChange = nullptr) {
        return behaviour_test::TraceStates(
            [&] {
                return Current() != nullptr ? Current()->GetState() : static_cast<int32_t>(Investigate::STATE_FINISHED);
            },
            [&] { return Current() == nullptr || Current()->IsFinished(); }, [&] { Frame(); }, states, limit, onChange);
    }
    // Frames until the investigation is in the state (at most the given game time).
    bool Reach(int32_t state, float limit = 30.0f) {
        for (float time = 0.0f; time < limit && Current() != nullptr && Current()->GetState() != state &&
                                !Current()->IsFinished();
             time += Tavik_Timers::s_fGameTime) {
            Frame();
        }
        return Current() != nullptr && Current()->GetState() == state;
    }
    float Slice() const { return m_pxAI->GetAITimeSlice(KX_AI_TIMESCALE_BEHAVIOURS); }
    Tavik_Vector_3 Position() const { return m_pxNPC->GetPosition(); }
    Tavik_Vector_3 Velocity() const { return m_pxNPC->GetDynamicObject()->GetLinVelocity(); }
    const KX_AI_Action* Action() const { return m_pxAI->GetAction(0); }
    // The action in the first slot; -1 when there is none.
    int32_t ActionId() const { return Action() != nullptr ? Action()->GetId() : -1; }
    bool Flag(uint32_t flag) const { return m_pxAI->GetMovementSystem().HasFlag(flag); }
    // Room for the coverpoints and emerge points of a test.
    static void MakeRoom(int32_t coverpoints, int32_t emergePoints) {
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfEmergePointArray(emergePoints, emergePoints));
        ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(coverpoints, coverpoints));
    }
    static KX_AI_Coverpoint& Cover(int32_t index, const Tavik_Vector_3& position, const Tavik_Vector_3& from,
                                   int32_t emergePoint = -1) {
        return behaviour_test::PlaceCover(index, position, from, emergePoint);
    }
    static bool Claimed(int32_t index) { return KX_AI_Location_System::s_pxCoverpoints[index].IsOccupied(); }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    KX_AI_LTG_Infantryman* m_pxGoal = nullptr;
    bool m_bBodyMoves = true;
};

// ---- Arriving -------------------------------------------------------------------------------------------

struct ArrivalCase {
    const char* name;
    uint32_t source;
    bool stopsFirst;
};

class Arrival : public Investigation, public ::testing::WithParamInterface<ArrivalCase> {};

// At a fallen team-mate the NPC first stands still for 3 s (asking for its stopped pose every update),
// then looks round; anything else it looks round at once.
TEST_P(Arrival, AtAFallenMateItStopsBeforeLookingRound) {
    const ArrivalCase& row = GetParam();
    const Tavik_Vector_3 place{0, 0, 12};
    ASSERT_NE(Start(row.source, place), nullptr);
    ASSERT_EQ(Current()->GetState(), Investigate::STATE_RUNNING);
    int stoppedPoses = 0;
    int posesElsewhere = 0;
    bool stoodStill = true;
    bool lookedAtEntry = false;
    const std::vector<behaviour_test::StateChange> trace = Trace(row.stopsFirst ? 3 : 2, 30.0f, [&](int32_t state) {
        if (state == Investigate::STATE_LOOKING_AROUND) {
            lookedAtEntry = ActionId() == KX_AI_ACTION_LOOK_AROUND;
        }
    });
    EXPECT_LT(Position().SqdDistanceTo(place), 2.0f) << "it got there";
    if (row.stopsFirst) {
        ASSERT_EQ(behaviour_test::States(trace),
                  (std::vector<int32_t>{Investigate::STATE_RUNNING, Investigate::STATE_STOPPED_AT_BODY,
                                        Investigate::STATE_LOOKING_AROUND}));
        EXPECT_NEAR(trace[2].time, 3.0f, 2.0f * Slice());
    } else {
        ASSERT_EQ(behaviour_test::States(trace),
                  (std::vector<int32_t>{Investigate::STATE_RUNNING, Investigate::STATE_LOOKING_AROUND}));
    }
    EXPECT_TRUE(lookedAtEntry);
    EXPECT_TRUE(Flag(KX_AI_Movement_System::FLAG_FACE_TRAVEL));

    // Again from the start, watching the pose the AI asks for.
    m_pxAI->DeleteAllBehaviours();
    m_pxNPC->SetPosition({0, 0, 0});
    ASSERT_NE(Start(row.source, place), nullptr);
    for (float time = 0.0f; time < 30.0f && Current() != nullptr &&
                            Current()->GetState() != Investigate::STATE_LOOKING_AROUND;
         time += Tavik_Timers::s_fGameTime) {
        // The update that ends the stop still asks for the pose.
        const bool stopped = Current()->GetState() == Investigate::STATE_STOPPED_AT_BODY;
        Frame();
        const bool pose = m_pxAI->GetCurrentAnimRequests().CheckFlag(Investigate::kAnimStopped);
        stoppedPoses += stopped && pose ? 1 : 0;
        posesElsewhere += !stopped && pose ? 1 : 0;
        if (stopped && Current() != nullptr && Current()->GetState() == Investigate::STATE_STOPPED_AT_BODY) {
            stoodStill = stoodStill && Velocity() == Tavik_Vector_3() && Action() == nullptr;
        }
    }
    EXPECT_EQ(stoppedPoses > 0, row.stopsFirst);
    EXPECT_EQ(posesElsewhere, 0);
    EXPECT_TRUE(stoodStill);
}

INSTANTIATE_TEST_SUITE_P(Table, Arrival,
                         ::testing::Values(ArrivalCase{"FallenMate", KX_AI_ALERT_FALLEN_TEAM_MATE, true},
                                           ArrivalCase{"Gunfire", KX_AI_ALERT_GUNFIRE, false}),
                         [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

// ---- Searching ------------------------------------------------------------------------------------------

// A seed of the shared generator whose first draw plans the number of searches.
uint32_t SeedPlanning(int32_t searches) {
    for (uint32_t seed = 1;; ++seed) {
        Tavik_RandomGenerator generator;
        generator.Seed(seed);
        if (static_cast<int32_t>(1 + (generator.Step() >> 1) % 3u) == searches) {
            return seed;
        }
    }
}

struct SearchCase {
    const char* name;
    int32_t planned;
    bool poorRoutes;  // every search spot lies beyond the reach of the NPC's waypoints
};

class Searches : public Investigation, public ::testing::WithParamInterface<SearchCase> {};

// Looking round at the place, the NPC walks to as many spots 7.5 to 12.5 m off as it planned, looking
// round after each, then finishes. A spot it has no good route to is not walked to but still counts.
TEST_P(Searches, AreMadeAsPlannedAndAPoorRouteUsesOneUp) {
    const SearchCase& row = GetParam();
    Tavik_Vector_3 place{0, 0, 10};
    if (row.poorRoutes) {
        // The place and the NPC's start, and round them a ring of waypoints 10 m out that no route
        // reaches (another zone): every search spot lies nearest to the ring.
        place = {0, 0, 3};
        tools::NavigationGraph graph;
        graph.waypoints = {ai_test::At(0, 0, 0, 2.0f), ai_test::At(0, 0, 3, 2.0f)};
        tools::NavigationWriter::Connect(graph, 0, 1);
        for (int point = 0; point < 16; ++point) {
            const float angle = 6.2831853f * static_cast<float>(point) / 16.0f;
            graph.waypoints.push_back(
                ai_test::At(10.0f * std::sin(angle), 0, 3.0f + 10.0f * std::cos(angle), 3.0f, 1));
        }
        ai_test::LoadGraph(graph);
    }
    Tavik_Random::s_xSharedGenerator.Seed(SeedPlanning(row.planned));
    ASSERT_NE(Start(KX_AI_ALERT_GUNFIRE, place), nullptr);
    ASSERT_EQ(Current()->GetSearchesPlanned(), row.planned);

    int walks = 0;
    bool walksInReach = true;
    bool walksOnFoot = true;
    const std::vector<behaviour_test::StateChange> trace = Trace(40, 200.0f, [&](int32_t state) {
        if (state == Investigate::STATE_WALKING_TO_SEARCH) {
            ++walks;
            const float distance = Position().DistanceTo(m_pxAI->GetMovementSystem().GetFinalPoint());
            walksInReach = walksInReach && distance > 7.0f && distance < 13.0f;
            walksOnFoot = walksOnFoot && m_pxAI->GetMovementSystem().GetMovementMode() == KX_AI_MOVE_WALK &&
                          ActionId() == KX_AI_ACTION_GET_TO_POINT && !Flag(KX_AI_Movement_System::FLAG_FACE_TRAVEL);
        }
    });
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().state, Investigate::STATE_FINISHED);
    EXPECT_EQ(Current()->GetSearchesMade(), row.planned);
    EXPECT_EQ(walks, row.poorRoutes ? 0 : row.planned);
    EXPECT_TRUE(walksInReach);
    EXPECT_TRUE(walksOnFoot);
    EXPECT_FALSE(m_pxGoal->IsRequestPending()) << "a search that ends asks for nothing";
    // Each walk ends in a look round: the searches alternate with looks until the last look ends it.
    std::vector<int32_t> expected{Investigate::STATE_RUNNING, Investigate::STATE_LOOKING_AROUND};
    for (int walk = 0; walk < walks; ++walk) {
        expected.push_back(Investigate::STATE_WALKING_TO_SEARCH);
        expected.push_back(Investigate::STATE_LOOKING_AROUND);
    }
    expected.push_back(Investigate::STATE_FINISHED);
    EXPECT_EQ(behaviour_test::States(trace), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Searches,
                         ::testing::Values(SearchCase{"OnePlanned", 1, false}, SearchCase{"ThreePlanned", 3, false},
                                           SearchCase{"OnePlannedWithAPoorRoute", 1, true},
                                           SearchCase{"TwoPlannedWithPoorRoutes", 2, true}),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// ---- Approaching --------------------------------------------------------------------------------------

struct ApproachCase {
    const char* name;
    uint32_t source;
    Tavik_Vector_3 place;
    bool cover;
    std::vector<int32_t> states;
};

class Approach : public Investigation, public ::testing::WithParamInterface<ApproachCase> {};

// An explosion, or gunfire 15 m off or more, is approached from cover to cover: to a cover near the
// point 15 m short of the place, a wait there, a step out to its emerge point and a look from there,
// then a run to the place. Without such a cover the NPC goes there by cover straight away; nearer
// gunfire it simply runs to.
TEST_P(Approach, FromCoverToCoverWithAStepOutOrStraight) {
    const ApproachCase& row = GetParam();
    const Tavik_Vector_3 cover{3, 0, 12};
    const Tavik_Vector_3 emerge{5, 0, 12};
    MakeRoom(1, 1);
    KX_AI_Location_System::s_pxEmergePoints[0].m_xPosition = emerge;
    Cover(0, cover, row.place, 0).m_ucEnabled = row.cover ? 1 : 0;
    ASSERT_NE(Start(row.source, row.place), nullptr);
    const int32_t first = Current()->GetState();
    if (first == Investigate::STATE_COVER_TO_COVERPOINT) {
        EXPECT_TRUE(Claimed(0));
        EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_CROUCH_RUN);
    }
    if (first == Investigate::STATE_COVER_TO_COVERPOINT || first == Investigate::STATE_COVER_TO_POSITION) {
        EXPECT_EQ(ActionId(), KX_AI_ACTION_GET_TO_POINT_USING_COVER);
    }
    bool steppingOutUpright = false;
    bool lookingFromEmerge = false;
    bool runFree = false;
    const std::vector<behaviour_test::StateChange> trace = Trace(row.states.size(), 60.0f, [&](int32_t state) {
        if (state == Investigate::STATE_WAITING_IN_COVER) {
            steppingOutUpright = Flag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS) &&
                                 !Flag(KX_AI_Movement_System::FLAG_CROUCHED) && Position().SqdDistanceTo(cover) < 2.0f;
        }
        if (state == Investigate::STATE_LOOKING_FROM_EMERGE) {
            lookingFromEmerge = !Flag(KX_AI_Movement_System::FLAG_DIRECTIONAL_ANIMS) &&
                                Position().SqdDistanceTo(emerge) < 1.0f && ActionId() == KX_AI_ACTION_LOOK_AROUND &&
                                Velocity() == Tavik_Vector_3();
        }
        if (state == Investigate::STATE_RUNNING) {
            runFree = !Claimed(0) && ActionId() == KX_AI_ACTION_GET_TO_POINT;
        }
    });
    ASSERT_EQ(behaviour_test::States(trace), row.states);
    for (size_t index = 1; index + 1 < trace.size(); ++index) {
        if (trace[index].state == Investigate::STATE_WAITING_IN_COVER) {
            EXPECT_NEAR(trace[index + 1].time, 1.0f, 2.0f * Slice());
        }
        if (trace[index].state == Investigate::STATE_LOOKING_FROM_EMERGE) {
            EXPECT_NEAR(trace[index + 1].time, 5.0f, 2.0f * Slice());
            EXPECT_TRUE(lookingFromEmerge);
            EXPECT_TRUE(steppingOutUpright);
            EXPECT_TRUE(runFree);
        }
    }
    EXPECT_LT(Position().SqdDistanceTo(row.place), 2.0f) << "it reached the place";
}

using I = Investigate;
INSTANTIATE_TEST_SUITE_P(
    Table, Approach,
    ::testing::Values(
        ApproachCase{"ExplosionWithCover", KX_AI_ALERT_EXPLOSION, {0, 0, 25}, true,
                     {I::STATE_COVER_TO_COVERPOINT, I::STATE_WAITING_IN_COVER, I::STATE_STEPPING_OUT,
                      I::STATE_LOOKING_FROM_EMERGE, I::STATE_RUNNING, I::STATE_LOOKING_AROUND}},
        ApproachCase{"ExplosionWithoutCover", KX_AI_ALERT_EXPLOSION, {0, 0, 25}, false,
                     {I::STATE_COVER_TO_POSITION, I::STATE_LOOKING_AROUND}},
        ApproachCase{"DistantGunfire", KX_AI_ALERT_GUNFIRE, {0, 0, 25}, true,
                     {I::STATE_COVER_TO_COVERPOINT, I::STATE_WAITING_IN_COVER, I::STATE_STEPPING_OUT,
                      I::STATE_LOOKING_FROM_EMERGE, I::STATE_RUNNING, I::STATE_LOOKING_AROUND}},
        ApproachCase{"NearGunfire", KX_AI_ALERT_GUNFIRE, {0, 0, 14}, true, {I::STATE_RUNNING, I::STATE_LOOKING_AROUND}}),
    [](const ::testing::TestParamInfo<ApproachCase>& info) { return std::string(info.param.name); });

// ---- Cover from the threat ---------------------------------------------------------------------------

struct TakeCoverCase {
    const char* name;
    int32_t covers;  // 0: none in use; 1: both facing the place; -1: both facing away from it
    int32_t taken;   // the coverpoint it runs to, -1 none
    std::vector<int32_t> states;
};

class TakeCover : public Investigation, public ::testing::WithParamInterface<TakeCoverCase> {};

// A bullet striking nearby sends the NPC to the cover nearest the point 5 m short of the place that
// hides it from there (else to any cover nearest the place); it looks round there and finishes. With
// no cover to be had it crouches where it is, looks round and finishes.
TEST_P(TakeCover, FromABulletImpactThenLookRoundAndFinish) {
    const TakeCoverCase& row = GetParam();
    const Tavik_Vector_3 place{0, 0, 20};
    // One cover short of the place; one just past it, the nearer to the place itself.
    const Tavik_Vector_3 covers[2] = {{3, 0, 14}, {-4, 0, 24}};
    MakeRoom(2, 0);
    for (int32_t index = 0; index < 2; ++index) {
        const Tavik_Vector_3 from = row.covers < 0 ? covers[index] * 2.0f - place : place;
        Cover(index, covers[index], from).m_ucEnabled = row.covers != 0 ? 1 : 0;
    }
    ASSERT_NE(Start(KX_AI_ALERT_BULLET_IMPACT, place), nullptr);
    if (row.taken >= 0) {
        EXPECT_TRUE(Claimed(row.taken));
        EXPECT_FALSE(Claimed(1 - row.taken));
        EXPECT_EQ(m_pxAI->GetMovementSystem().GetMovementMode(), KX_AI_MOVE_CROUCH_RUN) << "a low cover";
        EXPECT_EQ(ActionId(), KX_AI_ACTION_GET_TO_POINT);
    } else {
        EXPECT_TRUE(Flag(KX_AI_Movement_System::FLAG_CROUCHED));
        EXPECT_EQ(ActionId(), KX_AI_ACTION_LOOK_AROUND);
    }
    bool lookingFromCover = false;
    const std::vector<behaviour_test::StateChange> trace = Trace(row.states.size(), 60.0f, [&](int32_t state) {
        if (state == Investigate::STATE_LOOKING_IN_COVER) {
            lookingFromCover = row.taken >= 0 && Position().SqdDistanceTo(covers[row.taken]) < 2.0f &&
                               ActionId() == KX_AI_ACTION_LOOK_AROUND;
        }
    });
    EXPECT_EQ(behaviour_test::States(trace), row.states);
    EXPECT_EQ(lookingFromCover, row.taken >= 0);
    EXPECT_FALSE(m_pxGoal->IsRequestPending());
    // The goal stands the NPC down and the cover is let go.
    for (int frame = 0; frame < 60 && m_pxGoal->GetState() == KX_AI_LTG_Soldier::STATE_INVESTIGATE; ++frame) {
        Frame();
    }
    EXPECT_EQ(m_pxGoal->GetState(), KX_AI_LTG_Soldier::STATE_GUARD);
    EXPECT_FALSE(Claimed(0));
    EXPECT_FALSE(Claimed(1));
    EXPECT_FALSE(Flag(KX_AI_Movement_System::FLAG_CROUCHED));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TakeCover,
    ::testing::Values(TakeCoverCase{"CoverShortOfThePlace", 1, 0,
                                    {I::STATE_RUNNING_TO_COVER, I::STATE_LOOKING_IN_COVER, I::STATE_FINISHED}},
                      TakeCoverCase{"OnlyCoversFacingAway", -1, 1,
                                    {I::STATE_RUNNING_TO_COVER, I::STATE_LOOKING_IN_COVER, I::STATE_FINISHED}},
                      TakeCoverCase{"NoCover", 0, -1, {I::STATE_CROUCHED_LOOKING, I::STATE_FINISHED}}),
    [](const ::testing::TestParamInfo<TakeCoverCase>& info) { return std::string(info.param.name); });

// ---- Blind fire -----------------------------------------------------------------------------------------

// The investigation is of a player 12 m ahead, who blind-fires through his commands.
class BlindFire : public Investigation {
protected:
    inline static const Tavik_Vector_3 kPlayerAt{0, 0, 12};

    void SetUp() override {
        Investigation::SetUp();
        m_pxPlayer = KX_ServerActor_Player::Create(kPlayerGuid, kPlayerAt, Tavik_Matrix_3x3(), false);
        ASSERT_NE(m_pxPlayer, nullptr);
        m_pxPlayer->SetHealth(100.0f);
        MakeRoom(2, 0);
    }
    // His commands: where he stands, which way he faces (yaw 0 along +z, away from the NPC; pi towards
    // it) and whether he blind-fires.
    void Commands(bool blindFiring, float yaw = 3.14159265f) {
        KX_Msg_Player_Commands commands;
        commands.m_xPosition = kPlayerAt;
        commands.m_fYaw = yaw;
        commands.SetCommands(blindFiring ? KX_Msg_Player_Commands::COMMAND_BLIND_FIRING : 0);
        m_pxPlayer->ProcessPlayerCommands(commands, Tavik_Timers::s_fLocalScaledTime);
    }

    KX_ServerActor_Player* m_pxPlayer = nullptr;
};

// Blind fire makes a running NPC run for the cover nearest the threat's side (speaking as it goes, once
// for the team) or crouch in the open, and once the fire has stopped for 2 s it asks to attack.
TEST_F(BlindFire, SendsARunningNpcToCoverOrDownAndItsEndBringsTheAttack) {
    for (const bool cover : {true, false}) {
        SCOPED_TRACE(cover ? "cover" : "no cover");
        Cover(0, {-4, 0, 4}, kPlayerAt).m_ucEnabled = cover ? 1 : 0;
        m_pxNPC->SetPosition({0, 0, 0});
        Commands(false);
        ASSERT_NE(Start(KX_AI_ALERT_GUNFIRE, kPlayerAt, kPlayerGuid), nullptr);
        ASSERT_TRUE(Reach(Investigate::STATE_RUNNING, 1.0f));
        Frame();
        ASSERT_LT(m_pxPlayer->GetOrientation().GetColumn(2).z, -0.9f) << "he faces the NPC";

        Commands(true);
        Frame();
        Reach(cover ? Investigate::STATE_RUNNING_TO_COVER_BLINDFIRE : Investigate::STATE_CROUCHED_BLINDFIRE, 0.5f);
        if (cover) {
            ASSERT_EQ(Current()->GetState(), Investigate::STATE_RUNNING_TO_COVER_BLINDFIRE);
            EXPECT_TRUE(Claimed(0));
            EXPECT_EQ(ActionId(), KX_AI_ACTION_GET_TO_POINT);
            EXPECT_TRUE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC));
            EXPECT_EQ(m_pxNPC->GetLastSpeechCategory(), Investigate::kLineTakingCover);
            ASSERT_TRUE(Reach(Investigate::STATE_IN_COVER_BLINDFIRE, 10.0f)) << "in cover once there";
            EXPECT_LT(Position().SqdDistanceTo({-4, 0, 4}), 2.0f);
            EXPECT_EQ(Action(), nullptr);
        } else {
            ASSERT_EQ(Current()->GetState(), Investigate::STATE_CROUCHED_BLINDFIRE);
            EXPECT_TRUE(Flag(KX_AI_Movement_System::FLAG_CROUCHED));
        }
        const int32_t underFire = Current()->GetState();
        // He keeps firing a while: the NPC stays put.
        for (int frame = 0; frame < 120; ++frame) {
            Commands(true);
            Frame();
        }
        ASSERT_EQ(Current()->GetState(), underFire);
        Commands(false);
        float time = 0.0f;
        while (time < 5.0f && !Current()->IsFinished()) {
            Frame();
            time += Tavik_Timers::s_fGameTime;
        }
        EXPECT_NEAR(time, 2.0f, 2.0f * Slice()) << "the fire's lag";
        ASSERT_TRUE(m_pxGoal->IsRequestPending());
        const KX_AI_TM_StateRequest request = m_pxGoal->GetPendingRequest();
        EXPECT_EQ(request.m_eState, static_cast<uint32_t>(KX_AI_STATE_ATTACK));
        EXPECT_EQ(request.m_uTargetGuid, kPlayerGuid);
        EXPECT_EQ(request.m_eAlertSource, static_cast<uint32_t>(KX_AI_ALERT_SIGHTING));
        EXPECT_FALSE(Claimed(0));
        if (!cover) {
            EXPECT_FALSE(Flag(KX_AI_Movement_System::FLAG_CROUCHED)) << "it gets up to attack";
        }
        TearDown();
        SetUp();
    }
}

struct SuppressionCase {
    const char* name;
    uint32_t source;       // of the investigation
    bool injured;          // the NPC is hurt before the fire starts
    float yaw;             // of the player: pi faces the NPC
    int32_t stateBefore;
};

class BlindFireSuppression : public BlindFire, public ::testing::WithParamInterface<SuppressionCase> {};

// Already running for cover or in it, recovering from an injury, or fired at by a player facing away,
// the NPC carries on as it was.
TEST_P(BlindFireSuppression, LeavesTheNpcAsItWas) {
    const SuppressionCase& row = GetParam();
    Cover(0, {-4, 0, 4}, kPlayerAt);
    Commands(false, row.yaw);
    ASSERT_NE(Start(row.source, kPlayerAt, kPlayerGuid), nullptr);
    if (row.injured) {
        m_pxNPC->SetHealth(0.1f * m_pxNPC->GetRespawnHealth());
    }
    ASSERT_TRUE(Reach(row.stateBefore, 20.0f));
    for (int frame = 0; frame < 30; ++frame) {
        Commands(true, row.yaw);
        Frame();
        ASSERT_EQ(Current()->GetState(), row.stateBefore) << "frame " << frame;
    }
    EXPECT_FALSE(m_pxTeam->IsMarkerActive(KX_ServerEntity_AITeam::MARKER_GIC));
    EXPECT_FALSE(m_pxGoal->IsRequestPending());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlindFireSuppression,
    ::testing::Values(
        SuppressionCase{"RunningToCoverFromTheThreat", KX_AI_ALERT_BULLET_IMPACT, false, 3.14159265f,
                        I::STATE_RUNNING_TO_COVER},
        SuppressionCase{"LookingRoundInCover", KX_AI_ALERT_BULLET_IMPACT, false, 3.14159265f,
                        I::STATE_LOOKING_IN_COVER},
        SuppressionCase{"RunningToCoverInjured", KX_AI_ALERT_GUNFIRE, true, 3.14159265f,
                        I::STATE_RUNNING_TO_COVER_INJURED},
        SuppressionCase{"RecoveringInCover", KX_AI_ALERT_GUNFIRE, true, 3.14159265f, I::STATE_RECOVERING},
        SuppressionCase{"PlayerFacingAway", KX_AI_ALERT_GUNFIRE, false, 0.0f, I::STATE_RUNNING}),
    [](const ::testing::TestParamInfo<SuppressionCase>& info) { return std::string(info.param.name); });

// ---- Injury ---------------------------------------------------------------------------------------------

// Hurt while it runs to the place, the NPC goes to the cover nearest the place's side without claiming
// it, crouches there, and 15 s after it arrived is healed and sets off again.
TEST_F(Investigation, AnInjuredNpcRecoversInCoverFor15sThenSetsOffAgain) {
    const Tavik_Vector_3 place{0, 0, 14};
    const Tavik_Vector_3 cover{3, 0, 6};
    MakeRoom(1, 0);
    Cover(0, cover, place);
    ASSERT_NE(Start(KX_AI_ALERT_GUNFIRE, place), nullptr);
    ASSERT_EQ(Current()->GetState(), Investigate::STATE_RUNNING);
    Frame();
    m_pxNPC->SetHealth(0.1f * m_pxNPC->GetRespawnHealth());
    bool crouchedInCover = false;
    const std::vector<behaviour_test::StateChange> trace = Trace(4, 40.0f, [&](int32_t state) {
        if (state == Investigate::STATE_RUNNING_TO_COVER_INJURED) {
            EXPECT_FALSE(Claimed(0)) << "the cover it runs to when hurt is not claimed";
            EXPECT_EQ(ActionId(), KX_AI_ACTION_GET_TO_POINT);
        }
        if (state == Investigate::STATE_RECOVERING) {
            crouchedInCover = Flag(KX_AI_Movement_System::FLAG_CROUCHED) && Position().SqdDistanceTo(cover) < 2.0f &&
                              Action() == nullptr;
        }
    });
    ASSERT_EQ(behaviour_test::States(trace),
              (std::vector<int32_t>{Investigate::STATE_RUNNING, Investigate::STATE_RUNNING_TO_COVER_INJURED,
                                    Investigate::STATE_RECOVERING, Investigate::STATE_RUNNING}));
    EXPECT_TRUE(crouchedInCover);
    EXPECT_NEAR(trace[3].time, 15.0f, 2.0f * Slice());
    EXPECT_FLOAT_EQ(m_pxNPC->GetHealth(), m_pxNPC->GetRespawnHealth());
    Frame();
    EXPECT_FALSE(m_pxAI->GetTacticalSystem().GetIsInjured());
    EXPECT_LT(m_pxAI->GetMovementSystem().GetFinalPoint().SqdDistanceTo(place), 2.0f) << "off to the place again";
}

// ---- A friend at the route's end --------------------------------------------------------------------

// A friend standing within 1.4 m of where the NPC's route ends, nearer to it than the NPC, makes the NPC
// stop and look round as soon as it comes within 3 m of him; a friend farther off lets it go all the way.
TEST_F(Investigation, ItStopsShortOfAFriendWhoAlreadyStandsAtTheRoutesEnd) {
    const Tavik_Vector_3 place{0, 0, 20};
    for (const float offset : {0.8f, 1.6f}) {
        SCOPED_TRACE(offset);
        KX_ServerActor_NPC* const mate = MakeMate(kMateGuid, 4, {0, 0, 20.0f - offset});
        ASSERT_NE(Start(KX_AI_ALERT_GUNFIRE, place), nullptr);
        ASSERT_TRUE(Reach(Investigate::STATE_LOOKING_AROUND));
        EXPECT_EQ(ActionId(), KX_AI_ACTION_LOOK_AROUND);
        EXPECT_TRUE(Flag(KX_AI_Movement_System::FLAG_FACE_TRAVEL));
        if (offset < 1.0f) {
            EXPECT_GT(Position().DistanceTo(place), 2.5f) << "stopped short";
            EXPECT_LT(Position().DistanceTo(mate->GetPosition()), 3.0f + 0.5f);
        } else {
            EXPECT_LT(Position().DistanceTo(place), 1.0f) << "went all the way";
        }
        TearDown();
        SetUp();
    }
}

}  // namespace KX_AI_Behaviour_IM_Investigate_test_scope
}  // namespace
