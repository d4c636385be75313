// A template's decal ring: strips with their join vertices, the wrap to the start when a strip no longer
// fits, the collapse of the overwritten strip's remains, the list of rings, and the per-camera draw.
#include "engine/platform/Tavik_GX_DecalBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Decal_System.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/CameraTestSupport.h"

namespace {
namespace Tavik_GX_DecalBuffer_test_scope {

// Strip k's vertex j stands at (k, j, 0), so every vertex names where it came from.
std::vector<Tavik_Decal_Vertex> Strip(int strip, uint32_t count) {
    std::vector<Tavik_Decal_Vertex> vertices(count);
    for (uint32_t index = 0; index < count; ++index) {
        vertices[index].m_xPosition = Tavik_Vector_3(static_cast<float>(strip), static_cast<float>(index), 0.0f);
        vertices[index].m_fS = static_cast<float>(index) * 0.1f;
        vertices[index].m_fT = static_cast<float>(strip) * 0.01f;
    }
    return vertices;
}

bool Degenerate(const Tavik_Decal_Vertex& a, const Tavik_Decal_Vertex& b, const Tavik_Decal_Vertex& c) {
    return a.m_xPosition == b.m_xPosition || b.m_xPosition == c.m_xPosition || a.m_xPosition == c.m_xPosition;
}

class DecalRingTest : public testing::Test {
protected:
    std::unique_ptr<Tavik_GX_DecalBuffer> ring_ = std::make_unique<Tavik_GX_DecalBuffer>();

    void Add(int strip, uint32_t count) {
        const std::vector<Tavik_Decal_Vertex> vertices = Strip(strip, count);
        ASSERT_TRUE(ring_->AddStrip(vertices.data(), count));
    }
    const Tavik_Decal_Vertex& At(uint32_t index) const { return ring_->m_axVertices[index]; }
};

TEST_F(DecalRingTest, AStripIsWrittenWithItsFirstAndLastVerticesRepeated) {
    Add(0, 5);
    Add(1, 3);
    const std::vector<Tavik_Decal_Vertex> first = Strip(0, 5);
    const Tavik_Decal_Vertex expected[] = {first[0], first[0], first[1], first[2], first[3], first[4], first[4]};
    for (uint32_t index = 0; index < 7; ++index) {
        EXPECT_EQ(At(index), expected[index]) << index;
    }
    EXPECT_EQ(ring_->m_uWriteIndex, 12u);
    EXPECT_EQ(ring_->m_uHighWaterMark, 12u);
    EXPECT_EQ(ring_->m_uDrawnCount, 10u);
}

TEST_F(DecalRingTest, AStripThatNoLongerFitsWrapsToTheStart) {
    // 199 strips of 3 vertices take 5 ring vertices each: the write index stands at 995.
    for (int strip = 0; strip < 199; ++strip) {
        Add(strip, 3);
    }
    ASSERT_EQ(ring_->m_uWriteIndex, 995u);
    Add(500, 5);
    const std::vector<Tavik_Decal_Vertex> wrapped = Strip(500, 5);
    EXPECT_EQ(At(0), wrapped[0]);
    EXPECT_EQ(At(1), wrapped[0]);
    EXPECT_EQ(At(6), wrapped[4]);
    EXPECT_EQ(ring_->m_uWriteIndex, 7u);
    // The ring still draws everything up to its old end.
    EXPECT_EQ(ring_->m_uHighWaterMark, 995u);
    EXPECT_EQ(ring_->m_uDrawnCount, 993u);
    // The tail of the last old strip is still there.
    EXPECT_EQ(At(994), Strip(198, 3)[2]);
}

TEST_F(DecalRingTest, TheRemainsOfAnOverwrittenStripCollapseUpToTheNextJoin) {
    for (int strip = 0; strip < 199; ++strip) {
        Add(strip, 3);
    }
    Add(500, 5);
    // Strip 1 stood at 5..9 as [a a b c c]; 5 and 6 are overwritten, so b at 7 would make a half-decal
    // with the new strip's end. It becomes a copy of the new last vertex; the join (c c) stays.
    const Tavik_Decal_Vertex newLast = Strip(500, 5)[4];
    const Tavik_Decal_Vertex oldLast = Strip(1, 3)[2];
    EXPECT_EQ(At(7), newLast);
    EXPECT_EQ(At(8), oldLast);
    EXPECT_EQ(At(9), oldLast);
    EXPECT_EQ(At(10), Strip(2, 3)[0]);
    for (uint32_t first = 4; first <= 9; ++first) {
        EXPECT_TRUE(Degenerate(At(first), At(first + 1), At(first + 2))) << "triangle at " << first;
    }
    // Strip 2 is whole and still draws its triangle.
    EXPECT_FALSE(Degenerate(At(11), At(12), At(13)));
}

TEST_F(DecalRingTest, CollapsingStopsAtTheHighWaterMark) {
    // Two long strips, then one that wraps and covers only the first: the collapse runs through the
    // second strip's body to its join and no further than the ring's old end.
    Add(0, 400);
    Add(1, 500);
    ASSERT_EQ(ring_->m_uWriteIndex, 904u);
    Add(2, 399);  // 401 ring vertices do not fit after 904: from 0
    EXPECT_EQ(ring_->m_uWriteIndex, 401u);
    const Tavik_Decal_Vertex newLast = Strip(2, 399)[398];
    EXPECT_EQ(At(401), newLast);  // the old first strip's repeated last vertex
    EXPECT_EQ(At(402), Strip(1, 500)[0]);
    EXPECT_EQ(At(403), Strip(1, 500)[0]);
    EXPECT_EQ(ring_->m_uHighWaterMark, 904u);
}

TEST_F(DecalRingTest, AStripLargerThanTheRingIsRefused) {
    const std::vector<Tavik_Decal_Vertex> huge = Strip(0, 999);
    EXPECT_FALSE(ring_->AddStrip(huge.data(), 999));
    EXPECT_EQ(ring_->m_uWriteIndex, 0u);
    EXPECT_EQ(ring_->m_uHighWaterMark, 0u);
    EXPECT_TRUE(ring_->AddStrip(huge.data(), 998));
    EXPECT_EQ(ring_->m_uWriteIndex, 1000u);
    EXPECT_FALSE(ring_->AddStrip(huge.data(), 0));
}

TEST(DecalRingListTest, EachTemplateGetsOneRingNewestFirst) {
    Tavik_GX_DecalBuffer::FreeAll();
    Tavik_Decal_Template first;
    Tavik_Decal_Template second;
    const std::vector<Tavik_Decal_Vertex> strip = Strip(0, 3);
    Tavik_Decal_System::s_xHandler.Platform_AddStrip(strip.data(), 3, Tavik_RGBA(), &first);
    Tavik_Decal_System::s_xHandler.Platform_AddStrip(strip.data(), 3, Tavik_RGBA(), &second);
    Tavik_Decal_System::s_xHandler.Platform_AddStrip(strip.data(), 3, Tavik_RGBA(), &first);
    ASSERT_NE(g_pxFirstDecalBuffer, nullptr);
    EXPECT_EQ(g_pxFirstDecalBuffer->m_pxTemplate, &second);
    EXPECT_EQ(Tavik_GX_DecalBuffer::Find(&first)->m_uWriteIndex, 10u);
    EXPECT_EQ(Tavik_GX_DecalBuffer::Find(&second)->m_uWriteIndex, 5u);
    Tavik_Decal_System::Platform_Reset();
    EXPECT_EQ(g_pxFirstDecalBuffer, nullptr);
    EXPECT_EQ(Tavik_GX_DecalBuffer::Find(&first), nullptr);
}

// ---- Drawing --------------------------------------------------------------------------------------------

class DecalDrawTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        camera_test::ResetCameras();
        Tavik_GX_DecalBuffer::FreeAll();
    }
    void TearDown() override {
        Tavik_GX_DecalBuffer::FreeAll();
        camera_test::ResetCameras();
        BackEndTest::TearDown();
    }
};

TEST_F(DecalDrawTest, EveryRingIsOneStripPerActiveCameraWithThePulledProjection) {
    namespace gfx = console::gfx;
    Tavik_Decal_Template decalTemplate;
    decalTemplate.m_iTexture = 5;
    FakeTexture(5, 8);
    const std::vector<Tavik_Decal_Vertex> strip = Strip(0, 4);
    Tavik_Decal_System::s_xHandler.Platform_AddStrip(strip.data(), 4, Tavik_RGBA(), &decalTemplate);
    Tavik_Decal_System::s_xHandler.Platform_AddStrip(strip.data(), 4, Tavik_RGBA(), &decalTemplate);
    Tavik_Camera::SetNumberOfCameras(3);
    Tavik_Camera::s_axCameraStorage[1].m_bActive = false;
    const int32_t trianglesBefore = Tavik_Render::s_aiNumberOfTrianglesRendered[10];

    Tavik_Decal_System::Render();

    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 2u) << "cameras 0 and 2";
    for (const gfx::Command& draw : draws) {
        EXPECT_EQ(static_cast<gfx::Primitive>(draw.i[0]), gfx::Primitive::TriangleStrip);
        ASSERT_EQ(draw.vertices.size(), 12u);
        EXPECT_FLOAT_EQ(draw.vertices[3].position[1], 2.0f);
        EXPECT_FLOAT_EQ(draw.vertices[3].texCoord[0][0], 0.2f);
    }
    EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[10] - trianglesBefore, 2 * 10);
    // Each draw sits between a projection without its depth scale and the plain one again.
    const std::vector<gfx::Command> projections = gfx::GetLogged(gfx::Op::LoadProjection);
    int pulled = 0;
    for (const gfx::Command& projection : projections) {
        pulled += projection.f[10] == 0.0f ? 1 : 0;
    }
    EXPECT_EQ(pulled, 2);
    ASSERT_FALSE(projections.empty());
    EXPECT_NE(projections.back().f[10], 0.0f);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_MULTIPLY_2X);
    EXPECT_FALSE(Tavik_Render::CurrentStates.m_bZBufferWriteEnabled);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_aiTextureIndex[0], 5);
}

}  // namespace Tavik_GX_DecalBuffer_test_scope
}  // namespace
