// Decals: the polygon clipper, placing a decal on the level's triangles (facing, box, texture mapping,
// rotation), and the game's template table.
#include "engine/render/Tavik_Decal_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_Random.h"
#include "engine/platform/Tavik_GX_DecalBuffer.h"
#include "tests/engine/render/MarkSurfaceTestSupport.h"

namespace {
namespace Tavik_Decal_System_test_scope {

constexpr float kPi = 3.14159265f;

// Fills in the position alone; every other field keeps what the vertex's default constructor gives
// it, so the clip tests built on this compare positions, or whole vertices copied from one
// another.
Tavik_Decal_Vertex At(float x, float y, float z) {
    Tavik_Decal_Vertex vertex;
    vertex.m_xPosition = Tavik_Vector_3(x, y, z);
    return vertex;
}

// ---- Clipping -------------------------------------------------------------------------------------------

struct ClipRow {
    const char* name;
    // The side kept is where normal · p + d is zero or more: normal (1, 0, 0) with d = -0.5 keeps
    // x >= 0.5, and normal (-1, 0, 0) with d = 0.5 keeps x <= 0.5.
    Tavik_Vector_3 normal;
    float d;
    // The kept corners in the order the clipper emits them, so a row also pins the winding and the
    // starting corner; an empty list means that nothing is left.
    std::vector<Tavik_Vector_3> expected;
};

// The clipper walks the edges in input order and puts a new corner wherever an edge crosses the
// plane. With x <= 0.5 kept, (0,0,0) stays, the edge to (1,0,0) gives (0.5,0,0), the edge from
// there to (0,1,0) gives (0.5,0.5,0), and (0,1,0) stays: four corners out of three.
TEST(DecalClipTest, ClipsATriangleToAHalfSpace) {
    const Tavik_Decal_Vertex triangle[3] = {At(0, 0, 0), At(1, 0, 0), At(0, 1, 0)};
    const ClipRow rows[] = {
        {"wholly kept", {1, 0, 0}, 1.0f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"on the plane counts as kept", {1, 0, 0}, 0.0f, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"wholly removed", {1, 0, 0}, -2.0f, {}},
        {"one corner cut off", {-1, 0, 0}, 0.5f, {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0, 1, 0}}},
        {"two corners cut off", {1, 0, 0}, -0.5f, {{0.5f, 0, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}}},
    };
    for (const ClipRow& row : rows) {
        // One plane adds at most one corner to a triangle, so four slots would do and six leave
        // room to spare.
        Tavik_Decal_Vertex out[6];
        const unsigned count = Tavik_Decal_System::ClipPolyToPlane(triangle, 3, out, row.normal, row.d);
        // Has to stop the test on a mismatch, because the loop below uses the count to index the
        // expected list.
        ASSERT_EQ(count, row.expected.size()) << row.name;
        for (unsigned index = 0; index < count; ++index) {
            EXPECT_NEAR(out[index].m_xPosition.x, row.expected[index].x, 1e-6f) << row.name << " corner " << index;
            EXPECT_NEAR(out[index].m_xPosition.y, row.expected[index].y, 1e-6f) << row.name << " corner " << index;
            EXPECT_NEAR(out[index].m_xPosition.z, row.expected[index].z, 1e-6f) << row.name << " corner " << index;
        }
    }
}

TEST(DecalClipTest, NeverWritesPastTheOutputPolygon) {
    // A comb whose teeth cross the plane x = 0.5 six times: more corners than a triangle could give.
    const Tavik_Decal_Vertex comb[] = {At(0, 0, 0), At(1, 0, 0), At(1, 1, 0), At(0.2f, 1, 0), At(1, 2, 0),
                                       At(0.2f, 2, 0), At(1, 3, 0), At(0, 3, 0)};
    // The array is larger than the limit of 4 passed below, so an overrun lands in slots the test
    // owns and can look at, not in foreign memory.
    Tavik_Decal_Vertex out[6];
    // No corner cut from the comb can equal this, since its coordinates lie between 0 and 3.
    const Tavik_Decal_Vertex sentinel = At(99, 99, 99);
    out[4] = sentinel;
    out[5] = sentinel;
    // Without a limit the result would have ten corners: the four at x = 1 and six crossings. The
    // clipper has to stop at four and report the number it wrote, not the number it would have
    // needed.
    const unsigned count =
        Tavik_Decal_System::ClipPolyToPlane(comb, 8, out, 4, Tavik_Vector_3(1, 0, 0), -0.5f);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(out[4], sentinel);
    EXPECT_EQ(out[5], sentinel);
}

// ---- Placing decals ----------------------------------------------------------------------------------------

// One large triangle on the floor at y = 0 around the origin, facing up.
const mark_test::Triangle kFloor = {{-20, 0, -20}, {40, 0, -20}, {-20, 0, 40}};

// Test templates: plain (unit texture square, box of half size 0.5 per unit), and the same turning at
// random.
Tavik_Decal_Template g_xPlain = {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 7, 0};
// Same square and box as the plain template, so a difference in the result comes from the random
// turn. The two need to be separate objects, because a ring is looked up by the address of its
// template.
Tavik_Decal_Template g_xRandom = {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f,
                                  8,    Tavik_Decal_Template::kFlagRandomRotation};

// Type 0 is plain and type 1 random; any other type gives null, which the test of a type without a
// template relies on.
Tavik_Decal_Template* TestTemplate(unsigned type) {
    return type == 0 ? &g_xPlain : (type == 1 ? &g_xRandom : nullptr);
}
// Fills the set-up half of the hook pair; the test templates are complete from their initialisers.
void NoTemplatesToSetUp() {}

// Runs the decal system on triangles that each test loads itself, with the two test templates in
// place of the game's table. Tests then read the resulting ring buffers directly, so nothing has
// to be drawn.
class DecalPlacementTest : public mark_test::MarkSurfaceTest {
protected:
    void SetUp() override {
        MarkSurfaceTest::SetUp();
        Tavik_Decal_System::Platform_Initialise();
        Tavik_Decal_System::SetProjectHooks(NoTemplatesToSetUp, TestTemplate);
        // Starts the shared generator afresh, so the random turns do not depend on which tests ran
        // earlier.
        Tavik_Random::Initialise();
    }
    void TearDown() override {
        // Null hooks bring back the game's own template table, the same call GameDecalTemplateTest
        // uses to reach it.
        Tavik_Decal_System::SetProjectHooks(nullptr, nullptr);
        // Drops the rings, which are global and would otherwise carry this test's decals into the
        // next one.
        Tavik_Decal_System::Reset();
        MarkSurfaceTest::TearDown();
    }

    // Null means that no decal has been placed with this template since the last reset; several
    // tests use that as their sign that nothing was marked.
    static const Tavik_GX_DecalBuffer* Ring(const Tavik_Decal_Template* decalTemplate) {
        return Tavik_GX_DecalBuffer::Find(decalTemplate);
    }

    // The ring vertex nearest a point.
    static const Tavik_Decal_Vertex& Nearest(const Tavik_GX_DecalBuffer& ring, const Tavik_Vector_3& point) {
        // The ring must hold at least one vertex: with a high-water mark of 0 the loop does not
        // run and slot 0 is returned though nothing was written there.
        uint32_t best = 0;
        // The strict comparison keeps the earlier of two equally near vertices, which settles the
        // tie between a strip's repeated end corners.
        for (uint32_t index = 1; index < ring.m_uHighWaterMark; ++index) {
            if (ring.m_axVertices[index].m_xPosition.SqdDistanceTo(point) <
                ring.m_axVertices[best].m_xPosition.SqdDistanceTo(point)) {
                best = index;
            }
        }
        return ring.m_axVertices[best];
    }
};

TEST_F(DecalPlacementTest, AFlatDecalIsTheBoxSquareAsOneJoinedStrip) {
    LoadTriangles({kFloor});
    // The direction points into the surface, so (0, -1, 0) is a shot straight down at the floor.
    // At size 1 the half size of 0.5 gives a square from x = 0.5 to 1.5 and z = 1.5 to 2.5.
    Tavik_Decal_System::AddDecal(Tavik_Vector_3(1, 0, 2), Tavik_Vector_3(0, -1, 0), 0, 1.0f, 0.0f);
    const Tavik_GX_DecalBuffer* ring = Ring(&g_xPlain);
    ASSERT_NE(ring, nullptr);
    // Four corners in strip order, with the first and last repeated.
    ASSERT_EQ(ring->m_uWriteIndex, 6u);
    const Tavik_Decal_Vertex* v = ring->m_axVertices;
    // The repeated ends form triangles without area, which let the next decal follow in the same
    // strip without a visible bridge between the two.
    EXPECT_EQ(v[0], v[1]);
    EXPECT_EQ(v[4], v[5]);
    // Slots 0 and 5 are the repeats already compared above, so the loop looks at the four real
    // corners.
    for (uint32_t index = 1; index < 5; ++index) {
        const Tavik_Vector_3& p = v[index].m_xPosition;
        EXPECT_NEAR(std::fabs(p.x - 1.0f), 0.5f, 1e-5f) << index;
        EXPECT_NEAR(std::fabs(p.z - 2.0f), 0.5f, 1e-5f) << index;
        EXPECT_FLOAT_EQ(p.y, 0.0f) << index;
    }
    // Strip order 0, 1, 3, 2 of a square: the two middle corners are opposite each other, so the two
    // triangles cover the square without crossing.
    EXPECT_NEAR(v[2].m_xPosition.SqdDistanceTo(v[3].m_xPosition), 2.0f, 1e-4f);
}

TEST_F(DecalPlacementTest, OnlyTrianglesFacingTheDecalByMoreThanTheThresholdAreMarked) {
    struct Row {
        const char* name;
        float facing;  // dot of the decal's normal with the floor's
        bool marked;
    };
    const Row rows[] = {
        {"facing it", 1.0f, true},
        {"just past the threshold", 0.021f, true},
        {"exactly at the threshold", 0.02f, false},
        {"edge on", 0.0f, false},
        {"facing away", -1.0f, false},
    };
    LoadTriangles({kFloor});
    for (const Row& row : rows) {
        // A ring left from the row before would make a refused decal look marked.
        Tavik_Decal_System::Reset();
        // Completes the direction to unit length: a facing of 0.021 needs about 0.99978 sideways.
        // The facing is then the exact cosine compared with the threshold.
        const float across = std::sqrt(1.0f - row.facing * row.facing);
        // The decal's normal is the reverse of this direction, so negating the facing here makes
        // its dot product with the floor's upward normal equal row.facing.
        Tavik_Decal_System::AddDecal(Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(across, -row.facing, 0), 0, 2.0f, 0.0f);
        EXPECT_EQ(Ring(&g_xPlain) != nullptr, row.marked) << row.name;
    }
}

TEST_F(DecalPlacementTest, ABoxThatTouchesNoSurfaceAddsNothing) {
    LoadTriangles({kFloor});
    // The box reaches from y = -5.5 to -4.5, well under the floor at y = 0. The floor faces the
    // decal, so it is the box clipping that leaves nothing.
    Tavik_Decal_System::AddDecal(Tavik_Vector_3(0, -5, 0), Tavik_Vector_3(0, -1, 0), 0, 1.0f, 0.0f);
    // The list itself is empty: a decal without geometry does not even create a ring for its
    // template.
    EXPECT_EQ(g_pxFirstDecalBuffer, nullptr);
}

TEST_F(DecalPlacementTest, APlainTemplateTurnsByExactlyTheGivenAngle) {
    struct Row {
        const char* name;
        float angle;
        float s;
        float t;
    };
    // The texture coordinates at the box corner (+x, +z): unturned, the decal's right is +x and its up
    // +z; a quarter turn about the upward normal takes right to +z and up to -x.
    const Row rows[] = {
        {"no turn", 0.0f, 1.0f, 1.0f},
        {"a quarter turn", kPi / 2.0f, 1.0f, 0.0f},
        {"a half turn", kPi, 0.0f, 0.0f},
    };
    LoadTriangles({kFloor});
    for (const Row& row : rows) {
        Tavik_Decal_System::Reset();
        // A copy of the whole generator, so a draw made inside AddDecal shows up as a changed
        // state.
        const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
        Tavik_Decal_System::AddDecal(Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(0, -1, 0), 0, 1.0f, row.angle);
        EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, before.m_uA) << row.name << ": no random draw";
        const Tavik_GX_DecalBuffer* ring = Ring(&g_xPlain);
        ASSERT_NE(ring, nullptr) << row.name;
        // Looks the corner up by position because its slot in the strip is not what this test is
        // about. For the quarter turn, +z is now right and gives s = 1, while +x is now opposite
        // to up and gives t = 0.
        const Tavik_Decal_Vertex& corner = Nearest(*ring, Tavik_Vector_3(0.5f, 0, 0.5f));
        EXPECT_NEAR(corner.m_fS, row.s, 1e-5f) << row.name;
        EXPECT_NEAR(corner.m_fT, row.t, 1e-5f) << row.name;
    }
}

TEST_F(DecalPlacementTest, ARandomTemplateIgnoresTheAngleAndDrawsFromTheSharedGenerator) {
    LoadTriangles({kFloor});
    // Where the picture's (1, 1) corner lands on the floor. (The generator's first draws from its
    // starting state all lie just below 1, so it starts from a state of its own here.)
    Tavik_Random::s_xSharedGenerator.Seed(0x12345678u, 0x9ABCDEFu);
    std::vector<Tavik_Vector_3> corners;
    // Two decals with the same arguments: what differs between them can only come from the
    // generator, which is not reseeded in between.
    for (int draw = 0; draw < 2; ++draw) {
        Tavik_Decal_System::Reset();
        const Tavik_RandomGenerator before = Tavik_Random::s_xSharedGenerator;
        Tavik_Decal_System::AddDecal(Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(0, -1, 0), 1, 1.0f, 0.0f);
        // Steps a copy once and compares states, so both a missing draw and a second one are
        // caught.
        Tavik_RandomGenerator expected = before;
        expected.Step();
        EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA, expected.m_uA) << "one draw per decal";
        const Tavik_GX_DecalBuffer* ring = Ring(&g_xRandom);
        ASSERT_NE(ring, nullptr);
        for (uint32_t index = 0; index < ring->m_uHighWaterMark; ++index) {
            const Tavik_Decal_Vertex& vertex = ring->m_axVertices[index];
            // The turn moves the picture inside the fixed box, so the corner is found by its
            // texture coordinates and not by its position or slot.
            if (std::fabs(vertex.m_fS - 1.0f) < 1e-4f && std::fabs(vertex.m_fT - 1.0f) < 1e-4f) {
                corners.push_back(vertex.m_xPosition);
                // A strip repeats its end corners; without the break one decal could add the same
                // corner twice and upset the count checked below.
                break;
            }
        }
        ASSERT_EQ(corners.size(), static_cast<size_t>(draw + 1));
        // Whatever the turn, the corner stays on the circle through the box's corners.
        EXPECT_NEAR(corners.back().Length(), std::sqrt(0.5f), 1e-4f);
    }
    // The same angle (0) twice, turned differently each time.
    EXPECT_GT(corners[0].DistanceTo(corners[1]), 1e-3f);
}

TEST_F(DecalPlacementTest, ATypeWithoutATemplateAddsNothing) {
    LoadTriangles({kFloor});
    Tavik_Decal_System::AddDecal(Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(0, -1, 0), 2, 1.0f, 0.0f);
    EXPECT_EQ(g_pxFirstDecalBuffer, nullptr);
}

// The third decal goes into the ring the first one made, without moving that ring to the front, so
// the list stays random then plain. Two squares of 6 vertices each explain the write index of 12.
TEST_F(DecalPlacementTest, EachTemplateHasItsOwnRingNewestFirst) {
    LoadTriangles({kFloor});
    Tavik_Decal_System::AddDecal(Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(0, -1, 0), 0, 1.0f, 0.0f);
    Tavik_Decal_System::AddDecal(Tavik_Vector_3(3, 0, 0), Tavik_Vector_3(0, -1, 0), 1, 1.0f, 0.0f);
    Tavik_Decal_System::AddDecal(Tavik_Vector_3(6, 0, 0), Tavik_Vector_3(0, -1, 0), 0, 1.0f, 0.0f);
    ASSERT_NE(g_pxFirstDecalBuffer, nullptr);
    EXPECT_EQ(g_pxFirstDecalBuffer->m_pxTemplate, &g_xRandom);
    ASSERT_NE(g_pxFirstDecalBuffer->m_pxNext, nullptr);
    EXPECT_EQ(g_pxFirstDecalBuffer->m_pxNext->m_pxTemplate, &g_xPlain);
    EXPECT_EQ(g_pxFirstDecalBuffer->m_pxNext->m_uWriteIndex, 12u);
    Tavik_Decal_System::Reset();
    EXPECT_EQ(g_pxFirstDecalBuffer, nullptr);
}

// ---- The game's templates -----------------------------------------------------------------------------------

class GameDecalTemplateTest : public DecalPlacementTest {
protected:
    // The base SetUp installs the test hooks, so the null hooks have to come after it to put the
    // game's table back.
    void SetUp() override {
        DecalPlacementTest::SetUp();
        Tavik_Decal_System::SetProjectHooks(nullptr, nullptr);
    }
};

TEST_F(GameDecalTemplateTest, TypesOutsideTheTableHaveNoTemplate) {
    for (unsigned type = 0; type < 4; ++type) {
        EXPECT_NE(Tavik_Decal_System::Project_GetDecalTemplate(type), nullptr) << type;
    }
    // 4 is the first type past the table. 0xFFFFFFFF is -1 when read as signed, so a signed check
    // of type < 4 would let it through and index in front of the table.
    for (unsigned type : {4u, 5u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Tavik_Decal_System::Project_GetDecalTemplate(type), nullptr) << type;
    }
    // The same type through AddDecal: the null template has to be noticed before it is used.
    LoadTriangles({kFloor});
    Tavik_Decal_System::AddDecal(Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(0, -1, 0), 4, 1.0f, 0.0f);
    EXPECT_EQ(g_pxFirstDecalBuffer, nullptr);
}

TEST_F(GameDecalTemplateTest, OnlyTheFirstThreeTypesTurnAtRandom) {
    LoadTriangles({kFloor});
    for (unsigned type = 0; type < 4; ++type) {
        const uint32_t before = Tavik_Random::s_xSharedGenerator.m_uA;
        // The angle of 0.3 is what type 3 turns by; for the first three types it has no say, as a
        // draw replaces it.
        Tavik_Decal_System::AddDecal(Tavik_Vector_3(0, 0, 0), Tavik_Vector_3(0, -1, 0), type, 1.0f, 0.3f);
        EXPECT_EQ(Tavik_Random::s_xSharedGenerator.m_uA != before, type < 3) << "type " << type;
        // Proves that a decal was really placed, so type 3 cannot pass the check above merely
        // because AddDecal gave up before drawing a number.
        EXPECT_NE(Tavik_GX_DecalBuffer::Find(Tavik_Decal_System::Project_GetDecalTemplate(type)), nullptr)
            << "type " << type;
    }
}

}  // namespace Tavik_Decal_System_test_scope
}  // namespace
