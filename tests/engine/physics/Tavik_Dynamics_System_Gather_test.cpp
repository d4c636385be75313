// Collision candidates and polygon gathering: the box-against-triangle test, which level polygons are
// gathered (flags, materials, two-sided faces, the 2000-record cap), which objects are offered as
// candidates, the interference test and the find callbacks that replace the gathering.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/physics/SweepTestSupport.h"

namespace {
namespace Tavik_Dynamics_System_Gather_test_scope {

using sweep_test::MeshBuilder;
using sweep_test::SweepTest;
using Flags = Tavik_Dynamic_Object;
using System = Tavik_Dynamics_System;

// Bits 0x1000 and 0x0004. ExclusionTest asserts that a new mover starts with this mask, so a
// change of the engine's default shows up there first.
constexpr uint16_t kGameIgnoreMask = 0x1004;

// The normal comes from the winding, so the order of the corners decides which way the triangle
// faces. For (1,1,1), (2,1,1), (1,2,1) the edges are (1,0,0) and (0,1,0) and the normal is
// (0,0,1). The corners must not lie on one line: the cross product would have no length and so no
// direction.
Tavik_Collision_Poly Tri(const Tavik_Vector_3& v0, const Tavik_Vector_3& v1, const Tavik_Vector_3& v2) {
    Tavik_Collision_Poly poly;
    poly.m_axVertex[0] = v0;
    poly.m_axVertex[1] = v1;
    poly.m_axVertex[2] = v2;
    poly.m_xNormal = (v1 - v0).Cross(v2 - v0).Normalised();
    return poly;
}

// ---- Box against triangle ----------------------------------------------------------------------------------

struct BoxTriangleCase {
    const char* name;
    Tavik_Collision_Poly triangle;
    // 0 means the triangle is ruled out, 1 that a corner lies in the box or on its surface, and 2
    // that the quick test cannot tell.
    int32_t quickResult;  // DoesTriangleIntersectNRBB
    bool intersects;      // with the complex tests where the quick one cannot decide
};

class BoxTriangleTest : public testing::TestWithParam<BoxTriangleCase> {};

// The unit box [0,1] on every axis.
TEST_P(BoxTriangleTest, DecidesContact) {
    const BoxTriangleCase& test = GetParam();
    const Tavik_Bounding_Box box(0, 1, 0, 1, 0, 1);
    // The quick result is checked on its own as well, since a wrong 0 or 1 could otherwise hide
    // behind a correct final answer.
    EXPECT_EQ(System::DoesTriangleIntersectNRBB(&test.triangle, box), test.quickResult);
    EXPECT_EQ(System::DoesPolygonIntersectBox(&test.triangle, box), test.intersects);
}

// The rows with quick result 2 end both ways, so 2 must not be read as a hit. The two corner rows
// show it: the box corner (1,1,1) has the sum 3, so the plane with sum 2.9 cuts through the box
// and the one with 3.2 stays outside. The names become part of the test names, so they have to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxTriangleTest,
    testing::Values(
        BoxTriangleCase{"VertexInside", Tri({0.5f, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, {3, 3, 0.5f}), 1, true},
        BoxTriangleCase{"SecondVertexInside", Tri({-3, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-3, 3, 0.5f}), 1, true},
        BoxTriangleCase{"AllBeyondMinX", Tri({-1, 0, 0}, {-2, 5, 0}, {-1.5f, 0, 5}), 0, false},
        BoxTriangleCase{"AllBeyondMaxY", Tri({0, 1.5f, 0}, {1, 1.5f, 0}, {0, 1.5f, 1}), 0, false},
        BoxTriangleCase{"TouchesAtACorner", Tri({1, 1, 1}, {2, 1, 1}, {1, 2, 1}), 1, true},
        BoxTriangleCase{"VertexOnAFace", Tri({0.5f, 1, 0.5f}, {0.5f, 3, 0.5f}, {0.5f, 3, 3}), 1, true},
        // A large floor triangle lying in the box's bottom face, no corner of it inside.
        BoxTriangleCase{"LiesAlongAFace", Tri({-5, 1, -5}, {5, 1, -5}, {0, 1, 5}), 2, true},
        // One edge passes straight through the box; the corners are all outside.
        BoxTriangleCase{"EdgeThroughTheBox", Tri({-2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, {0.5f, 5, 5}), 2, true},
        // A big triangle slicing the box's middle: no corner inside, no edge through a face.
        BoxTriangleCase{"CutsThroughTheMiddle", Tri({-10, 0.5f, -10}, {10, 0.5f, -10}, {0, 0.5f, 20}), 2, true},
        // A slanted triangle across the corner (1, 1, 1): its plane x + y + z = 2.9 cuts the corner off...
        BoxTriangleCase{"CutsOffACorner", Tri({2.9f, 0, 0}, {0, 2.9f, 0}, {0, 0, 2.9f}), 2, true},
        // ...and x + y + z = 3.2 passes it by, though every axis's range straddles the box.
        BoxTriangleCase{"MissesACorner", Tri({3.2f, 0, 0}, {0, 3.2f, 0}, {0, 0, 3.2f}), 2, false},
        BoxTriangleCase{"BigTriangleBesideTheBox", Tri({-10, 2, -10}, {10, 2, -10}, {0, 2, 20}), 0, false}),
    [](const testing::TestParamInfo<BoxTriangleCase>& info) { return std::string(info.param.name); });

// ---- Level polygons ------------------------------------------------------------------------------------------

// Gathers the level polygons in the box with the given object as the current one.
int32_t GatherLevel(const Tavik_Bounding_Box& box, Tavik_Dynamic_DynamicObject* current) {
    // Set before gathering because the ignore mask is taken from this object. With null the fixed
    // mask 0x0004 applies instead.
    System::s_pxCurrentlyUpdatingObject = current;
    System::DynamicBoundingBox = box;
    // The array and its counters are static and outlive a call, so they are emptied first; the
    // returned count then belongs to this box alone.
    System::EmptyCollisionPolys();
    System::FindLandscapePolygonsInObjectsPath();
    // Cleared again so that no pointer to the test's mover stays behind in the static state.
    System::s_pxCurrentlyUpdatingObject = nullptr;
    return System::s_iNumberOfCollisionPolys;
}

// The bounds go in pairs, minimum then maximum, for x, y and z: a cube of side 2 centred on the
// origin.
const Tavik_Bounding_Box kAroundOrigin(-1, 1, -1, 1, -1, 1);

// The quad reaches from -2 to 2 and the box from -1 to 1, so no corner lies inside it. The
// triangles are gathered all the same, with their full corners and not clipped to the box.
TEST_F(SweepTest, ATwoSidedQuadGivesFourTriangles) {
    const Tavik_Vector_3 v0(-2, 0, -2), v1(2, 0, -2), v2(2, 0, 2), v3(-2, 0, 2);
    MeshBuilder level;
    level.Quad({v0, v1, v2, v3}, {0, -1, 0}, Tavik_Collision_Object::POLY_FLAG_TWO_SIDED);
    LoadLevel(level);

    ASSERT_EQ(GatherLevel(kAroundOrigin, nullptr), 4);
    const Tavik_Collision_Poly* polys = System::s_pxCollisionPolysArray;
    const Tavik_Vector_3 up(0, -1, 0);
    // The quad is split along the diagonal v0-v2. Each half is followed by its back side, which
    // keeps the corner order and has the normal negated, so the normal of a back record cannot be
    // worked out from its winding. The comparison goes by index, which makes this order part of
    // the test.
    const struct {
        Tavik_Vector_3 a, b, c, normal;
    } expected[4] = {{v0, v1, v2, up}, {v0, v1, v2, -up}, {v2, v3, v0, up}, {v2, v3, v0, -up}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(polys[i].m_axVertex[0], expected[i].a);
        EXPECT_EQ(polys[i].m_axVertex[1], expected[i].b);
        EXPECT_EQ(polys[i].m_axVertex[2], expected[i].c);
        EXPECT_EQ(polys[i].m_xNormal, expected[i].normal);
    }
    EXPECT_EQ(System::s_iFirstLandscapeCollisionPoly, 0);
    EXPECT_EQ(System::s_iNumberOfLandscapeCollisionPolys, 4);
    // The write pointer stands one past the last record, in step with the count.
    EXPECT_EQ(System::s_pxCollisionPolysPtr, polys + 4);
}

// The mesh is modelled around its own origin and the module stands at x = 10, so the gathered
// corners must be in world space: (0,0,1) becomes (10,0,1).
TEST_F(SweepTest, LevelPolygonsArePlacedAtTheirModule) {
    tools::LevelWorld world;
    tools::LevelModule module;
    module.name = "offset";
    module.position = {10.0f, 0.0f, 0.0f};
    module.mesh = MeshBuilder().Triangle({{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}}, {0, -1, 0}).mesh;
    world.modules = {module};
    // Every chunk has to load, or the zero expected below would also come from an empty level.
    for (bool ok : level_test::ReadChunks(level_test::WorldChunks(world))) {
        ASSERT_TRUE(ok);
    }
    // Nothing may be found at the origin, where the triangle would lie if the module's position
    // were left out.
    EXPECT_EQ(GatherLevel(kAroundOrigin, nullptr), 0);
    ASSERT_EQ(GatherLevel(Tavik_Bounding_Box(9, 11, -1, 1, -1, 1), nullptr), 1);
    EXPECT_EQ(System::s_pxCollisionPolysArray[0].m_axVertex[2], Tavik_Vector_3(10, 0, 1));
}

struct ExclusionCase {
    const char* name;
    uint16_t polygonFlags;
    uint32_t materialFlags;  // 0: no material
    bool withMover;          // else no current object (mask 0x0004)
    // Has no effect when withMover is false, since there is then no object to give it to.
    uint16_t moverMask;
    bool gathered;
};

class ExclusionTest : public SweepTest, public testing::WithParamInterface<ExclusionCase> {};

TEST_P(ExclusionTest, PolygonAndMaterialFlagsAgainstTheIgnoreMask) {
    const ExclusionCase& test = GetParam();
    // Index -1 stands for no material, so rows with material flags 0 test the polygon's own flags
    // alone.
    const int16_t material = test.materialFlags != 0 ? MaterialWithFlags(test.materialFlags) : -1;
    LoadLevel(MeshBuilder().Floor(0.0f, 2.0f, test.polygonFlags, material));
    Tavik_Dynamic_DynamicObject* mover = nullptr;
    if (test.withMover) {
        mover = NewMover({0.0f, 0.0f, 0.0f});
        ASSERT_NE(mover, nullptr);
        // Checked before the mask is overwritten, because the rows that use kGameIgnoreMask claim
        // to show the default behaviour.
        ASSERT_EQ(mover->GetIgnorePolyFlags(), kGameIgnoreMask) << "the game's default mask";
        mover->SetIgnorePolyFlags(test.moverMask);
    }
    // The floor is one quad, so it is gathered as two triangles or not at all.
    EXPECT_EQ(GatherLevel(kAroundOrigin, mover), test.gathered ? 2 : 0);
}

// A polygon is left out when its flags share a bit with the mask: 0x1000 & 0x1004 is not zero,
// while 0x1000 & 0x0004, the mask without a mover, is. Material bits are first turned into polygon
// bits: 0x00080000 counts as 0x0002, 0x00200000 as 0x0004 and 0x00400000 as 0x0008. That is not
// one common shift, and 0x00100000 between them counts as nothing, even under the mask 0xFFFF.
INSTANTIATE_TEST_SUITE_P(
    Masks, ExclusionTest,
    testing::Values(ExclusionCase{"PlainFloor", 0, 0, true, kGameIgnoreMask, true},
                    ExclusionCase{"Flag1000", 0x1000, 0, true, kGameIgnoreMask, false},
                    ExclusionCase{"Flag0004", 0x0004, 0, true, kGameIgnoreMask, false},
                    ExclusionCase{"Material00200000", 0, 0x00200000, true, kGameIgnoreMask, false},
                    ExclusionCase{"Material00200000MaskZero", 0, 0x00200000, true, 0, true},
                    ExclusionCase{"Material00400000Mask0008", 0, 0x00400000, true, 0x0008, false},
                    ExclusionCase{"Material00080000Mask0002", 0, 0x00080000, true, 0x0002, false},
                    ExclusionCase{"OtherMaterialBitsAreNotFlags", 0, 0x00100000, true, 0xFFFF, true},
                    ExclusionCase{"NoMoverKeepsFlag1000", 0x1000, 0, false, 0, true},
                    ExclusionCase{"NoMoverLeavesOutMaterial00200000", 0, 0x00200000, false, 0, false}),
    [](const testing::TestParamInfo<ExclusionCase>& info) { return std::string(info.param.name); });

// Follows the same mask through whole frames. Both movers start 0.5 above the floor (y points
// down) and 4 apart in x, so the mask is what makes their paths differ.
TEST_F(SweepTest, AnExcludedFloorIsFallenThroughUnlessTheMoverAsksForIt) {
    LoadLevel(MeshBuilder().Floor(0.0f, 5.0f, 0, MaterialWithFlags(0x00200000)));
    Tavik_Dynamic_DynamicObject* byDefault = NewMover({-2.0f, -0.5f, 0.0f});
    Tavik_Dynamic_DynamicObject* solid = NewMover({2.0f, -0.5f, 0.0f});
    ASSERT_NE(byDefault, nullptr);
    ASSERT_NE(solid, nullptr);
    // With mask 0 no flag can exclude a polygon, so this mover lands on the floor that the other
    // one drops through.
    solid->SetIgnorePolyFlags(0);

    RunFrames(20);
    // A y above 1 is well below the floor at 0, too far to be a mere contact error.
    EXPECT_GT(byDefault->GetPosition().y, 1.0f);
    EXPECT_NEAR(solid->GetPosition().y, 0.0f, sweep_test::kContact);
}

TEST_F(SweepTest, AModuleWithoutCollisionDataOffersNothing) {
    const std::vector<bool> results = level_test::ReadChunks(level_test::WorldChunks(level_test::ThreeModuleWorld()));
    for (bool ok : results) {
        ASSERT_TRUE(ok);
    }
    // Makes sure module 2 really is the case under test: its mesh pointer is null, and gathering
    // has to pass over it.
    ASSERT_EQ(Handler().GetCollisionMeshForModule(2), nullptr);
    EXPECT_EQ(GatherLevel(Tavik_Bounding_Box(35, 45, -5, 1, -5, 5), nullptr), 0);
    // A second box that does find polygons shows that the zero before it does not come from a
    // level that failed to load.
    EXPECT_GT(GatherLevel(Tavik_Bounding_Box(-1, 1, -1, 0.5f, -1, 1), nullptr), 0);
}

// ---- The 2000-record array and the 1000-record interference list ------------------------------------------

// A 40 x 40 floor of 0.1 tiles: 3200 triangles under a 4 x 4 box.
MeshBuilder TiledFloor() {
    MeshBuilder level;
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 40; ++column) {
            // Worked out from the index and not added up tile by tile, so rounding errors do not
            // build up: column 39 starts at 1.9 and ends at 2.0.
            const float x = -2.0f + 0.1f * column;
            const float z = -2.0f + 0.1f * row;
            level.Quad({{{x, 0, z}, {x + 0.1f, 0, z}, {x + 0.1f, 0, z + 0.1f}, {x, 0, z + 0.1f}}}, {0, -1, 0});
        }
    }
    return level;
}

TEST_F(SweepTest, GatheringStopsAtTwoThousandPolygons) {
    LoadLevel(TiledFloor());
    // Static because objects keep the address of their shape and not a copy, so it has to outlive
    // the objects that use it.
    static const Tavik_Collision_Box block(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f);
    // Overlaps the gathering box and would add 12 triangles if the array had any room left.
    Tavik_Dynamic_DynamicObject* other = NewMover({0.0f, 0.0f, 0.0f}, 0, &block);
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.5f, 0.0f, 0.5f}, 0, &block);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(mover, nullptr);

    System::DynamicBoundingBox = Tavik_Bounding_Box(-3, 3, -1, 1, -3, 3);
    System::s_pxCurrentlyUpdatingObject = mover;
    // Candidates come first: the polygon step takes the object faces from the lists this call
    // fills.
    System::FindCollisionCandidates(mover);
    System::FindCollisionPolygons(mover);
    System::s_pxCurrentlyUpdatingObject = nullptr;
    // The level alone fills the array; the other object is offered no room.
    EXPECT_EQ(System::s_iNumberOfCollisionPolys, System::COLLISION_POLYS_CAPACITY);
    // Equal to the total, so not one record comes from the other object. The level is written
    // first and takes all the room.
    EXPECT_EQ(System::s_iNumberOfLandscapeCollisionPolys, System::COLLISION_POLYS_CAPACITY);
    // The pointer may reach the end of the array but not pass it; a write here would already be
    // out of bounds.
    EXPECT_EQ(System::s_pxCollisionPolysPtr, System::s_pxCollisionPolysArray + System::COLLISION_POLYS_CAPACITY);

    // A box over the whole floor meets every gathered polygon; the list stops at 1000.
    mover->SetDisplacement(Tavik_Vector_3());
    // The box is replaced directly while the shape stays the small block, so the interference test
    // has to work from the object's current box.
    mover->SetBoundingBox(Tavik_Bounding_Box(-3, 3, -1, 1, -3, 3));
    // 2000 records touch the box and 1000 are reported. A result equal to the capacity therefore
    // means "at least this many".
    EXPECT_EQ(System::InterferenceAt(0.0f, mover), System::INTERFERENCE_POLYS_CAPACITY);
    EXPECT_TRUE(System::s_bLandscapeInterference);
}

// The mover's box spans x -0.5 to 0.5 and is to move 2 along x. The post covers 0.9 to 1.1 and the
// wall stands at 2, so each fraction tested meets a different set of obstacles.
TEST_F(SweepTest, InterferenceIsTestedAtAFractionOfTheDisplacement) {
    LoadLevel(MeshBuilder().WallFacingMinusX(2.0f, 3.0f, 5.0f));
    static const Tavik_Collision_Box block(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f);
    static const Tavik_Collision_Box post(-0.1f, 0.1f, -1.0f, 0.0f, -0.1f, 0.1f);
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, -1.0f, 0.0f}, 0, &block);
    ASSERT_NE(mover, nullptr);
    // An object in the way too: its polygons lie outside the landscape range.
    ASSERT_NE(NewMover({1.0f, -1.0f, 0.0f}, 0, &post), nullptr);
    mover->SetDisplacement({2.0f, 0.0f, 0.0f});

    System::MakeDynamicBoundingBoxForObject(mover);
    // The swept box joins the start box, x -0.5 to 0.5, with the end box, 1.5 to 2.5, and has no
    // margin. In y the shape's -1 to 0 is moved by the position -1.
    EXPECT_EQ(System::DynamicBoundingBox, Tavik_Bounding_Box(-0.5f, 2.5f, -2.0f, -1.0f, -0.5f, 0.5f));
    System::s_pxCurrentlyUpdatingObject = mover;
    System::FindCollisionCandidates(mover);
    System::FindCollisionPolygons(mover);
    System::s_pxCurrentlyUpdatingObject = nullptr;
    EXPECT_EQ(System::s_iNumberOfLandscapeCollisionPolys, 2);
    // Two triangles for the wall, then six faces of two triangles for the post. The level fills
    // records 0 and 1, the post 2 to 13.
    EXPECT_EQ(System::s_iNumberOfCollisionPolys, 2 + 12);

    // At fraction 0 the box ends at x = 0.5, short of the post at 0.9.
    EXPECT_EQ(System::InterferenceAt(0.0f, mover), 0);
    EXPECT_FALSE(System::s_bLandscapeInterference);
    // Box x 0.0..1.0: the post only.
    EXPECT_GT(System::InterferenceAt(0.25f, mover), 0);
    // The flag tells level contact from object contact by the record's place in the array, so
    // hitting the post leaves it false.
    EXPECT_FALSE(System::s_bLandscapeInterference);
    // Box x 1.5..2.5: the wall.
    EXPECT_GT(System::InterferenceAt(1.0f, mover), 0);
    // The flag has to follow the latest call: it was false after the one before.
    EXPECT_TRUE(System::s_bLandscapeInterference);
}

// ---- Candidate objects ---------------------------------------------------------------------------------------

struct CandidateCase {
    const char* name;
    TAVIK_DYNAMIC_BLOCK_TYPE kind;
    uint16_t obstacleFlags;
    uint16_t moverFlags;
    // An obstacle is offered with all 12 triangles of its box or with none.
    bool collides;
};

class CandidateTest : public SweepTest, public testing::WithParamInterface<CandidateCase> {};

TEST_P(CandidateTest, ObstaclesOfferTheirBoxFaces) {
    const CandidateCase& test = GetParam();
    static const Tavik_Collision_Box box(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f);
    // At x = 1 the obstacle covers 0.5 to 1.5 and so reaches into the gathering box, which ends at
    // 1. A count of zero then comes from the flags and not from the distance.
    ASSERT_NE(NewObstacle(test.kind, {1.0f, 0.0f, 0.0f}, box, test.obstacleFlags), nullptr);
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, 0.0f, 0.0f}, test.moverFlags);
    ASSERT_NE(mover, nullptr);

    System::DynamicBoundingBox = Tavik_Bounding_Box(-1, 1, -2, 1, -1, 1);
    System::FindCollisionCandidates(mover);
    System::FindCollisionPolygons(mover);
    EXPECT_EQ(System::s_iNumberOfCollisionPolys, test.collides ? 12 : 0);
    // No level is loaded, so the count above is made up of object faces alone.
    EXPECT_EQ(System::s_iNumberOfLandscapeCollisionPolys, 0);
}

constexpr uint16_t kSelective = Flags::FLAG_SELECTIVE_OBSTACLE;
constexpr uint16_t kIgnoresObjects = Flags::FLAG_IGNORE_OBJECTS;
constexpr uint16_t kInactive = Flags::FLAG_INACTIVE;

// The rows fix these rules. A selective obstacle is met by a mover that is selective too. Inactive
// static and dynamic objects drop out, yet an inactive pusher stays. A mover that ignores objects
// still meets statics and pushers, but not external or dynamic objects. On a static obstacle the
// same ignore flag takes the obstacle itself out.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CandidateTest,
    testing::Values(
        CandidateCase{"Static", TAVIK_DYNAMIC_BLOCK_STATIC, 0, 0, true},
        CandidateCase{"StaticSelective", TAVIK_DYNAMIC_BLOCK_STATIC, kSelective, 0, false},
        CandidateCase{"StaticSelectiveForASelectiveMover", TAVIK_DYNAMIC_BLOCK_STATIC, kSelective, kSelective, true},
        CandidateCase{"StaticInactive", TAVIK_DYNAMIC_BLOCK_STATIC, kInactive, 0, false},
        CandidateCase{"StaticIgnoringObjects", TAVIK_DYNAMIC_BLOCK_STATIC, kIgnoresObjects, 0, false},
        CandidateCase{"StaticForAMoverIgnoringObjects", TAVIK_DYNAMIC_BLOCK_STATIC, 0, kIgnoresObjects, true},
        CandidateCase{"External", TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, 0, 0, true},
        CandidateCase{"ExternalSelective", TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, kSelective, 0, false},
        CandidateCase{"ExternalForAMoverIgnoringObjects", TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL, 0, kIgnoresObjects,
                      false},
        CandidateCase{"Pusher", TAVIK_DYNAMIC_BLOCK_PUSHER, 0, 0, true},
        CandidateCase{"PusherInactiveForAMoverIgnoringObjects", TAVIK_DYNAMIC_BLOCK_PUSHER, kInactive,
                      kIgnoresObjects, true},
        CandidateCase{"Dynamic", TAVIK_DYNAMIC_BLOCK_DYNAMIC, 0, 0, true},
        CandidateCase{"DynamicInactive", TAVIK_DYNAMIC_BLOCK_DYNAMIC, kInactive, 0, false},
        CandidateCase{"DynamicForAMoverIgnoringObjects", TAVIK_DYNAMIC_BLOCK_DYNAMIC, 0, kIgnoresObjects, false}),
    [](const testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.name); });

TEST_F(SweepTest, HandlesToIgnoreWorkBothWays) {
    static const Tavik_Collision_Box box(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f);
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, 0.0f, 0.0f});
    Tavik_Dynamic_DynamicObject* other = NewMover({1.0f, 0.0f, 0.0f}, 0, &box);
    Tavik_Dynamic_Object* fixture = NewObstacle(TAVIK_DYNAMIC_BLOCK_STATIC, {-1.0f, 0.0f, 0.0f}, box);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(fixture, nullptr);
    // Runs the whole gathering again on every call, because the handles are weighed while
    // candidates and polygons are collected; an old count would not show a changed handle.
    auto Gathered = [mover] {
        System::DynamicBoundingBox = Tavik_Bounding_Box(-2, 2, -2, 1, -1, 1);
        System::FindCollisionCandidates(mover);
        System::FindCollisionPolygons(mover);
        return System::s_iNumberOfCollisionPolys;
    };
    // The other object covers x 0.5 to 1.5 and the static one -1.5 to -0.5. Both lie in the box,
    // so 12 triangles each.
    EXPECT_EQ(Gathered(), 24);
    // Here the obstacle names the mover, while the later steps go the other way round. One side
    // naming the other is enough.
    other->SetHandleToIgnore(mover->GetRawHandle());
    EXPECT_EQ(Gathered(), 12) << "the other object passes through the mover";
    // -1 means that nothing is ignored. It is put back so that the next count depends on the
    // mover's handle alone.
    other->SetHandleToIgnore(-1);
    mover->SetHandleToIgnore(fixture->GetRawHandle());
    EXPECT_EQ(Gathered(), 12) << "the mover passes through the static object";
    mover->SetHandleToIgnore(other->GetRawHandle());
    EXPECT_EQ(Gathered(), 12) << "the mover passes through the other dynamic object";
}

TEST_F(SweepTest, AMoverPassesThroughBothBodiesOfTheCharacterItIgnores) {
    // A character's client and server bodies in one place, each ignoring the other; a grenade thrown by
    // the character ignores one of them and must pass through both.
    static const Tavik_Collision_Box box(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f);
    Tavik_Dynamic_DynamicObject* grenade = NewMover({0.0f, 0.0f, 0.0f});
    Tavik_Dynamic_DynamicObject* clientBody = NewMover({1.0f, 0.0f, 0.0f}, 0, &box);
    Tavik_Dynamic_DynamicObject* serverBody = NewMover({1.0f, 0.0f, 0.0f}, 0, &box);
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(clientBody, nullptr);
    ASSERT_NE(serverBody, nullptr);
    auto Gathered = [grenade] {
        System::DynamicBoundingBox = Tavik_Bounding_Box(-2, 2, -2, 1, -1, 1);
        System::FindCollisionCandidates(grenade);
        System::FindCollisionPolygons(grenade);
        return System::s_iNumberOfCollisionPolys;
    };
    // The grenade can hold one handle, so the second body has to be recognised through the pairing
    // of the two bodies.
    grenade->SetHandleToIgnore(clientBody->GetRawHandle());
    EXPECT_EQ(Gathered(), 12) << "unpaired, the server body still stands in the way";
    clientBody->SetHandleToIgnore(serverBody->GetRawHandle());
    serverBody->SetHandleToIgnore(clientBody->GetRawHandle());
    // The grenade names the client body, and the server body is tied to that one by its own
    // handle, so both drop out.
    EXPECT_EQ(Gathered(), 0);
    grenade->SetHandleToIgnore(-1);
    // The pairing stays in force here. It must not hide the bodies from a mover that names neither
    // of them.
    EXPECT_EQ(Gathered(), 24) << "ignoring nothing, it meets both";
}

TEST_F(SweepTest, RotatedStaticsTurnTheirBoxFaces) {
    // Static objects start with the rotated-box bit: their faces follow the orientation.
    static const Tavik_Collision_Box box(-1.0f, 1.0f, -0.5f, 0.5f, -0.25f, 0.25f);
    Tavik_Dynamic_Object* turned = NewObstacle(TAVIK_DYNAMIC_BLOCK_STATIC, {0.0f, 0.0f, 0.0f}, box);
    ASSERT_NE(turned, nullptr);
    Tavik_Matrix_3x3 quarterTurn;  // x onto z
    quarterTurn.SetRow(0, {0, 0, -1});
    quarterTurn.SetRow(1, {0, 1, 0});
    quarterTurn.SetRow(2, {1, 0, 0});
    // The half-lengths 1 in x and 0.25 in z change places, which is what the maxima below measure.
    turned->SetOrientation(quarterTurn);
    // Stands at y = -3, above the gathering box, whose y range starts at -2.
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, -3.0f, 0.0f});
    ASSERT_NE(mover, nullptr);

    System::DynamicBoundingBox = Tavik_Bounding_Box(-2, 2, -2, 2, -2, 2);
    System::FindCollisionCandidates(mover);
    System::FindCollisionPolygons(mover);
    ASSERT_EQ(System::s_iNumberOfCollisionPolys, 12);
    // Starts far below any corner so that the first one replaces it. Starting at 0 would hide
    // corners that are all negative.
    float maxZ = -1e30f;
    float maxX = -1e30f;
    for (int i = 0; i < 12; ++i) {
        for (const Tavik_Vector_3& corner : System::s_pxCollisionPolysArray[i].m_axVertex) {
            maxZ = std::max(maxZ, corner.z);
            maxX = std::max(maxX, corner.x);
        }
    }
    // Read from the corners, not from the bounding box: an axis-aligned box could be right while
    // the faces were still unturned.
    EXPECT_NEAR(maxZ, 1.0f, 1e-5f);
    EXPECT_NEAR(maxX, 0.25f, 1e-5f);

    // Without this bit the orientation no longer counts. The box is recalculated before the next
    // gathering, so that box and faces both belong to the unturned shape.
    turned->ClearFlags(Flags::FLAG_USE_ROTATED_BB);
    turned->RecalculateAABB();
    System::FindCollisionCandidates(mover);
    System::FindCollisionPolygons(mover);
    ASSERT_EQ(System::s_iNumberOfCollisionPolys, 12);
    // Looks at one fixed corner, record 2 and vertex 2, so it depends on the order in which the
    // faces are written. Turned faces would reach no further than 0.25 in x.
    EXPECT_NEAR(System::s_pxCollisionPolysArray[2].m_axVertex[2].x, 1.0f, 1e-5f) << "unturned";
}

// The 40 boxes sit side by side from x = 0 to 3.9, all within the query box, so the capacity alone
// keeps the list at 32. The surplus is dropped without an error.
TEST_F(SweepTest, TheStaticListHoldsThirtyTwo) {
    static const Tavik_Collision_Box box(-0.05f, 0.05f, -0.05f, 0.05f, -0.05f, 0.05f);
    for (int i = 0; i < 40; ++i) {
        ASSERT_NE(NewObstacle(TAVIK_DYNAMIC_BLOCK_STATIC, {0.1f * static_cast<float>(i), 0.0f, 0.0f}, box), nullptr);
    }
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, -3.0f, 0.0f});
    ASSERT_NE(mover, nullptr);
    System::DynamicBoundingBox = Tavik_Bounding_Box(-1, 5, -1, 1, -1, 1);
    System::MakeStaticObjectList(mover);
    EXPECT_EQ(System::s_iNumberInStaticList, System::CANDIDATE_LIST_CAPACITY);
    // A null mover is allowed and leaves the list empty, with nothing kept from the call before.
    System::MakeStaticObjectList(nullptr);
    EXPECT_EQ(System::s_iNumberInStaticList, 0);
}

// ---- Find callbacks --------------------------------------------------------------------------------------------

const Tavik_Dynamic_DynamicObject* g_lastObjectCallbackMover = nullptr;
// The callbacks are plain functions and cannot capture anything, so what they record goes through
// globals. The values carry over between tests, and a test that reads them has to reset them
// first.
int g_objectCallbackCalls = 0;
// The number of polygons FloorAtFive claims to have written. It really writes one, so a larger
// value imitates a callback that reports too many.
uint32_t g_polyCallbackReports = 1;

void RecordObjectCallback(const Tavik_Dynamic_DynamicObject* mover, const Tavik_Bounding_Box& /*box*/) {
    g_lastObjectCallbackMover = mover;
    ++g_objectCallbackCalls;
}

// A floor at y = 5 under everything, whatever the box.
uint32_t FloorAtFive(const Tavik_Dynamic_DynamicObject* /*mover*/, const Tavik_Bounding_Box& /*box*/,
                     Tavik_Collision_Poly* array, uint32_t capacity) {
    // With no room even the first record would lie outside the array.
    if (capacity == 0) {
        return 0;
    }
    // The corner order gives the normal (0,-1,0), which faces up. The triangle is large enough for
    // a mover near the origin to stay over it.
    array[0] = Tri({-100, 5, -100}, {100, 5, -100}, {0, 5, 200});
    return g_polyCallbackReports;
}

TEST_F(SweepTest, FindCallbacksReplaceTheWholeGathering) {
    // The level's floor at y = 0 is not offered while the callbacks are set.
    LoadLevel(MeshBuilder().Floor(0.0f, 10.0f));
    static const Tavik_Collision_Box box(-0.5f, 0.5f, -1.0f, 0.0f, -0.5f, 0.5f);
    // Its top is at y = 2, between the start at -1 and the floor at 5, and would stop the mover if
    // objects were still gathered in the usual way.
    ASSERT_NE(NewObstacle(TAVIK_DYNAMIC_BLOCK_STATIC, {0.0f, 3.0f, 0.0f}, box), nullptr);
    Tavik_Dynamic_DynamicObject* mover = NewMover({0.0f, -1.0f, 0.0f});
    ASSERT_NE(mover, nullptr);
    g_objectCallbackCalls = 0;
    g_polyCallbackReports = 1;
    System::SetFindCollisionObjCallback(&RecordObjectCallback);
    System::SetFindCollisionPolyCallback(&FloorAtFive);

    RunFrames(40);
    // Coming to rest at 5 proves two things: the level floor at 0 and the obstacle were both left
    // out, and the callback's polygon is used like a gathered one.
    EXPECT_NEAR(mover->GetPosition().y, 5.0f, sweep_test::kContact);
    EXPECT_GT(g_objectCallbackCalls, 0);
    EXPECT_EQ(g_lastObjectCallbackMover, mover);

    // A callback that claims more than the room it was given cannot push the count past the array.
    g_polyCallbackReports = 5000;
    System::FindCollisionPolygons(mover);
    // The claim of 5000 is cut to 2000. One record was really written, so the count is what
    // matters here and not the contents.
    EXPECT_EQ(System::s_iNumberOfCollisionPolys, System::COLLISION_POLYS_CAPACITY);
}

}  // namespace Tavik_Dynamics_System_Gather_test_scope
}  // namespace
