// The console half of the water: the reflection pass runs only while the current camera sees water and
// copies a mirrored sky and level at half size, clearing the frame; the water pass draws the packets the
// camera sees as triangles facing up, through two stacked bump lookups that scroll with the game step.
#include "engine/platform/Tavik_GX_Water.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_Water_System.h"
#include "engine/physics/Tavik_Environment_System.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/platform/Tavik_Wii_Skybox.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_ModuleReverb_System.h"
#include "tests/engine/physics/LevelWorldTestSupport.h"
#include "tests/engine/render/BackEndFixture.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_GX_Water_test_scope {

class WaterDrawTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        Tavik_Module_System::Initialise();
        Tavik_ModuleReverb_System::Initialise();
        camera_test::ResetCameras();
        Tavik_Water_System::Initialise();
        Tavik_GX_Water::Initialise();
        for (const bool result : level_test::ReadChunks(level_test::WorldChunks(level_test::ThreeModuleWorld()))) {
            ASSERT_TRUE(result);
        }
        // In the hall looking along +z: the hall (module 0) is seen, the corridor (module 1) is not.
        Tavik_Camera::SetPosition(Tavik_Vector_3(0.0f, -2.0f, 0.0f));
        Tavik_Module_System::Update(nullptr, nullptr);
        ASSERT_TRUE(Tavik_Module_System::s_xHandler.IsModuleVisibleForCurrentCamera(0));
        ASSERT_FALSE(Tavik_Module_System::s_xHandler.IsModuleVisibleForCurrentCamera(1));
        gfx::ClearLog();
    }
    void TearDown() override {
        Tavik_GX_Water::s_bWaterOn = true;
        Tavik_GX_Water::Shutdown();
        Tavik_Water_System::Shutdown();
        Tavik_Environment_System::Reset();
        Tavik_Module_System::Reset();
        Tavik_ModuleReverb_System::Reset();
        camera_test::ResetCameras();
        BackEndTest::TearDown();
    }
    // The sky box's views (position matrix slot 1) in the log.
    static std::vector<gfx::Command> SkyViews() {
        std::vector<gfx::Command> views;
        for (gfx::Command& load : gfx::GetLogged(gfx::Op::LoadPositionMatrix)) {
            if (load.i[0] == 1) {
                views.push_back(std::move(load));
            }
        }
        return views;
    }
    // A packet of one triangle in a module, its surface at y = -1.
    static void AddPacket(uint32_t module) {
        Tavik_Water_Packet* const packet = Tavik_Water_System::AllocateWaterPacket();
        ASSERT_NE(packet, nullptr);
        packet->m_uModuleIndex = module;
        packet->m_fSurfaceHeight = -1.0f;
        ASSERT_TRUE(packet->m_xPlatformPacket.SetVertexCount(3));
        packet->m_xPlatformPacket.AddVertex(-1.0f, -1.0f, 2.0f, 255.0f, 128.0f, 0.0f, 0.0f, 0.0f);
        packet->m_xPlatformPacket.AddVertex(1.0f, -1.0f, 2.0f, 255.0f, 128.0f, 0.0f, 1.0f, 0.0f);
        packet->m_xPlatformPacket.AddVertex(0.0f, -1.0f, 4.0f, 255.0f, 128.0f, 0.0f, 0.5f, 1.0f);
    }
};

TEST_F(WaterDrawTest, TheReflectionIsDrawnOnlyWhileTheCameraSeesWater) {
    ASSERT_NE(Tavik_GX_Water::s_pucSkyReflectionBuffer, nullptr);
    // 320 x 240, the height rounded up to 256 lines.
    EXPECT_EQ(Tavik_GX_Water::s_uSkyReflectionBufferSize, 320u * 256u * 4u);
    EXPECT_EQ(Tavik_GX_Water::s_xSkyReflectionTex.width, 320);
    EXPECT_EQ(Tavik_GX_Water::s_xSkyReflectionTex.height, 240);

    Tavik_GX_Water::RenderReflectionTexture();
    EXPECT_TRUE(gfx::GetLog().empty()) << "no water at all";
    AddPacket(1);
    Tavik_GX_Water::RenderReflectionTexture();
    EXPECT_TRUE(gfx::GetLog().empty()) << "water only in a module the camera does not see";

    AddPacket(0);
    const uint32_t before = Tavik_GX_Water::s_uReflectionsRendered;
    Tavik_Render::BeginFrame();
    Tavik_GX_Water::RenderReflectionTexture();
    Tavik_Render::EndFrame();
    EXPECT_EQ(Tavik_GX_Water::s_uReflectionsRendered, before + 1);
    const std::vector<gfx::Command> copies = gfx::GetLogged(gfx::Op::CopyTex);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].pointer, Tavik_GX_Water::s_pucSkyReflectionBuffer);
    EXPECT_EQ(copies[0].i[0], 1) << "the copy clears the frame for the real drawing";
    const std::vector<gfx::Command> destinations = gfx::GetLogged(gfx::Op::SetTexCopyDst);
    ASSERT_FALSE(destinations.empty());
    EXPECT_EQ(destinations.back().Describe(), "SetTexCopyDst(320,240,1)") << "half size, RGBA8";
    EXPECT_EQ(destinations.back().i[3], 1) << "box-filtered down from the whole frame";
    EXPECT_EQ(gfx::DescribeLog({"SetFog"}).back(), "SetFog(0,0,0,0,0,0,1,0,1)") << "fog off afterwards";
    // The sky was drawn upside down: against the upright sky's view, y is negated and nothing else.
    const std::vector<gfx::Command> mirrored = SkyViews();
    gfx::ClearLog();
    Tavik_Wii_Skybox::Render(false);
    const std::vector<gfx::Command> upright = SkyViews();
    ASSERT_EQ(mirrored.size(), 1u);
    ASSERT_EQ(upright.size(), 1u);
    for (int element = 0; element < 12; ++element) {
        const float expected = element % 4 == 1 ? -upright[0].f[element] : upright[0].f[element];
        EXPECT_EQ(mirrored[0].f[element], expected) << element;
    }
}

TEST_F(WaterDrawTest, SeenPacketsAreDrawnAsTrianglesFacingUpThroughTwoStackedBumpLookups) {
    AddPacket(0);
    AddPacket(1);
    Tavik_Water_System::Render();
    const std::vector<gfx::Command> draws = gfx::GetLogged(gfx::Op::Draw);
    ASSERT_EQ(draws.size(), 1u) << "only the hall's packet";
    ASSERT_EQ(draws[0].vertices.size(), 3u);
    for (const gfx::Vertex& vertex : draws[0].vertices) {
        EXPECT_EQ(vertex.normal[1], -1.0f);
        EXPECT_EQ(vertex.colour[0][0], 255);
        EXPECT_EQ(vertex.colour[0][1], 128);
        EXPECT_EQ(vertex.colour[0][3], 255);
    }
    EXPECT_EQ(draws[0].vertices[2].texCoord[0][1], 1.0f);
    EXPECT_EQ(gfx::DescribeLog({"SetTevIndirectOffset", "SetIndTexOrder"}),
              (std::vector<std::string>{"SetIndTexOrder(0,1,1)", "SetIndTexOrder(1,2,1)",
                                        "SetTevIndirectOffset(0,0,0,1,0)", "SetTevIndirectOffset(1,1,0,1,1)"}));
    EXPECT_EQ(gfx::DescribeLog({"SetNumIndStages"}).back(), "SetNumIndStages(0)") << "off for the passes after";

    gfx::ClearLog();
    Tavik_GX_Water::s_bWaterOn = false;
    Tavik_Water_System::Render();
    EXPECT_TRUE(gfx::GetLogged(gfx::Op::Draw).empty()) << "the water switch";
}

TEST_F(WaterDrawTest, TheBumpLayersScrollWithTheGameStepAndTheSecondIsScaled) {
    const float savedStep = Tavik_Timers::s_fGameTime;
    Tavik_GX_Water::s_fBumpOffsetU = 0.0f;
    Tavik_GX_Water::s_fBumpOffsetV = 0.0f;
    Tavik_Timers::s_fGameTime = 0.5f;
    Tavik_GX_Water::BeginRender();
    Tavik_GX_Water::BeginRender();
    Tavik_GX_Water::EndRender();
    Tavik_Timers::s_fGameTime = savedStep;
    EXPECT_FLOAT_EQ(Tavik_GX_Water::s_fBumpOffsetU, 0.07f);
    EXPECT_FLOAT_EQ(Tavik_GX_Water::s_fBumpOffsetV, 0.05f);
    const std::vector<gfx::Command> matrices = gfx::GetLogged(gfx::Op::LoadTexMtx);
    ASSERT_EQ(matrices.size(), 6u);
    // Layer 0 moves along v, layer 1 is scaled by 1.11 and moves along u.
    EXPECT_EQ(matrices[3].i[0], 0);
    EXPECT_FLOAT_EQ(matrices[3].f[7], 0.05f);
    EXPECT_FLOAT_EQ(matrices[3].f[3], 0.0f);
    EXPECT_EQ(matrices[4].i[0], 1);
    EXPECT_FLOAT_EQ(matrices[4].f[0], 1.11f);
    EXPECT_FLOAT_EQ(matrices[4].f[3], 0.07f);
    // Coordinate 0 addresses the reflection by the vertex's place on the screen: q is twice the depth.
    EXPECT_EQ(matrices[5].i[0], 2);
    EXPECT_EQ(matrices[5].i[1], static_cast<int32_t>(gfx::TexMtxType::Mtx3x4));
}

}  // namespace Tavik_GX_Water_test_scope
}  // namespace
