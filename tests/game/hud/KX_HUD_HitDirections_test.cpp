// Hit directions: which edges a hit lights and how strongly, the four records and who gives way to a
// fifth, mirrored rendering, and the glow's draw with a good, a zero-size and a missing tile, its depth the
// same in 4:3 and 16:9.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"

namespace {
namespace KX_HUD_HitDirections_test_scope {

std::vector<Tavik_Overlay_Quad> g_xDrawn;
void Record(const Tavik_Overlay_Quad& quad, bool) { g_xDrawn.push_back(quad); }

// A HUD without an owner reads the current camera: here unturned, looking along +z with +x to the right.
class HUDHits : public ::testing::Test {
protected:
    void SetUp() override {
        KX_Settings::s_eGameType = 0;
        Tavik_Timers::s_fFrameTime = 0.5f;
        Tavik_Timers::s_fGameTime = 0.5f;
        Tavik_Render::s_bRenderMirrored = false;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xOrientation = Tavik_Matrix_3x3();
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
    }
    void TearDown() override {
        Tavik_Render::s_bRenderMirrored = false;
        KX_HUD::s_bUseFullScreenHitIndicators = true;
    }
    KX_HUD m_xHUD;
};

struct HitCase {
    const char* name;
    std::vector<Tavik_Vector_3> hits;  // each followed by one 0.5 s update, but for the last
    bool mirrored;
    float top, right, bottom, left;
};

const HitCase kHitCases[] = {
    {"OppositeForwardLightsTop", {{0.0f, 0.0f, -3.0f}}, false, 1.0f, 0.0f, 0.0f, 0.0f},
    {"AlongForwardLightsBottom", {{0.0f, 0.0f, 1.0f}}, false, 0.0f, 0.0f, 1.0f, 0.0f},
    {"FortyFiveDegreesLightsTwoEdgesEqually", {{-1.0f, 0.0f, -1.0f}}, false, 1.0f, 1.0f, 0.0f, 0.0f},
    {"ExactlyTheThresholdStillLights", {{0.3826834f, 0.0f, 0.9238795f}}, false, 0.0f, 0.0f, 1.0f, 1.0f},
    {"VerticalLightsNothing", {{0.0f, 5.0f, 0.0f}}, false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"MirroredSwapsLeftAndRight", {{-1.0f, 0.0f, 0.0f}}, true, 0.0f, 0.0f, 0.0f, 1.0f},
    {"MirroredKeepsTopAndBottom", {{0.0f, 0.0f, -1.0f}}, true, 1.0f, 0.0f, 0.0f, 0.0f},
    {"AFreshAndAnOlderHitOnOneEdgeShowTheStrongest", {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.1f}}, false, 0.0f,
     0.0f, 0.0f, 1.0f},
    {"AnOlderHitAloneHasFaded", {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}}, false, 1.0f, 0.0f, 0.0f, 0.75f},
};

class HUDHitEdges : public HUDHits, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HUDHitEdges, LightTheEdgesOfTheirSide) {
    const HitCase& hitCase = GetParam();
    Tavik_Render::s_bRenderMirrored = hitCase.mirrored;
    for (size_t hit = 0; hit < hitCase.hits.size(); ++hit) {
        if (hit > 0) {
            m_xHUD.Update();
        }
        m_xHUD.AddHitDirection(hitCase.hits[hit]);
    }
    float strengths[KX_HUD::HIT_EDGE_COUNT];
    m_xHUD.GetHitEdgeStrengths(strengths);
    EXPECT_FLOAT_EQ(strengths[KX_HUD::HIT_EDGE_TOP], hitCase.top);
    EXPECT_FLOAT_EQ(strengths[KX_HUD::HIT_EDGE_RIGHT], hitCase.right);
    EXPECT_FLOAT_EQ(strengths[KX_HUD::HIT_EDGE_BOTTOM], hitCase.bottom);
    EXPECT_FLOAT_EQ(strengths[KX_HUD::HIT_EDGE_LEFT], hitCase.left);
}

INSTANTIATE_TEST_SUITE_P(Cases, HUDHitEdges, ::testing::ValuesIn(kHitCases),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(HUDHits, AFifthHitTakesTheRecordWithLeastTimeLeftAndEachLastsTwoSeconds) {
    for (int hit = 0; hit < 4; ++hit) {
        m_xHUD.AddHitDirection(Tavik_Vector_3(static_cast<float>(hit + 1), 0.0f, 0.0f));
        Tavik_Timers::s_fGameTime = 0.25f;
        m_xHUD.Update();
    }
    m_xHUD.AddHitDirection(Tavik_Vector_3(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(m_xHUD.GetNumHitDirections(), 4u);
    const KX_HUD::HitDirection* first = m_xHUD.GetHitDirection(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->m_fZ, 1.0f) << "stored at unit length in the oldest record";
    EXPECT_FLOAT_EQ(first->m_fTimer, KX_HUD::fHIT_DIRECTION_LIFETIME);
    EXPECT_FLOAT_EQ(m_xHUD.GetHitDirection(1)->m_fX, 1.0f);
    EXPECT_EQ(m_xHUD.GetHitDirection(4), nullptr);

    Tavik_Timers::s_fGameTime = 0.0f;
    m_xHUD.Update();
    EXPECT_EQ(m_xHUD.GetNumHitDirections(), 4u) << "a frozen game keeps the glow";
    Tavik_Timers::s_fGameTime = 1.0f;
    m_xHUD.Update();
    m_xHUD.Update();
    EXPECT_EQ(m_xHUD.GetNumHitDirections(), 0u);
}

class HUDHitDrawing : public HUDHits {
protected:
    void SetUp() override {
        HUDHits::SetUp();
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_bIsWidescreen = false;
        KX_HUD_System::Platform_Initialise();
        g_xDrawn.clear();
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    }
    void TearDown() override {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        Tavik_TiledTextureManagement::Shutdown();
        KX_HUD_System::BindTileHandles();
        HUDHits::TearDown();
    }
    static void AddGlowTile(float width, float height) {
        Tavik_TiledTextureInfo info;
        info.m_fRight = 0.25f;
        info.m_fBottom = 0.25f;
        info.m_fWidth = width;
        info.m_fHeight = height;
        Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID(KX_HUD_System::GetTileName(KX_HUD::kHitDirectionTile)),
                                              info);
        KX_HUD_System::BindTileHandles();
    }
};

// The extent of a drawn quad on the screen, in pixels.
struct Extent {
    float left;
    float top;
    float right;
    float bottom;
};
Extent ExtentOf(const Tavik_Overlay_Quad& quad) {
    return {std::min({quad.m_afX[0], quad.m_afX[1], quad.m_afX[2], quad.m_afX[3]}),
            std::min({quad.m_afY[0], quad.m_afY[1], quad.m_afY[2], quad.m_afY[3]}),
            std::max({quad.m_afX[0], quad.m_afX[1], quad.m_afX[2], quad.m_afX[3]}),
            std::max({quad.m_afY[0], quad.m_afY[1], quad.m_afY[2], quad.m_afY[3]})};
}

// Each lit edge is drawn as two halves that lie against that edge, meet at its centre and together span
// it, the tile's left column (where the disc's glow is brightest) on the edge itself. The glow reaches as
// far into the view in 16:9 as in 4:3: a top or bottom glow as many pixels down the view, a side glow as
// many pixels squashed by the widescreen factor as every width is (the picture is stretched back out
// across the wide screen). The 16 x 32 tile reaches half its edge's half length.
struct EdgeCase {
    const char* name;
    Tavik_Vector_3 direction;
    bool widescreen;
    bool acrossTheTop;  // a top or bottom edge: the halves share its y and split its x
    float edgeLine;     // the edge's x or y in pixels
    float depth;        // how far the glow reaches into the view, in pixels
};

const EdgeCase kEdgeCases[] = {
    {"Top", {0.0f, 0.0f, -1.0f}, false, true, 0.0f, 160.0f},
    {"Bottom", {0.0f, 0.0f, 1.0f}, false, true, 480.0f, 160.0f},
    {"Right", {-1.0f, 0.0f, 0.0f}, false, false, 640.0f, 120.0f},
    {"Left", {1.0f, 0.0f, 0.0f}, false, false, 0.0f, 120.0f},
    {"TopInWidescreen", {0.0f, 0.0f, -1.0f}, true, true, 0.0f, 160.0f},
    {"BottomInWidescreen", {0.0f, 0.0f, 1.0f}, true, true, 480.0f, 160.0f},
    {"RightInWidescreen", {-1.0f, 0.0f, 0.0f}, true, false, 640.0f, 90.0f},
    {"LeftInWidescreen", {1.0f, 0.0f, 0.0f}, true, false, 0.0f, 90.0f},
};

class HUDHitEdgeDrawing : public HUDHitDrawing, public ::testing::WithParamInterface<EdgeCase> {
protected:
    void TearDown() override {
        Tavik_Camera::s_bIsWidescreen = false;
        HUDHitDrawing::TearDown();
    }
};

TEST_P(HUDHitEdgeDrawing, TwoMirroredHalvesSpanTheEdgeFromItsCentreAndReachAsDeepInEitherAspect) {
    const EdgeCase& edgeCase = GetParam();
    Tavik_Camera::s_bIsWidescreen = edgeCase.widescreen;
    AddGlowTile(16.0f, 32.0f);
    m_xHUD.AddHitDirection(edgeCase.direction);
    m_xHUD.RenderHitDirections();
    ASSERT_EQ(g_xDrawn.size(), 2u);
    const Extent first = ExtentOf(g_xDrawn[0]);
    const Extent second = ExtentOf(g_xDrawn[1]);
    for (const Extent& half : {first, second}) {
        EXPECT_EQ(g_xDrawn[0].m_uColour, 0xFFFFFFFFu);
        // Against the edge: one side of the quad on the edge's line, the quad inside the screen.
        const float nearSide = edgeCase.acrossTheTop ? (edgeCase.edgeLine == 0.0f ? half.top : half.bottom)
                                                     : (edgeCase.edgeLine == 0.0f ? half.left : half.right);
        EXPECT_NEAR(nearSide, edgeCase.edgeLine, 0.5f);
        const float depth = edgeCase.acrossTheTop ? half.bottom - half.top : half.right - half.left;
        EXPECT_NEAR(depth, edgeCase.depth, 0.5f) << "reach into the view";
        EXPECT_GE(half.left, -0.5f);
        EXPECT_LE(half.right, 640.5f);
        EXPECT_GE(half.top, -0.5f);
        EXPECT_LE(half.bottom, 480.5f);
    }
    // The halves split the edge at its centre and together cover the whole of it.
    const float firstStart = edgeCase.acrossTheTop ? first.left : first.top;
    const float firstEnd = edgeCase.acrossTheTop ? first.right : first.bottom;
    const float secondStart = edgeCase.acrossTheTop ? second.left : second.top;
    const float secondEnd = edgeCase.acrossTheTop ? second.right : second.bottom;
    const float length = edgeCase.acrossTheTop ? 640.0f : 480.0f;
    EXPECT_NEAR(std::min(firstStart, secondStart), 0.0f, 0.5f);
    EXPECT_NEAR(std::max(firstEnd, secondEnd), length, 0.5f);
    EXPECT_NEAR(firstEnd - firstStart, length * 0.5f, 0.5f);
    EXPECT_NEAR(secondEnd - secondStart, length * 0.5f, 0.5f);
    // The tile's left column lies on the edge: every corner at the smallest u is on the edge's line.
    for (const Tavik_Overlay_Quad& quad : g_xDrawn) {
        const float leftU = std::min({quad.m_afU[0], quad.m_afU[1], quad.m_afU[2], quad.m_afU[3]});
        for (int corner = 0; corner < 4; ++corner) {
            if (quad.m_afU[corner] == leftU) {
                const float across = edgeCase.acrossTheTop ? quad.m_afY[corner] : quad.m_afX[corner];
                EXPECT_NEAR(across, edgeCase.edgeLine, 0.5f) << "corner " << corner;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, HUDHitEdgeDrawing, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(HUDHitDrawing, SwitchedOffNothingIsDrawnButTheRecordIsKept) {
    AddGlowTile(16.0f, 32.0f);
    m_xHUD.AddHitDirection(Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    KX_HUD::s_bUseFullScreenHitIndicators = false;
    m_xHUD.RenderHitDirections();
    EXPECT_TRUE(g_xDrawn.empty()) << "switched off, nothing is drawn";
    EXPECT_EQ(m_xHUD.GetNumHitDirections(), 1u) << "though the record is kept";
}

TEST_F(HUDHitDrawing, AZeroSizeOrMissingTileDrawsNothing) {
    m_xHUD.AddHitDirection(Tavik_Vector_3(0.0f, 0.0f, -1.0f));
    m_xHUD.RenderHitDirections();
    EXPECT_TRUE(g_xDrawn.empty());
    AddGlowTile(64.0f, 0.0f);
    m_xHUD.RenderHitDirections();
    EXPECT_TRUE(g_xDrawn.empty());
}

}  // namespace KX_HUD_HitDirections_test_scope
}  // namespace
