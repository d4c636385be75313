// The primitive actions in the AI's slots: guard points taken and freed, standing guard, patrols that
// wrap, looking away from walls, and cover hops that skip an unroutable coverpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ai/Tavik_AI_Navigation_System.h"
#include "engine/ai/Tavik_Chunk_Navigation.h"
#include "engine/entity/Tavik_Entity.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/ai/KX_AI_Action_GetToPointUsingCover.h"
#include "game/ai/KX_AI_Action_LookAround.h"
#include "game/ai/KX_AI_Action_StandGuardDiscreet.h"
#include "game/ai/KX_AI_Action_RandomMovement.h"
#include "game/ai/KX_AI_Action_WalkToNewGuardPoint.h"
#include "game/ai/KX_AI_Location_System.h"
#include "game/ai/KX_Msg_AI.h"
#include "game/ai/KX_ServerEntity_AI_GuardZone.h"
#include "tests/game/ai/AINavigationSupport.h"
#include "tests/game/ai/AIWorldSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/NavigationWriter.h"

namespace {
namespace KX_AI_Actions_test_scope {

using tools::NavigationGraph;
using tools::NavigationWriter;
using ai_test::At;
using ai_test::LoadGraph;

// The point the guard holds, while its zone lives.
const KX_AI_GuardPoint* HeldPoint(const KX_AI_GuardParameters& guard) {
    return KX_ServerEntity_AI_GuardZone::FindHeldPoint(guard.m_xOccupiedGuardPoint);
}

class AIActions : public ai_test::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        KX_AI_Action::RegisterClasses();
        // One big waypoint around the origin, so every route inside it is a single entry.
        NavigationGraph graph;
        graph.waypoints = {At(0, 0, 0, 30.0f), At(100, 0, 0, 5.0f, 1)};
        LoadGraph(graph);
        m_pxNPC = MakeNPC(10, 4, {0, 0, 0});
        m_pxAI = m_pxNPC->GetAISystem();
        m_pxZone = new KX_ServerEntity_AI_GuardZone(800);
        m_xGuard.m_uGuardZoneGuid = 800;
    }
    void TearDown() override {
        for (KX_AI_ACTION_ID id = KX_AI_ACTION_STAND_GUARD; id <= KX_AI_ACTION_LAST;
             id = static_cast<KX_AI_ACTION_ID>(id + 1)) {
            KX_AI_Placement_New_Support::UnregisterAction(id);
        }
        Tavik_AI_Navigation_System::Reset();
        AIWorld::TearDown();
    }
    KX_AI_Action* Create(KX_AI_ACTION_ID id, void* parameters) {
        m_pxAI->CreateAction(id, KX_AI_SLOT_0, parameters);
        return m_pxAI->GetAction(0);
    }
    // Guard points are pushed to the front: add them in reverse.
    KX_AI_GuardPoint* AddPoint(const Tavik_Vector_3& position, float standTime = 5.0f) {
        EXPECT_TRUE(m_pxZone->AddPoint(position, {0, 0, 1}, standTime, 1.0f));
        return m_pxZone->GetFirstPoint();
    }

    KX_ServerActor_NPC* m_pxNPC = nullptr;
    KX_AI_System* m_pxAI = nullptr;
    KX_ServerEntity_AI_GuardZone* m_pxZone = nullptr;
    KX_AI_GuardParameters m_xGuard;
};

TEST_F(AIActions, EveryIdBuildsItsClass) {
    const char* const names[] = {"Stand Guard",          "Walk To New Guard Point", "Stand On Patrol",
                                 "Return To Patrol",     "Walk To Next Patrol Point", "Stand Guard Discreet",
                                 "Look Around",          "Get To Point",            "Get To Point Orient",
                                 "Get Away From Point",  "Random Movement",         "Get To Point Using Cover"};
    for (int id = 0; id <= KX_AI_ACTION_LAST; ++id) {
        KX_AI_Action* const action = Create(static_cast<KX_AI_ACTION_ID>(id), nullptr);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_EQ(action->GetId(), id);
        EXPECT_EQ(std::string(action->GetName()), names[id]);
        // Without a block every action but looking about and wandering ends at once.
        const bool endsAtOnce = id != KX_AI_ACTION_LOOK_AROUND && id != KX_AI_ACTION_RANDOM_MOVEMENT;
        EXPECT_EQ(action->IsFinished(), endsAtOnce) << id;
        EXPECT_EQ(action->HasFailed(), endsAtOnce && id != KX_AI_ACTION_GET_TO_POINT_ORIENT) << id;
        m_pxAI->DeleteAllActions();
    }
}

TEST_F(AIActions, NearFreeGuardPointIsTakenAndTheOldOneFreed) {
    KX_AI_GuardPoint* const far = AddPoint({10, 0, 0});
    KX_AI_GuardPoint* const near = AddPoint({0.9f, 0, 0});
    m_xGuard.m_xOccupiedGuardPoint = m_pxZone->GetHandle(far);
    far->m_bOccupied = true;
    KX_AI_Action* const action = Create(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, &m_xGuard);
    EXPECT_FALSE(action->HasFailed());
    EXPECT_EQ(HeldPoint(m_xGuard), near);
    EXPECT_TRUE(near->m_bOccupied);
    EXPECT_FALSE(far->m_bOccupied);
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetFinalPoint(), Tavik_Vector_3(0.9f, 0, 0));
}

TEST_F(AIActions, FarFreeGuardPointsAreChosenAtRandom) {
    AddPoint({20, 0, 0});
    AddPoint({1.1f, 0, 0});
    std::vector<int> chosen(2, 0);
    for (int draw = 0; draw < 40; ++draw) {
        KX_AI_Action_WalkToNewGuardPoint* action =
            static_cast<KX_AI_Action_WalkToNewGuardPoint*>(Create(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, &m_xGuard));
        ASSERT_FALSE(action->HasFailed());
        chosen[HeldPoint(m_xGuard) == m_pxZone->GetFirstPoint() ? 0 : 1]++;
        KX_ServerEntity_AI_GuardZone::ReleaseHeldPoint(m_xGuard.m_xOccupiedGuardPoint);
        m_pxAI->DeleteAllActions();
    }
    EXPECT_GT(chosen[0], 0);
    EXPECT_GT(chosen[1], 0);
}

// The random integer is the new state word's top 31 bits: from a known state the choice is known, the
// k-th free point in list order.
TEST_F(AIActions, TheFarGuardPointIsTheDrawnIntegerModuloTheFreeCount) {
    KX_AI_GuardPoint* const third = AddPoint({0, 0, 20});
    KX_AI_GuardPoint* const second = AddPoint({20, 0, 0});
    AddPoint({-20, 0, 0})->m_bOccupied = true;
    KX_AI_GuardPoint* const first = AddPoint({0, 0, -20});
    KX_AI_GuardPoint* const freePoints[] = {first, second, third};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Tavik_Random::s_xSharedGenerator.Seed(seed * 0x9E3779B9u, seed * 12345u);
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        KX_AI_GuardPoint* const expected = freePoints[(copy.Step() >> 1) % 3u];
        Create(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, &m_xGuard);
        EXPECT_EQ(HeldPoint(m_xGuard), expected) << "seed " << seed;
        KX_ServerEntity_AI_GuardZone::ReleaseHeldPoint(m_xGuard.m_xOccupiedGuardPoint);
        m_pxAI->DeleteAllActions();
    }
}

// Wandering about draws its turn side first (a bit, unused) and then the route-or-wander integer: the route
// phase when that integer is not a multiple of three.
TEST_F(AIActions, RandomMovementChoosesItsPhaseFromTheSecondDrawsInteger) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Tavik_Random::s_xSharedGenerator.Seed(seed * 0x9E3779B9u, seed * 12345u);
        Tavik_RandomGenerator copy = Tavik_Random::s_xSharedGenerator;
        copy.Step();
        const int32_t expected = (copy.Step() >> 1) % 3u != 0 ? 1 : 2;
        auto* const action =
            static_cast<KX_AI_Action_RandomMovement*>(Create(KX_AI_ACTION_RANDOM_MOVEMENT, nullptr));
        EXPECT_EQ(action->GetPhase(), expected) << "seed " << seed;
        m_pxAI->DeleteAllActions();
    }
}

TEST_F(AIActions, NoFreeGuardPointFailsKeepingTheHeldOne) {
    KX_AI_GuardPoint* const held = AddPoint({5, 0, 0});
    KX_AI_GuardPoint* const taken = AddPoint({0.5f, 0, 0});
    held->m_bOccupied = true;
    taken->m_bOccupied = true;
    m_xGuard.m_xOccupiedGuardPoint = m_pxZone->GetHandle(held);
    KX_AI_Action* const action = Create(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, &m_xGuard);
    EXPECT_TRUE(action->IsFinished());
    EXPECT_TRUE(action->HasFailed());
    EXPECT_EQ(HeldPoint(m_xGuard), held);
    EXPECT_TRUE(held->m_bOccupied);
}

TEST_F(AIActions, StandGuardNeedsItsPointCloseAndFinishesAfterItsTime) {
    m_xGuard.m_xOccupiedGuardPoint = m_pxZone->GetHandle(AddPoint({1.6f, 0, 0}, 0.0f));
    KX_AI_Action* action = Create(KX_AI_ACTION_STAND_GUARD, &m_xGuard);
    EXPECT_TRUE(action->HasFailed());
    m_pxAI->DeleteAllActions();

    m_xGuard.m_xOccupiedGuardPoint = m_pxZone->GetHandle(AddPoint({1.4f, 0, 0}, 0.0f));
    action = Create(KX_AI_ACTION_STAND_GUARD, &m_xGuard);
    EXPECT_FALSE(action->IsFinished());
    action->Update();
    EXPECT_TRUE(action->IsFinished());
    EXPECT_FALSE(action->HasFailed());
}

// A level script moves a guard to another zone whose every point is taken, so he keeps holding his point
// of the zone he left. While that zone lives he stands guard there, at his old point; once it has gone
// (and freed its points at the frame's end), standing guard fails without reading the freed point.
TEST_F(AIActions, AGuardMovedIntoAFullZoneStandsAtHisOldPointOnlyWhileItsZoneLives) {
    constexpr uint32_t kOldZone = 801;
    AddPoint({1.0f, 0, 0})->m_bOccupied = true;
    struct Row {
        const char* name;
        bool oldZoneGoes;
    };
    for (const Row& row : {Row{"OldZoneLives", false}, Row{"OldZoneHasGone", true}}) {
        auto* const old = new KX_ServerEntity_AI_GuardZone(kOldZone);
        ASSERT_TRUE(old->AddPoint({0.5f, 0, 0}, {1, 0, 0}, 5.0f, 1.0f)) << row.name;
        KX_AI_GuardParameters& guard = m_pxAI->GetGuardParameters();
        guard.m_uGuardZoneGuid = kOldZone;
        guard.m_xOccupiedGuardPoint = KX_AI_GuardPointHandle();
        Create(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, &guard);
        ASSERT_EQ(HeldPoint(guard), old->GetFirstPoint()) << row.name;
        m_pxAI->DeleteAllActions();

        const auto destroyOldZone = [&] {
            Tavik_Message* const destroy = Tavik_Network::CreateMessage(Tavik_Entity::kMessageDestroy, 0, 0, nullptr);
            ASSERT_NE(destroy, nullptr);
            destroy->m_uDestination = kOldZone;
            EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToServerEntity(destroy));
            Tavik_Network::DestroyMessage(destroy);
            Tavik_Entity_System::PruneEntityLists();
            ASSERT_EQ(KX_ServerEntity_AI_GuardZone::FindEntity(kOldZone), nullptr);
        };
        if (row.oldZoneGoes) {
            destroyOldZone();
        }

        KX_Msg_AI_ZoneAssignment zones;
        zones.m_uGuardZoneGuid = 800;
        Tavik_Message* const assignment = Tavik_Network::CreateMessage(
            KX_Msg_AI_ZoneAssignment::kMessageID, KX_Msg_AI_ZoneAssignment::kDataSize, 0, nullptr);
        ASSERT_NE(assignment, nullptr);
        ASSERT_TRUE(Tavik_MessageData::Write(zones, *assignment));
        assignment->m_uDestination = m_pxNPC->GetGuid();
        EXPECT_TRUE(Tavik_Entity_System::DeliverMessageToServerEntity(assignment));
        Tavik_Network::DestroyMessage(assignment);
        ASSERT_EQ(guard.m_uGuardZoneGuid, 800u) << row.name;

        // As his guarding does: look for a new point (none is free), then stand guard.
        KX_AI_Action* action = Create(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, &guard);
        EXPECT_TRUE(action->HasFailed()) << row.name;
        m_pxAI->DeleteAllActions();
        action = Create(KX_AI_ACTION_STAND_GUARD, &guard);
        if (row.oldZoneGoes) {
            EXPECT_TRUE(action->HasFailed()) << row.name << ": his point went with its zone";
        } else {
            EXPECT_FALSE(action->IsFinished()) << row.name << ": he stands at his old point";
            EXPECT_FALSE(action->HasFailed()) << row.name;
            // He stands for the old point's time (5 s), then finishes without failing.
            bool finished = false;
            for (int update = 0; update < 400 && !finished; ++update) {
                action->Update();
                finished = action->IsFinished();
            }
            EXPECT_TRUE(finished) << row.name;
            EXPECT_FALSE(action->HasFailed()) << row.name;
        }
        m_pxAI->DeleteAllActions();
        if (!row.oldZoneGoes) {
            destroyOldZone();
        }
    }
}

// Moved into a zone with a free point, a guard takes it and frees his point of the zone he left, which
// that zone's guards can take again.
TEST_F(AIActions, AGuardMovedIntoAZoneWithAFreePointFreesHisOldOne) {
    constexpr uint32_t kOldZone = 801;
    auto* const old = new KX_ServerEntity_AI_GuardZone(kOldZone);
    ASSERT_TRUE(old->AddPoint({0.5f, 0, 0}, {1, 0, 0}, 5.0f, 1.0f));
    KX_AI_GuardPoint* const fresh = AddPoint({0.8f, 0, 0});
    m_xGuard.m_uGuardZoneGuid = kOldZone;
    Create(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, &m_xGuard);
    ASSERT_EQ(HeldPoint(m_xGuard), old->GetFirstPoint());
    ASSERT_TRUE(old->GetFirstPoint()->m_bOccupied);
    m_pxAI->DeleteAllActions();

    m_xGuard.m_uGuardZoneGuid = 800;  // as a zone assignment sets it
    KX_AI_Action* const action = Create(KX_AI_ACTION_WALK_TO_NEW_GUARD_POINT, &m_xGuard);
    EXPECT_FALSE(action->HasFailed());
    EXPECT_EQ(HeldPoint(m_xGuard), fresh);
    EXPECT_TRUE(fresh->m_bOccupied);
    EXPECT_FALSE(old->GetFirstPoint()->m_bOccupied) << "his old zone has its point back";
    m_pxAI->DeleteAllActions();
}

TEST_F(AIActions, DiscreetGuardWithoutTimeNeverFinishes) {
    KX_AI_DiscreetGuardParameters block{{0, 0, 1}, 1.0f, 0.0f};
    KX_AI_Action* const action = Create(KX_AI_ACTION_STAND_GUARD_DISCREET, &block);
    for (int update = 0; update < 200; ++update) {
        action->Update();
    }
    EXPECT_FALSE(action->IsFinished());
    KX_AI_DiscreetGuardParameters timed{{0, 0, 1}, 1.0f, 0.0001f};
    m_pxAI->CreateAction(KX_AI_ACTION_STAND_GUARD_DISCREET, KX_AI_SLOT_0, &timed);
    EXPECT_EQ(m_pxAI->GetAction(0), action);  // restarted in place
    action->Update();
    action->Update();
    EXPECT_TRUE(action->IsFinished());
}

TEST_F(AIActions, PatrolWrapsAndAPointAlreadyReachedFinishesAtOnce) {
    KX_AI_PatrolPoint second{{0.3f, 0, 0}, {0, 0, 1}, 1.0f, 2.0f, nullptr};
    KX_AI_PatrolPoint first{{5, 0, 0}, {0, 0, 1}, 1.0f, 2.0f, &second};
    m_xGuard.m_pxPatrolPoints = &first;
    m_xGuard.m_pxCurrentPatrolPoint = &first;
    KX_AI_Action* action = Create(KX_AI_ACTION_WALK_TO_NEXT_PATROL_POINT, &m_xGuard);
    EXPECT_EQ(m_xGuard.m_pxCurrentPatrolPoint, &second);
    EXPECT_TRUE(action->IsFinished());
    EXPECT_FALSE(action->HasFailed());
    m_pxAI->DeleteAllActions();
    action = Create(KX_AI_ACTION_WALK_TO_NEXT_PATROL_POINT, &m_xGuard);
    EXPECT_EQ(m_xGuard.m_pxCurrentPatrolPoint, &first);
    EXPECT_FALSE(action->IsFinished());
    EXPECT_EQ(m_pxAI->GetMovementSystem().GetRouteLength(), 1);
    m_xGuard.m_pxPatrolPoints = nullptr;
}

TEST_F(AIActions, LookAroundTurnsFromWallsToTheBestLongLink) {
    NavigationGraph graph;
    graph.waypoints = {At(0, 0, 0, 2.0f), At(10, 0, 0, 2.0f), At(0, 0, 10, 2.0f), At(-2, 0, 0, 2.0f)};
    NavigationWriter::Link(graph, 0, 1, 10.0f);
    NavigationWriter::Link(graph, 0, 2, 10.0f);
    NavigationWriter::Link(graph, 0, 3, 2.0f);  // short: a link, not a line of sight
    LoadGraph(graph);
    auto* const action = static_cast<KX_AI_Action_LookAround*>(Create(KX_AI_ACTION_LOOK_AROUND, nullptr));
    const float degrees = 3.14159265f / 180.0f;
    // 60 degrees from +x and 30 from +z: within 45 of a long link, so it stands.
    const Tavik_Vector_3 nearZ(std::sin(30.0f * degrees), 0.0f, std::cos(30.0f * degrees));
    EXPECT_EQ(action->LookAwayFromAnyWalls(nearZ), nearZ);
    // Towards -x (where only a short link goes): 90 degrees from both long links; the first best wins.
    const Tavik_Vector_3 backwards(-1.0f, 0.0f, 0.0f);
    const Tavik_Vector_3 turned = action->LookAwayFromAnyWalls(backwards);
    EXPECT_EQ(turned, Tavik_Vector_3(1.0f, 0.0f, 0.0f).Dot(backwards) > Tavik_Vector_3(0, 0, 1).Dot(backwards)
                          ? Tavik_Vector_3(1, 0, 0)
                          : Tavik_Vector_3(0, 0, 1));
    // 60 degrees away from both long links.
    const Tavik_Vector_3 away(std::sin(-60.0f * degrees), 0.0f, std::cos(-60.0f * degrees));
    EXPECT_EQ(action->LookAwayFromAnyWalls(away), Tavik_Vector_3(0, 0, 1));
}

TEST_F(AIActions, CoverHopSkipsAnUnroutableCoverpointAndEndsAtTheTarget) {
    ASSERT_TRUE(KX_AI_Location_System::SetSizeOfCoverpointArray(2, 2));
    for (int32_t index = 0; index < 2; ++index) {
        KX_AI_Location_System::s_pxCoverpoints[index].m_ucLowCover = 1;
        // Facing away from the threat: no search offers them.
        KX_AI_Location_System::s_pxCoverpoints[index].m_xFacing = {-1, 0, 0};
    }
    KX_AI_Location_System::GetCoverpointByIndex(0)->SetPosition({100, 0, 0});  // another area
    KX_AI_Location_System::GetCoverpointByIndex(1)->SetPosition({5, 0, 0});
    KX_AI_TargetAndThreat block{{8, 0, 0}, {20, 0, 0}};
    auto* const action =
        static_cast<KX_AI_Action_GetToPointUsingCover*>(Create(KX_AI_ACTION_GET_TO_POINT_USING_COVER, &block));
    // No cover search finds cover from the threat: straight for the target, standing as it started.
    EXPECT_EQ(action->GetStep(), 3);
    const int32_t listed[] = {0, 1};
    action->SetCoverpoints(listed, 2);
    EXPECT_TRUE(KX_AI_Location_System::GetCoverpointByIndex(0)->IsOccupied());
    action->ChooseNextLeg();
    EXPECT_EQ(action->GetCurrentCoverpoint(), 1);
    EXPECT_EQ(action->GetStep(), 1);
    EXPECT_TRUE(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED));
    m_pxAI->DeleteAllActions();
    EXPECT_FALSE(KX_AI_Location_System::GetCoverpointByIndex(1)->IsOccupied());
    EXPECT_FALSE(m_pxAI->GetMovementSystem().HasFlag(KX_AI_Movement_System::FLAG_CROUCHED));
    KX_AI_Location_System::SetSizeOfCoverpointArray(0, 0);
}

}  // namespace KX_AI_Actions_test_scope
}  // namespace
