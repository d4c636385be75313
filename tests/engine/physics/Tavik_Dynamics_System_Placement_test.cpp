// Placement and floor queries: whether a box fits against the level and the objects, floor probes under
// a point, the level polygons in a box, and the launch elevation to reach a point.
#include "engine/physics/Tavik_Dynamics_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Tavik_Timers.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"

namespace {
namespace Tavik_Dynamics_System_Placement_test_scope {

using Obj = Tavik_Dynamic_Object;
using Sys = Tavik_Dynamics_System;

// The position is at the feet: with y pointing down, the box reaches from 1.8 above the position
// to the position itself.
const Tavik_Collision_Box kActor(-0.3f, 0.3f, -1.8f, 0, -0.3f, 0.3f);
const Tavik_Collision_Box kCrate(-0.5f, 0.5f, -1, 0, -0.5f, 0.5f);

// A flat floor quad at y = 0 over x and z from -2 to 2 (facing up, -y), placed at the module's position.
tools::CollisionMeshData FloorTile(float slope = 0.0f, uint16_t polygonFlags = 0) {
    // With slope 4/3 the corners lie at y = 2.67 for x = -2 and at -2.67 for x = 2. The normal's y
    // is -1 / sqrt(1 + 16/9) = -0.6, the value the floor probes rely on.
    tools::CollisionMeshData mesh;
    // y = -slope × x: the surface rises towards +x (up is -y).
    mesh.vertices = {{-2, 2 * slope, -2}, {2, -2 * slope, -2}, {2, -2 * slope, 2}, {-2, 2 * slope, 2}};
    mesh.polygons = {tools::CollisionPolygon{{0, 1, 2, 3}}};
    mesh.polygonFlags = {polygonFlags};
    // One entry per polygon, as with the flags; -1 stands for no material.
    mesh.polygonMaterials = {-1};
    return mesh;
}

// Every test gets a freshly initialised dynamics system on top of the level support, and TearDown
// undoes the two in reverse order. Helpers then load modules and place objects at fixed spots,
// without running any frames.
class PlacementTest : public level_test::LevelWorldTest {
protected:
    void SetUp() override {
        LevelWorldTest::SetUp();
        Sys::Initialise();
        Sys::s_fGravity = 20.0f;
    }
    void TearDown() override {
        Sys::Shutdown();
        LevelWorldTest::TearDown();
    }

    static void Load(const std::vector<tools::LevelModule>& modules) {
        tools::LevelWorld world;
        world.modules = modules;
        for (bool result : level_test::ReadChunks(level_test::WorldChunks(world))) {
            // ASSERT in a helper leaves the helper, not the test that called it: a failed load is
            // reported and the test body still goes on.
            ASSERT_TRUE(result);
        }
    }
    static tools::LevelModule Module(const char* name, const Tavik_Vector_3& position, tools::CollisionMeshData mesh) {
        tools::LevelModule module;
        module.name = name;
        module.position = position;
        module.mesh = std::move(mesh);
        return module;
    }
    // A 10 × 10 room with its floor at y = 0 and walls at x and z = ±5.
    static void LoadRoom() { Load({Module("room", {}, tools::LevelWorldWriter::BoxRoom(10, 10, 4))}); }

    // The shape is passed on by address, so it must live as long as the object does; passing a
    // temporary would leave a dangling pointer. The constants at the top of the file meet this.
    static Obj* Place(TAVIK_DYNAMIC_BLOCK_TYPE kind, const Tavik_Vector_3& position,
                      const Tavik_Collision_Object& shape) {
        Obj* object = nullptr;
        Sys::AllocateDynamicsBlock(object, kind);
        object->SetCollisionObject(&shape);
        object->SetPosition(position);
        return object;
    }
};

// ---- Can a box stand here -------------------------------------------------------------------------------

TEST_F(PlacementTest, ABoxFitsOnlyWhereItTouchesNothing) {
    LoadRoom();
    // Placed 0.01 above the floor, because touching it already counts as contact.
    Obj* standing = Place(TAVIK_DYNAMIC_BLOCK_DYNAMIC, {2, -0.01f, 2}, kActor);
    Place(TAVIK_DYNAMIC_BLOCK_STATIC, {-2, -0.01f, 2}, kCrate);
    Place(TAVIK_DYNAMIC_BLOCK_PUSHER, {2, -0.01f, -2}, kCrate);
    Place(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, {-2, -0.01f, -2}, kCrate);
    // Raised to y = -3 and set apart from the others, so that a probe there can meet this object
    // alone. The inactive crate gets the same treatment.
    Obj* selective = Place(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, {0, -3, -3}, kCrate);
    selective->AddFlags(Obj::FLAG_SELECTIVE_OBSTACLE);
    Obj* asleep = Place(TAVIK_DYNAMIC_BLOCK_DYNAMIC, {0, -3, 3}, kCrate);
    asleep->AddFlags(Obj::FLAG_INACTIVE);
    // One character's two bodies (a client's and a server's) in one place, each ignoring the other.
    Obj* clientBody = Place(TAVIK_DYNAMIC_BLOCK_DYNAMIC, {-3, -0.01f, 0}, kActor);
    Obj* serverBody = Place(TAVIK_DYNAMIC_BLOCK_DYNAMIC, {-3, -0.01f, 0}, kActor);
    clientBody->SetHandleToIgnore(serverBody->GetRawHandle());
    serverBody->SetHandleToIgnore(clientBody->GetRawHandle());

    struct Row {
        const char* name;
        Tavik_Vector_3 position;
        // Raw handle of an object to pass through, or -1 for none.
        int32_t handleToIgnore;
        bool fits;
    };
    // The edge rows rest on the half-width 0.3. At x = 4.7 the side is exactly at the wall, 5.0,
    // and does not fit, while 4.69 leaves 0.01. At x = -1.2 the side is at -1.5, where the crate
    // at -2 with half-width 0.5 ends. The paired bodies count as one when either is named, so
    // ignoring the client body clears the server body too.
    const Row rows[] = {
        {"open space above the floor", {0, -0.01f, 0}, -1, true},
        {"feet exactly on the floor", {0, 0, 0}, -1, false},
        {"feet through the floor", {0, 0.2f, 0}, -1, false},
        {"side exactly against a wall", {4.7f, -0.5f, 0}, -1, false},
        {"just clear of the wall", {4.69f, -0.5f, 0}, -1, true},
        {"in a dynamic object", {2.2f, -0.01f, 2}, -1, false},
        {"in that object when it is ignored", {2.2f, -0.01f, 2}, standing->GetRawHandle(), true},
        {"in a static object", {-2, -0.01f, 2.4f}, -1, false},
        {"touching a static object's side", {-1.2f, -0.01f, 2}, -1, false},
        {"in a pusher", {2, -0.5f, -2}, -1, false},
        {"in an externally controlled object", {-2, -0.5f, -2}, -1, false},
        {"in a selective obstacle", {0, -3.1f, -3}, -1, true},
        {"in an inactive object", {0, -3.1f, 3}, -1, true},
        {"in a character's paired bodies, one ignored", {-3, -0.01f, 0}, clientBody->GetRawHandle(), true},
        {"in a character's paired bodies, none ignored", {-3, -0.01f, 0}, -1, false},
        {"in a character's paired bodies, another ignored", {-3, -0.01f, 0}, standing->GetRawHandle(), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Sys::CanPlaceBoxAt(row.position, kActor, row.handleToIgnore), row.fits) << row.name;
        EXPECT_EQ(Sys::s_iNumberInStaticList, 0) << row.name << ": the candidate lists are emptied";
        EXPECT_EQ(Sys::s_iNumberInExternalControlList, 0) << row.name;
    }
}

// Placement is stricter than gathering for a sweep here: the gathering tests let a mover with this
// flag pass external objects, yet it may not be placed inside one.
TEST_F(PlacementTest, AnObjectThatIgnoresObjectsStillCannotStandInAStaticOrExternalObject) {
    LoadRoom();
    Place(TAVIK_DYNAMIC_BLOCK_STATIC, {-2, -0.01f, 2}, kCrate);
    Place(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, {2, -0.01f, 2}, kCrate);
    Obj* ghost = Place(TAVIK_DYNAMIC_BLOCK_DYNAMIC, {0, -0.01f, 0}, kActor);
    ghost->AddFlags(Obj::FLAG_IGNORE_OBJECTS);
    // A free spot comes first, so the refusals below are due to the crates and not to the room or
    // the flag.
    EXPECT_TRUE(Sys::CanPlaceDynamicObjectAt(ghost, {0, -0.01f, -2}, kActor));
    EXPECT_FALSE(Sys::CanPlaceDynamicObjectAt(ghost, {-2, -0.01f, 2}, kActor));
    EXPECT_FALSE(Sys::CanPlaceDynamicObjectAt(ghost, {2, -0.01f, 2}, kActor));
}

TEST_F(PlacementTest, TestingAnObjectElsewhereLeavesItExactlyAsItWas) {
    LoadRoom();
    Tavik_Dynamic_Object* object = Place(TAVIK_DYNAMIC_BLOCK_DYNAMIC, {1, -0.5f, 1}, kActor);
    // A box that no longer matches the position exactly, as after many sweep steps.
    Tavik_Bounding_Box drifted = object->GetBoundingBox();
    drifted.minX += 1e-6f;
    // The box is moved by a millionth away from what the position gives. If the call rebuilt the
    // box from the position instead of putting the saved one back, the comparison below would
    // notice.
    object->SetBoundingBox(drifted);
    // Differs from the object's own shape, so a shape left behind by the call would show up in the
    // pointer check.
    const Tavik_Collision_Box wide(-1, 1, -1, 0, -1, 1);
    struct Row {
        const char* name;
        Tavik_Vector_3 position;
        bool fits;
    };
    // One row succeeds and one fails, because the object has to be restored on both ways out. In
    // the second the box covers y -0.5 to 0.5 and so cuts the floor at 0.
    const Row rows[] = {{"free", {-2, -0.5f, -2}, true}, {"in the floor", {-2, 0.5f, -2}, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(Sys::CanPlaceDynamicObjectAt(object, row.position, wide), row.fits) << row.name;
        EXPECT_EQ(object->GetPosition(), Tavik_Vector_3(1, -0.5f, 1)) << row.name;
        EXPECT_EQ(object->GetBoundingBox(), drifted) << row.name;
        EXPECT_EQ(object->GetCollisionObject(), &kActor) << row.name;
    }
    // It does not collide with itself where it stands.
    EXPECT_TRUE(Sys::CanPlaceDynamicObjectAt(object, {1.1f, -0.5f, 1}, kActor));
    // Only dynamic objects can be tested.
    Obj* turret = Place(TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, {-3, -3, -3}, kCrate);
    EXPECT_FALSE(Sys::CanPlaceDynamicObjectAt(turret, {0, -1, 0}, kCrate));
    // Null is a valid argument and gives false.
    EXPECT_FALSE(Sys::CanPlaceDynamicObjectAt(nullptr, {0, -1, 0}, kCrate));
}

// ---- Floor probes ---------------------------------------------------------------------------------------

TEST_F(PlacementTest, FloorProbesFindFloorsWithinTheDepthAndSteepEnough) {
    // A flat tile at the origin, a slope whose normal y is -0.6 at x = 20, and a crate standing on a
    // tile at x = 40.
    Load({Module("flat", {}, FloorTile()), Module("slope", {20, 0, 0}, FloorTile(4.0f / 3.0f)),
          Module("under crate", {40, 0, 0}, FloorTile())});
    Place(TAVIK_DYNAMIC_BLOCK_STATIC, {40, 0, 0}, kCrate);  // top at y = -1
    // Without height and just 0.05 to each side, so it tells the width of a footprint apart from
    // the mere fact that one was given.
    const Tavik_Collision_Box narrow(-0.05f, 0.05f, 0, 0, -0.05f, 0.05f);
    struct Row {
        const char* name;
        Tavik_Vector_3 position;
        float depth;
        // A flat floor has normal y -1 and steeper ones come closer to 0, so a floor counts when
        // its value is at or below this limit: -0.6 fails at -0.7 and passes at -0.5.
        float maximumNormalY;
        // Null probes without a footprint, straight below the position.
        const Tavik_Collision_Object* footprint;
        bool found;
    };
    // From y = -0.3 a depth of 0.1 ends at -0.2, above the floor, while 0.5 passes it. The tile
    // ends at x = 2: from 2.4 the crate footprint reaches back to 1.9 and finds it, but from 2.1
    // the narrow one stops at 2.05. The last row shows that objects count as floor too, with the
    // crate's top at -1 lying 0.05 below the probe.
    const Row rows[] = {
        {"floor 0.05 below", {0, -0.05f, 0}, 0.1f, -0.7f, nullptr, true},
        {"floor 0.3 below", {0, -0.3f, 0}, 0.1f, -0.7f, nullptr, false},
        {"floor 0.3 below, deep probe", {0, -0.3f, 0}, 0.5f, -0.7f, nullptr, true},
        {"slope normal -0.6", {20, -0.05f, 0}, 0.1f, -0.7f, nullptr, false},
        {"slope with a looser limit", {20, -0.05f, 0}, 0.1f, -0.5f, nullptr, true},
        {"beside the tile", {2.4f, -0.05f, 0}, 0.1f, -0.7f, nullptr, false},
        {"beside the tile, wide footprint", {2.4f, -0.05f, 0}, 0.1f, -0.7f, &kCrate, true},
        {"edge of the tile, narrow footprint", {2.1f, -0.05f, 0}, 0.1f, -0.7f, &narrow, false},
        {"on the crate", {40, -1.05f, 0}, 0.1f, -0.7f, nullptr, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Sys::FindFloorPolysBelowPosition(row.position, row.depth, row.maximumNormalY, row.footprint),
                  row.found)
            << row.name;
    }
}

// ---- Level polygons in a box ----------------------------------------------------------------------------

TEST_F(PlacementTest, PolygonsInABoxLeaveOutHiddenAndNonSolidSurfaces) {
    Load({Module("plain", {}, FloorTile()), Module("non-solid", {5, 0, 0}, FloorTile(0, 0x0004)),
          Module("hidden", {10, 0, 0}, FloorTile(0, 0x0002)), Module("far", {100, 0, 0}, FloorTile())});
    // Reaches from x = -3 to 13 and so takes in the first three tiles. The one at x = 100 must not
    // appear in either count.
    const Tavik_Bounding_Box all(-3, 13, -1, 1, -3, 3);
    // Each quad is two triangles.
    EXPECT_EQ(Sys::FindVisiblePolysInBoundingBox(all), 4);
    // The query for visible polygons leaves out the 0x0002 tile and keeps the 0x0004 one, which
    // makes 4. This one leaves out both, so the plain tile's 2 remain.
    EXPECT_EQ(Sys::FindVisibleCollisionPolysInBoundingBox(all), 2);
    for (int32_t i = 0; i < 2; ++i) {
        // The plain tile ends at x = 2 and the next one starts at 3, so the corner's x tells which
        // tile a record came from.
        EXPECT_LE(Sys::s_pxCollisionPolysArray[i].m_axVertex[0].x, 2.0f) << "only the plain tile: " << i;
    }
    // An empty stretch between the tiles has to give 0, with no count carried over from the calls
    // before.
    EXPECT_EQ(Sys::FindVisiblePolysInBoundingBox(Tavik_Bounding_Box(50, 60, -1, 1, -1, 1)), 0);
}

// ---- Launch elevation -----------------------------------------------------------------------------------

// Where a projectile launched at the angle passes the horizontal distance: its drop below the launcher.
float DropAtDistance(float angle, float distance, float speed, float gravity) {
    // The horizontal speed stays constant, so it alone fixes the flight time. At 45 degrees, speed
    // 20, gravity 20 and distance 20 the time is 1.414; the rise of 20 and the fall of 20 cancel
    // out to a drop of 0.
    const float time = distance / (speed * std::cos(angle));
    return -speed * std::sin(angle) * time + 0.5f * gravity * time * time;
}

// A target at a horizontal distance and a height (y down) for a launch speed.
struct ElevationRow {
    const char* name;
    float distance;
    // Relative to the launcher: positive is below it, negative above.
    float height;
    float speed;
};

TEST(GetRequiredElevation, TheFlatterAngleThatReachesThePoint) {
    // These tests run without the fixture, so they set the shared gravity themselves.
    Tavik_Dynamics_System::s_fGravity = 20.0f;
    const float degree = 3.14159265f / 180.0f;
    const ElevationRow rows[] = {
        {"level target", 10, 0, 20},
        {"target below", 10, 3, 20},
        {"target above", 10, -3, 20},
        {"long lob", 30, 0, 25},
    };
    for (const ElevationRow& row : rows) {
        // No elevation could have this value, so an angle the function failed to write would fail
        // the checks below.
        float angle = 99.0f;
        ASSERT_TRUE(Tavik_Dynamics_System::GetRequiredElevation(angle, row.distance, row.height, row.speed))
            << row.name;
        // Puts the angle back into the flight equation instead of comparing it with a second
        // solution formula, so both answers, flat and steep, would pass here. The next check tells
        // them apart.
        EXPECT_NEAR(DropAtDistance(angle, row.distance, row.speed, 20.0f), row.height, 1e-3f) << row.name;
        EXPECT_LT(angle, 45.0f * degree + 1e-4f) << row.name << ": the flatter of the two";
    }
    float angle = 0.0f;
    ASSERT_TRUE(Tavik_Dynamics_System::GetRequiredElevation(angle, 10, 0, 20));
    // For a level target sin(2 × angle) = g·d / v². Here that is 200 / 400 = 0.5, so the angle is
    // 15 degrees.
    EXPECT_NEAR(angle, std::asin(20.0f * 10.0f / 400.0f) / 2.0f, 1e-5f);
    // At exactly the maximum range (g·d = v²) the only answer is 45 degrees.
    ASSERT_TRUE(Tavik_Dynamics_System::GetRequiredElevation(angle, 20, 0, 20));
    // The flat and the steep answer coincide here and the term under the square root is zero, so
    // this also guards the limit against being refused.
    EXPECT_NEAR(angle, 45.0f * degree, 1e-5f);
}

TEST(GetRequiredElevation, NoAnswerOutOfReachOrWithoutDistanceOrSpeed) {
    Tavik_Dynamics_System::s_fGravity = 20.0f;
    // At speed 20 the range is 400 / 20 = 20, so 21 is just out of reach. At speed 10 the highest
    // point is 100 / 40 = 2.5, far short of 30. A negative speed needs its own check, because
    // squared it looks like a valid one.
    const ElevationRow rows[] = {
        {"beyond the maximum range", 21, 0, 20},
        {"too high above", 5, -30, 10},
        {"zero distance", 0, 1, 10},
        {"zero speed", 10, 0, 0},
        {"zero speed and zero distance", 0, 0, 0},  // would be 0/0: NaN reported as success
        {"negative speed", 10, 0, -20},
    };
    for (const ElevationRow& row : rows) {
        float angle = 123.0f;
        EXPECT_FALSE(Tavik_Dynamics_System::GetRequiredElevation(angle, row.distance, row.height, row.speed))
            << row.name;
        // Exact comparison is right here: the value must not have been written at all, so a caller
        // can keep its old angle when there is no answer.
        EXPECT_EQ(angle, 123.0f) << row.name << ": the angle is left alone";
    }
}

}  // namespace Tavik_Dynamics_System_Placement_test_scope
}  // namespace
