// The console half of the fog: the density table indexed by 16-bit depth (sky entry included) in its
// tiled layout, the hardware fog calls (a far amount of 0 or less turns fog off rather than dividing by
// it), and the full-screen pass, recorded and as pixels.
#include "engine/platform/Tavik_GX_Fog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/render/Tavik_Chunk_Fog.h"
#include "engine/render/Tavik_Fog.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/resource/ChunkReadingSupport.h"
#include "tools/lib/AtmosphereWriter.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_GX_Fog_test_scope {

class FogPass : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        Tavik_GX_Fog::Initialise();
        Tavik_Fog::EnableGraphFog(false);
        Tavik_Fog::SetFogColour(0.0f, 0.0f, 1.0f);
        Tavik_Fog::SetFogNearPlane(100.0f);
        Tavik_Fog::SetFogFarPlane(1000.0f);
        Tavik_Fog::SetFogValueAtFarPlane(1.0f);
        Tavik_Fog::SetSkyboxFogBlendFactor(0.25f);
        Tavik_Fog::EnableFog(true);
    }
    void TearDown() override {
        if (IsSkipped()) {
            return;
        }
        Tavik_Fog::EnableFog(false);
        Tavik_Fog::Shutdown();
        Tavik_GX_Fog::Shutdown();
        BackEndTest::TearDown();
    }
};

TEST_F(FogPass, TheTableHoldsTheDensityOfEachDepthsDistanceAndTheSkyItsOwnFactor) {
    // One 16-bit depth per pixel, the height rounded up to 32 lines.
    EXPECT_EQ(Tavik_GX_Fog::s_uZBufferSize, 640u * 480u * 2u);
    EXPECT_FLOAT_EQ(Tavik_GX_Fog::DepthToDistance(0), 0.1f);
    EXPECT_FLOAT_EQ(Tavik_GX_Fog::DepthToDistance(65535), 3000.0f);
    Tavik_GX_Fog::UpdateForNewParameters();
    // The sky (the cleared depth) gets its blend factor, though the far value there would be 255.
    EXPECT_EQ(Tavik_GX_Fog::GetZMappingEntry(65535), 63) << "0.25 x 255, truncated";
    EXPECT_EQ(Tavik_GX_Fog::GetZMappingEntry(65534), 255);
    EXPECT_EQ(Tavik_GX_Fog::GetZMappingEntry(0), 0) << "the near plane is before the fog starts";
    for (uint32_t depth = 0; depth < 65535; depth += 997) {
        const float distance = Tavik_GX_Fog::DepthToDistance(static_cast<uint16_t>(depth));
        const float density = Tavik_Fog::GetFogDensityAtDistance(distance);
        EXPECT_EQ(Tavik_GX_Fog::GetZMappingEntry(static_cast<uint16_t>(depth)), static_cast<uint8_t>(density * 255.0f))
            << depth;
    }
    // Tiles of 8 columns by 4 rows, 32 bytes each, in row-major order: depth 8 (row 0, column 8) starts
    // the second tile; depth 256 (row 1, column 0) is the first tile's second row.
    const uint8_t* table = Tavik_GX_Fog::s_pucZMappingBuffer;
    EXPECT_EQ(table[32], Tavik_GX_Fog::GetZMappingEntry(8));
    EXPECT_EQ(table[8], Tavik_GX_Fog::GetZMappingEntry(256));
    EXPECT_EQ(table[65535], Tavik_GX_Fog::GetZMappingEntry(65535));
    bool rises = true;
    for (uint32_t row = 1; row < 256; ++row) {
        rises = rises && Tavik_GX_Fog::GetZMappingEntry(static_cast<uint16_t>(row * 256)) >=
                             Tavik_GX_Fog::GetZMappingEntry(static_cast<uint16_t>((row - 1) * 256));
    }
    EXPECT_TRUE(rises) << "deeper is never less fogged";
}

// A level's fog chunk whose values are not numbers, read by the fog's own chunk reader: each such value
// counts as no fog where it enters the table or the pass's colour, never as an undefined conversion.
TEST_F(FogPass, FogValuesThatAreNotNumbersGiveNoFogWhereTheyEnter) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Depth 65524 lies about 497 units away (inside the fog's ramp), 65534 about 2058 (beyond its far
    // plane), 65535 is the sky.
    constexpr uint16_t kInside = 65524;
    constexpr uint16_t kBeyond = 65534;
    constexpr uint16_t kSky = 65535;
    const tools::FogRecord valid{.distanceFog = true,
                                 .colour = {0.0f, 0.0f, 1.0f, 0.0f},
                                 .nearPlane = 100.0f,
                                 .farPlane = 1000.0f,
                                 .valueAtFarPlane = 1.0f,
                                 .skyboxBlend = 0.25f,
                                 .graphPoint = {0.5f, 0.5f}};
    struct Case {
        const char* name;
        void (*spoil)(tools::FogRecord&);
        bool graphFog;
        int inside;
        int beyond;
        int sky;
        const char* colour;
    };
    const Case cases[] = {
        {"all numbers", [](tools::FogRecord&) {}, false, 112, 255, 63, "SetTevKColour(0,0,0,255,255)"},
        {"near plane", [](tools::FogRecord& f) { f.nearPlane = kNaN; }, false, 0, 255, 63,
         "SetTevKColour(0,0,0,255,255)"},
        {"far value", [](tools::FogRecord& f) { f.valueAtFarPlane = kNaN; }, false, 0, 0, 63,
         "SetTevKColour(0,0,0,255,255)"},
        {"far value with the curve", [](tools::FogRecord& f) { f.valueAtFarPlane = kNaN; }, true, 0, 0, 63,
         "SetTevKColour(0,0,0,255,255)"},
        // Placed before every point of the curve, where the walk passes it by.
        {"shaping point", [](tools::FogRecord& f) { f.graphPoint = {kNaN, kNaN}; }, true, 112, 255, 63,
         "SetTevKColour(0,0,0,255,255)"},
        {"sky blend", [](tools::FogRecord& f) { f.skyboxBlend = kNaN; }, false, 112, 255, 0,
         "SetTevKColour(0,0,0,255,255)"},
        {"colour", [](tools::FogRecord& f) { f.colour = {kNaN, 1.0f, kNaN, 0.0f}; }, false, 112, 255, 63,
         "SetTevKColour(0,0,255,0,255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::FogRecord fog = valid;
        fog.graphFog = c.graphFog;
        c.spoil(fog);
        tools::ChunkWriter chunk;
        tools::AtmosphereWriter::Fog(chunk, fog);
        ASSERT_EQ(chunk_test::ReadEachChunk(chunk, &Tavik_RunChunkReader<Tavik_Chunk_Fog>), std::vector<bool>{true});
        EXPECT_GE(Tavik_Fog::s_fSkyboxFogBlendFactor, 0.0f) << "the sky's factor stays within 0..1";

        Tavik_GX_Fog::UpdateForNewParameters();
        EXPECT_EQ(Tavik_GX_Fog::GetZMappingEntry(kInside), c.inside);
        EXPECT_EQ(Tavik_GX_Fog::GetZMappingEntry(kBeyond), c.beyond);
        EXPECT_EQ(Tavik_GX_Fog::GetZMappingEntry(kSky), c.sky);

        Tavik_Render::BeginFrame();
        gfx::ClearLog();
        Tavik_GX_Fog::Render();
        const std::vector<std::string> colours = gfx::DescribeLog({"SetTevKColour("});
        Tavik_Render::EndFrame();
        ASSERT_EQ(colours.size(), 1u);
        EXPECT_EQ(colours[0], c.colour);
    }
}

TEST_F(FogPass, WithFogOffNeitherTheTableNorThePassRuns) {
    Tavik_GX_Fog::UpdateForNewParameters();
    const uint8_t before = Tavik_GX_Fog::GetZMappingEntry(65535);
    Tavik_Fog::SetSkyboxFogBlendFactor(1.0f);
    Tavik_Fog::EnableFog(false);
    Tavik_GX_Fog::UpdateForNewParameters();
    EXPECT_EQ(Tavik_GX_Fog::GetZMappingEntry(65535), before);
    gfx::ClearLog();
    Tavik_GX_Fog::Render();
    EXPECT_TRUE(gfx::GetLog().empty());
}

TEST_F(FogPass, HardwareFogReachesItsAmountAtTheDistanceAndNoAmountMeansNoFog) {
    struct Case {
        const char* name;
        float amount;
        float distance;
        std::string expected;
    };
    const Case cases[] = {
        {"most of the fog: linear from the eye", 0.8f, 100.0f, "SetFog(1,0,0,255,0,0,125,0.1,3000)"},
        {"a little fog: a long ramp from far behind", 0.5f, 100.0f, "SetFog(1,0,0,255,0,-1e+06,2.0002e+06,0.1,3000)"},
        {"no amount", 0.0f, 100.0f, "SetFog(0,0,0,0,0,0,1,0,1)"},
        {"a negative amount", -0.5f, 100.0f, "SetFog(0,0,0,0,0,0,1,0,1)"},
    };
    Tavik_GXColor colour;
    colour.b = 255;
    for (const Case& c : cases) {
        gfx::ClearLog();
        Tavik_GX_Fog::SetHardwareFogFixed(c.amount, c.distance, colour);
        const std::vector<std::string> fog = gfx::DescribeLog({"SetFog"});
        ASSERT_EQ(fog.size(), 1u) << c.name;
        EXPECT_EQ(fog[0], c.expected) << c.name;
    }
    gfx::ClearLog();
    Tavik_GX_Fog::SetHardwareFogLinear(10.0f, 20.0f, colour);
    Tavik_GX_Fog::DisableHardwareFog();
    EXPECT_EQ(gfx::DescribeLog({"SetFog"}),
              (std::vector<std::string>{"SetFog(1,0,0,255,0,10,20,0.1,3000)", "SetFog(0,0,0,0,0,0,1,0,1)"}));
}

TEST_F(FogPass, ThePassReadsTheDepthCopyThroughTheTableAndPutsDepthBack) {
    gfx::ClearLog();
    Tavik_Render::BeginFrame();
    Tavik_GX_Fog::Render();
    EXPECT_EQ(gfx::GetLogged(gfx::Op::CopyTex).size(), 1u);
    EXPECT_EQ(gfx::GetLogged(gfx::Op::CopyTex)[0].pointer, Tavik_GX_Fog::s_pusZBuffer);
    EXPECT_EQ(gfx::DescribeLog({"SetTevIndirect", "SetIndTexOrder", "SetIndTexMtx"}),
              (std::vector<std::string>{"SetIndTexOrder(0,0,0)", "SetIndTexMtx(0,1,0.5,0,0,0,0.5,0)",
                                        "SetTevIndirect(0,0,0)"}));
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].Describe(), "Draw(0,2,4)") << "one quad, format 2";
    EXPECT_EQ(draws[0].vertices[2].position[0], 640.0f);
    EXPECT_EQ(draws[0].vertices[2].position[1], 480.0f);
    // Pixels without fog are skipped; depth goes back on directly while the cache keeps its off values.
    EXPECT_EQ(Tavik_Render::CurrentStates.m_iAlphaReference, 0);
    EXPECT_FALSE(Tavik_Render::CurrentStates.m_bZBufferWriteEnabled);
    EXPECT_EQ(gfx::DescribeLog({"SetZMode"}).back(), "SetZMode(1,3,1)");
    EXPECT_EQ(gfx::DescribeLog({"SetNumIndStages"}).back(), "SetNumIndStages(0)");
    Tavik_Render::EndFrame();
}

// A red square drawn at depth, then the fog pass: the square takes the fog of its distance, and the
// cleared background the sky's.
TEST_F(FogPass, ThePassBlendsEachPixelByTheDensityOfItsDepth) {
    if (!gfx::StartExecutor()) {
        GTEST_SKIP() << "EGL cannot be set up on this machine: no picture can be drawn";
    }
    // The 2D projection puts the square at 0.6 of the depth range, which the table reads as about 0.25
    // units away under the 3D projection.
    struct Case {
        const char* name;
        float nearPlane;
        float farPlane;
        float sky;
        std::array<int, 3> square;
        std::array<int, 3> background;
    };
    const Case cases[] = {
        {"the square beyond the fog's end, the sky clear", 0.0f, 0.2f, 0.0f, {0, 0, 255}, {0, 0, 0}},
        {"the square before the fog starts, the sky half fogged", 1.0f, 2.0f, 0.5f, {255, 0, 0}, {0, 0, 127}},
    };
    for (const Case& c : cases) {
        Tavik_Fog::SetFogNearPlane(c.nearPlane);
        Tavik_Fog::SetFogFarPlane(c.farPlane);
        Tavik_Fog::SetSkyboxFogBlendFactor(c.sky);
        Tavik_Render::BeginFrame();
        Tavik_Render_States& states = Tavik_Render::CurrentStates;
        states.SetZBufferEnabled(true);
        states.SetZBufferWriteEnabled(true);
        states.SetZBufferCompareMode(TAVIK_ZBUFFERCMP_LESSEQUAL);
        states.SetTranslucencyMode(TAVIK_TRANSLUCENCY_OPAQUE);
        states.SetAlphaTest(false);
        gfx::SetNumChans(1);
        gfx::SetChanCtrl(4, false, gfx::ColourSource::Register, gfx::ColourSource::Vertex, 0);
        gfx::SetNumTexGens(0);
        gfx::SetNumTevStages(1);
        gfx::SetTevOrder(0, gfx::kTexCoordNull, gfx::kTexMapNull, gfx::kColourChannel0);
        gfx::SetTevOp(0, gfx::TevMode::PassColour);
        gfx::ClearVertexDescription();
        gfx::SetVertexDescription(gfx::Attribute::Position, gfx::InputType::Direct);
        gfx::SetVertexDescription(gfx::Attribute::Colour0, gfx::InputType::Direct);
        gfx::Begin(gfx::Primitive::Quads, 2, 4);
        const float corners[4][2] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
        for (const auto& corner : corners) {
            gfx::Position2f(corner[0], corner[1]);
            gfx::Colour4u8(255, 0, 0, 255);
        }
        gfx::End();
        Tavik_GX_Fog::Render();
        Tavik_Render::EndFrame();

        const void* buffer = Tavik_GX::s_pvFrameBuffer[(Tavik_GX::s_uFramesQueued - 1) & 1];
        std::vector<uint8_t> image;
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(gfx::ReadDisplayBuffer(buffer, &image, &width, &height)) << c.name;
        auto pixel = [&](uint32_t x, uint32_t y) {
            const uint8_t* p = image.data() + (static_cast<size_t>(y) * width + x) * 4;
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        const std::array<int, 3> square = pixel(200, 200);
        const std::array<int, 3> background = pixel(500, 400);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_LE(std::abs(square[channel] - c.square[channel]), 2)
                << c.name << ": the square's channel " << channel << " is " << square[channel];
            EXPECT_LE(std::abs(background[channel] - c.background[channel]), 2)
                << c.name << ": the background's channel " << channel << " is " << background[channel];
        }
    }
}

}  // namespace Tavik_GX_Fog_test_scope
}  // namespace
