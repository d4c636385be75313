/*
 * Runs the loading screen frame by frame through its static functions and checks its phases,
 * textures, drawn quads and text. A screen starts with Initialise, moves on by the game time step
 * at each Render, is told of the finished load by LoadCompleted and ends with Shutdown. A level
 * screen has to be rendered until it is ready to load, while picture screens are ready at once. In
 * between, the chunk loader holds pointers to the screen's progress display and Render function.
 * The screen's state is static, so the fixture shuts it down after each test.
 */
#include "game/menus/KX_LoadingScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "game/core/KX_Settings.h"
#include "tests/game/menus/WidgetTestSupport.h"

namespace {
namespace KX_LoadingScreen_test_scope {

using Screen = KX_LoadingScreen;

// A frame step that adds up exactly in binary, so phase ends fall on known frames.
constexpr float kStep = 1.0f / 64.0f;

// Sets up the little the screen needs without a game: a 640 x 480 viewport, texture management, a
// fixed time step and level 0.
class LoadingScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Texture_Management::Initialise();
        m_fSavedGameTime = Tavik_Timers::s_fGameTime;
        // Render adds this value to the screen's timers, so a test controls time by the number of
        // its Render calls.
        Tavik_Timers::s_fGameTime = kStep;
        KX_Settings::s_uLevel = 0;
    }
    void TearDown() override {
        // The screen goes first, since it releases its textures through the texture management
        // that is shut down next. Calling it again after a test's own Shutdown is fine, as it also
        // works with no screen up.
        Screen::Shutdown();
        Tavik_Texture_Management::Shutdown();
        Tavik_Timers::s_fGameTime = m_fSavedGameTime;
        KX_Settings::s_uLevel = 0;
    }

    // Texture indices depend on what else is loaded, so the tests compare the name hash behind an
    // index instead.
    static uint32_t NameHashOf(int32_t texture) { return Tavik_Texture_Management::GetHashIDFromIndex(texture); }
    // Leaves the extension out, as the hashes kept by the texture management do; a hash of the
    // full file name wouldn't match.
    static uint32_t Hash(const char* name) { return Tavik_GetHashID_IgnoreExtension(name); }

    float m_fSavedGameTime = 0.0f;
};

// The phases a level screen goes through, each with the time it was entered at (seconds of frames since
// the screen started), when the game flow loads the level as soon as it may.
TEST_F(LoadingScreenTest, ALevelScreenZoomsInOpensTheMapLoadsAndZoomsOut) {
    Screen::Initialise(Screen::KX_LOADSCREEN_LEVEL);
    // Begins with the phase that Initialise has set, so the first entry is checked too and back()
    // below is valid.
    std::vector<std::pair<int32_t, float>> phases{{Screen::s_ePhase, 0.0f}};
    float elapsed = 0.0f;
    float readyToLoadAt = -1.0f;
    bool loaded = false;
    // The 600 frames are a stop for a screen that never finishes; the expected run takes 310 (129
    // + 52 + 129).
    for (int frame = 0; frame < 600 && !Screen::IsReadyToStartLevel(); ++frame) {
        if (!loaded && Screen::IsReadyToLoadLevel()) {
            readyToLoadAt = elapsed;
            loaded = true;
            // LoadCompleted changes the phase without a frame. No time passes in this turn of the
            // loop, which is why loading and zoom out carry the same time in the expected list.
            Screen::LoadCompleted();
            phases.push_back({Screen::s_ePhase, elapsed});
            continue;
        }
        EXPECT_FALSE(Screen::IsReadyToStartLevel());
        Screen::Render();
        elapsed += kStep;
        // Compared after the frame is counted, so a phase is stamped with the end of the frame
        // that entered it.
        if (Screen::s_ePhase != phases.back().first) {
            phases.push_back({Screen::s_ePhase, elapsed});
        }
    }
    // Zoom in for 2 s, the map opens for 0.8 s, loading, zoom out for 2 s, finished. Each phase ends in
    // the first frame past its time.
    const std::vector<std::pair<int32_t, float>> expected = {
        {Screen::KX_LOADSCREEN_PHASE_ZOOM_IN, 0.0f},
        {Screen::KX_LOADSCREEN_PHASE_MAP_OPENS, 2.0f + kStep},
        {Screen::KX_LOADSCREEN_PHASE_LOADING, 2.0f + kStep + 0.8125f},
        {Screen::KX_LOADSCREEN_PHASE_ZOOM_OUT, 2.0f + kStep + 0.8125f},
        {Screen::KX_LOADSCREEN_PHASE_FINISHED, 2.0f + kStep + 0.8125f + 2.0f + kStep},
    };
    // 128 steps are exactly 2 s, which isn't yet past it, so a zoom ends on frame 129. The map's
    // 0.8 s are 51.2 steps, so it takes 52, or 0.8125 s. Sums of 1/64 are exact, so the times can
    // be compared with ==.
    EXPECT_EQ(phases, expected);
    // The load may start at 2.828125 s, and the two bounds are 2.8 and 2.83125.
    EXPECT_GT(readyToLoadAt, 2.8f);
    EXPECT_LT(readyToLoadAt, 2.8f + 2.0f * kStep);
    EXPECT_TRUE(Screen::IsReadyToStartLevel());
}

TEST_F(LoadingScreenTest, PictureScreensAreReadyAtOnce) {
    // Type 9 is none of the named types here and gets the front-end picture.
    struct Case {
        int32_t type;
        const char* picture;
    } const cases[] = {
        {Screen::KX_LOADSCREEN_FRONTEND, "\\frontend\\loading.tga"},
        {Screen::KX_LOADSCREEN_MULTIPLAYER, "\\frontend\\mp_load.tga"},
        {Screen::KX_LOADSCREEN_LEGAL, "\\frontend\\legal.tga"},
        {9, "\\frontend\\loading.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Screen::Initialise(c.type);
        EXPECT_TRUE(Screen::IsActive());
        EXPECT_EQ(Screen::s_ePhase, Screen::KX_LOADSCREEN_PHASE_PICTURE);
        // Asked before any Render, so a picture screen needs no frame before loading. Starting the
        // level still has to wait for LoadCompleted.
        EXPECT_TRUE(Screen::IsReadyToLoadLevel());
        EXPECT_FALSE(Screen::IsReadyToStartLevel());
        EXPECT_EQ(NameHashOf(Screen::s_iBackgroundTextureIndex), Hash(c.picture));
        // The loader drives the bar and draws the screen under it.
        EXPECT_EQ(Tavik_ChunkLoading_System::s_pxProgressDisplay, &Screen::s_xFrontEndProgressDisplay);
        EXPECT_EQ(Tavik_ChunkLoading_System::s_pfnRender, &Screen::Render);
        Screen::LoadCompleted();
        EXPECT_TRUE(Screen::IsReadyToStartLevel());
        Screen::Shutdown();
    }
}

TEST_F(LoadingScreenTest, TheLevelIndexChoosesTheMaps) {
    // The local map is numbered one above the level, so 4 gives map_05. Levels past 12 use the
    // maps of level 0; the largest uint32_t is among them because adding one to it wraps to 0 and
    // could pass for a valid map number.
    struct Case {
        uint32_t level;
        const char* background;
        const char* localMap;
    } const cases[] = {
        {0, "\\frontend\\map_00.tga", "\\frontend\\map_01.tga"},
        {4, "\\frontend\\worldmap.tga", "\\frontend\\map_05.tga"},
        {12, "\\frontend\\worldmap.tga", "\\frontend\\map_13.tga"},
        {13, "\\frontend\\map_00.tga", "\\frontend\\map_01.tga"},
        {0xFFFFFFFFu, "\\frontend\\map_00.tga", "\\frontend\\map_01.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Initialise reads the level to pick maps and route, so it has to be set first.
        KX_Settings::s_uLevel = c.level;
        Screen::Initialise(Screen::KX_LOADSCREEN_LEVEL);
        EXPECT_EQ(NameHashOf(Screen::s_iBackgroundTextureIndex), Hash(c.background));
        EXPECT_EQ(NameHashOf(Screen::s_iLocalMapTextureIndex), Hash(c.localMap));
        EXPECT_EQ(NameHashOf(Screen::s_iTechOverlayTextureIndex), Hash("\\frontend\\overlay.tga"));
        ASSERT_TRUE(Screen::s_xRouteProgressDisplay.HasRoute());
        Tavik_Vector_2 start;
        Screen::s_xRouteProgressDisplay.GetCurrentPosition(start, 0.0f);
        // With nothing loaded, the route's head is on the first graph point of the level, with the
        // same fallback to level 0 as the maps.
        EXPECT_EQ(start, KX_ProgressDisplay_MapRoute::s_axGraphPoints[c.level > 12 ? 0 : c.level][0]);
        Screen::Shutdown();
        EXPECT_FALSE(Screen::s_xRouteProgressDisplay.HasRoute());
    }
}

// While the level file loads, the loader turns its position into progress; the route asks for a frame
// when its head has moved, and the frame is the loading screen's.
TEST_F(LoadingScreenTest, TheLoaderFeedsTheRouteAndDrawsFramesWithTheScreen) {
    Screen::Initialise(Screen::KX_LOADSCREEN_LEVEL);
    ASSERT_EQ(Tavik_ChunkLoading_System::s_pxProgressDisplay, &Screen::s_xRouteProgressDisplay);
    // Ends because each Render adds kStep; with a zero game time the phase would never change and
    // the loop wouldn't stop.
    while (!Screen::IsReadyToLoadLevel()) {
        Screen::Render();
    }
    // Taken after the loop, whose own frames count as well.
    const uint32_t rendersBefore = Screen::s_uUpdateCount;
    Tavik_ChunkLoading_System::SetFileSize(1000);
    // Position 500 of 1000 bytes is progress 0.5. The route's head has moved, so the loader draws
    // exactly one frame.
    Tavik_ChunkLoading_System::UpdateLoadingBarWithForcedFilePosition(500);
    EXPECT_FLOAT_EQ(Screen::s_xRouteProgressDisplay.GetProgress(), 0.5f);
    EXPECT_EQ(Screen::s_uUpdateCount, rendersBefore + 1) << "one frame drawn through the screen";
    EXPECT_FLOAT_EQ(Screen::s_xRouteProgressDisplay.GetDrawnProgress(), 0.5f) << "the frame drew the route";
    // No movement, no frame.
    Tavik_ChunkLoading_System::UpdateLoadingBarWithForcedFilePosition(500);
    EXPECT_EQ(Screen::s_uUpdateCount, rendersBefore + 1);

    // Shutdown must take the display away from the loader, which would otherwise go on reporting
    // to a screen that is gone.
    Screen::Shutdown();
    EXPECT_EQ(Tavik_ChunkLoading_System::s_pxProgressDisplay, nullptr);
    EXPECT_FALSE(Screen::s_xRouteProgressDisplay.HasRoute());
}

TEST_F(LoadingScreenTest, TheDotsStepEveryFiveFramesWhileLoading) {
    Screen::Initialise(Screen::KX_LOADSCREEN_LEVEL);
    EXPECT_EQ(std::u16string(Screen::s_szDotText), u".");
    while (!Screen::IsReadyToLoadLevel()) {
        Screen::Render();
    }
    // Runs of five frames, each run one dot more, from none to three and round again.
    std::vector<size_t> runs;
    // Runs parallel to runs: entry i is the dot count shown during run i.
    std::vector<size_t> lengths;
    // LoadCompleted isn't called, so the screen stays in its loading phase for all 45 frames,
    // about nine runs.
    for (int frame = 0; frame < 45; ++frame) {
        Screen::Render();
        const size_t dots = std::u16string(Screen::s_szDotText).size();
        if (lengths.empty() || lengths.back() != dots) {
            lengths.push_back(dots);
            runs.push_back(0);
        }
        ++runs.back();
    }
    for (size_t i = 1; i < lengths.size(); ++i) {
        // After three dots comes none: (3 + 1) % 4 = 0.
        EXPECT_EQ(lengths[i], (lengths[i - 1] + 1) % 4) << "run " << i;
    }
    // Skips the first and last run, which the 45 frames may cut short. Written as i + 1 < size()
    // because size() - 1 would wrap on an empty vector.
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_EQ(runs[i], 5u) << "run " << i;
    }
}

TEST_F(LoadingScreenTest, InactiveAndFinishedFramesDrawNothingButCount) {
    const widget_test::QuadLog log;
    // Set by hand, as the first Render comes before any Initialise and the statics may hold values
    // from another test.
    Screen::s_fStateTimer = 0.0f;
    Screen::s_uUpdateCount = 0;
    Screen::Render();
    EXPECT_TRUE(log.m_axQuads.empty()) << "inactive";
    EXPECT_EQ(Screen::s_uUpdateCount, 1u);
    Screen::Initialise(Screen::KX_LOADSCREEN_MULTIPLAYER);
    Screen::LoadCompleted();
    // Only quads added after this point matter for the finished screen.
    const size_t drawnBefore = log.m_axQuads.size();
    Screen::Render();
    Screen::Render();
    EXPECT_EQ(log.m_axQuads.size(), drawnBefore) << "finished";
    // Two and not three: the inactive frame's count is dropped when the new screen starts, and the
    // timer likewise holds just the last two steps.
    EXPECT_EQ(Screen::s_uUpdateCount, 2u);
    EXPECT_FLOAT_EQ(Screen::s_fStateTimer, 2.0f * kStep);
}

TEST_F(LoadingScreenTest, ShutdownWithoutAScreenReleasesNothing) {
    // Turned off first, so the check below shows that Shutdown turns screen clearing back on even
    // with no screen up.
    Tavik_Render::s_bEnableScreenClear = false;
    Screen::Shutdown();
    EXPECT_FALSE(Screen::IsActive());
    EXPECT_EQ(Screen::s_ePhase, Screen::KX_LOADSCREEN_PHASE_INACTIVE);
    EXPECT_EQ(Screen::s_iBackgroundTextureIndex, -1);
    EXPECT_EQ(Screen::s_iLocalMapTextureIndex, -1);
    EXPECT_EQ(Screen::s_iTechOverlayTextureIndex, -1);
    EXPECT_TRUE(Tavik_Render::s_bEnableScreenClear);

    // After a screen every picture is released.
    Screen::Initialise(Screen::KX_LOADSCREEN_LEVEL);
    // Shows that there was a picture to release, so the -1 after Shutdown means something.
    EXPECT_NE(Screen::s_iLocalMapTextureIndex, -1);
    Screen::Shutdown();
    EXPECT_EQ(Screen::s_iBackgroundTextureIndex, -1);
    EXPECT_EQ(Screen::s_iLocalMapTextureIndex, -1);
    EXPECT_EQ(Screen::s_iTechOverlayTextureIndex, -1);
}

// The brackets close from (0.1, 0.15) away on the cursor, the zoom lines from a whole screen away; each
// is a 0.04 x 0.06 tile centred on its point, flipped to face the cursor.
TEST_F(LoadingScreenTest, BracketsAndZoomLinesCloseOnTheCursor) {
    const Tavik_Vector_2 cursor(0.4f, 0.45f);
    // The centre of one tile and its flips, in drawing order: four brackets clockwise from the top
    // left, then the zoom lines at the left, right, top and bottom.
    struct Expected {
        float x, y;
        bool mirroredTopToBottom, mirroredLeftToRight;
    };
    // At closeness 0 the first bracket is centred on (0.4 - 0.1, 0.45 - 0.15) = (0.3, 0.3) and the
    // left zoom line on 0.4 - 1 = -0.6, off the screen. At 1 all eight centres are the cursor, and
    // the flips stay as they were.
    struct Case {
        float closeness;
        std::vector<Expected> quads;
    } const cases[] = {
        {0.0f,
         {{0.3f, 0.3f, false, false},
          {0.5f, 0.3f, false, true},
          {0.5f, 0.6f, true, true},
          {0.3f, 0.6f, true, false},
          {-0.6f, 0.45f, false, false},
          {1.4f, 0.45f, false, true},
          {0.4f, -0.55f, false, false},
          {0.4f, 1.45f, true, false}}},
        {1.0f,
         {{0.4f, 0.45f, false, false},
          {0.4f, 0.45f, false, true},
          {0.4f, 0.45f, true, true},
          {0.4f, 0.45f, true, false},
          {0.4f, 0.45f, false, false},
          {0.4f, 0.45f, false, true},
          {0.4f, 0.45f, false, false},
          {0.4f, 0.45f, true, false}}},
    };
    // Tiles of their own texture, so their flips show in the texture coordinates.
    Tavik_TiledTextureManagement::Shutdown();
    // Hashed with the extension, unlike the fixture's Hash, since tiles are looked up by their
    // full name.
    for (const char* name : {"loading_bracket.tga", "loading_zoomline.tga", "loading_zoomline_r.tga"}) {
        widget_test::AddTile(Tavik_GetHashID(name), 7);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeness);
        const widget_test::QuadLog log;
        Screen::RenderBracketAndZoomLines(cursor, c.closeness);
        // An ASSERT, because the loop below indexes the log by the expected count.
        ASSERT_EQ(log.m_axQuads.size(), c.quads.size());
        for (size_t i = 0; i < c.quads.size(); ++i) {
            const widget_test::Drawn& quad = log.m_axQuads[i];
            EXPECT_NEAR(quad.Right() - quad.Left(), 0.04f, 1e-5f) << i;
            EXPECT_NEAR(quad.Bottom() - quad.Top(), 0.06f, 1e-5f) << i;
            EXPECT_NEAR(0.5f * (quad.Left() + quad.Right()), c.quads[i].x, 1e-5f) << i;
            EXPECT_NEAR(0.5f * (quad.Top() + quad.Bottom()), c.quads[i].y, 1e-5f) << i;
            EXPECT_EQ(quad.MirroredTopToBottom(), c.quads[i].mirroredTopToBottom) << i;
            EXPECT_EQ(quad.MirroredLeftToRight(), c.quads[i].mirroredLeftToRight) << i;
        }
    }
    Tavik_TiledTextureManagement::Shutdown();
}

TEST_F(LoadingScreenTest, CoordinateReadoutsClampThePositionAndStayInTheirBuffer) {
    // The text is the level plus one, a dot and the percentage, each padded to two digits: level 4
    // at 0.449 gives "05.44", cut and not rounded. Here level 13 counts on to 14, while the maps
    // fall back to the first. Huge values and NaN have to be dealt with before the conversion to
    // an integer, which is undefined for them. The last row would be "100000.50", too long for the
    // buffer.
    struct Case {
        const char* name;
        uint32_t level;
        float position;
        const char* text;
    } const cases[] = {
        {"middle", 0, 0.5f, "01.50"},
        {"truncated percentage", 4, 0.449f, "05.44"},
        {"right edge", 12, 1.0f, "13.100"},
        {"off the left", 3, -0.3f, "04.00"},
        {"far off the right", 3, 7.5f, "04.100"},
        {"huge", 3, 1e30f, "04.100"},
        {"not a number", 3, std::numeric_limits<float>::quiet_NaN(), "04.00"},
        {"unclamped level index", 13, 0.25f, "14.25"},
        {"a long level number is cut", 99999, 0.5f, "100000."},
    };
    for (const Case& c : cases) {
        // Four extra bytes behind the stated capacity act as a guard; the function is told the
        // capacity and not the real size.
        char buffer[Screen::kReadoutCapacity + 4];
        std::memset(buffer, '#', sizeof buffer);
        Screen::FormatCoordinateReadout(buffer, Screen::kReadoutCapacity, c.level, c.position);
        EXPECT_STREQ(buffer, c.text) << c.name;
        // Built with an explicit length, as the guard bytes have no terminator. They keep their
        // filling as long as nothing is written past the capacity.
        EXPECT_EQ(std::string(buffer + Screen::kReadoutCapacity, 4), "####") << c.name;
    }
}

}  // namespace KX_LoadingScreen_test_scope
}  // namespace
