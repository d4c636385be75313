// The NPC movement system: routes on small graphs (own waypoint, rim, areas, failures and lockout,
// restricted links, straightening), the dangerous-waypoint registry, arrival, turning, lack of progress
// and avoidance pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/ai/KX_AI_Movement_System.h"
#include "game/player/KX_ServerActor_Player.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/AIWorldSupport.h"
#include "tests/game/ai/ClientTwinSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace {
namespace KX_AI_Movement_System_test_scope {

using tools::NavigationGraph;
using tools::NavigationWriter;
using ai_test::At;
using ai_test::LoadGraph;

constexpr float kDegrees = 3.14159265f / 180.0f;

// Takes the yaw from the x and z of the matrix's third column, the facing direction. The identity
// gives atan2(0, 1) = 0, facing +z; positive yaw turns towards +x. The result runs from -pi to pi,
// so headings on either side of straight back differ in sign.
float YawOf(const Tavik_Matrix_3x3& orientation) { return std::atan2(orientation.m[0][2], orientation.m[2][2]); }

// A movement system with a body and no AI: its time slice is the frame's game step.
class Movement : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Random::Initialise();
        Tavik_Timers::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        // A fixed step of 0.1 s makes the counts of calls below predictable: ten calls are one
        // second. The step is global, so TearDown puts the saved value back.
        Tavik_Timers::s_fGameTime = 0.1f;
        // The registry of dangerous waypoints is static and shared by all movement systems, so it
        // is emptied before and after each test.
        KX_AI_Movement_System::ResetDangerousWaypoints();
        m_xBody.Initialise();
        m_pxMovement = std::make_unique<KX_AI_Movement_System>();
        m_pxMovement->SetDynamicObject(&m_xBody);
        // Without a lane offset routes run through the waypoint centres, and final points can be
        // compared with exact coordinates.
        m_pxMovement->SetLaneOffset(0.0f);
    }
    void TearDown() override {
        KX_AI_Movement_System::ResetDangerousWaypoints();
        Tavik_AI_Navigation_System::Reset();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }
    void PlaceAt(const Tavik_Vector_3& position) {
        m_xBody.SetPosition(position);
        // The last position is moved along with the body, so the movement system does not take the
        // jump for ground covered by walking.
        m_pxMovement->SetLastPosition(position);
    }

    Tavik_Dynamic_DynamicObject m_xBody;
    // Declared after the body it points to, so it is destroyed first and never holds a pointer to
    // a dead body.
    std::unique_ptr<KX_AI_Movement_System> m_pxMovement;
    float m_fSavedStep = 0.0f;
};

// ---- Routes -------------------------------------------------------------------------------------------

TEST_F(Movement, TargetInOwnWaypointIsOneEntryAtTheDestinationHeight) {
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0, 3.0f), At(5, 0, 0, 3.0f)};
    NavigationWriter::Connect(graph, 0, 1);
    LoadGraph(graph);
    PlaceAt({0, 0, 0});
    // The target is about 1.12 m from the centre of waypoint 0, inside its 3 m radius, so no
    // search is needed and the route is that one waypoint. The final point keeps x and z, but its
    // height becomes 0, the waypoint's, instead of the -0.4 asked for.
    ASSERT_TRUE(m_pxMovement->SetRoute({1.0f, -0.4f, 0.5f}, true));
    ASSERT_EQ(m_pxMovement->GetRouteLength(), 1);
    EXPECT_EQ(m_pxMovement->GetRoute()[0], 0);
    EXPECT_EQ(m_pxMovement->GetFinalPoint(), Tavik_Vector_3(1.0f, 0.0f, 0.5f));
    EXPECT_EQ(m_pxMovement->GetFollowState(), 1);
}

TEST_F(Movement, TargetOutsideEndsHalfAMetreInsideTheRim) {
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0, 2.0f), At(6, 0, 0, 2.0f)};
    NavigationWriter::Connect(graph, 0, 1);
    LoadGraph(graph);
    PlaceAt({0, 0, 0});
    // The target at x = 12 lies outside both waypoints, so the route ends in the nearer one. Its
    // rim is at 6 + 2 = 8, and half a metre inside that gives 7.5.
    ASSERT_TRUE(m_pxMovement->SetRoute({12.0f, 0.0f, 0.0f}, false));
    ASSERT_EQ(m_pxMovement->GetRouteLength(), 2);
    EXPECT_EQ(m_pxMovement->GetRoute()[1], 1);
    EXPECT_NEAR(m_pxMovement->GetFinalPoint().x, 7.5f, 1e-5f);
}

TEST_F(Movement, AnotherAreaIsRefusedWithoutCounting) {
    NavigationGraph graph;
    // The last argument puts the third waypoint in area 1, while the others are in the default
    // area.
    graph.waypoints = {At(0, 0, 0), At(3, 0, 0), At(0, 0, 30, 1.0f, 1)};
    NavigationWriter::Connect(graph, 0, 1);
    LoadGraph(graph);
    PlaceAt({0, 0, 0});
    EXPECT_FALSE(m_pxMovement->SetRoute({0, 0, 30}, false));
    // The refusal comes before any search, so it must not set the failure flag. Otherwise requests
    // into other areas would work towards a lockout.
    EXPECT_FALSE(m_pxMovement->HasFlag(KX_AI_Movement_System::FLAG_LAST_SEARCH_FAILED));
    EXPECT_EQ(m_pxMovement->GetRouteLength(), 0);
}

// Eight waypoints in one area without links: every search from waypoint 0 fails.
class MovementFailures : public Movement {
protected:
    void SetUp() override {
        Movement::SetUp();
        NavigationGraph graph;
        for (int waypoint = 0; waypoint < 9; ++waypoint) {
            // The waypoints stand 10 m apart, so RouteTo aims straight at the centre of the one it
            // names.
            graph.waypoints.push_back(At(10.0f * static_cast<float>(waypoint), 0, 0));
        }
        LoadGraph(graph);
        PlaceAt({0, 0, 0});
    }
    bool RouteTo(int waypoint) { return m_pxMovement->SetRoute({10.0f * static_cast<float>(waypoint), 0, 0}, false); }
};

TEST_F(MovementFailures, SixDistinctFailuresDoNotLockTheSeventhLocksForTenSeconds) {
    for (int waypoint = 1; waypoint <= 6; ++waypoint) {
        EXPECT_FALSE(RouteTo(waypoint));
    }
    // The first failure is remembered but not counted, so six different failures give a count of
    // 5. The seventh goes past that and locks.
    EXPECT_EQ(m_pxMovement->GetFailureCount(), 5u);
    EXPECT_FALSE(m_pxMovement->HasFlag(KX_AI_Movement_System::FLAG_LOCKED_OUT));
    EXPECT_FALSE(RouteTo(7));
    EXPECT_TRUE(m_pxMovement->HasFlag(KX_AI_Movement_System::FLAG_LOCKED_OUT));

    // While locked out a request is refused at once, even one that could succeed.
    Tavik_Timers::s_fLocalScaledTime += 10.0f;
    // The target is within waypoint 0, where the body stands, so it needs no link and could be
    // reached at once. Exactly ten seconds after the lock it is still refused; a tenth of a second
    // later it succeeds and wipes both flag and count.
    EXPECT_FALSE(m_pxMovement->SetRoute({0.3f, 0, 0}, false));
    Tavik_Timers::s_fLocalScaledTime += 0.1f;
    EXPECT_TRUE(m_pxMovement->SetRoute({0.3f, 0, 0}, false));
    EXPECT_FALSE(m_pxMovement->HasFlag(KX_AI_Movement_System::FLAG_LOCKED_OUT));
    EXPECT_EQ(m_pxMovement->GetFailureCount(), 0u);
}

TEST_F(MovementFailures, ARepeatedFailedPairIsNotSearchedOrCounted) {
    EXPECT_FALSE(RouteTo(1));
    EXPECT_FALSE(RouteTo(2));
    EXPECT_EQ(m_pxMovement->GetFailureCount(), 1u);
    // An NPC that asks for the same unreachable place frame after frame would otherwise lock
    // itself out within a few frames, and then be refused routes that do exist.
    for (int repeat = 0; repeat < 10; ++repeat) {
        EXPECT_FALSE(RouteTo(2));
    }
    EXPECT_EQ(m_pxMovement->GetFailureCount(), 1u);
    EXPECT_FALSE(m_pxMovement->HasFlag(KX_AI_Movement_System::FLAG_LOCKED_OUT));
}

TEST_F(Movement, NoGraphAndStaleWaypointsGiveNoRoute) {
    PlaceAt({0, 0, 0});
    EXPECT_FALSE(m_pxMovement->SetRoute({5, 0, 0}, true));
    EXPECT_EQ(m_pxMovement->MoveAlongRoute(), KX_AI_MOVE_NO_ROUTE);
    EXPECT_FALSE(m_pxMovement->SetRouteToAvoidThreat({1, 0, 0}, 5.0f));
    m_pxMovement->UpdateCurrentWaypoint();
    // Waypoint 0 is also the answer when no graph is loaded, so the index alone does not prove
    // that the NPC stands in a waypoint. Each of these calls has to look for a graph before it
    // uses the index.
    EXPECT_EQ(m_pxMovement->GetCurrentWaypoint(), 0);
    EXPECT_FALSE(m_pxMovement->InSameWaypointZoneAs({1, 0, 0}));
    EXPECT_EQ(m_pxMovement->GetRandomWaypointInCone({1, 0, 0}, 0.5f), nullptr);
}

// A waypoint with four neighbours: three ahead (+x) and one behind. The pick among the candidates is one
// 31-bit integer of the shared generator modulo their count, in link order.
TEST_F(Movement, ARandomWaypointInTheConeIsOneDrawModuloTheCandidates) {
    NavigationGraph graph;
    // The outer two of the three ahead lie about 26.6 degrees to either side of +x and still count
    // as inside the cone; the fourth lies at 180 degrees and does not.
    graph.waypoints = {At(0, 0, 0, 2.0f), At(4, 0, -2, 2.0f), At(4, 0, 0, 2.0f), At(4, 0, 2, 2.0f),
                       At(-4, 0, 0, 2.0f)};
    for (uint16_t neighbour = 1; neighbour <= 4; ++neighbour) {
        // Linked in the order 1, 2, 3, 4, so candidate number n in the cone is waypoint 1 + n,
        // which the expected values below rely on.
        NavigationWriter::Connect(graph, 0, neighbour);
    }
    LoadGraph(graph);
    PlaceAt({0, 0, 0});
    const Tavik_AI_Navigation_Handler& handler = Tavik_AI_Navigation_System::s_xHandler;
    for (int draw = 0; draw < 6; ++draw) {
        // Steps a copy of the shared generator, which foretells the draw without using it up.
        Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
        const uint32_t pick = (expected.Step() >> 1) % 3u;
        EXPECT_EQ(m_pxMovement->GetRandomWaypointInCone({1, 0, 0}, 0.5f), handler.GetWaypoint(1 + pick));
        // The right waypoint alone would not reveal a second draw. Comparing the state does, and
        // an extra draw would shift the random numbers of everything else that shares the
        // generator.
        EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA) << "one draw per choice";
    }
    // Nothing in the cone: any usable neighbour, drawn the same way among all four.
    Tavik_RandomGenerator expected = Tavik_Random::s_xSharedGenerator;
    // Straight up is at right angles to all four neighbours, so the cone is empty. The draw is
    // then taken modulo 4 instead of 3, and the waypoint behind can come up too.
    const uint32_t pick = (expected.Step() >> 1) % 4u;
    EXPECT_EQ(m_pxMovement->GetRandomWaypointInCone({0, 1, 0}, 0.5f), handler.GetWaypoint(1 + pick));
}

struct LinkCase {
    const char* name;
    int32_t charType;
    KX_AI_Movement_Mode mode;
    uint16_t linkFlags;
    bool barred;
};

class MovementLinks : public ai_test::AIWorld, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(MovementLinks, LinkTestByModeAndType) {
    const LinkCase& row = GetParam();
    KX_ServerActor_NPC* const npc = MakeNPC(10, row.charType);
    KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
    movement.InitialiseFromCharType(row.charType);
    movement.SetMovementMode(row.mode);
    // The test function answers true when the link is barred, not when it may be used.
    EXPECT_EQ(KX_AI_Route_Find_Helper::LinkFlagsTestFunction(row.linkFlags, movement.GetPathfinderFlags()), row.barred);
}

// The low bits ask for a pace: 0x2 is closed to walking and open to running, 0x4 is closed to
// running and open to sprinting. Crouch-running counts as no run at all. The bits 0x100 and 0x200
// shut out particular types, for instance type 25 by the first but not by the second, while type 4
// passes with 0x700 set.
INSTANTIATE_TEST_SUITE_P(
    Table, MovementLinks,
    ::testing::Values(LinkCase{"BlockedAlways", 4, KX_AI_MOVE_SPRINT, 0x1, true},
                      LinkCase{"PlainWalk", 4, KX_AI_MOVE_WALK, 0x0, false},
                      LinkCase{"RunLinkWalking", 4, KX_AI_MOVE_WALK, 0x2, true},
                      LinkCase{"RunLinkRunning", 4, KX_AI_MOVE_RUN, 0x2, false},
                      LinkCase{"SprintLinkRunning", 4, KX_AI_MOVE_RUN, 0x4, true},
                      LinkCase{"SprintLinkSprinting", 4, KX_AI_MOVE_SPRINT, 0x4, false},
                      LinkCase{"CrouchRunHasNoRunBits", 4, KX_AI_MOVE_CROUCH_RUN, 0x2, true},
                      LinkCase{"Type25Barred", 25, KX_AI_MOVE_WALK, 0x100, true},
                      LinkCase{"Type25OtherClass", 25, KX_AI_MOVE_WALK, 0x200, false},
                      LinkCase{"Type10Barred", 10, KX_AI_MOVE_WALK, 0x200, true},
                      LinkCase{"Type27Barred", 27, KX_AI_MOVE_WALK, 0x200, true},
                      LinkCase{"SoldierIgnoresClasses", 4, KX_AI_MOVE_WALK, 0x700, false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Five overlapping waypoints in a straight corridor, linked in a chain.
class MovementCorridor : public Movement {
protected:
    void Load(uint16_t middleFlags) {
        NavigationGraph graph;
        for (int waypoint = 0; waypoint < 5; ++waypoint) {
            // With a radius of 1.5 m and centres 1 m apart, the straight line from the first
            // centre to the last never leaves the waypoints, so geometry alone does not stop the
            // straightening.
            graph.waypoints.push_back(At(static_cast<float>(waypoint), 0, 0, 1.5f));
        }
        graph.waypoints[2].flags = middleFlags;
        for (uint16_t waypoint = 0; waypoint + 1 < 5; ++waypoint) {
            NavigationWriter::Connect(graph, waypoint, static_cast<uint16_t>(waypoint + 1));
        }
        LoadGraph(graph);
        PlaceAt({0, 0, 0});
    }
    std::vector<unsigned short> Route() const {
        // Copies the route out by its length, since entries beyond the length are not part of it.
        return {m_pxMovement->GetRoute(), m_pxMovement->GetRoute() + m_pxMovement->GetRouteLength()};
    }
};

TEST_F(MovementCorridor, StraighteningPullsTheString) {
    Load(0);
    ASSERT_TRUE(m_pxMovement->SetRoute({4, 0, 0}, true));
    // The three waypoints in between are dropped, because the straight line from 0 to 4 stays in
    // waypoint space.
    EXPECT_EQ(Route(), (std::vector<unsigned short>{0, 4}));
}

TEST_F(MovementCorridor, StraighteningStopsAtWeightedAndMarkedWaypoints) {
    Load(0);
    // Even a weight of 1 counts. The string from 0 may not run past waypoint 2, so it ends at 1;
    // waypoint 2 stays as an entry of its own, and from there the line runs on to 4.
    Tavik_AI_Navigation_System::s_xHandler.AddWaypointWeight(2, 1);
    ASSERT_TRUE(m_pxMovement->SetRoute({4, 0, 0}, true));
    EXPECT_EQ(Route(), (std::vector<unsigned short>{0, 1, 2, 4}));

    // A marked waypoint is never the end of a straight line: the string from the start stops short of
    // it, and the next entry pulls on from there.
    Load(0x1);
    ASSERT_TRUE(m_pxMovement->SetRoute({4, 0, 0}, true));
    // From 1 the string reaches 4 and passes over the marked waypoint 2. The mark keeps a line
    // from ending there but not from crossing it, unlike the weight above, which kept 2 in the
    // route.
    EXPECT_EQ(Route(), (std::vector<unsigned short>{0, 1, 4}));
}

TEST_F(Movement, AStraightWalkBetweenCoincidentWaypointsEnds) {
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0), At(0, 0, 0), At(0, 0, 0)};
    // Waypoints 0 and 1 point at each other, and all three lie on one spot, so the line from start
    // to end has no length and no step brings the walk closer. It has to give up with false
    // instead of going back and forth between 0 and 1 for ever.
    NavigationWriter::Link(graph, 0, 1);
    NavigationWriter::Link(graph, 1, 0);
    NavigationWriter::Link(graph, 1, 2);
    LoadGraph(graph);
    const Tavik_AI_NavVertex* const waypoints = Tavik_AI_Navigation_System::s_xHandler.GetWaypoints();
    EXPECT_FALSE(m_pxMovement->PathStaysInWaypointSpace(0, &waypoints[0], 2, &waypoints[2], 0.3f));
}

// ---- Dangerous waypoints ----------------------------------------------------------------------------------

TEST_F(Movement, RegistryFullFailsWithNoHandle) {
    // No graph is loaded, and the same waypoint 0 is given many times over. Registering checks
    // neither; only the number of sets and of waypoints matters here.
    unsigned short waypoints[16] = {};
    int handles[32];
    for (int& handle : handles) {
        ASSERT_TRUE(KX_AI_Movement_System::AddDangerousWaypoints(handle, 16, waypoints, 5));
    }
    int extra = 7;
    EXPECT_FALSE(KX_AI_Movement_System::AddDangerousWaypoints(extra, 1, waypoints, 5));
    // The handle was 7 before the call. A failure overwrites it with -1, so the caller cannot go
    // on to use an old handle by mistake.
    EXPECT_EQ(extra, -1);
    // 32 x 16 = 512 waypoints: one more set of one would overflow the store even with an entry free.
    KX_AI_Movement_System::RemoveDangerousWaypoints(handles[3]);
    unsigned short seventeen[17] = {};
    // With one set removed, 496 waypoints are in use. Seventeen more would make 513, one too many,
    // while sixteen make exactly 512 and fit.
    EXPECT_FALSE(KX_AI_Movement_System::AddDangerousWaypoints(extra, 17, seventeen, 5));
    EXPECT_EQ(extra, -1);
    EXPECT_TRUE(KX_AI_Movement_System::AddDangerousWaypoints(extra, 16, waypoints, 5));
    // The new set takes over the freed entry, so a handle is a slot number that is used again and
    // not a running count.
    EXPECT_EQ(extra, 3);
}

TEST_F(Movement, RemovingAMiddleSetKeepsTheOthers) {
    NavigationGraph graph;
    for (int waypoint = 0; waypoint < 8; ++waypoint) {
        graph.waypoints.push_back(At(3.0f * static_cast<float>(waypoint), 0, 0));
    }
    LoadGraph(graph);
    const unsigned short first[] = {0, 1};
    const unsigned short middle[] = {2, 3, 4};
    const unsigned short last[] = {5, 6};
    int handles[3];
    ASSERT_TRUE(KX_AI_Movement_System::AddDangerousWaypoints(handles[0], 2, first, 20));
    ASSERT_TRUE(KX_AI_Movement_System::AddDangerousWaypoints(handles[1], 3, middle, 20));
    ASSERT_TRUE(KX_AI_Movement_System::AddDangerousWaypoints(handles[2], 2, last, 20));
    for (const int& handle : handles) {
        KX_AI_Movement_System::SetDangerousWaypointsActive(handle, true);
    }
    KX_AI_Movement_System::RemoveDangerousWaypoints(handles[1]);
    // Removal takes the handle by reference and resets it, so the caller's copy cannot later name
    // a set that reuses the slot.
    EXPECT_EQ(handles[1], -1);
    // Of 2 + 3 + 2 = 7 waypoints the middle set's three are gone.
    EXPECT_EQ(KX_AI_Movement_System::s_iNumberOfDangerousWaypoints, 4);
    Tavik_AI_Navigation_Handler& handler = Tavik_AI_Navigation_System::s_xHandler;
    // The removed set was still active, so removal also has to take its weight of 20 off again;
    // nothing could do so afterwards.
    EXPECT_EQ(handler.GetWaypointWeight(3), 0);
    for (unsigned short waypoint : {0, 1, 5, 6}) {
        EXPECT_TRUE(KX_AI_Movement_System::GetIsDangerousWaypoint(waypoint)) << waypoint;
        EXPECT_EQ(handler.GetWaypointWeight(waypoint), 20) << waypoint;
    }
    EXPECT_FALSE(KX_AI_Movement_System::GetIsDangerousWaypoint(3));
    // The last set's handle still names its waypoints after the move.
    KX_AI_Movement_System::SetDangerousWaypointsActive(handles[2], false);
    EXPECT_EQ(handler.GetWaypointWeight(6), 0);
    EXPECT_FALSE(KX_AI_Movement_System::GetIsDangerousWaypoint(6));
    EXPECT_TRUE(KX_AI_Movement_System::GetIsDangerousWaypoint(1));
    // The NPC stands in waypoint 0: waypoint 1 shares its active set, waypoint 5 does not.
    PlaceAt({0, 0, 0});
    // The comparison goes by the waypoint the system last worked out for itself, so that has to be
    // brought up to date after the body is placed.
    m_pxMovement->UpdateCurrentWaypoint();
    EXPECT_TRUE(m_pxMovement->GetIsInSameDangerousWaypointsAs(1));
    EXPECT_FALSE(m_pxMovement->GetIsInSameDangerousWaypointsAs(5));
}

TEST_F(Movement, ActivatingTwiceAddsOnce) {
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0), At(3, 0, 0)};
    LoadGraph(graph);
    const unsigned short waypoints[] = {1};
    int handle = -1;
    int other = -1;
    ASSERT_TRUE(KX_AI_Movement_System::AddDangerousWaypoints(handle, 1, waypoints, 20));
    ASSERT_TRUE(KX_AI_Movement_System::AddDangerousWaypoints(other, 1, waypoints, 5));
    // Registering a set only stores it. The weight reaches the graph when the set is made active.
    EXPECT_EQ(Tavik_AI_Navigation_System::s_xHandler.GetWaypointWeight(1), 0);
    KX_AI_Movement_System::SetDangerousWaypointsActive(handle, true);
    KX_AI_Movement_System::SetDangerousWaypointsActive(handle, true);
    EXPECT_EQ(Tavik_AI_Navigation_System::s_xHandler.GetWaypointWeight(1), 20);
    KX_AI_Movement_System::SetDangerousWaypointsActive(other, true);
    // Two sets can share a waypoint, and their weights add up: 20 + 5 = 25. Removing the first
    // takes away just its own 20 and leaves 5, which is why a repeated activation must not add a
    // second 20.
    EXPECT_EQ(Tavik_AI_Navigation_System::s_xHandler.GetWaypointWeight(1), 25);
    KX_AI_Movement_System::RemoveDangerousWaypoints(handle);
    EXPECT_EQ(Tavik_AI_Navigation_System::s_xHandler.GetWaypointWeight(1), 5);
}

TEST_F(Movement, TestWaypointCollectorStopsAtSixtyFour) {
    // The collector's count is static and has to be set back by hand before each collection.
    KX_AI_Movement_System::s_ucTestWaypointCount = 0;
    for (unsigned short waypoint = 0; waypoint < 64; ++waypoint) {
        EXPECT_TRUE(KX_AI_Movement_System::TestWaypointCallback(waypoint));
    }
    // The 65th waypoint is turned down and the count stays at 64. The false tells the caller that
    // there is no more room.
    EXPECT_FALSE(KX_AI_Movement_System::TestWaypointCallback(64));
    EXPECT_EQ(KX_AI_Movement_System::s_ucTestWaypointCount, 64);
}

// ---- Following -------------------------------------------------------------------------------------------

struct ReachCase {
    const char* name;
    float dy;
    float horizontal;
    bool precise;
    bool arrives;
};

class MovementReach : public Movement, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(MovementReach, ArrivalAtTheFinalPoint) {
    const ReachCase& row = GetParam();
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0, 5.0f), At(8, 0, 0, 5.0f)};
    NavigationWriter::Connect(graph, 0, 1);
    LoadGraph(graph);
    PlaceAt({0, 0, 0});
    m_pxMovement->SetFlag(KX_AI_Movement_System::FLAG_PRECISE_ARRIVAL, row.precise);
    // The route's target is the spot where the body stands, so the final point is the origin.
    // Moving the body afterwards makes the row's offsets exactly its distance from that point.
    ASSERT_TRUE(m_pxMovement->SetRoute({0, 0, 0}, false));
    PlaceAt({row.horizontal, row.dy, 0});
    EXPECT_EQ(m_pxMovement->MoveAlongRoute() == KX_AI_MOVE_ARRIVED, row.arrives);
    // Arriving also releases the route: the follow state goes back to 0 in the same call that
    // reports the arrival, and only then.
    EXPECT_EQ(m_pxMovement->GetFollowState() == 0, row.arrives);
}

INSTANTIATE_TEST_SUITE_P(Table, MovementReach,
                         ::testing::Values(ReachCase{"Close", 0.9f, 0.49f, false, true},
                                           ReachCase{"TooFarAcross", 0.9f, 0.51f, false, false},
                                           ReachCase{"TooFarBelow", 1.0f, 0.49f, false, false},
                                           ReachCase{"TooFarBoth", 1.0f, 0.51f, false, false},
                                           ReachCase{"PreciseClose", 0.0f, 0.05f, true, true},
                                           ReachCase{"PreciseNotYet", 0.0f, 0.2f, true, false},
                                           ReachCase{"NormalAtPointTwo", 0.0f, 0.2f, false, true}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

TEST_F(Movement, FourSecondsWithoutProgressReleasesWithResultOne) {
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0, 2.0f), At(10, 0, 0, 2.0f)};
    NavigationWriter::Connect(graph, 0, 1);
    LoadGraph(graph);
    PlaceAt({0, 0, 0});
    ASSERT_TRUE(m_pxMovement->SetRoute({10, 0, 0}, false));
    // The body never moves (nothing steps the dynamics): the first check records, the second gives up.
    int stuckAt = -1;
    for (int call = 0; call < 200 && stuckAt < 0; ++call) {
        const int result = m_pxMovement->MoveAlongRoute();
        ASSERT_TRUE(result == KX_AI_MOVE_MOVING || result == KX_AI_MOVE_STUCK) << result;
        if (result == KX_AI_MOVE_STUCK) {
            stuckAt = call;
        }
    }
    // At 0.1 s a call, four seconds are about 40 calls. The first check comes after about 40 and
    // the second after about 80. The upper bound leaves room for how the steps add up.
    EXPECT_GE(stuckAt, 80);
    EXPECT_LE(stuckAt, 100);
    EXPECT_EQ(m_pxMovement->GetFollowState(), 0);
    // Giving up also stops the body; a velocity left over from the last command would carry the
    // NPC on without a route.
    EXPECT_EQ(m_xBody.GetLinVelocity(), Tavik_Vector_3());
    EXPECT_EQ(m_pxMovement->MoveAlongRoute(), KX_AI_MOVE_NO_ROUTE);
}

TEST_F(Movement, RouteFollowerWalksThroughTheWaypointsToTheEnd) {
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0, 1.5f), At(3, 0, 0, 1.5f), At(6, 0, 0, 1.5f)};
    NavigationWriter::Connect(graph, 0, 1);
    NavigationWriter::Connect(graph, 1, 2);
    LoadGraph(graph);
    PlaceAt({0, 0, 0});
    ASSERT_TRUE(m_pxMovement->SetRoute({6.5f, 0, 0}, false));
    // Step the body by its commanded velocity as the dynamics would.
    int result = KX_AI_MOVE_MOVING;
    for (int call = 0; call < 400 && result != KX_AI_MOVE_ARRIVED; ++call) {
        result = m_pxMovement->MoveAlongRoute();
        ASSERT_NE(result, KX_AI_MOVE_STUCK);
        m_pxMovement->Update();
        // Position follows velocity times the 0.1 s step, after the movement system has had its
        // say for the frame. Without this the body would stand still and the follower would report
        // it as stuck.
        m_xBody.SetPosition(m_xBody.GetPosition() + m_xBody.GetLinVelocity() * Tavik_Timers::s_fGameTime);
    }
    EXPECT_EQ(result, KX_AI_MOVE_ARRIVED);
    // The tolerance matches the half metre across at which a normal arrival is granted.
    EXPECT_NEAR(m_xBody.GetPosition().x, 6.5f, 0.5f);
}

// ---- Turning --------------------------------------------------------------------------------------------

TEST_F(Movement, TurningIsLimitedByTheTurnRateAndTakesTheShortWay) {
    m_pxMovement->SetTurnRate(3.14159265f);
    const Tavik_Vector_3 target(std::sin(170.0f * kDegrees), 0.0f, std::cos(170.0f * kDegrees));
    // Half a turn a second for 0.1 s allows 18 degrees, or 0.3142 radians, a call. The result is
    // true only when the body already faces the target as the call begins, so even the call that
    // closes the gap returns false.
    EXPECT_FALSE(m_pxMovement->RotateToDirection(target, true));
    EXPECT_NEAR(YawOf(m_xBody.GetOrientation()), 0.3142f, 1e-3f);
    int calls = 1;
    while (!m_pxMovement->RotateToDirection(target, true) && calls < 50) {
        ++calls;
    }
    EXPECT_EQ(calls, 10);  // nine full steps, a tenth that closes the gap, an eleventh that reports it
    EXPECT_NEAR(YawOf(m_xBody.GetOrientation()), 170.0f * kDegrees, 1e-3f);

    // From -170 to 170 degrees is 20 degrees across the back, or 340 the other way round. The
    // first step of 18 degrees crosses the seam to 172, the second covers the remaining 2, and the
    // third reports the target as reached.
    m_xBody.SetOrientationFromEuler(Tavik_Euler_3(0.0f, -170.0f * kDegrees, 0.0f));
    EXPECT_FALSE(m_pxMovement->RotateToDirection(target, true));
    EXPECT_NEAR(YawOf(m_xBody.GetOrientation()), 172.0f * kDegrees, 1e-3f);
    EXPECT_FALSE(m_pxMovement->RotateToDirection(target, true));
    EXPECT_TRUE(m_pxMovement->RotateToDirection(target, true));
}

TEST_F(Movement, ImmobilisedNeitherTurnsNorMoves) {
    m_pxMovement->SetImmobilisedTimer(0.5f);
    EXPECT_FALSE(m_pxMovement->RotateToDirection({1, 0, 0}, true));
    EXPECT_EQ(YawOf(m_xBody.GetOrientation()), 0.0f);
    // Gives the body a velocity first, so the test shows that an immobilised NPC is actively
    // stopped and not merely given no new speed. The result is still MOVING, so a caller does not
    // take the pause for the end of the move.
    m_xBody.SetLinVelocity({1, 0, 0});
    EXPECT_EQ(m_pxMovement->MoveInDirection({1, 0, 0}, false), KX_AI_MOVE_MOVING);
    EXPECT_EQ(m_xBody.GetLinVelocity(), Tavik_Vector_3());
}

TEST_F(Movement, SaveBlockIsAVersionWordAndTheOldLayoutIsSkipped) {
    std::vector<uint8_t> bytes(4);
    Tavik_DataWriter writer(bytes.data(), 4);
    ASSERT_TRUE(m_pxMovement->FillInChunkBuffer(writer));
    // The word is written high byte first and holds version 1; nothing follows it.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 1}));
    // Version 0 is followed by eight bytes that are read past and dropped. They must still be
    // consumed, or whatever is loaded next from the same stream would start in the wrong place.
    // With just four of them present, loading fails.
    const uint8_t old[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    Tavik_DataReader reader(old, sizeof(old));
    EXPECT_TRUE(m_pxMovement->InitialiseFromChunkBuffer(reader));
    EXPECT_EQ(reader.BytesLeft(), 0u);
    Tavik_DataReader shortOld(old, 8);
    EXPECT_FALSE(m_pxMovement->InitialiseFromChunkBuffer(shortOld));
}

// ---- Avoidance ----------------------------------------------------------------------------------------

struct PushCase {
    const char* name;
    int32_t charType;
    float distance;
    bool pushes;
};

class MovementAvoidance : public ai_test::AIWorld, public ::testing::WithParamInterface<PushCase> {};

TEST_P(MovementAvoidance, NearbyNPCsPush) {
    const PushCase& row = GetParam();
    KX_ServerActor_NPC* const npc = MakeNPC(10, row.charType, {0, 0, 0});
    MakeNPC(11, 4, {row.distance, 0, 0});
    KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
    movement.CacheClosestGuids();
    // Shows that the neighbour is in the cache, so a row without a push is down to the distance
    // and not to an empty cache. AddAvoidanceSteering works from these cached GUIDs, so the cache
    // has to be filled first.
    ASSERT_EQ(movement.GetNearbyCount(), 1);
    auto* body = static_cast<Tavik_Dynamic_DynamicObject*>(npc->GetDynamicObject());
    body->SetLinImpulse({});
    movement.AddAvoidanceSteering();
    if (row.pushes) {
        // The neighbour stands on the +x side, so a push away from it must point to -x.
        EXPECT_LT(body->GetLinImpulse().x, 0.0f);
    } else {
        EXPECT_EQ(body->GetLinImpulse(), Tavik_Vector_3());
    }
}

// The NPC's own type sets the distance it keeps; the neighbour is type 4 throughout. Type 4 reacts
// at 0.9 m but not at 1.1 m, type 10 at 3.9 m but not at 4.1 m.
INSTANTIATE_TEST_SUITE_P(Table, MovementAvoidance,
                         ::testing::Values(PushCase{"SoldierClose", 4, 0.9f, true},
                                           PushCase{"SoldierApart", 4, 1.1f, false},
                                           PushCase{"BigArmourKeepsFourMetres", 10, 3.9f, true},
                                           PushCase{"BigArmourBeyondFour", 10, 4.1f, false}),
                         [](const ::testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

// Shares the fixture with the table above but has no row of its own, so GetParam must not be
// called in it.
TEST_F(MovementAvoidance, APlayerPushesOnlyWithinAboutThreeQuartersOfAMetre) {
    KX_ServerActor_NPC* const npc = MakeNPC(10, 4, {0, 0, 0});
    KX_ServerActor_Player* const player = KX_ServerActor_Player::Create(1000, {0.7f, 0, 0}, Tavik_Matrix_3x3(), false);
    ASSERT_NE(player, nullptr);
    KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
    movement.CacheClosestGuids();
    ASSERT_EQ(movement.GetNearbyCount(), 1);
    auto* body = static_cast<Tavik_Dynamic_DynamicObject*>(npc->GetDynamicObject());
    movement.AddAvoidanceSteering();
    EXPECT_LT(body->GetLinImpulse().x, 0.0f);
    // Never more than 15 m/s of push, however close.
    EXPECT_LE(body->GetLinImpulse().Length(), 15.0f + 1e-4f);
    body->SetLinImpulse({});
    // The cache is not filled again after the move. It holds GUIDs and not positions, so the
    // steering sees the player at 0.8 m, just outside his limit, straight away.
    player->SetPosition({0.8f, 0, 0});
    movement.AddAvoidanceSteering();
    EXPECT_EQ(body->GetLinImpulse(), Tavik_Vector_3());
}

TEST_F(MovementAvoidance, SwappedGuidsStillFindTheirActorsWhicheverKindTheyWereCachedAs) {
    // The cache holds a player and an NPC; swapping their GUIDs puts each in the other's slot.
    KX_ServerActor_NPC* const npc = MakeNPC(10, 4, {0, 0, 0});
    ASSERT_NE(KX_ServerActor_Player::Create(1000, {0.7f, 0, 0}, Tavik_Matrix_3x3(), false), nullptr);
    MakeNPC(11, 4, {0, 0, 0.9f});
    KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
    movement.CacheClosestGuids();
    ASSERT_EQ(movement.GetNearbyCount(), 2);
    // The player has the first slot and the NPC the second, so the swap below gives each slot an
    // actor of the other kind.
    ASSERT_EQ(movement.GetNearbyGuids()[0], 1000u);
    auto* body = static_cast<Tavik_Dynamic_DynamicObject*>(npc->GetDynamicObject());
    body->SetLinImpulse({});
    movement.AddAvoidanceSteering();
    const Tavik_Vector_3 before = body->GetLinImpulse();
    ASSERT_LT(before.x, 0.0f);
    ASSERT_LT(before.z, 0.0f);
    // Only the cached GUIDs change places; the actors keep theirs and stay where they are. A
    // lookup that trusted the kind noted at caching time would look for an NPC among the players
    // and lose both pushes.
    movement.SwitchAllGuidKnowledge(1000, 11);
    ASSERT_EQ(movement.GetNearbyGuids()[0], 11u);
    body->SetLinImpulse({});
    movement.AddAvoidanceSteering();
    // The comparison can be exact: one push lies along x and the other along z, so adding them in
    // the other order does not change the rounding.
    EXPECT_EQ(body->GetLinImpulse(), before);
}

class MovementArmour : public ai_test::AIWorld {};

TEST_F(MovementArmour, ArmourTurnsOnTheSpotAndPausesWhenTurningStartsAndEnds) {
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0, 4.0f), At(10, 0, 0, 4.0f)};
    NavigationWriter::Connect(graph, 0, 1);
    LoadGraph(graph);
    KX_ServerActor_NPC* const npc = MakeNPC(10, 26, {0, 0, 0});
    KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
    movement.InitialiseFromCharType(26);
    // The set-up for type 26 turns off avoidance and the lane offset, so neither can add a
    // sideways movement to the turn being tested.
    EXPECT_FALSE(movement.HasFlag(KX_AI_Movement_System::FLAG_AVOIDANCE));
    EXPECT_EQ(movement.GetLaneOffset(), 0.0f);
    // The target lies 30 degrees off its facing (+z): standing, it turns on the spot first.
    ASSERT_TRUE(movement.SetRoute({5.0f, 0.0f, 8.66f}, true));
    EXPECT_EQ(movement.MoveAlongRoute(), KX_AI_MOVE_MOVING);
    EXPECT_TRUE(movement.HasFlag(KX_AI_Movement_System::FLAG_TURNING));
    // The start of a turn sets a pause of at least half a second, during which the body is held
    // still.
    EXPECT_GE(movement.GetImmobilisedTimer(), 0.5f);
    EXPECT_EQ(npc->GetDynamicObject()->GetLinVelocity(), Tavik_Vector_3());
    // The graph is global and this fixture has no TearDown of its own, so it is dropped here
    // before the next test.
    Tavik_AI_Navigation_System::Reset();
}

// An animation-driven suit walks its route at the speed of the walk its client half plays; without a
// client half it has no speed and stands.
class MovementAnimationDriven : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        ai_test::StartTwins();
        NavigationGraph graph;
        // The waypoints lie along +z, the way the suit faces at the start, so it can set off
        // without first turning on the spot.
        graph.waypoints = {At(0, 0, 0, 4.0f), At(0, 0, 6, 4.0f), At(0, 0, 12, 4.0f)};
        NavigationWriter::Connect(graph, 0, 1);
        NavigationWriter::Connect(graph, 1, 2);
        LoadGraph(graph);
        m_pxNPC = MakeNPC(10, 26, {0, 0, 0});
        m_pxNPC->GetAISystem()->GetMovementSystem().InitialiseFromCharType(26);
    }
    void TearDown() override {
        Tavik_AI_Navigation_System::Reset();
        AIWorld::TearDown();
        // The twins are stopped last, after AIWorld has been torn down.
        ai_test::StopTwins();
    }
    // Follows the route for up to the frames, stepping the body by its commanded velocity; the last result.
    int Walk(int frames) {
        KX_AI_Movement_System& movement = m_pxNPC->GetAISystem()->GetMovementSystem();
        Tavik_Dynamic_Object* const body = m_pxNPC->GetDynamicObject();
        int result = KX_AI_MOVE_MOVING;
        // Passing a route point is reported with a result of its own and must not end the walk.
        // Follow state 5 is checked separately, because the result is still MOVING there.
        for (int frame = 0; frame < frames && movement.GetFollowState() != 5 &&
                            (result == KX_AI_MOVE_MOVING || result == KX_AI_MOVE_REACHED_ROUTE_POINT);
             ++frame) {
            result = movement.MoveAlongRoute();
            movement.Update();
            body->SetPosition(body->GetPosition() + body->GetLinVelocity() * Tavik_Timers::s_fGameTime);
        }
        return result;
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
};

TEST_F(MovementAnimationDriven, WalksTheRouteAtTheRootMotionSpeed) {
    // The twin carries the NPC's GUID, 10, which is what joins the client half to the server half.
    ai_test::TwinActor* const twin = ai_test::MakeTwin(10);
    ASSERT_TRUE(twin->SetPrimaryAnim(ai_test::MakeMovingClip("suit_walk", 2.0f), true, 0.0f, 0.0f, false, false,
                                     true));
    KX_AI_Movement_System& movement = m_pxNPC->GetAISystem()->GetMovementSystem();
    ASSERT_TRUE(movement.HasFlag(KX_AI_Movement_System::FLAG_ANIMATION_DRIVEN));
    ASSERT_TRUE(movement.SetRoute({0.0f, 0.0f, 12.0f}, true));
    EXPECT_EQ(movement.MoveAlongRoute(), KX_AI_MOVE_MOVING);
    // The 2 m/s come from the clip, not from a movement mode or a speed set by the test.
    EXPECT_NEAR(m_pxNPC->GetDynamicObject()->GetLinVelocity().Length(), 2.0f, 1e-4f);
    // Twelve metres at two metres a second take about six seconds of sixtieths.
    EXPECT_EQ(Walk(600), KX_AI_MOVE_MOVING);
    // At sixty frames a second the way takes about 360 of the 600 frames, so the walk ended
    // because it reached state 5 and not because the frames ran out.
    EXPECT_EQ(movement.GetFollowState(), 5);
    EXPECT_NEAR(m_pxNPC->GetDynamicObject()->GetPosition().z, 12.0f, 0.5f);
    // At the end it keeps the walk's speed until its rest animation plays.
    EXPECT_EQ(movement.MoveAlongRoute(), KX_AI_MOVE_MOVING);
    EXPECT_NEAR(m_pxNPC->GetDynamicObject()->GetLinVelocity().Length(), 2.0f, 1e-4f);
}

TEST_F(MovementAnimationDriven, WithoutAClientHalfItHasNoSpeed) {
    KX_AI_Movement_System& movement = m_pxNPC->GetAISystem()->GetMovementSystem();
    ASSERT_TRUE(movement.SetRoute({0.0f, 0.0f, 12.0f}, true));
    // The route is still followed and the result is MOVING although the body stands, so this
    // result alone does not show that the NPC is getting anywhere.
    EXPECT_EQ(movement.MoveAlongRoute(), KX_AI_MOVE_MOVING);
    EXPECT_EQ(m_pxNPC->GetDynamicObject()->GetLinVelocity(), Tavik_Vector_3());
}

class MovementNearby : public ai_test::AIWorld {};

TEST_F(MovementNearby, CacheHoldsLiveActiveNPCsWithinFifteenMetres) {
    KX_ServerActor_NPC* const npc = MakeNPC(10, 4, {0, 0, 0});
    MakeNPC(11, 4, {14.9f, 0, 0});
    MakeNPC(12, 4, {15.1f, 0, 0});
    KX_ServerActor_NPC* const dead = MakeNPC(13, 4, {1, 0, 0});
    // The dead and the inactive NPC stand just 1 m away, closer than the one that is cached, so it
    // is their state and not their distance that keeps them out.
    dead->SetHealth(0.0f);
    KX_ServerActor_NPC* const idle = MakeNPC(14, 4, {1, 0, 0});
    idle->SetNPCFlag(KX_ServerActor_NPC::NPC_FLAG_ACTIVE, false);
    KX_AI_Movement_System& movement = npc->GetAISystem()->GetMovementSystem();
    movement.CacheClosestGuids();
    ASSERT_EQ(movement.GetNearbyCount(), 1);
    // The NPC at 14.9 m is in and the one at 15.1 m is out, which sets the limit between the two.
    EXPECT_EQ(movement.GetNearbyGuids()[0], 11u);
    // GUID 40 is not in the cache and no actor has it, so this is a plain renaming of the entry
    // and not an exchange.
    movement.SwitchAllGuidKnowledge(11, 40);
    EXPECT_EQ(movement.GetNearbyGuids()[0], 40u);
}

}  // namespace KX_AI_Movement_System_test_scope
}  // namespace
