/*
 * Checks the menus' drawing and rumble helpers without opening a page. The clock and the viewport
 * are statics that the tests set directly: the drawing tests record the quads that come out and
 * compare them in pixels, while the timing tests step the clock and put it back at the end.
 * Rumbles are counted in the HUD rumble list, which grows as the test goes on, so the counts in
 * its steps are running totals.
 */
#include "game/menus/KX_Menus.h"

#include <gtest/gtest.h>

#include "console/pad.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/core/KX_Rumble_System.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace KX_Menus_Services_test_scope {

TEST(KXMenusServices, HighlightColourPulsesBetweenItsTwoColoursEveryTwoSeconds) {
    const float savedTime = Tavik_Timers::s_fLocalUnscaledTime;
    struct Case {
        const char* name;
        float elapsed;
        uint32_t colour;
    };
    const Case cases[] = {
        {"at the start: the bright colour", 0.0f, 0xFFDCFFEEu},
        // 0.4 of the bright colour and 0.6 of the rows' pale green, opaque.
        {"one second on: the 0.4 mix", 1.0f, 0xFFBBF8E0u},
        {"two seconds on: bright again", 2.0f, 0xFFDCFFEEu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function is given the time at which the highlight started, here 10, and works with
        // the time since then, so 11 on the clock is one second on.
        Tavik_Timers::s_fLocalUnscaledTime = 10.0f + c.elapsed;
        EXPECT_EQ(KX_Menus::GetCurrentSelectedColour(10.0f), c.colour);
    }
    Tavik_Timers::s_fLocalUnscaledTime = savedTime;
}

TEST(KXMenusServices, TilesAreDrawnBetweenTheirCornersClippedAndFlipped) {
    Tavik_Viewport::Width = 640;
    Tavik_Viewport::Height = 480;
    Tavik_TiledTextureInfo tile;
    tile.m_iTextureIndex = 5;
    tile.m_fLeft = 0.0f;
    tile.m_fTop = 0.0f;
    tile.m_fRight = 1.0f;
    tile.m_fBottom = 0.5f;
    Tavik_Bounding_Rectangle leftQuarterCut;
    leftQuarterCut.m_fLeft = 0.15f;  // 96 pixels: a quarter into a tile from 64 to 192
    leftQuarterCut.m_fTop = 0.0f;
    leftQuarterCut.m_fRight = 1.0f;
    leftQuarterCut.m_fBottom = 1.0f;
    Tavik_Bounding_Rectangle outside = leftQuarterCut;
    // The clip now starts at 0.5 x 640 = 320, right of the tile's edge at 192. A quad still comes
    // out, with its corners and texture coordinates at 0, so the count stays at 1.
    outside.m_fLeft = 0.5f;

    struct Case {
        const char* name;
        const Tavik_TiledTextureInfo* tile;
        bool flipHorizontal;
        const Tavik_Bounding_Rectangle* clip;
        float left, right, u0, u1, v1;
        int32_t texture;
    };
    const Case cases[] = {
        {"whole tile", &tile, false, nullptr, 64.0f, 192.0f, 0.0f, 1.0f, 0.5f, 5},
        {"flipped left to right", &tile, true, nullptr, 64.0f, 192.0f, 1.0f, 0.0f, 0.5f, 5},
        {"left quarter cut off", &tile, false, &leftQuarterCut, 96.0f, 192.0f, 0.25f, 1.0f, 0.5f, 5},
        {"no tile: a plain quad", nullptr, false, nullptr, 64.0f, 192.0f, 0.0f, 1.0f, 1.0f, -1},
        {"wholly outside the clip: nothing visible", &tile, false, &outside, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text_test::QuadRecorder recorder;
        // Corners are fractions of the screen: 0.1 x 640 = 64 on the left and 0.3 x 640 = 192 on
        // the right. With the clip starting at 96, (96 - 64) / (192 - 64) = 0.25 of the texture is
        // skipped as well, so the picture is cut and not squeezed.
        KX_Menus::RenderTile(c.tile, 0x80FFFFFFu, 0.5f, 0.1f, 0.25f, 0.3f, 0.5f, false, c.flipHorizontal, c.clip);
        ASSERT_EQ(recorder.m_axQuads.size(), 1u);
        const text_test::Quad& quad = recorder.m_axQuads[0];
        EXPECT_FLOAT_EQ(quad.m_fLeft, c.left);
        EXPECT_FLOAT_EQ(quad.m_fRight, c.right);
        EXPECT_FLOAT_EQ(quad.m_fU0, c.u0);
        EXPECT_FLOAT_EQ(quad.m_fU1, c.u1);
        EXPECT_FLOAT_EQ(quad.m_fV1, c.v1);
        EXPECT_EQ(quad.m_iTexture, c.texture);
        // The colour's alpha (0x80) times the opacity.
        EXPECT_EQ(quad.m_uColour, 0x40FFFFFFu);
    }
}

TEST(KXMenusServices, BlankBackgroundIsABlackScreenAtTheAlpha) {
    Tavik_Viewport::Width = 640;
    Tavik_Viewport::Height = 480;
    text_test::QuadRecorder recorder;
    KX_Menus::DrawBlankBackground(0.5f);
    ASSERT_EQ(recorder.m_axQuads.size(), 1u);
    const text_test::Quad& quad = recorder.m_axQuads[0];
    // Half of 255 is 127.5, which is rounded up to 128, or 0x80.
    EXPECT_EQ(quad.m_uColour, 0x80000000u);
    EXPECT_EQ(quad.m_iTexture, -1);
    EXPECT_FLOAT_EQ(quad.m_fRight, 640.0f);
    EXPECT_FLOAT_EQ(quad.m_fBottom, 480.0f);
}

}  // namespace KX_Menus_Services_test_scope
}  // namespace

namespace {
namespace KX_Menus_Services_test_scope {

uint32_t HUDRumbles() { return Tavik_Rumble_System::s_pxHUDRumbleList->GetCount(); }

TEST(KXMenusServices, MenuRumblesAreAQuarterSecondApartAtLeast) {
    console::pad::ResetStandIn();
    Tavik_Rumble_System::Initialise();
    KX_Rumble_System::Initialise();
    const float savedTime = Tavik_Timers::s_fLocalUnscaledTime;
    struct Step {
        const char* name;
        float time;
        uint32_t rumbles;
    };
    // The time of the last rumble lives as long as the program and follows the clock, which earlier pages
    // may have run anywhere: the clock starts again first, as the front end's load restarts it, which
    // brings the time of the last rumble back to the start whatever it was, and a rumble at that very
    // moment is refused.
    const Step steps[] = {
        {"the clock restarted: none at its start", 0.0f, 0},
        {"the first", 5.0f, 1},
        {"0.2 s later: refused", 5.2f, 1},
        {"0.3 s after the first", 5.3f, 2},
        {"the clock restarted", 0.1f, 2},
        {"0.3 s into the restarted clock", 0.3f, 3},
    };
    // A refusal does not move the time of the last rumble: 5.3 is only 0.1 s after the refused 5.2
    // but 0.3 s after 5.0. When the clock restarts, that time must go back to 0 and not to 0.1, or
    // the step at 0.3 would be only 0.2 s on and refused.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Tavik_Timers::s_fLocalUnscaledTime = step.time;
        KX_Menus::PlayMenuRumble();
        EXPECT_EQ(HUDRumbles(), step.rumbles);
    }
    Tavik_Timers::s_fLocalUnscaledTime = savedTime;
    Tavik_Rumble_System::Shutdown();
    console::pad::ResetStandIn();
}

}  // namespace KX_Menus_Services_test_scope
}  // namespace
