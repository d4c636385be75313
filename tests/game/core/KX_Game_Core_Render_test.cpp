// The in-game picture's overlays, drawn through the running graphics back end: the disconnection
// warning of a pure client and the camera position display of cheat 5.
#include "game/core/KX_Game_Core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/graphics_recorder.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Network.h"
#include "engine/platform/Tavik_GX_Texture_Management.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Client.h"
#include "game/core/KX_Connection.h"
#include "game/menus/KX_Menus.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

namespace gfx = console::gfx;

namespace {
namespace KX_Game_Core_Render_test_scope {

constexpr float kPi = 3.14159265f;

bool ServerHandler(Tavik_Message* /*message*/) { return false; }

// The back end up with a disc that holds the warning's picture, a story game at play, and the network
// in the state each test puts it in (restored afterwards).
class GameFrameRender : public BackEndTest {
protected:
    void SetUp() override {
        disc_.WriteFile("graphics/hud/disconnected.tpl",
                        tools::WriteTpl({tools::TplImage::Filled(8, 8, gfx::TexelFormat::RGBA8, {255, 0, 0, 255})}));
        discFolder_ = disc_.Path();
        BackEndTest::SetUp();
        Tavik_FileAccess::Initialise();
        Tavik_TiledTextureManagement::Shutdown();
        KX_CheatSystem::Reset(true);
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        KX_Game_Core::s_eCurrentFadeType = KX_FADE_NONE;
        Tavik_Render::s_bCutsceneHasCameraControl = false;
        // No cutscene bars sliding away over the frame.
        KX_Game_Core::s_fWidescreenBarProgress = 0.0f;
        savedExternal_ = Tavik_Network::s_bExternalNetworkActive;
        savedHandler_ = Tavik_Network::s_pfnProject_ServerMessageHandler;
        savedThreshold_ = KX_Client::s_fConnectionProblemThreshold;
        savedTime_ = Tavik_Timers::s_fLocalUnscaledTime;
    }
    void TearDown() override {
        Tavik_Network::s_bExternalNetworkActive = savedExternal_;
        Tavik_Network::s_pfnProject_ServerMessageHandler = savedHandler_;
        KX_Client::s_fConnectionProblemThreshold = savedThreshold_;
        Tavik_Timers::s_fLocalUnscaledTime = savedTime_;
        KX_CheatSystem::Reset(true);
        Tavik_TiledTextureManagement::Shutdown();
        BackEndTest::TearDown();
        Tavik_FileAccess::Shutdown();
    }

    // The warning's tile: the lower right quarter of its picture. Returns the picture's texture index.
    static int32_t AddDisconnectedTile() {
        const int32_t texture = Tavik_Texture_Management::AddTextureWithResetGroup("hud\\disconnected.tga", 1, nullptr);
        Tavik_TiledTextureInfo tile;
        tile.m_xTextureName.Set("hud\\disconnected.tga");
        tile.m_fLeft = 0.5f;
        tile.m_fTop = 0.5f;
        tile.m_fRight = 1.0f;
        tile.m_fBottom = 1.0f;
        tile.m_fWidth = 8.0f;
        tile.m_fHeight = 8.0f;
        Tavik_TiledTextureManagement::AddTile(Tavik_GetHashID("disconnected.tga"), tile);
        Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
        return texture;
    }

    // Draws one frame from a clean slate: the texture binding left by an earlier frame is forgotten, so
    // that the frame's own texture binds show in the log.
    static std::vector<gfx::Command> DrawFrame() {
        Tavik_Render::CurrentStates.m_aiTextureIndex[0] = Tavik_Render_States::kTextureIndexUnknown;
        gfx::ClearLog();
        KX_Game_Core::Render();
        return gfx::GetLogged(gfx::Op::Draw);
    }

    tools::ScratchDisc disc_;
    bool savedExternal_ = false;
    Tavik_ProjectMessageHandler savedHandler_ = nullptr;
    float savedThreshold_ = 3.0f;
    float savedTime_ = 0.0f;
};

// The connection's idle time is always 0 on this console, so a threshold of 0 stands for a server that
// has been silent long enough, and the real threshold of 3 seconds for one that has not.
TEST_F(GameFrameRender, APureClientWhoseServerIsSilentShowsThePulsingWarning) {
    struct Case {
        const char* name;
        bool externalNetwork;
        bool serverHere;
        float threshold;
        bool tileLoaded;
        float localTime;
        int alpha;  // -1: nothing drawn
    };
    const Case cases[] = {
        {"silent server, full pulse", true, false, 0.0f, true, 0.0f, 255},
        {"silent server, a third of a second on", true, false, 0.0f, true, 1.0f / 3.0f, 166},
        {"silent server, a second on", true, false, 0.0f, true, 1.0f, 255},
        {"not silent long enough", true, false, 3.0f, true, 0.0f, -1},
        {"the server itself", true, true, 0.0f, true, 0.0f, -1},
        {"no external network", false, false, 0.0f, true, 0.0f, -1},
        {"picture missing", true, false, 0.0f, false, 0.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_TiledTextureManagement::Shutdown();
        const int32_t texture = c.tileLoaded ? AddDisconnectedTile() : -1;
        Tavik_Network::s_bExternalNetworkActive = c.externalNetwork;
        Tavik_Network::s_pfnProject_ServerMessageHandler = c.serverHere ? &ServerHandler : nullptr;
        KX_Client::s_fConnectionProblemThreshold = c.threshold;
        Tavik_Timers::s_fLocalUnscaledTime = c.localTime;

        const std::vector<gfx::Command> draws = DrawFrame();
        if (c.alpha < 0) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].vertices.size(), 4u);
        // From (0.475, 0.575) to (0.525, 0.625) of the 640 x 480 screen.
        const gfx::Vertex& topLeft = draws[0].vertices[0];
        const gfx::Vertex& bottomRight = draws[0].vertices[2];
        EXPECT_NEAR(topLeft.position[0], 304.0f, 1e-3f);
        EXPECT_NEAR(topLeft.position[1], 276.0f, 1e-3f);
        EXPECT_NEAR(bottomRight.position[0], 336.0f, 1e-3f);
        EXPECT_NEAR(bottomRight.position[1], 300.0f, 1e-3f);
        EXPECT_FLOAT_EQ(topLeft.texCoord[0][0], 0.5f);
        EXPECT_FLOAT_EQ(bottomRight.texCoord[0][1], 1.0f);
        // White, its alpha pulsing with the local time.
        EXPECT_EQ(topLeft.colour[0][0], 255);
        EXPECT_EQ(topLeft.colour[0][1], 255);
        EXPECT_EQ(topLeft.colour[0][2], 255);
        EXPECT_EQ(topLeft.colour[0][3], c.alpha);
        // Drawn with its picture.
        ASSERT_GE(texture, 0);
        ASSERT_NE(Tavik_GX_Texture_Management::s_apxTextureStorage[texture], nullptr);
        const std::vector<gfx::Command> binds = gfx::GetLogged(gfx::Op::LoadTexObj);
        ASSERT_FALSE(binds.empty());
        EXPECT_EQ(binds.back().pointer, Tavik_GX_Texture_Management::s_apxTextureStorage[texture]->image);
    }
}

// The test font of the text tests as the menus' font, and a recorder of the glyph quads.
class CameraPositionDisplay : public GameFrameRender {
protected:
    void SetUp() override {
        GameFrameRender::SetUp();
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::s_fPixelSpacing = 0.0f;
        Tavik_Font_System::s_bUsePlatformYScaleFactor = true;
        Tavik_Font_System::s_uCharacterFormat = 0;
        ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
        Tavik_Camera::SetCurrentCamera(0);
        savedPosition_ = Tavik_Camera::s_pxCurrentCamera->m_xPosition;
        savedAngles_ = Tavik_Camera::s_pxCurrentCamera->m_xAngles;
    }
    void TearDown() override {
        Tavik_Camera::SetPosition(savedPosition_);
        Tavik_Camera::SetOrientation(savedAngles_);
        Tavik_Font_System::Shutdown();
        GameFrameRender::TearDown();
    }

    Tavik_Vector_3 savedPosition_;
    Tavik_Euler_3 savedAngles_;
};

TEST_F(CameraPositionDisplay, CheatFivePrintsTheCurrentCamerasPositionAndOrientation) {
    Tavik_Camera::SetPosition(Tavik_Vector_3(1.5f, -2.0f, 12.0f));
    Tavik_Camera::SetOrientation(Tavik_Euler_3(-45.0f * kPi / 180.0f, 90.0f * kPi / 180.0f, 0.0f));

    {
        text_test::QuadRecorder recorder;
        DrawFrame();
        EXPECT_TRUE(recorder.m_axQuads.empty()) << "nothing is printed while cheat 5 is off";
    }

    KX_CheatSystem::s_abCheatStatus[KX_CheatSystem::CHEAT_CAMERA_POSITION] = true;
    text_test::QuadRecorder recorder;
    DrawFrame();
    const std::u16string position = u"Pos: 1.5m,-2.0m,12.0m";
    const std::u16string orientation = u"Orient: -45  90   0";
    EXPECT_EQ(recorder.Characters(), position + orientation);
    // Both lines start 40 pixels in, the second 20 pixels below the first, in opaque white.
    const std::vector<text_test::Quad>& quads = recorder.m_axQuads;
    ASSERT_EQ(quads.size(), position.size() + orientation.size());
    const text_test::Quad& firstLine = quads.front();
    const text_test::Quad& secondLine = quads[position.size()];
    EXPECT_FLOAT_EQ(firstLine.m_fLeft, 40.0f);
    EXPECT_FLOAT_EQ(secondLine.m_fLeft, 40.0f);
    EXPECT_FLOAT_EQ(secondLine.m_fTop - firstLine.m_fTop, 20.0f);
    EXPECT_EQ(firstLine.m_uColour, 0xFFFFFFFFu);
}

// The connecting screen that a pure client draws in place of the level: its texts are printed at the
// menus' font scale, as the menus' own texts are.
class ConnectingScreen : public CameraPositionDisplay {
protected:
    void SetUp() override {
        CameraPositionDisplay::SetUp();
        savedScale_ = KX_Menus::s_fFontScale;
    }
    void TearDown() override {
        KX_Menus::s_fFontScale = savedScale_;
        CameraPositionDisplay::TearDown();
    }

    static std::vector<text_test::Quad> Glyphs(const text_test::QuadRecorder& recorder) {
        std::vector<text_test::Quad> glyphs;
        for (const text_test::Quad& quad : recorder.m_axQuads) {
            if (quad.m_iTexture == text_test::kDenseTexture) {
                glyphs.push_back(quad);
            }
        }
        return glyphs;
    }
    // The glyph quads of the dots printed directly at a scale.
    static std::vector<text_test::Quad> DotsAt(float scale, uint32_t colour) {
        text_test::QuadRecorder recorder;
        Tavik_Font_System::PrintLongString(KX_Connection::GetConnectingDots(Tavik_Timers::s_fLocalUnscaledTime),
                                           nullptr, 0.5f, 0.5f, 1.0f, scale, colour, 0x43u);
        return Glyphs(recorder);
    }

    float savedScale_ = 1.0f;
};

TEST_F(ConnectingScreen, TheDotsArePrintedAtTheMenusFontScale) {
    KX_Menus::s_fFontScale = 3.0f;
    Tavik_Timers::s_fLocalUnscaledTime = 3.0f;  // "..."
    const uint32_t colour = 0xFFCCCCCCu;        // not joining: fully opaque

    std::vector<text_test::Quad> drawn;
    {
        text_test::QuadRecorder recorder;
        KX_Connection::RenderConnectingScreen(true);
        drawn = Glyphs(recorder);
    }
    const std::vector<text_test::Quad> expected = DotsAt(3.0f, colour);
    ASSERT_EQ(drawn.size(), 3u);
    ASSERT_EQ(expected.size(), drawn.size());
    for (size_t index = 0; index < drawn.size(); ++index) {
        EXPECT_FLOAT_EQ(drawn[index].m_fLeft, expected[index].m_fLeft) << index;
        EXPECT_FLOAT_EQ(drawn[index].m_fTop, expected[index].m_fTop) << index;
        EXPECT_FLOAT_EQ(drawn[index].m_fRight, expected[index].m_fRight) << index;
        EXPECT_FLOAT_EQ(drawn[index].m_fBottom, expected[index].m_fBottom) << index;
        EXPECT_EQ(drawn[index].m_uColour, colour) << index;
    }
    // At scale 1 the dots would be a third of the size.
    const std::vector<text_test::Quad> plain = DotsAt(1.0f, colour);
    ASSERT_EQ(plain.size(), drawn.size());
    EXPECT_FLOAT_EQ(3.0f * (plain.back().m_fBottom - plain.back().m_fTop), drawn.back().m_fBottom - drawn.back().m_fTop);
}

}  // namespace KX_Game_Core_Render_test_scope
}  // namespace
