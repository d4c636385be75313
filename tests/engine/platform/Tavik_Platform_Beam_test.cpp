// How beams reach the screen: side-on as one strip of six vertices between the ends, end-on as two small
// squares around the ends, each textured from its tile and coloured by its life.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "console/graphics_recorder.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "tests/engine/platform/Tavik_Wii_DisplayUp.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/CameraAtOrigin.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_Platform_Beam_test_scope {

class BeamDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Beam_System::Reset();
        camera_.emplace();
        Tavik_TiledTextureInfo tile;
        tile.m_fLeft = 0.0f;
        tile.m_fTop = 0.5f;
        tile.m_fRight = 0.25f;
        tile.m_fBottom = 1.0f;
        tile_ = Tavik_TiledTextureManagement::AddTile(0x5F540AABu, tile);
        ASSERT_GE(tile_, 0);
        beam_.m_fRadiusBirth = beam_.m_fRadiusDeath = 0.5f;
        beam_.m_iTileHandle = tile_;
        for (int channel = 0; channel < 4; ++channel) {
            beam_.m_afNearColourBirth[channel] = beam_.m_afNearColourDeath[channel] = 1.0f;
            beam_.m_afFarColourBirth[channel] = beam_.m_afFarColourDeath[channel] = 0.5f;
        }
    }
    void TearDown() override {
        Tavik_Beam_System::Reset();
        Tavik_TiledTextureManagement::g_axTiles[tile_].m_bInUse = false;
        camera_.reset();
    }
    static std::vector<gfx::Command> Draws() {
        gfx::ClearLog();
        Tavik_Beam_System::Render();
        return gfx::GetLogged(gfx::Op::Draw);
    }
    Tavik_Wii_DisplayUp display_;
    Tavik_Beam_Template beam_;
    int32_t tile_ = -1;
    std::optional<OneCameraAtOrigin> camera_;
};

TEST_F(BeamDrawingTest, ASideOnBeamIsOneStripFromEndToEnd) {
    ASSERT_NE(Tavik_Beam_System::CreateBeam(Tavik_Vector_3(-2.0f, 0.0f, 10.0f), Tavik_Vector_3(2.0f, 0.0f, 10.0f), &beam_),
              nullptr);
    const std::vector<gfx::Command> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 6u);
    // Near end first, tile corner (uMin, vMin); far end last, (uMax, vMax).
    EXPECT_FLOAT_EQ(draws[0].vertices[0].texCoord[0][0], 0.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].texCoord[0][1], 0.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[5].texCoord[0][0], 0.25f);
    EXPECT_FLOAT_EQ(draws[0].vertices[5].texCoord[0][1], 1.0f);
    EXPECT_EQ(draws[0].vertices[0].colour[0][3], 255);
    EXPECT_EQ(draws[0].vertices[5].colour[0][3], 128);
    // Each end reaches its radius beyond its point.
    EXPECT_NEAR(draws[0].vertices[0].position[0], -2.5f, 1e-4f);
    EXPECT_NEAR(draws[0].vertices[5].position[0], 2.5f, 1e-4f);
}

TEST_F(BeamDrawingTest, ABeamSeenEndOnIsTwoSquaresAroundItsEnds) {
    ASSERT_NE(Tavik_Beam_System::CreateBeam(Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Vector_3(0.0f, 0.0f, 9.0f), &beam_),
              nullptr);
    const std::vector<gfx::Command> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 8u);
    for (size_t vertex = 0; vertex < 8; ++vertex) {
        const float* const position = draws[0].vertices[vertex].position;
        EXPECT_FLOAT_EQ(position[2], vertex < 4 ? 5.0f : 9.0f) << vertex;
        EXPECT_NEAR(std::hypot(position[0], position[1]), 0.5f, 1e-5f) << vertex;
    }
}

TEST_F(BeamDrawingTest, NothingIsDrawnWithoutALiveBeam) { EXPECT_TRUE(Draws().empty()); }

// Each beam drawn counts its four triangles in the frame's statistics: the effects' triangle counter and
// the pass counter both.
TEST_F(BeamDrawingTest, EachBeamDrawnCountsFourTriangles) {
    ASSERT_NE(Tavik_Beam_System::CreateBeam(Tavik_Vector_3(-2.0f, 0.0f, 10.0f), Tavik_Vector_3(2.0f, 0.0f, 10.0f), &beam_),
              nullptr);
    ASSERT_NE(Tavik_Beam_System::CreateBeam(Tavik_Vector_3(0.0f, 0.0f, 5.0f), Tavik_Vector_3(0.0f, 0.0f, 9.0f), &beam_),
              nullptr);
    const int32_t effectsBefore = Tavik_Render::s_aiNumberOfTrianglesRendered[9];
    const int32_t passesBefore = Tavik_Render::s_iNumTriPassesRendered;
    int32_t othersBefore = 0;
    for (uint32_t counter = 0; counter < Tavik_Render::kNumTriangleCounters; ++counter) {
        othersBefore += counter == 9 ? 0 : Tavik_Render::s_aiNumberOfTrianglesRendered[counter];
    }
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Tavik_Render::s_aiNumberOfTrianglesRendered[9] - effectsBefore, 8);
    EXPECT_EQ(Tavik_Render::s_iNumTriPassesRendered - passesBefore, 8);
    int32_t othersAfter = 0;
    for (uint32_t counter = 0; counter < Tavik_Render::kNumTriangleCounters; ++counter) {
        othersAfter += counter == 9 ? 0 : Tavik_Render::s_aiNumberOfTrianglesRendered[counter];
    }
    EXPECT_EQ(othersAfter, othersBefore);
}

// The beam texture's alpha, as the combiner is set up for a beam pass: with the texture's alpha kept in a
// map of its own, a second stage multiplies the vertex alpha by the map's (read on map 4 through swap
// table 1); without one, a single stage takes the vertex alpha alone.
class BeamTextureTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        Tavik_Beam_System::Reset();
        camera_.emplace();
        tile_ = Tavik_TiledTextureManagement::AddTile(0x3BD1EFE4u, Tavik_TiledTextureInfo());
        ASSERT_GE(tile_, 0);
        beam_.m_fRadiusBirth = beam_.m_fRadiusDeath = 0.5f;
        beam_.m_iTileHandle = tile_;
        ASSERT_NE(Tavik_Beam_System::CreateBeam(Tavik_Vector_3(-2.0f, 0.0f, 10.0f), Tavik_Vector_3(2.0f, 0.0f, 10.0f),
                                                &beam_),
                  nullptr);
    }
    void TearDown() override {
        Tavik_Beam_System::Reset();
        Tavik_TiledTextureManagement::g_axTiles[tile_].m_bInUse = false;
        camera_.reset();
        BackEndTest::TearDown();
    }
    struct Stage1 {
        int numStages = -1;
        int map = -1;
        int textureSwap = -1;
        int alphaIn[4] = {-1, -1, -1, -1};
    };
    // The pass's stage count and what it set for stage 1.
    static Stage1 RenderAndRead() {
        gfx::ClearLog();
        Tavik_Beam_System::Render();
        Stage1 stage;
        for (const gfx::Command& c : gfx::GetLog()) {
            if (c.op == gfx::Op::SetNumTevStages) {
                stage.numStages = c.i[0];
            } else if (c.op == gfx::Op::SetTevOrder && c.i[0] == 1) {
                stage.map = c.i[2];
            } else if (c.op == gfx::Op::SetTevSwapMode && c.i[0] == 1) {
                stage.textureSwap = c.i[2];
            } else if (c.op == gfx::Op::SetTevAlphaIn && c.i[0] == 1) {
                std::copy(c.i + 1, c.i + 5, stage.alphaIn);
            }
        }
        return stage;
    }
    std::optional<OneCameraAtOrigin> camera_;
    Tavik_Beam_Template beam_;
    int32_t tile_ = -1;
};

TEST_F(BeamTextureTest, ASeparateAlphaMapAddsAStageThatMultipliesTheAlphaByIt) {
    // The first pass registers the beam texture; without a file it has no picture and one stage.
    EXPECT_EQ(RenderAndRead().numStages, 1);
    const int32_t texture =
        Tavik_Texture_Management::GetIndexFromHashID(Tavik_GetHashID_IgnoreExtension("beams.tpl"));
    ASSERT_GE(texture, 0);

    FakeTexture(texture, 8, false);
    const Stage1 plain = RenderAndRead();
    EXPECT_EQ(plain.numStages, 1) << "a texture with its alpha in its own texels";
    EXPECT_EQ(plain.map, -1);

    Tavik_GX_Texture_Management::s_axAlphaStorage[texture].m_pxAlphaObject =
        Tavik_GX_Texture_Management::s_apxTextureStorage[texture];
    const Stage1 mapped = RenderAndRead();
    Tavik_GX_Texture_Management::s_axAlphaStorage[texture].m_pxAlphaObject = nullptr;
    EXPECT_EQ(mapped.numStages, 2);
    EXPECT_EQ(mapped.map, Tavik_GX_Texture_Management::kAlphaMapOffset);
    EXPECT_EQ(mapped.textureSwap, 1);
    const int expected[4] = {static_cast<int>(gfx::TevAlphaArg::Zero), static_cast<int>(gfx::TevAlphaArg::TexAlpha),
                             static_cast<int>(gfx::TevAlphaArg::PrevAlpha), static_cast<int>(gfx::TevAlphaArg::Zero)};
    for (int arg = 0; arg < 4; ++arg) {
        EXPECT_EQ(mapped.alphaIn[arg], expected[arg]) << "alpha input " << arg;
    }
    EXPECT_EQ(RenderAndRead().numStages, 1) << "the map gone, the next pass is back to one stage";
}

}  // namespace Tavik_Platform_Beam_test_scope
}  // namespace
