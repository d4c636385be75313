// The painted shadows: the queue, the projection onto the ground (round and limb shadow axes, the
// ground height), the level triangles under them (facing, the slab around the ground), the strength at
// each corner, the polygon store, and the limb shadows drawn per camera.
#include "engine/platform/Tavik_GX_ShadowRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/Tavik_Camera.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/MarkSurfaceTestSupport.h"

namespace {
namespace Tavik_GX_ShadowRenderer_test_scope {

using Renderer = Tavik_GX_ShadowRenderer;
using mark_test::Triangle;

// Every stored corner, in store order.
std::vector<Tavik_GX_Shadow_Vertex> StoredCorners() {
    std::vector<Tavik_GX_Shadow_Vertex> corners;
    for (uint32_t polygon = 0; polygon < Renderer::GetNumStoredPolygons(); ++polygon) {
        for (uint32_t corner = 0; corner < Renderer::g_auNumVertices[polygon]; ++corner) {
            corners.push_back(Renderer::g_aaxVertexBuffer[polygon][corner]);
        }
    }
    return corners;
}

void Blob(const Tavik_Vector_3& at, float width, float strength, const Tavik_Vector_3* reference) {
    Renderer::BeginRender();
    Renderer::AddShadow(at, at, width, strength);
    Renderer::EndRender(1, true, reference);
}

class ShadowQueueTest : public testing::Test {};

TEST_F(ShadowQueueTest, TheThirtyThirdShadowOfABatchIsIgnored) {
    Renderer::BeginRender();
    for (int shadow = 0; shadow < 33; ++shadow) {
        const float offset = static_cast<float>(shadow);
        Renderer::AddShadow(Tavik_Vector_3(offset, 0, 0), Tavik_Vector_3(offset, 0, 1), 0.1f + offset, 0.5f);
    }
    EXPECT_EQ(Renderer::s_uNumShadows, 32u);
    EXPECT_FLOAT_EQ(Renderer::s_axShadowBones[31].m_fWidth, 31.1f);
    EXPECT_EQ(Renderer::s_axShadowBones[31].m_xStart, Tavik_Vector_3(31, 0, 0));
    Renderer::BeginRender();
    EXPECT_EQ(Renderer::s_uNumShadows, 0u);
}

class ShadowProjectionTest : public mark_test::MarkSurfaceTest {};

TEST_F(ShadowProjectionTest, TextureAxesFollowTheSegmentOrLieAlongXAndZWhenItIsShort) {
    struct Row {
        const char* name;
        Tavik_Vector_3 start;
        Tavik_Vector_3 end;
        float width;
        // s and t expected at a ground point (x, z) from the segment's middle.
        float (*s)(float x, float z);
        float (*t)(float x, float z);
    };
    const Row rows[] = {
        // Shorter than wide: round, u = -x and v = +z, both scaled by the width.
        {"round", {0, 0, 0}, {0.2f, 0, 0}, 0.6f, [](float x, float) { return 0.5f - 0.5f * x / 0.6f; },
         [](float, float z) { return 0.5f + 0.5f * z / 0.6f; }},
        // Along +x, two long and 0.3 wide: u = +x scaled by the length, v = x cross up = -z.
        {"limb along x", {-1, 0, 0}, {1, 0, 0}, 0.3f, [](float x, float) { return 0.5f + 0.5f * x / 2.0f; },
         [](float, float z) { return 0.5f - 0.5f * z / 0.3f; }},
        // Along +z: u = +z, v = z cross up = +x.
        {"limb along z", {0, 0, -1}, {0, 0, 1}, 0.3f, [](float, float z) { return 0.5f + 0.5f * z / 2.0f; },
         [](float x, float) { return 0.5f + 0.5f * x / 0.3f; }},
    };
    LoadTriangles(mark_test::FloorGrid(4.0f, 4, 0.0f));
    const Tavik_Vector_3 ground(0, 0, 0);
    for (const Row& row : rows) {
        Renderer::BeginRender();
        Renderer::AddShadow(row.start, row.end, row.width, 0.5f);
        Renderer::EndRender(1, true, &ground);
        const std::vector<Tavik_GX_Shadow_Vertex> corners = StoredCorners();
        ASSERT_FALSE(corners.empty()) << row.name;
        const Tavik_Vector_3 middle = (row.start + row.end) * 0.5f;
        for (const Tavik_GX_Shadow_Vertex& corner : corners) {
            const float x = corner.m_fX - middle.x;
            const float z = corner.m_fZ - middle.z;
            EXPECT_NEAR(corner.m_fS, row.s(x, z), 1e-5f) << row.name << " at " << corner.m_fX << ", " << corner.m_fZ;
            EXPECT_NEAR(corner.m_fT, row.t(x, z), 1e-5f) << row.name << " at " << corner.m_fX << ", " << corner.m_fZ;
        }
    }
}

TEST_F(ShadowProjectionTest, AShadowReachesOnlyTheTrianglesUnderItsBox) {
    // Sixteen cells of 2 x 2: a round shadow 0.6 wide in the middle of one cell touches its two
    // triangles only.
    LoadTriangles(mark_test::FloorGrid(4.0f, 4, 0.0f));
    const Tavik_Vector_3 ground(-3, 0, -3);
    Blob(ground, 0.6f, 0.5f, &ground);
    EXPECT_EQ(Renderer::GetNumStoredPolygons(), 2u);
}

TEST_F(ShadowProjectionTest, AReferenceAboveAQueuedPointCastsNothing) {
    LoadTriangles(mark_test::FloorGrid(4.0f, 2, 0.0f));
    const Tavik_Vector_3 above(0, -1, 0);
    const Tavik_Vector_3 below(0, 0.5f, 0);
    Blob(Tavik_Vector_3(0, 0, 0), 0.6f, 0.5f, &above);
    EXPECT_EQ(Renderer::GetNumStoredPolygons(), 0u);
    Blob(Tavik_Vector_3(0, 0, 0), 0.6f, 0.5f, &below);
    EXPECT_GT(Renderer::GetNumStoredPolygons(), 0u);
}

TEST_F(ShadowProjectionTest, WithoutAReferenceTheGroundIsJustBelowTheLowestPoint) {
    // The lowest point (largest y) is -1: the ground is at -0.9 and the slab reaches down to 0.1.
    struct Row {
        const char* name;
        float floorHeight;
        bool shadowed;
    };
    const Row rows[] = {{"floor inside the slab", 0.0f, true}, {"floor just past it", 0.2f, false}};
    for (const Row& row : rows) {
        LoadTriangles(mark_test::FloorGrid(4.0f, 1, row.floorHeight));
        Renderer::BeginRender();
        Renderer::AddShadow(Tavik_Vector_3(0, -2, 0), Tavik_Vector_3(1, -1, 0), 0.3f, 0.5f);
        Renderer::EndRender(1, true, nullptr);
        EXPECT_EQ(Renderer::GetNumStoredPolygons() > 0, row.shadowed) << row.name;
        EXPECT_FLOAT_EQ(Renderer::s_axShadowBones[0].m_xStart.y, -0.9f) << row.name;
        EXPECT_FLOAT_EQ(Renderer::s_axShadowBones[0].m_xEnd.y, -0.9f) << row.name;
    }
}

TEST_F(ShadowProjectionTest, TrianglesAreClippedToTheSlabAroundTheGround) {
    struct Row {
        const char* name;
        std::vector<Triangle> triangles;
        uint32_t polygons;
        float top;     // smallest y of the stored corners
        float bottom;  // largest y
    };
    const Row rows[] = {
        {"on the ground", {mark_test::FloorTriangle(-1, -1, 2, 0)}, 1, 0, 0},
        {"1.5 below", {mark_test::FloorTriangle(-1, -1, 2, 1.5f)}, 0, 0, 0},
        {"1.5 above", {mark_test::FloorTriangle(-1, -1, 2, -1.5f)}, 0, 0, 0},
        {"exactly 1 below", {mark_test::FloorTriangle(-1, -1, 2, 1.0f)}, 1, 1, 1},
        // A wall facing +x from y -3 to 3: cut to the slab's two faces.
        {"a wall through the slab", {{{0, -3, -1}, {0, 3, -1}, {0, 3, 1}}}, 1, -1, 1},
        // Facing straight down: a ceiling takes no shadow.
        {"facing down", {{{-1, 0, -1}, {1, 0, 1}, {1, 0, -1}}}, 0, 0, 0},
    };
    const Tavik_Vector_3 ground(0, 0, 0);
    for (const Row& row : rows) {
        LoadTriangles(row.triangles);
        Blob(ground, 0.6f, 0.5f, &ground);
        ASSERT_EQ(Renderer::GetNumStoredPolygons(), row.polygons) << row.name;
        if (row.polygons == 0) {
            continue;
        }
        float top = 1e9f;
        float bottom = -1e9f;
        for (const Tavik_GX_Shadow_Vertex& corner : StoredCorners()) {
            top = std::fmin(top, corner.m_fY);
            bottom = std::fmax(bottom, corner.m_fY);
        }
        EXPECT_NEAR(top, row.top, 1e-5f) << row.name;
        EXPECT_NEAR(bottom, row.bottom, 1e-5f) << row.name;
    }
}

TEST_F(ShadowProjectionTest, StrengthFadesWithHeightAboveTheGround) {
    // One corner half a unit above the ground (y -0.5), the others on it.
    LoadTriangles({{{-1, 0, -1}, {1, 0, -1}, {0, -0.5f, 1}}});
    struct Row {
        const char* name;
        float strength;
        uint32_t onGround;
        uint32_t halfUp;
    };
    const Row rows[] = {
        {"full strength", 1.0f, 0xFFFFFFFFu, 0x80808080u},  // 127.5 rounds away from zero
        {"0.8", 0.8f, 0xCCCCCCCCu, 0x66666666u},
        {"past 1 is clamped", 1.5f, 0xFFFFFFFFu, 0xBFBFBFBFu},
        {"not a number casts nothing", std::numeric_limits<float>::quiet_NaN(), 0u, 0u},
        {"infinite is clamped", std::numeric_limits<float>::infinity(), 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    const Tavik_Vector_3 ground(0, 0, 0);
    for (const Row& row : rows) {
        Blob(ground, 3.0f, row.strength, &ground);
        ASSERT_EQ(Renderer::GetNumStoredPolygons(), 1u) << row.name;
        for (const Tavik_GX_Shadow_Vertex& corner : StoredCorners()) {
            EXPECT_EQ(corner.m_uColour, corner.m_fY < -0.25f ? row.halfUp : row.onGround)
                << row.name << " at y " << corner.m_fY;
        }
    }
}

TEST_F(ShadowProjectionTest, TheStoreKeepsAtMostItsPolygons) {
    // 32 wide shadows over 512 triangles would make 16,384 polygons.
    LoadTriangles(mark_test::FloorGrid(4.0f, 16, 0.0f));
    const Tavik_Vector_3 ground(0, 0, 0);
    Renderer::BeginRender();
    for (int shadow = 0; shadow < 32; ++shadow) {
        Renderer::AddShadow(ground, ground, 5.0f, 0.5f);
    }
    Renderer::EndRender(1, true, &ground);
    EXPECT_EQ(Renderer::GetNumStoredPolygons(), Renderer::kMaxStoredPolygons);
    for (uint32_t polygon = 0; polygon < Renderer::kMaxStoredPolygons; ++polygon) {
        EXPECT_EQ(Renderer::g_auNumVertices[polygon], 3u) << polygon;
    }
}

TEST(ShadowClipTest, TheRendererClipsAsTheDecalsDo) {
    Tavik_Decal_Vertex triangle[3];
    triangle[0].m_xPosition = Tavik_Vector_3(0, 0, 0);
    triangle[1].m_xPosition = Tavik_Vector_3(1, 0, 0);
    triangle[2].m_xPosition = Tavik_Vector_3(0, 1, 0);
    Tavik_Vector_3 normal(-1, 0, 0);
    Tavik_Decal_Vertex out[6];
    ASSERT_EQ(Renderer::ClipPolyToPlane(triangle, 3, out, normal, 0.5f), 4u);
    EXPECT_EQ(out[1].m_xPosition, Tavik_Vector_3(0.5f, 0, 0));
}

// ---- Drawing --------------------------------------------------------------------------------------------

class ShadowDrawTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        mark_test::MarkWorld::Start();
    }
    void TearDown() override {
        mark_test::MarkWorld::Stop();
        BackEndTest::TearDown();
    }
};

TEST_F(ShadowDrawTest, LimbShadowsAreFansForEachCameraInTheMaskWithThePulledProjection) {
    namespace gfx = console::gfx;
    mark_test::MarkWorld::LoadTriangles({mark_test::FloorTriangle(-2, -2, 4, 0)});
    Tavik_Camera::SetNumberOfCameras(3);
    Renderer::BeginRender();
    Renderer::AddShadow(Tavik_Vector_3(0, -0.5f, 0), Tavik_Vector_3(1, -0.5f, 0), 0.3f, 0.6f);
    gfx::ClearLog();
    // Cameras 0 and 2 are asked for, camera 1 is not.
    Renderer::EndRender(0x5, false, nullptr);

    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 2u);
    for (const gfx::Command& draw : draws) {
        EXPECT_EQ(static_cast<gfx::Primitive>(draw.i[0]), gfx::Primitive::TriangleFan);
        ASSERT_EQ(draw.vertices.size(), 3u);
        // Ground at -0.4 under the segment; the floor is 0.4 below it.
        EXPECT_EQ(draw.vertices[0].colour[0][3], 92);  // 0.6 x (1 - 0.4) x 255 = 91.8
    }
    // Each fan is drawn under a projection without its depth scale; the plain one is back at the end.
    const float* projection = nullptr;
    int fans = 0;
    for (const gfx::Command& command : gfx::GetLog()) {
        if (command.op == gfx::Op::LoadProjection) {
            projection = command.f;
        } else if (command.op == gfx::Op::Draw) {
            ASSERT_NE(projection, nullptr);
            EXPECT_EQ(projection[10], 0.0f) << "fan " << fans;
            ++fans;
        }
    }
    ASSERT_NE(projection, nullptr);
    EXPECT_NE(projection[10], 0.0f);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_DARKEN);
    EXPECT_FALSE(Tavik_Render::CurrentStates.m_bZBufferWriteEnabled);
}

}  // namespace Tavik_GX_ShadowRenderer_test_scope
}  // namespace
