// The dynamics system: pools and handles per kind, changes of kind, the static-object tree, obstacle
// traversals, pushers pushing and carrying, and the per-frame update under gravity.
#include "engine/physics/Tavik_Dynamics_System.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace Tavik_Dynamics_System_test_scope {

using Obj = Tavik_Dynamic_Object;
using Sys = Tavik_Dynamics_System;

// Drives the dynamics system through its static interface, with a fixed frame time and gravity so
// that positions can be worked out by hand. Objects come from per-kind pools by way of the
// allocation helpers, are placed and given velocities or flags, and are then stepped by
// Sys::Update or by one of its narrower steps such as UpdatePusher. The y axis points down:
// gravity is positive, a smaller y is higher, and an object's feet are at its maxY. Pools, gravity
// and game time are global state, so the fixture sets them up before each test and shuts the
// system down afterwards.
constexpr float kFrame = 1.0f / 60.0f;

class DynamicsSystemTest : public level_test::LevelWorldTest {
protected:
    // The base fixture comes up first and the dynamics system on top of it; TearDown undoes them
    // in reverse. The game time is global, so its old value is kept and put back for whatever test
    // runs next.
    void SetUp() override {
        LevelWorldTest::SetUp();
        Sys::Initialise();
        // With 20 and a frame of 1/60 s, a falling object gains 20 / 60 = 0.333 of downward
        // impulse per update, which the expected values below are built on.
        Sys::s_fGravity = 20.0f;
        m_savedGameTime = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kFrame;
    }
    void TearDown() override {
        Sys::Shutdown();
        Tavik_Timers::s_fGameTime = m_savedGameTime;
        LevelWorldTest::TearDown();
    }

    // The pointer goes in as null, so there is no earlier object to give back or to carry flags
    // over from. It stays null when the system refuses the request, and callers that expect a
    // refusal test for that.
    static Obj* Allocate(TAVIK_DYNAMIC_BLOCK_TYPE kind) {
        Obj* object = nullptr;
        Sys::AllocateDynamicsBlock(object, kind);
        return object;
    }
    // Without a shape the object serves tests of handles and flags only. The cast holds because
    // the object was requested from the dynamic pool; the result is used without a null check, so
    // the allocation has to succeed.
    static Tavik_Dynamic_DynamicObject* AllocateDynamic(const Tavik_Vector_3& position,
                                                        const Tavik_Collision_Object* shape = nullptr) {
        Obj* object = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        if (shape != nullptr) {
            object->SetCollisionObject(shape);
        }
        object->SetPosition(position);
        return static_cast<Tavik_Dynamic_DynamicObject*>(object);
    }
    // Does for any kind what AllocateDynamic does for one, but the shape is required, and the
    // caller gets the base type back because the kind is known only at run time.
    static Obj* AllocatePlaced(TAVIK_DYNAMIC_BLOCK_TYPE kind, const Tavik_Vector_3& position,
                               const Tavik_Collision_Object& shape) {
        Obj* object = Allocate(kind);
        object->SetCollisionObject(&shape);
        object->SetPosition(position);
        return object;
    }
    // One room 10 × 10 with its floor at y = 0 (walls at x and z = ±5, 4 high).
    void LoadRoom() {
        tools::LevelWorld world;
        tools::LevelModule room;
        room.name = "room";
        room.mesh = tools::LevelWorldWriter::BoxRoom(10.0f, 10.0f, 4.0f);
        world.modules = {room};
        // A fatal assertion returns from this helper only, which is also why the helper must be
        // void. The calling test carries on after a failed read, and would then run without a
        // complete floor.
        for (bool result : level_test::ReadChunks(level_test::WorldChunks(world))) {
            ASSERT_TRUE(result);
        }
    }
    // Records handles in the order the pool itself walks them, which the block test compares with
    // the order of allocation. The callback returns true to keep the walk going to the end.
    static std::vector<int32_t> DynamicIterationOrder() {
        std::vector<int32_t> handles;
        Sys::s_xBlocksDynamic.ForEach([&handles](Tavik_Dynamic_DynamicObject*, int32_t handle) {
            handles.push_back(handle);
            return true;
        });
        return handles;
    }

    float m_savedGameTime = 0.0f;
};

// ---- Pools and handles ----------------------------------------------------------------------------------

TEST_F(DynamicsSystemTest, The65thObjectOpensASecondBlockThatIsIteratedFirst) {
    std::vector<Obj*> objects;
    // One more than the 64 objects a dynamic block holds, so the last allocation, index 64, has to
    // open the second block.
    for (int i = 0; i < 65; ++i) {
        objects.push_back(Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC));
        ASSERT_NE(objects.back(), nullptr);
    }
    // The dynamic kind adds nothing to the upper bits, so here the raw handle equals the running
    // index across blocks.
    EXPECT_EQ(objects[0]->GetRawHandle(), 0);
    EXPECT_EQ(objects[63]->GetRawHandle(), 63);
    EXPECT_EQ(objects[64]->GetRawHandle(), 64);
    EXPECT_EQ(Sys::s_xBlocksDynamic.GetNumberOfBlocks(), 2);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_DYNAMIC), 65);
    const std::vector<int32_t> order = DynamicIterationOrder();
    ASSERT_EQ(order.size(), 65u);
    EXPECT_EQ(order.front(), 64);  // the newest block first
    EXPECT_EQ(order[1], 63);       // then the first block, last entry first
    EXPECT_EQ(order.back(), 0);
    // Walking order and handle order differ, yet each handle must still lead back to the object
    // that received it, whichever block it lies in.
    for (int i = 0; i < 65; ++i) {
        EXPECT_EQ(Sys::GetObjectFromRawHandle(i), objects[i]) << i;
    }
}

TEST_F(DynamicsSystemTest, PushersComeInBlocksOfFourWithTheirKindInTheRawHandle) {
    std::vector<Obj*> pushers;
    for (int i = 0; i < 5; ++i) {
        pushers.push_back(Allocate(TAVIK_DYNAMIC_BLOCK_PUSHER));
    }
    // The top byte holds the kind, 2 for pushers, and the rest the index: the fifth pusher has
    // index 4, so 0x02000000 + 4. Index 4 is also the first slot of the second block of four.
    EXPECT_EQ(pushers[4]->GetRawHandle(), 0x02000004);
    EXPECT_EQ(Sys::s_xBlocksPusher.GetNumberOfBlocks(), 2);
    EXPECT_EQ(Sys::GetObjectFromRawHandle(0x02000004), pushers[4]);
    // The same index of another kind is another object, or none.
    EXPECT_EQ(Sys::GetObjectFromRawHandle(0x00000004), nullptr);
    // -1 is the handle that stands for no object, the same value an ignore handle falls back to
    // when its target is released.
    EXPECT_EQ(Sys::GetObjectFromRawHandle(-1), nullptr);
}

TEST_F(DynamicsSystemTest, AReleasedHandleIsTheNextOneHandedOut) {
    std::vector<Obj*> objects;
    for (int i = 0; i < 6; ++i) {
        objects.push_back(Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC));
    }
    // The release takes the pointer by reference and nulls it, so the array entry no longer refers
    // to the slot afterwards.
    Sys::ReleaseDynamicsBlock(objects[3]);
    EXPECT_EQ(objects[3], nullptr);
    EXPECT_EQ(Sys::GetObjectFromRawHandle(3), nullptr);
    Obj* again = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    // Slots 0 to 5 were taken and 3 was freed. The freed slot is used before index 6, so a handle
    // kept after a release can come to name a different object.
    EXPECT_EQ(again->GetRawHandle(), 3);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_DYNAMIC), 6);
}

TEST_F(DynamicsSystemTest, ReleasingAHandleNoLongerInUseLowersNoCount) {
    Obj* kept = Allocate(TAVIK_DYNAMIC_BLOCK_STATIC);
    Obj* released = Allocate(TAVIK_DYNAMIC_BLOCK_STATIC);
    // The copy is needed because releasing nulls the pointer it is given; only a second pointer
    // can present the same object again.
    Obj* stale = released;
    Sys::ReleaseDynamicsBlock(released);
    ASSERT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_STATIC), 1);
    Sys::ReleaseDynamicsBlock(stale);  // a second release of the same handle
    // The caller's pointer is nulled even though nothing was released, while the count stays at 1.
    // Lowering it twice would give 0 with one object still in use.
    EXPECT_EQ(stale, nullptr);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_STATIC), 1);
    EXPECT_EQ(Sys::GetObjectFromRawHandle(kept->GetRawHandle()), kept);
    Obj* none = nullptr;
    Sys::ReleaseDynamicsBlock(none);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_STATIC), 1);
    // A local object no pool handed out (raw handle -1) is nobody's to give back.
    Tavik_Dynamic_StaticObject local;
    local.Initialise();
    Obj* localPointer = &local;
    Sys::ReleaseDynamicsBlock(localPointer);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_STATIC), 1);
}

// Handles are reused, so an ignore handle that outlived its target could make the rider pass
// through whatever object next gets that slot. The release therefore sets matching ignore handles
// back to -1 and leaves the bystander's different one as it is.
TEST_F(DynamicsSystemTest, ReleasingAnObjectStopsOthersIgnoringIt) {
    Tavik_Dynamic_DynamicObject* rider = AllocateDynamic({});
    Tavik_Dynamic_DynamicObject* bystander = AllocateDynamic({});
    Obj* vehicle = Allocate(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    rider->SetHandleToIgnore(vehicle->GetRawHandle());
    bystander->SetHandleToIgnore(0x03000063);  // some other object
    Sys::ReleaseDynamicsBlock(vehicle);
    EXPECT_EQ(rider->GetHandleToIgnore(), -1);
    EXPECT_EQ(bystander->GetHandleToIgnore(), 0x03000063);
}

TEST_F(DynamicsSystemTest, ChangingKindReleasesTheOldObjectAndCarriesTheOwnersBits) {
    Obj* object = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    // A mix of bits that survive a change of kind (0x0020, 0x0100, 0x0200, 0x0400) and bits that
    // do not (0x0008, 0x1000), so that the check below can tell them apart.
    object->AddFlags(0x0020 | 0x0100 | 0x0200 | 0x0400 | 0x0008 | 0x1000);
    Obj* const first = object;
    Sys::AllocateDynamicsBlock(object, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    EXPECT_EQ(object, first) << "the same kind keeps the object untouched";
    EXPECT_TRUE(object->HasFlags(0x1000));

    Sys::AllocateDynamicsBlock(object, TAVIK_DYNAMIC_BLOCK_PUSHER);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetType(), TAVIK_DYNAMIC_BLOCK_PUSHER);
    // The exact value is 0x0724: the four carried bits add up to 0x0720, and 0x0004 is set on the
    // new pusher without having been added here. Comparing all the bits also proves that 0x0008
    // and 0x1000 were dropped.
    EXPECT_EQ(object->GetFlags(), 0x0004 | 0x0020 | 0x0100 | 0x0200 | 0x0400);
    EXPECT_EQ(object->GetRawHandle(), 0x02000000);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_DYNAMIC), 0);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_PUSHER), 1);
}

TEST_F(DynamicsSystemTest, UnknownKindGivesNothingAndCountsNothing) {
    Obj* object = Allocate(static_cast<TAVIK_DYNAMIC_BLOCK_TYPE>(7));
    EXPECT_EQ(object, nullptr);
    // Each kind's count is checked, so a request that fails after raising the counter of some
    // other pool would be noticed too.
    for (int kind = 0; kind < TAVIK_DYNAMIC_BLOCK_NUM_TYPES; ++kind) {
        EXPECT_EQ(Sys::GetNumberOfObjects(static_cast<TAVIK_DYNAMIC_BLOCK_TYPE>(kind)), 0);
    }
}

TEST_F(DynamicsSystemTest, StaticObjectsAreRefusedOnceTheirTreeIsBuiltUntilReset) {
    const Tavik_Collision_Box crate(-0.5f, 0.5f, -1, 0, -0.5f, 0.5f);
    AllocatePlaced(TAVIK_DYNAMIC_BLOCK_STATIC, {2, 0, 2}, crate);
    // The first update with game time builds the tree over the static objects; from then on the
    // static pool takes no more.
    Sys::Update();
    ASSERT_NE(Sys::g_pxStaticObjAABBTree, nullptr);

    EXPECT_EQ(Allocate(TAVIK_DYNAMIC_BLOCK_STATIC), nullptr);
    // An object the caller held goes back to its pool rather than being orphaned.
    Obj* held = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    Sys::AllocateDynamicsBlock(held, TAVIK_DYNAMIC_BLOCK_STATIC);
    // The old object is released before the refusal is reported, so a failed change of kind costs
    // the caller the object it had. Code that changes kinds must expect null and must not go on
    // using the old pointer.
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_DYNAMIC), 0);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_STATIC), 1);

    // Reset drops the tree and empties the pools together, which opens the static pool again and
    // starts its indices over: kind 1 with index 0 gives 0x01000000.
    Sys::Reset();
    EXPECT_EQ(Sys::g_pxStaticObjAABBTree, nullptr);
    EXPECT_EQ(Sys::GetNumberOfObjects(TAVIK_DYNAMIC_BLOCK_STATIC), 0);
    Obj* fresh = Allocate(TAVIK_DYNAMIC_BLOCK_STATIC);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetRawHandle(), 0x01000000);
}

// ---- Obstacle traversals --------------------------------------------------------------------------------

std::vector<Obj*> g_visited;
// Appends to the shared list and lets the walk continue. Neither callback clears the list, so each
// check has to do so before its own walk.
bool Record(Obj* /*mover*/, Obj* other) {
    g_visited.push_back(other);
    return true;
}
// Returning false after the first entry ends the walk, so the list's length shows whether the
// traversal obeyed.
bool StopAtFirst(Obj* /*mover*/, Obj* other) {
    g_visited.push_back(other);
    return false;
}

// Ignoring works in both directions: a pair is skipped whether the mover names the other object or
// the other names the mover. Of the six dynamic objects just the plain one is left, which also
// shows that the mover never meets itself.
TEST_F(DynamicsSystemTest, TraversalsSkipWhatCannotBeAnObstacleForTheMover) {
    Tavik_Dynamic_DynamicObject* mover = AllocateDynamic({});
    Obj* plain = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    Obj* inactive = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    inactive->AddFlags(Obj::FLAG_INACTIVE);
    Obj* ghost = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    ghost->AddFlags(Obj::FLAG_IGNORE_OBJECTS);
    Obj* ignoredByMover = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    mover->SetHandleToIgnore(ignoredByMover->GetRawHandle());
    Obj* ignoringMover = Allocate(TAVIK_DYNAMIC_BLOCK_DYNAMIC);
    ignoringMover->SetHandleToIgnore(mover->GetRawHandle());

    g_visited.clear();
    EXPECT_TRUE(Sys::TraverseObstacleDynamic(mover, Record));
    EXPECT_EQ(g_visited, std::vector<Obj*>{plain});

    Obj* turret = Allocate(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    Obj* selective = Allocate(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    // A selective obstacle is skipped by ordinary movers. Only a mover carrying the same flag
    // meets it, and such a mover still meets the ordinary turret as well.
    selective->AddFlags(Obj::FLAG_SELECTIVE_OBSTACLE);
    g_visited.clear();
    EXPECT_TRUE(Sys::TraverseObstacleExternal(mover, Record));
    EXPECT_EQ(g_visited, std::vector<Obj*>{turret});
    // A selective mover meets selective obstacles too.
    mover->AddFlags(Obj::FLAG_SELECTIVE_OBSTACLE);
    g_visited.clear();
    Sys::TraverseObstacleExternal(mover, Record);
    EXPECT_EQ(g_visited.size(), 2u);

    // A false from the callback stops the walk and is passed on; a null mover walks nothing.
    g_visited.clear();
    // Both external objects would qualify for this mover by now, so a single entry proves that the
    // walk was cut short rather than out of candidates.
    EXPECT_FALSE(Sys::TraverseObstacleExternal(mover, StopAtFirst));
    EXPECT_EQ(g_visited.size(), 1u);
    g_visited.clear();
    // Null gives false, the same answer as a walk stopped by its callback, so the return value
    // alone does not tell the two cases apart.
    EXPECT_FALSE(Sys::TraverseObstaclePusher(nullptr, Record));
    EXPECT_TRUE(g_visited.empty());
}

// ---- Pushers --------------------------------------------------------------------------------------------

// A lift platform 2 × 2 and 0.2 thick whose top face lies at the object's position.
const Tavik_Collision_Box kPlatform(-1, 1, 0, 0.2f, -1, 1);
// An actor 1.8 tall standing on its origin.
const Tavik_Collision_Box kActor(-0.3f, 0.3f, -1.8f, 0, -0.3f, 0.3f);

// The platform fills y from -2.05 to -1.85, and a step of 0.1 would bring its underside to -1.75,
// 0.05 into the head at -1.8. The whole step is refused: the lift keeps its position and gets
// FLAG_COLLIDED, and the actor is not pushed down.
TEST_F(DynamicsSystemTest, ALiftMovingDownIsBlockedByAnActorBelowIt) {
    Obj* lift = AllocatePlaced(TAVIK_DYNAMIC_BLOCK_PUSHER, {0, -2.05f, 0}, kPlatform);
    // For a pusher the velocity is the distance covered in one update, not per second: 0.1 here
    // means a step of 0.1 whatever the frame time.
    lift->SetLinVelocity({0, 0.1f, 0});
    Tavik_Dynamic_DynamicObject* actor = AllocateDynamic({0, 0, 0}, &kActor);  // head at -1.8
    actor->ClearFlags(Obj::FLAG_GRAVITY);
    Sys::UpdatePusher();
    EXPECT_TRUE(lift->HasFlags(Obj::FLAG_COLLIDED));
    EXPECT_FLOAT_EQ(lift->GetPosition().y, -2.05f);
    EXPECT_FLOAT_EQ(actor->GetPosition().y, 0.0f);
}

TEST_F(DynamicsSystemTest, ALiftMovingDownCarriesAnActorStandingOnIt) {
    Obj* lift = AllocatePlaced(TAVIK_DYNAMIC_BLOCK_PUSHER, {0, 0, 0}, kPlatform);
    lift->SetLinVelocity({0, 0.1f, 0});
    Tavik_Dynamic_DynamicObject* actor = AllocateDynamic({0.5f, -0.001f, 0}, &kActor);
    Obj* crate = AllocatePlaced(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, {-0.5f, -0.001f, 0},
                                Tavik_Collision_Box(-0.2f, 0.2f, -0.4f, 0, -0.2f, 0.2f));
    Sys::UpdatePusher();
    EXPECT_FALSE(lift->HasFlags(Obj::FLAG_COLLIDED));
    EXPECT_FLOAT_EQ(lift->GetPosition().y, 0.1f);
    // A dynamic rider keeps 0.001 clear of the lift; other objects move with it at once.
    EXPECT_NEAR(actor->GetPosition().y, -0.001f + 0.099f, 1e-6f);
    // The bounding box must follow the position within the same step, since later overlap tests
    // would otherwise use the place the actor has left.
    EXPECT_NEAR(actor->GetBoundingBox().maxY, -0.001f + 0.099f, 1e-6f);
    EXPECT_TRUE(actor->HasFlags(Obj::FLAG_FLOOR_CONTACT));
    EXPECT_NEAR(crate->GetPosition().y, 0.099f, 1e-6f);
    EXPECT_TRUE(crate->HasFlags(Obj::FLAG_FLOOR_CONTACT));
}

// The feet start at -0.0025, 0.001 above the lift. Carrying the actor along by 0.099 would put
// them at 0.0965, below the floor at 0, so the level wins and the actor is left where it is. The
// lift itself is not held back by the level and ends at -0.0015 + 0.1 = 0.0985.
TEST_F(DynamicsSystemTest, ARiderThatWouldBePressedIntoTheLevelStaysPut) {
    LoadRoom();
    // The lift sinks into a pit in the floor; its rider's feet are already at floor level.
    Obj* lift = AllocatePlaced(TAVIK_DYNAMIC_BLOCK_PUSHER, {0, -0.0015f, 0}, kPlatform);
    lift->SetLinVelocity({0, 0.1f, 0});
    Tavik_Dynamic_DynamicObject* actor = AllocateDynamic({0, -0.0025f, 0}, &kActor);
    Sys::UpdatePusher();
    EXPECT_FLOAT_EQ(lift->GetPosition().y, 0.0985f);
    EXPECT_FLOAT_EQ(actor->GetPosition().y, -0.0025f);
}

TEST_F(DynamicsSystemTest, ALiftMovingUpRaisesWhatItSweepsThroughToJustAboveItsNewTop) {
    Obj* lift = AllocatePlaced(TAVIK_DYNAMIC_BLOCK_PUSHER, {0, 0, 0}, kPlatform);
    lift->SetLinVelocity({0, -0.5f, 0});
    Tavik_Dynamic_DynamicObject* actor = AllocateDynamic({0, -0.2f, 0}, &kActor);  // feet 0.2 above it
    Tavik_Dynamic_DynamicObject* beside = AllocateDynamic({3, 0, 0}, &kActor);
    Sys::UpdatePusher();
    EXPECT_FLOAT_EQ(lift->GetPosition().y, -0.5f);
    EXPECT_NEAR(actor->GetBoundingBox().maxY, -0.501f, 1e-5f);
    EXPECT_TRUE(actor->HasFlags(Obj::FLAG_FLOOR_CONTACT));
    // At x = 3 the actor spans 2.7 to 3.3, well clear of the platform's -1 to 1, so the sweep must
    // not touch it.
    EXPECT_FLOAT_EQ(beside->GetPosition().y, 0.0f);
}

// The door spans x from -1 to 1 and the actor from 0.9 to 1.5, so they overlap even before the
// step to 1.2. A purely sideways step still neither moves the actor nor is stopped by it.
TEST_F(DynamicsSystemTest, ASidewaysPusherDoesNotPushWhatStandsBesideIt) {
    Obj* door = AllocatePlaced(TAVIK_DYNAMIC_BLOCK_PUSHER, {0, 0, 0}, Tavik_Collision_Box(-1, 1, -2, 0, -0.1f, 0.1f));
    door->SetLinVelocity({0.2f, 0, 0});
    Tavik_Dynamic_DynamicObject* beside = AllocateDynamic({1.2f, 0, 0}, &kActor);
    Sys::UpdatePusher();
    EXPECT_FLOAT_EQ(door->GetPosition().x, 0.2f);
    EXPECT_EQ(beside->GetPosition(), Tavik_Vector_3(1.2f, 0, 0));
}

TEST_F(DynamicsSystemTest, StillInactiveOrFrozenPushersAreNeitherMovedNorTested) {
    Tavik_Dynamic_DynamicObject* actor = AllocateDynamic({0, -0.001f, 0}, &kActor);
    Obj* still = AllocatePlaced(TAVIK_DYNAMIC_BLOCK_PUSHER, {0, 0, 0}, kPlatform);
    // The flag acts as a marker: a pusher that was processed and moved freely has it clear, so
    // finding it still set shows that a pusher without velocity was passed over entirely.
    still->AddFlags(Obj::FLAG_COLLIDED);  // left from an earlier update
    Obj* inactive = AllocatePlaced(TAVIK_DYNAMIC_BLOCK_PUSHER, {0, 0, 0}, kPlatform);
    // An upward step of 1 would sweep through the actor's feet, so if the inactive flag were not
    // respected, both the pusher and the actor would end up elsewhere.
    inactive->SetLinVelocity({0, -1, 0});
    inactive->AddFlags(Obj::FLAG_INACTIVE);
    Sys::UpdatePusher();
    EXPECT_EQ(still->GetPosition(), Tavik_Vector_3());
    EXPECT_TRUE(still->HasFlags(Obj::FLAG_COLLIDED));
    EXPECT_EQ(inactive->GetPosition(), Tavik_Vector_3());
    EXPECT_FLOAT_EQ(actor->GetPosition().y, -0.001f);

    // A frame without game time moves nothing at all, pushers included.
    inactive->ClearFlags(Obj::FLAG_INACTIVE);
    // The pusher is active again and still has its velocity, so the missing game time is the only
    // thing left that can hold it. The actor must not start to fall either.
    Tavik_Timers::s_fGameTime = 0.0f;
    Sys::Update();
    EXPECT_EQ(inactive->GetPosition(), Tavik_Vector_3());
    EXPECT_FLOAT_EQ(actor->GetPosition().y, -0.001f);
}

// ---- The per-frame update -------------------------------------------------------------------------------

TEST_F(DynamicsSystemTest, AnObjectFallsUnderGravityAndComesToRestOnTheFloor) {
    LoadRoom();
    Tavik_Dynamic_DynamicObject* crate = AllocateDynamic({0, -1, 0}, &kActor);
    // One frame of free fall: impulse grows by g × dt, and the object moves by impulse × dt.
    Sys::Update();
    // The impulse grows before the object moves, so the first frame already covers ground: 20 / 60
    // = 0.3333, then 0.3333 / 60 = 0.0056, which gives y = -0.9944. Moving first would leave it at
    // -1.
    EXPECT_NEAR(crate->GetLinImpulse().y, 20.0f * kFrame, 1e-5f);
    EXPECT_NEAR(crate->GetPosition().y, -1.0f + 20.0f * kFrame * kFrame, 1e-5f);

    // Falling 1 unit at 20 takes about 0.32 s, some 19 frames; the two seconds simulated here
    // leave ample time to settle.
    for (int frame = 0; frame < 120; ++frame) {
        Sys::Update();
    }
    EXPECT_NEAR(crate->GetPosition().y, 0.0f, 0.0016f + 1e-5f);
    // Resting means a small gap above the floor and never a depth below it, hence a one-sided
    // check next to the tolerance.
    EXPECT_LE(crate->GetBoundingBox().maxY, 0.0f);
    EXPECT_TRUE(crate->HasFlags(Obj::FLAG_FLOOR_CONTACT));
    EXPECT_EQ(crate->GetLinImpulse(), Tavik_Vector_3());
    EXPECT_FALSE(crate->HasFlags(Obj::FLAG_MOVING));

    // At rest it stays exactly where it is.
    const Tavik_Vector_3 rest = crate->GetPosition();
    for (int frame = 0; frame < 10; ++frame) {
        Sys::Update();
    }
    // Exact equality is intended: a tiny drop and lift in each frame would pass a tolerance but
    // let a resting object creep.
    EXPECT_EQ(crate->GetPosition(), rest);
    EXPECT_EQ(crate->GetLinImpulse(), Tavik_Vector_3());
}

TEST_F(DynamicsSystemTest, AnObjectWalkingOverTheFloorKeepsItsHeightAndLosesItsSidewaysImpulse) {
    LoadRoom();
    Tavik_Dynamic_DynamicObject* walker = AllocateDynamic({-2, -0.5f, 0}, &kActor);
    for (int frame = 0; frame < 60; ++frame) {
        Sys::Update();
    }
    // The settled height is measured rather than assumed, because an object may come to rest
    // anywhere within the small gap above the floor.
    const float floorHeight = walker->GetPosition().y;
    ASSERT_NEAR(floorHeight, 0.0f, 0.0017f);
    // Velocity and impulse are separate: the velocity is set once and keeps moving the walker in
    // every frame, while the sideways impulse has to be gone after the first frame on the floor.
    walker->SetLinVelocity({3.0f, 0, 0});
    walker->SetLinImpulse({1.0f, 0, 0.5f});
    for (int frame = 0; frame < 30; ++frame) {
        Sys::Update();
        EXPECT_NEAR(walker->GetPosition().y, floorHeight, 0.0016f) << "frame " << frame;
        EXPECT_TRUE(walker->HasFlags(Obj::FLAG_FLOOR_CONTACT)) << "frame " << frame;
        EXPECT_TRUE(walker->HasFlags(Obj::FLAG_ON_FLOOR)) << "frame " << frame;
        EXPECT_EQ(walker->GetLinImpulse().x, 0.0f) << "frame " << frame;
        EXPECT_EQ(walker->GetLinImpulse().z, 0.0f) << "frame " << frame;
    }
    // 30 frames at 3 units per second cover 1.5, from x = -2 to -0.5; the bound asks for 1.4,
    // which allows for a little loss along the way.
    EXPECT_GT(walker->GetPosition().x, -2.0f + 1.4f);
}

// The two flags differ in reach. The exclusion only keeps an object out of the loop of
// Sys::Update, so a direct call still steps it; the inactive flag is respected by
// UpdateDynamicObject as well.
TEST_F(DynamicsSystemTest, ExcludedAndInactiveObjectsAreLeftAloneByTheUpdate) {
    Tavik_Dynamic_DynamicObject* excluded = AllocateDynamic({0, -1, 0}, &kActor);
    excluded->AddFlags(Obj::FLAG_EXCLUDED_FROM_MAIN_UPDATE);
    Tavik_Dynamic_DynamicObject* inactive = AllocateDynamic({3, -1, 0}, &kActor);
    inactive->AddFlags(Obj::FLAG_INACTIVE);
    Sys::Update();
    EXPECT_EQ(excluded->GetPosition(), Tavik_Vector_3(0, -1, 0));
    EXPECT_EQ(excluded->GetLinImpulse(), Tavik_Vector_3());
    EXPECT_EQ(inactive->GetPosition(), Tavik_Vector_3(3, -1, 0));

    // The independent system steps an excluded object itself; an inactive one never moves.
    Sys::UpdateDynamicObject(excluded, kFrame);
    EXPECT_GT(excluded->GetPosition().y, -1.0f);
    Sys::UpdateDynamicObject(inactive, kFrame);
    EXPECT_EQ(inactive->GetPosition(), Tavik_Vector_3(3, -1, 0));
    EXPECT_EQ(inactive->GetLinImpulse(), Tavik_Vector_3());
}

// Both actors float at -1.0005 and claim floor contact, but only the one over the crate, whose top
// is at -1, has something 0.0005 beneath it. The other is at x = 3, beyond the crate's edge at
// 0.5, so the claim alone must not keep it from falling.
TEST_F(DynamicsSystemTest, AnObjectOnAnotherObjectRestsButOneLeftHangingFalls) {
    LoadRoom();
    const Tavik_Collision_Box crate(-0.5f, 0.5f, -1, 0, -0.5f, 0.5f);
    AllocatePlaced(TAVIK_DYNAMIC_BLOCK_STATIC, {0, 0, 0}, crate);  // a crate top at y = -1
    Tavik_Dynamic_DynamicObject* onTop = AllocateDynamic({0, -1.0005f, 0}, &kActor);
    onTop->SetAllInContactWithFloorFlags(true);
    Tavik_Dynamic_DynamicObject* hanging = AllocateDynamic({3, -1.0005f, 0}, &kActor);
    hanging->SetAllInContactWithFloorFlags(true);  // claims floor contact, but nothing is under it
    Sys::Update();
    EXPECT_EQ(onTop->GetPosition(), Tavik_Vector_3(0, -1.0005f, 0));
    EXPECT_EQ(onTop->GetLinImpulse(), Tavik_Vector_3());
    EXPECT_GT(hanging->GetPosition().y, -1.0005f);
    EXPECT_GT(hanging->GetLinImpulse().y, 0.0f);
}

// Every grenade passes through its thrower: it ignores the thrower's body, and the thrower's other
// body (client and server in one place, each ignoring the other) with it. Grenades of one thrower all
// ignore the same body, yet they are no pair: a grenade falling onto another lands on it.
TEST_F(DynamicsSystemTest, GrenadesOfOneThrowerMeetEachOtherButPassThroughBothOfItsBodies) {
    LoadRoom();
    const Tavik_Collision_Box grenadeShape(-0.1f, 0.1f, -0.2f, 0, -0.1f, 0.1f);
    Tavik_Dynamic_DynamicObject* clientBody = AllocateDynamic({-2, -0.0005f, 0}, &kActor);
    Tavik_Dynamic_DynamicObject* serverBody = AllocateDynamic({-2, -0.0005f, 0}, &kActor);
    // The two bodies name each other, and that mutual link is what sets them apart. The second
    // body and a grenade hold the same ignore handle, just as two grenades do, so comparing
    // handles for equality cannot tell which pair should pass.
    clientBody->SetHandleToIgnore(serverBody->GetRawHandle());
    serverBody->SetHandleToIgnore(clientBody->GetRawHandle());
    clientBody->AddFlags(Obj::FLAG_EXCLUDED_FROM_MAIN_UPDATE);  // the thrower stands still
    // Being excluded keeps the bodies from being stepped but not from being obstacles: the last
    // grenade of this test still lands on them.
    serverBody->AddFlags(Obj::FLAG_EXCLUDED_FROM_MAIN_UPDATE);

    Tavik_Dynamic_DynamicObject* landed = AllocateDynamic({2, -0.0005f, 0}, &grenadeShape);
    landed->AddFlags(Obj::FLAG_EXCLUDED_FROM_MAIN_UPDATE);  // resting on the floor, top at -0.2
    Tavik_Dynamic_DynamicObject* second = AllocateDynamic({2, -1.0f, 0}, &grenadeShape);
    // Falls from -3 through the heads at -1.8 down to the floor, which takes about 0.55 s, or 33
    // of the 120 frames.
    Tavik_Dynamic_DynamicObject* overThrower = AllocateDynamic({-2, -3.0f, 0}, &grenadeShape);
    for (Tavik_Dynamic_DynamicObject* grenade : {landed, second, overThrower}) {
        grenade->SetHandleToIgnore(clientBody->GetRawHandle());
    }

    for (int frame = 0; frame < 120; ++frame) {
        Sys::Update();
    }
    EXPECT_NEAR(second->GetPosition().y, -0.2f, 0.01f) << "the second grenade lands on the first";
    EXPECT_TRUE(second->HasFlags(Obj::FLAG_FLOOR_CONTACT));
    EXPECT_NEAR(overThrower->GetPosition().y, 0.0f, 0.01f) << "through both of the thrower's bodies to the floor";

    // A grenade of someone else lands on the thrower's head.
    Tavik_Dynamic_DynamicObject* stranger = AllocateDynamic({-2, -3.0f, 0}, &grenadeShape);
    for (int frame = 0; frame < 120; ++frame) {
        Sys::Update();
    }
    EXPECT_NEAR(stranger->GetPosition().y, -1.8f, 0.01f);
}

}  // namespace Tavik_Dynamics_System_test_scope
}  // namespace
