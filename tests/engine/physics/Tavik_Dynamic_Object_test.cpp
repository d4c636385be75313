// Dynamic objects of the four kinds: their initial state, what each kind stores or ignores, the
// bounding box and step length, orientation, raw handles and the extents source.
#include "engine/physics/Tavik_Dynamic_Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Tavik_Euler_3.h"
#include "engine/physics/Tavik_Collision_Box.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"

namespace {
namespace Tavik_Dynamic_Object_test_scope {

using Obj = Tavik_Dynamic_Object;

// Returns an object that has already been through Initialise(), called through the base pointer as
// an engine caller would. The default branch takes external control and also any value outside the
// named kinds, so a wrong kind still yields an object; GetType() is what tells them apart.
std::unique_ptr<Obj> Make(int kind) {
    std::unique_ptr<Obj> object;
    switch (kind) {
        case TAVIK_DYNAMIC_BLOCK_DYNAMIC:
            object = std::make_unique<Tavik_Dynamic_DynamicObject>();
            break;
        case TAVIK_DYNAMIC_BLOCK_STATIC:
            object = std::make_unique<Tavik_Dynamic_StaticObject>();
            break;
        case TAVIK_DYNAMIC_BLOCK_PUSHER:
            object = std::make_unique<Tavik_Dynamic_PusherObject>();
            break;
        default:
            object = std::make_unique<Tavik_Dynamic_ExternalControlObject>();
            break;
    }
    object->Initialise();
    return object;
}

// The names are indexed by the numeric value of the kind, so their order must follow the
// constants: dynamic 0, static 1, pusher 2, external control 3. The array has four entries, and
// kind must lie in 0 to 3. A new kind needs a name here, because the loops below run up to
// TAVIK_DYNAMIC_BLOCK_NUM_TYPES.
const char* KindName(int kind) {
    static const char* const names[] = {"dynamic", "static", "pusher", "external"};
    return names[kind];
}

// The six checks are non-fatal, so one wrong side does not hide the others, and the label tells
// which call failed. EXPECT_FLOAT_EQ allows only a few units in the last place, which suits sides
// reached by one addition; the turned boxes below use EXPECT_NEAR instead because sine and cosine
// add more error.
void ExpectBox(const Tavik_Bounding_Box& box, const Tavik_Bounding_Box& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(box.minX, expected.minX) << what;
    EXPECT_FLOAT_EQ(box.maxX, expected.maxX) << what;
    EXPECT_FLOAT_EQ(box.minY, expected.minY) << what;
    EXPECT_FLOAT_EQ(box.maxY, expected.maxY) << what;
    EXPECT_FLOAT_EQ(box.minZ, expected.minZ) << what;
    EXPECT_FLOAT_EQ(box.maxZ, expected.maxZ) << what;
}

// ---- Initial state per kind -----------------------------------------------------------------------------

TEST(DynamicObjectInitialise, EveryKindStartsAsAStandingFigureAtTheOrigin) {
    struct Row {
        int kind;
        // The full flag word is compared, so a stray extra bit fails too. Static and external
        // objects differ from the other two by 0x0040 alone: 0x0004 | 0x0040 = 0x0044.
        uint16_t flags;
    };
    // Static and externally controlled objects follow their orientation from the start.
    const Row rows[] = {{TAVIK_DYNAMIC_BLOCK_DYNAMIC, 0x0004},
                        {TAVIK_DYNAMIC_BLOCK_STATIC, 0x0044},
                        {TAVIK_DYNAMIC_BLOCK_PUSHER, 0x0004},
                        {TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, 0x0044}};
    for (const Row& row : rows) {
        const std::unique_ptr<Obj> object = Make(row.kind);
        SCOPED_TRACE(KindName(row.kind));
        EXPECT_EQ(object->GetType(), row.kind);
        EXPECT_EQ(object->GetFlags(), row.flags);
        // This compares addresses: a fresh object points at the shared default box and has no copy
        // of its own.
        EXPECT_EQ(object->GetCollisionObject(), Tavik_Dynamic_Extents::GetDefaultBox());
        // Positive y points down, so a box from -1.8 to 0 stands on the origin: the object's
        // position is at its feet, not its centre.
        ExpectBox(object->GetBoundingBox(), Tavik_Bounding_Box(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f), "box");
        // min(0.6, 0.6, 1.8, 0.6) × 0.9
        EXPECT_FLOAT_EQ(object->GetStepLength(), 0.54f);
        EXPECT_EQ(object->GetIgnorePolyFlags(), 0x1004);
        EXPECT_EQ(object->GetPosition(), Tavik_Vector_3());
        EXPECT_EQ(object->GetOrientation(), Tavik_Matrix_3x3());
        EXPECT_EQ(object->GetRawHandle(), -1);
    }
}

// Every field is first given a value unlike its initial one, so a field that a second Initialise()
// forgets to reset shows up here.
TEST(DynamicObjectInitialise, KeepsOnlyTheOwnersFirstBitAndForgetsMovement) {
    Tavik_Dynamic_DynamicObject object;
    object.Initialise();
    object.SetFlags(0xFFFF);
    object.SetLinVelocity({1, 2, 3});
    object.SetLinImpulse({4, 5, 6});
    object.SetDisplacement({7, 8, 9});
    object.SetCollisionNormal({0, -1, 0});
    object.SetDistanceLeftToMove(2.0f);
    object.SetElasticity(0.5f);
    object.SetHandleToIgnore(12);
    object.SetPosition({3, 3, 3});
    object.Initialise();
    // Of the sixteen bits set above, 0x0001 survives and the starting bit 0x0004 is present:
    // 0x0001 | 0x0004 = 0x0005. State meant to outlive re-initialising has to sit in that first
    // bit.
    EXPECT_EQ(object.GetFlags(), 0x0005);
    EXPECT_EQ(object.GetLinVelocity(), Tavik_Vector_3());
    EXPECT_EQ(object.GetLinImpulse(), Tavik_Vector_3());
    EXPECT_EQ(object.GetDisplacement(), Tavik_Vector_3());
    EXPECT_EQ(object.GetCollisionNormal(), Tavik_Vector_3());
    EXPECT_EQ(object.GetDistanceLeftToMove(), 0.0f);
    EXPECT_EQ(object.GetElasticity(), 0.0f);
    // The neutral value is -1, since 0 would be a usable handle.
    EXPECT_EQ(object.GetHandleToIgnore(), -1);
    EXPECT_EQ(object.GetPosition(), Tavik_Vector_3());
}

// ---- What each kind stores ------------------------------------------------------------------------------

TEST(DynamicObjectKinds, OnlyDynamicObjectsKeepMovementAndPushersKeepAVelocity) {
    // Three different components, so swapped or repeated axes cannot pass as equal.
    const Tavik_Vector_3 value(1.0f, 2.0f, 3.0f);
    for (int kind = 0; kind < TAVIK_DYNAMIC_BLOCK_NUM_TYPES; ++kind) {
        const std::unique_ptr<Obj> object = Make(kind);
        SCOPED_TRACE(KindName(kind));
        // Every setter is called on every kind through the base class. Callers need not check the
        // kind first: a value that the kind does not hold is dropped, and its getter keeps
        // returning the neutral value, which is zero, or -1 for the handle.
        object->SetLinVelocity(value);
        object->SetLinImpulse(value);
        object->SetDisplacement(value);
        object->SetElasticity(0.75f);
        object->SetDistanceLeftToMove(4.0f);
        object->SetHandleToIgnore(9);
        const bool dynamic = kind == TAVIK_DYNAMIC_BLOCK_DYNAMIC;
        const bool hasVelocity = dynamic || kind == TAVIK_DYNAMIC_BLOCK_PUSHER;
        EXPECT_EQ(object->GetLinVelocity(), hasVelocity ? value : Tavik_Vector_3());
        EXPECT_EQ(object->GetLinImpulse(), dynamic ? value : Tavik_Vector_3());
        EXPECT_EQ(object->GetDisplacement(), dynamic ? value : Tavik_Vector_3());
        EXPECT_EQ(object->GetElasticity(), dynamic ? 0.75f : 0.0f);
        EXPECT_EQ(object->GetDistanceLeftToMove(), dynamic ? 4.0f : 0.0f);
        EXPECT_EQ(object->GetHandleToIgnore(), dynamic ? 9 : -1);

        // Must work for all kinds, including those with nothing to clear. For a pusher it is the
        // velocity that has to go. Elasticity and the ignored handle are not checked after the
        // reset.
        object->ResetMovement();
        EXPECT_EQ(object->GetLinVelocity(), Tavik_Vector_3());
        EXPECT_EQ(object->GetLinImpulse(), Tavik_Vector_3());
        EXPECT_EQ(object->GetDisplacement(), Tavik_Vector_3());
        EXPECT_EQ(object->GetDistanceLeftToMove(), 0.0f);
    }
}

TEST(DynamicObjectKinds, RotatedBoxAndPerPolygonCollisionBelongToStaticAndExternalObjectsOnly) {
    for (int kind = 0; kind < TAVIK_DYNAMIC_BLOCK_NUM_TYPES; ++kind) {
        const std::unique_ptr<Obj> object = Make(kind);
        SCOPED_TRACE(KindName(kind));
        const bool canHold = kind == TAVIK_DYNAMIC_BLOCK_STATIC || kind == TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL;
        // The two bits are requested both as raw flags and through their own setters. Neither
        // route may set them on a dynamic object or a pusher, so the kind's restriction has to
        // hold in AddFlags() as well.
        object->AddFlags(Obj::FLAG_USE_ROTATED_BB | Obj::FLAG_PER_POLY_COLLISION);
        object->SetUseRotatedBB(true);
        object->SetUsePerPolyCollision(true);
        EXPECT_EQ(object->HasFlags(Obj::FLAG_USE_ROTATED_BB), canHold);
        EXPECT_EQ(object->HasFlags(Obj::FLAG_PER_POLY_COLLISION), canHold);
        // Clearing is allowed for every kind and leaves both bits off, whether or not they could
        // be set.
        object->SetUseRotatedBB(false);
        object->SetUsePerPolyCollision(false);
        EXPECT_FALSE(object->HasFlags(Obj::FLAG_USE_ROTATED_BB));
        EXPECT_FALSE(object->HasFlags(Obj::FLAG_PER_POLY_COLLISION));
    }
}

TEST(DynamicObjectKinds, RawHandleCarriesTheKindInItsTopByte) {
    struct Row {
        int kind;
        int32_t handle;
        int32_t raw;
    };
    // The raw value is the kind shifted up 24 bits, combined with the pool handle: static is 1 and
    // 70 is 0x46, giving 0x01000046. Dynamic is kind 0, so its raw and pool handles are equal. The
    // pool handle must fit in the lower 24 bits. -1 stands for no handle and stays -1 without a
    // kind; its low 24 bits alone would read 0x00FFFFFF, so it has to be treated separately when
    // converting back.
    const Row rows[] = {{TAVIK_DYNAMIC_BLOCK_DYNAMIC, 5, 5},
                        {TAVIK_DYNAMIC_BLOCK_STATIC, 70, 0x01000046},
                        {TAVIK_DYNAMIC_BLOCK_PUSHER, 5, 0x02000005},
                        {TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, 0x00FFFFFE, 0x03FFFFFE},
                        {TAVIK_DYNAMIC_BLOCK_PUSHER, -1, -1},
                        {TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, -1, -1}};
    for (const Row& row : rows) {
        const std::unique_ptr<Obj> object = Make(row.kind);
        // The setter takes the plain pool handle and the object adds its own kind; GetRawHandle()
        // returns the combined value and GetPoolHandle() the one passed in.
        object->SetRawHandle(row.handle);
        EXPECT_EQ(object->GetRawHandle(), row.raw) << KindName(row.kind) << " handle " << row.handle;
        EXPECT_EQ(object->GetPoolHandle(), row.handle) << KindName(row.kind) << " handle " << row.handle;
    }
}

// ---- Boxes and step lengths -----------------------------------------------------------------------------

TEST(DynamicObjectBox, StepLengthIsMostOfTheThinnestSideWithinItsBounds) {
    struct Row {
        const char* name;
        Tavik_Collision_Box shape;
        float stepLength;
    };
    // The step is 0.9 times the smallest of 0.6 and the three sides, but at least 0.025. The cube
    // gives 0.6 × 0.9 = 0.54 and the 0.4 side gives 0.36. The plate would give 0.02 × 0.9 = 0.018,
    // so the floor applies, even though that step is longer than the plate is thick. The thin side
    // is y in two rows and z in another, so no axis may be left out.
    const Row rows[] = {
        {"unit cube", Tavik_Collision_Box(0, 1, 0, 1, 0, 1), 0.54f},             // capped by 0.6
        {"thin plate", Tavik_Collision_Box(0, 1, 0, 0.02f, 0, 1), 0.025f},       // floored, not 0.018
        {"0.2 thick", Tavik_Collision_Box(-1, 1, -0.1f, 0.1f, -1, 1), 0.18f},
        {"narrow in z", Tavik_Collision_Box(-2, 2, -2, 2, 0, 0.4f), 0.36f},
    };
    for (const Row& row : rows) {
        Tavik_Dynamic_DynamicObject object;
        object.Initialise();
        // The object holds this pointer rather than a copy, so the shape must outlive it; here the
        // rows are declared before the object.
        object.SetCollisionObject(&row.shape);
        EXPECT_NEAR(object.GetStepLength(), row.stepLength, 1e-6f) << row.name;
    }
}

TEST(DynamicObjectBox, NullShapeLeavesEverythingAsItWas) {
    Tavik_Dynamic_DynamicObject object;
    object.Initialise();
    // Deliberately unlike the default box: its step is 0.025 against 0.54, so falling back to the
    // default on null would be noticed.
    const Tavik_Collision_Box shape(-1, 1, -0.01f, 0.01f, -1, 1);
    object.SetCollisionObject(&shape);
    object.SetPosition({1, 2, 3});
    // Box and step are copied before the null call, so the comparison is against the old state.
    const Tavik_Bounding_Box box = object.GetBoundingBox();
    const float step = object.GetStepLength();
    object.SetCollisionObject(nullptr);
    EXPECT_EQ(object.GetCollisionObject(), &shape);
    EXPECT_EQ(object.GetBoundingBox(), box);
    EXPECT_EQ(object.GetStepLength(), step);
}

// SetPosition() adds the difference between the new and old position to the box. From the origin
// to (1, -2, 3), y goes from -1.8..0 to -3.8..-2.
TEST(DynamicObjectBox, SetPositionShiftsTheBoxWithoutRebuildingIt) {
    Tavik_Dynamic_DynamicObject object;
    object.Initialise();
    object.SetPosition({1, -2, 3});
    ExpectBox(object.GetBoundingBox(), Tavik_Bounding_Box(0.7f, 1.3f, -3.8f, -2.0f, 2.7f, 3.3f), "moved");
    // A box edited by the sweep moves with the position as it is.
    object.SetBoundingBox(Tavik_Bounding_Box(0, 1, 0, 1, 0, 1));
    // Only x changes, by 1, so 0..1 becomes 1..2. A rebuild from the default shape would give
    // 1.7..2.3 and lose the edit.
    object.SetPosition({2, -2, 3});
    ExpectBox(object.GetBoundingBox(), Tavik_Bounding_Box(1, 2, 0, 1, 0, 1), "edited then moved");
}

// Moving an object before it has a shape must not turn the empty box into a real one. The second
// check uses a box that surrounds the new position, so anything but an empty box there would
// overlap.
TEST(DynamicObjectBox, AnEmptyBoxStaysEmptyWhenMoved) {
    Tavik_Dynamic_DynamicObject object;  // never initialised: the box is the empty sentinel
    object.SetPosition({5, 5, 5});
    EXPECT_TRUE(object.GetBoundingBox().IsEmpty());
    EXPECT_FALSE(object.GetBoundingBox().Overlaps(Tavik_Bounding_Box(-100, 100, -100, 100, -100, 100)));
}

TEST(DynamicObjectBox, RotatedBoxFollowsTheOrientationOnlyWithItsFlag) {
    const Tavik_Collision_Box plank(-1, 1, -0.2f, 0, -0.5f, 0.5f);
    // A quarter turn about y: local +z points along world +x.
    const Tavik_Euler_3 quarterTurn(0.0f, 1.5707964f, 0.0f);

    Tavik_Dynamic_StaticObject rotated;
    rotated.Initialise();
    rotated.SetCollisionObject(&plank);
    rotated.SetPosition({10, 0, 0});
    // Setting the orientation rebuilds the box at once, with no call to RecalculateAABB(). The
    // turn swaps the plank's x and z extents around the position: x becomes 10 ± 0.5 and z 0 ± 1,
    // while y keeps its range.
    rotated.SetOrientationFromEuler(quarterTurn);
    const Tavik_Bounding_Box box = rotated.GetBoundingBox();
    EXPECT_NEAR(box.minX, 9.5f, 1e-5f);
    EXPECT_NEAR(box.maxX, 10.5f, 1e-5f);
    EXPECT_NEAR(box.minZ, -1.0f, 1e-5f);
    EXPECT_NEAR(box.maxZ, 1.0f, 1e-5f);
    EXPECT_NEAR(box.minY, -0.2f, 1e-5f);
    EXPECT_NEAR(box.maxY, 0.0f, 1e-5f);

    // The same object without the flag keeps its box whatever its orientation.
    rotated.SetUseRotatedBB(false);
    // The object is still turned a quarter here, yet the rebuilt box is the plank's own extents
    // moved by the position: -1 + 10 = 9 to 1 + 10 = 11. The later orientation must then leave it
    // alone.
    rotated.RecalculateAABB();
    const Tavik_Bounding_Box unrotated = rotated.GetBoundingBox();
    rotated.SetOrientationFromEuler(Tavik_Euler_3(0.3f, 0.2f, 0.1f));
    EXPECT_EQ(rotated.GetBoundingBox(), unrotated);
    ExpectBox(unrotated, Tavik_Bounding_Box(9, 11, -0.2f, 0, -0.5f, 0.5f), "unrotated");

    // A dynamic object does not have the rotated-box flag, so its box ignores the orientation.
    // This goes through the matrix setter, whereas the static object above used Euler angles.
    Tavik_Dynamic_DynamicObject mover;
    mover.Initialise();
    mover.SetCollisionObject(&plank);
    const Tavik_Bounding_Box before = mover.GetBoundingBox();
    Tavik_Matrix_3x3 turned;
    turned.FromEuler(quarterTurn);
    mover.SetOrientation(turned);
    EXPECT_EQ(mover.GetBoundingBox(), before);
}

TEST(DynamicObjectOrientation, EulerAnglesBuildTheRowsOfTheMatrix) {
    struct Row {
        const char* name;
        Tavik_Euler_3 angles;
        Tavik_Vector_3 local;
        Tavik_Vector_3 world;
    };
    // A float cannot hold a quarter turn exactly, so its cosine is a tiny non-zero number and the
    // results are compared with a tolerance.
    const float half = 1.5707964f;
    // The angles are about x, y and z in that order. Each turning row uses one angle only, which
    // ties a wrong sign or axis to a single angle; the last row shows that zero angles leave a
    // vector unchanged.
    const Row rows[] = {
        {"yaw quarter: forward to +x", {0, half, 0}, {0, 0, 1}, {1, 0, 0}},
        {"pitch quarter: forward to +y", {half, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"pitch quarter: down to forward", {half, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"roll quarter: right to down", {0, 0, half}, {1, 0, 0}, {0, 1, 0}},
        {"none", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Row& row : rows) {
        Tavik_Dynamic_ExternalControlObject object;
        object.Initialise();
        object.SetOrientationFromEuler(row.angles);
        const Tavik_Vector_3 world = object.GetOrientation().Transform(row.local);
        EXPECT_NEAR(world.x, row.world.x, 1e-6f) << row.name;
        EXPECT_NEAR(world.y, row.world.y, 1e-6f) << row.name;
        EXPECT_NEAR(world.z, row.world.z, 1e-6f) << row.name;
    }
    // Any three angles give a rotation: rows of unit length at right angles.
    Tavik_Dynamic_ExternalControlObject object;
    // All three angles are non-zero, so the combined product is tested. The orientation can be set
    // without Initialise() having run.
    object.SetOrientationFromEuler(Tavik_Euler_3(0.4f, -1.1f, 2.3f));
    const Tavik_Matrix_3x3& m = object.GetOrientation();
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(m.GetRow(row).LengthSquared(), 1.0f, 1e-5f);
        // The modulo pairs the rows 0-1, 1-2 and 2-0, so each pair is checked once.
        EXPECT_NEAR(m.GetRow(row).Dot(m.GetRow((row + 1) % 3)), 0.0f, 1e-5f);
    }
}

TEST(DynamicObjectFlags, FloorContactFlagsGoTogether) {
    Tavik_Dynamic_DynamicObject object;
    object.Initialise();
    // The call sets three bits together and later clears the same three; 0x0004 from Initialise()
    // must survive both.
    object.SetAllInContactWithFloorFlags(true);
    EXPECT_EQ(object.GetFlags(), 0x0004 | 0x1000 | 0x2000 | 0x4000);
    object.SetAllInContactWithFloorFlags(false);
    EXPECT_EQ(object.GetFlags(), 0x0004);
    object.AddFlags(Obj::FLAG_EXCLUDED_FROM_MAIN_UPDATE);
    EXPECT_TRUE(object.IsExcludedFromMainUpdate());
}

// ---- Extents source -------------------------------------------------------------------------------------

struct ExtentsCall {
    int32_t index = 0;
    uint32_t hash = 0;
    uint32_t guid = 0;
};
// The handler is a free function with no context argument, so it leaves what it received in this
// global for the test to read.
ExtentsCall g_lastCall;
// Lives for the whole program, so the pointer given out by the handler stays valid.
const Tavik_Collision_Box g_crouchBox(-0.3f, 0.3f, -1.0f, 0.0f, -0.3f, 0.3f);

// Answers for index 1 only. The null for all other indices is what drives the fallback to the
// default box.
const Tavik_Collision_Object* CrouchOrNothing(int32_t index, uint32_t hash, uint32_t guid) {
    g_lastCall = {index, hash, guid};
    return index == 1 ? &g_crouchBox : nullptr;
}

// The handler is static state shared by the whole program. Each test's handler is replaced by the
// saved one in TearDown(), which also runs after a failed check; otherwise CrouchOrNothing would
// stay installed for later tests.
class DynamicExtentsTest : public testing::Test {
protected:
    void SetUp() override { m_saved = Tavik_Dynamic_Extents::s_pfnProjectHandler; }
    void TearDown() override { Tavik_Dynamic_Extents::SetExtentsHandler(m_saved); }
    Tavik_ExtentsHandler m_saved = nullptr;
};

TEST_F(DynamicExtentsTest, WithoutAHandlerEveryRequestGetsTheDefaultBox) {
    Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
    EXPECT_EQ(Tavik_Dynamic_Extents::GetCollisionObject(0, 0, 999), &g_xDefaultBox);
    // A different index, hash and GUID must make no difference when no handler is set.
    EXPECT_EQ(Tavik_Dynamic_Extents::GetCollisionObject(5, 0x1234u, 200000), &g_xDefaultBox);
    ExpectBox(g_xDefaultBox.GetBoundingBox(), Tavik_Bounding_Box(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f), "default");
    // The camera box is a 0.3 cube centred on its position, unlike the default box, which stands
    // on it.
    ExpectBox(g_xCameraCollBox.GetBoundingBox(),
              Tavik_Bounding_Box(-0.15f, 0.15f, -0.15f, 0.15f, -0.15f, 0.15f), "camera");
}

TEST_F(DynamicExtentsTest, TheHandlerAnswersWithTheSameArgumentsAndANullAnswerFallsBackToTheDefault) {
    Tavik_Dynamic_Extents::SetExtentsHandler(CrouchOrNothing);
    // The handler's own pointer comes back unchanged, and the three checks below show that index,
    // hash and GUID arrive in their right places.
    EXPECT_EQ(Tavik_Dynamic_Extents::GetCollisionObject(1, 0xABCDu, 1234u), &g_crouchBox);
    EXPECT_EQ(g_lastCall.index, 1);
    EXPECT_EQ(g_lastCall.hash, 0xABCDu);
    EXPECT_EQ(g_lastCall.guid, 1234u);
    // An object must never be left without a shape.
    EXPECT_EQ(Tavik_Dynamic_Extents::GetCollisionObject(7, 0, 999), &g_xDefaultBox);
}

}  // namespace Tavik_Dynamic_Object_test_scope
}  // namespace
