// Full-screen effects: timed colour fades and the quad they draw, the glow switch and level threshold,
// the tint's quantisation, the glow pass as recorded, and one glow frame drawn by the executor.
#include "engine/render/Tavik_FullScreenSFX_System.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/platform/Tavik_GX.h"
#include "engine/platform/Tavik_GX_Glow.h"
#include "engine/render/Tavik_Glow_System.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "tests/engine/render/BackEndFixture.h"
#include "tests/engine/render/PictureFixture.h"

namespace gfx = console::gfx;

namespace {
namespace Tavik_FullScreenSFX_System_test_scope {

using FADE = Tavik_FullScreenSFX_System::FADE;

// Glow settings and the game time step put back after each test.
class FullScreenState {
public:
    // Saves on construction and restores on destruction, so a test that stops at a failed ASSERT
    // still leaves the globals as it found them.
    FullScreenState() {
        std::copy(std::begin(Tavik_Glow_System::s_afColorParams), std::end(Tavik_Glow_System::s_afColorParams),
                  saved_.begin());
        savedGameTime_ = Tavik_Timers::s_fGameTime;
    }
    ~FullScreenState() {
        // The fade and the glow switch are forced off and not restored; the colour parameters and
        // the time step get their saved values back.
        Tavik_FullScreenSFX_System::CancelFade();
        Tavik_FullScreenSFX_System::EnableGlow(false);
        std::copy(saved_.begin(), saved_.end(), Tavik_Glow_System::s_afColorParams);
        Tavik_Timers::s_fGameTime = savedGameTime_;
        // Without this, quads drawn by later tests would still be reported to the observer a test
        // installed.
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
    }

private:
    std::array<float, 4> saved_{};
    float savedGameTime_ = 0.0f;
};

// Runs one fade from its start, with one Update per entry and that entry as the frame's time step,
// and returns the alpha from the top byte. The fade is left running so that the caller can check
// its kind and colour.
uint32_t AlphaAfter(FADE kind, float duration, uint32_t colour, const std::vector<float>& steps) {
    Tavik_FullScreenSFX_System::BeginFade(kind, duration, colour);
    for (float step : steps) {
        Tavik_Timers::s_fGameTime = step;
        Tavik_FullScreenSFX_System::Update();
    }
    return Tavik_FullScreenSFX_System::GetCurrentFadeColour() >> 24;
}

// ---- Fades -------------------------------------------------------------------------------------------------------

TEST(FullScreenFade, AlphaFollowsTheKindAndTheTimeLeft) {
    FullScreenState state;
    struct Case {
        const char* name;
        FADE kind;
        float duration;
        uint32_t colour;
        // Time steps in seconds, one Update each; an empty list reads the colour straight after
        // BeginFade.
        std::vector<float> steps;
        // The colour's alpha times the share faded in, rounded: half of 255 is 127.5 and gives
        // 128, a quarter of 0x80 gives 32. A fade from a colour uses the share left: 1.5 of 2
        // seconds gives 191.
        uint32_t alpha;
        // A fade to a colour stays in force at full strength, or the scene would pop back. A fade
        // from a colour ends, and its last colour is not updated: after steps of 1 and 1 the alpha
        // still reads 128 from the first step.
        FADE kindAfter;
    };
    const Case cases[] = {
        {"ToColourStartsClear", FADE::FADE_TO_COLOUR, 2.0f, 0xFF000000u, {}, 0, FADE::FADE_TO_COLOUR},
        {"ToColourHalfWayRoundsUp", FADE::FADE_TO_COLOUR, 2.0f, 0xFF000000u, {0.5f, 0.5f}, 128, FADE::FADE_TO_COLOUR},
        {"ToColourScalesTheColoursAlpha", FADE::FADE_TO_COLOUR, 1.0f, 0x80FFFFFFu, {0.25f}, 32, FADE::FADE_TO_COLOUR},
        {"ToColourHoldsWhenTimeRunsOut", FADE::FADE_TO_COLOUR, 1.0f, 0xFF000000u, {0.7f, 0.7f, 5.0f}, 255,
         FADE::FADE_TO_COLOUR},
        {"FromColourStartsFull", FADE::FADE_FROM_COLOUR, 2.0f, 0xFF102030u, {}, 255, FADE::FADE_FROM_COLOUR},
        {"FromColourQuarterWay", FADE::FADE_FROM_COLOUR, 2.0f, 0xFF102030u, {0.5f}, 191, FADE::FADE_FROM_COLOUR},
        {"FromColourEndsWhenTimeRunsOut", FADE::FADE_FROM_COLOUR, 2.0f, 0xFF102030u, {1.0f, 1.0f}, 128,
         FADE::FADE_NONE},
        {"ZeroDurationToColourIsFullAtOnce", FADE::FADE_TO_COLOUR, 0.0f, 0xFF000000u, {0.02f}, 255,
         FADE::FADE_TO_COLOUR},
        {"ZeroDurationToColourWhilePaused", FADE::FADE_TO_COLOUR, 0.0f, 0xFF000000u, {0.0f}, 255,
         FADE::FADE_TO_COLOUR},
        {"ZeroDurationFromColourEndsOnTheNextStep", FADE::FADE_FROM_COLOUR, 0.0f, 0xFF000000u, {0.0f}, 255,
         FADE::FADE_NONE},
    };
    // Rows run back to back with no cancel between them, so BeginFade also has to replace whatever
    // fade the row before left.
    for (const Case& row : cases) {
        EXPECT_EQ(AlphaAfter(row.kind, row.duration, row.colour, row.steps), row.alpha) << row.name;
        EXPECT_EQ(Tavik_FullScreenSFX_System::GetFadeKind(), row.kindAfter) << row.name;
        EXPECT_EQ(Tavik_FullScreenSFX_System::GetCurrentFadeColour() & 0x00FFFFFFu, row.colour & 0x00FFFFFFu)
            << row.name;
    }
}

TEST(FullScreenFade, RunningFadeDrawsTheWholeScreenQuadInItsColourUntilCancelled) {
    FullScreenState state;
    // The observer is a plain function pointer, so the lambda cannot capture; static vectors are
    // how it hands back what it saw.
    static std::vector<Tavik_Overlay_Quad> drawn;
    static std::vector<bool> cleared;
    // Statics outlive the test body, so a repeated run in the same process would start with old
    // entries.
    drawn.clear();
    cleared.clear();
    Tavik_Overlay_Quad::s_pfnRenderObserver = [](const Tavik_Overlay_Quad& quad, bool clearFlags) {
        drawn.push_back(quad);
        cleared.push_back(clearFlags);
    };

    Tavik_FullScreenSFX_System::Render_Late();
    EXPECT_TRUE(drawn.empty()) << "no fade, nothing drawn";

    Tavik_FullScreenSFX_System::BeginFade(FADE::FADE_TO_COLOUR, 1.0f, 0xFF204060u);
    Tavik_Timers::s_fGameTime = 0.5f;
    Tavik_FullScreenSFX_System::Update();
    Tavik_FullScreenSFX_System::Render_Late();
    ASSERT_EQ(drawn.size(), 1u);
    const Tavik_Overlay_Quad& quad = drawn[0];
    // Half way through one second the alpha 0xFF becomes 0x80, while the red, green and blue bytes
    // pass through unchanged.
    EXPECT_EQ(quad.m_uColour, 0x80204060u);
    EXPECT_EQ(quad.m_iTextureIndex, Tavik_GX::s_iWhiteTextureIndex);
    EXPECT_EQ(quad.m_eBlendMode, TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    EXPECT_TRUE(cleared[0]);
    EXPECT_EQ(quad.m_afX[0], 0.0f);
    EXPECT_EQ(quad.m_afY[0], 0.0f);
    // Corners 0 and 2 are opposite each other, so together they pin the rectangle to the full 640
    // x 480 screen.
    EXPECT_EQ(quad.m_afX[2], 640.0f);
    EXPECT_EQ(quad.m_afY[2], 480.0f);

    Tavik_FullScreenSFX_System::CancelFade();
    Tavik_FullScreenSFX_System::Render_Late();
    // Still the one quad from before: the cancelled fade has added none.
    EXPECT_EQ(drawn.size(), 1u);
}

// ---- Glow settings ----------------------------------------------------------------------------------------------

TEST(GlowSettings, TintIsKeptAsWhole255ths) {
    FullScreenState state;
    Tavik_Glow_System::SetGlowTint(Tavik_RGBA(0.5f, 0.0f, 1.0f, 1.0f));
    // 0.5 x 255 = 127.5 rounds to 128, so the stored value is 128 / 255, about 0.50196, and not
    // the 0.5 passed in.
    EXPECT_FLOAT_EQ(Tavik_Glow_System::s_afColorParams[0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(Tavik_Glow_System::s_afColorParams[1], 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Glow_System::s_afColorParams[2], 1.0f);
}

// ---- The glow pass as recorded -----------------------------------------------------------------------------------

class GlowPass : public BackEndTest {
protected:
    // The glow buffers are set up once the back end is running, and TearDown releases them before
    // it goes.
    void SetUp() override {
        BackEndTest::SetUp();
        Tavik_GX_Glow::Initialise();
    }
    void TearDown() override {
        Tavik_GX_Glow::Shutdown();
        BackEndTest::TearDown();
    }
    // The glow works through texture copies, so a count of zero in the command log stands for a
    // pass that did not run.
    static size_t Copies() { return gfx::GetLogged(gfx::Op::CopyTex).size(); }

    // As a member it saves the settings before SetUp and restores them after TearDown.
    FullScreenState state_;
};

TEST_F(GlowPass, RunsOnlyWhenEnabledAndAtLeastTheLowestLevel) {
    struct Case {
        const char* name;
        bool enabled;
        float level;
        bool runs;
    };
    const Case cases[] = {
        {"BelowTheLowestLevel", true, 0.00005f, false},
        {"AtTheLowestLevel", true, 0.0001f, true},
        {"AtTheStartingLevel", true, 0.605f, true},
        {"Disabled", false, 0.605f, false},
        {"NegativeLevel", true, -1.0f, false},
    };
    for (const Case& row : cases) {
        // Clears the copies of the row before, which would make a skipped pass look as if it had
        // run.
        gfx::ClearLog();
        Tavik_FullScreenSFX_System::EnableGlow(row.enabled);
        Tavik_Glow_System::SetGlowLevel(row.level);
        // The switch and the threshold are both tested on this path. The lowest level itself
        // counts as enough, so the comparison must include 0.0001.
        Tavik_FullScreenSFX_System::Render_Early();
        EXPECT_EQ(Copies() != 0, row.runs) << row.name;
    }
}

TEST_F(GlowPass, CopiesBlurTapsAndFinalBlendInOrder) {
    Tavik_Glow_System::SetGlowLevel(0.5f);
    Tavik_FullScreenSFX_System::EnableGlow(true);
    Tavik_FullScreenSFX_System::Render_Early();

    // Backup of the top-left quarter, the halved intensity image, then the bright pass and both blurs.
    std::vector<std::string> copies;
    // Turns the copy commands into short strings in recorded order, so one comparison checks
    // sizes, formats, destinations and sequence. A failure then prints readable steps.
    for (const gfx::Command& command : gfx::GetLog()) {
        if (command.op == gfx::Op::SetTexCopySrc) {
            copies.push_back("src " + std::to_string(command.i[2]) + "x" + std::to_string(command.i[3]));
        } else if (command.op == gfx::Op::SetTexCopyDst) {
            copies.push_back("dst " + std::to_string(command.i[0]) + "x" + std::to_string(command.i[1]) + " format " +
                             std::to_string(command.i[2]) + (command.i[3] != 0 ? " halved" : ""));
        } else if (command.op == gfx::Op::CopyTex) {
            // Tells the two glow buffers apart by address; a copy to any other place shows up as a
            // mismatch.
            copies.push_back(command.pointer == Tavik_GX_Glow::s_pucTopLeftBackupBuffer ? "copy backup"
                             : command.pointer == Tavik_GX_Glow::s_pucWorkBuffer        ? "copy work"
                                                                                         : "copy elsewhere");
        }
    }
    const std::vector<std::string> expected = {
        "src 320x240", "dst 320x240 format 1", "copy backup",          //
        "src 640x480", "dst 320x240 format 2 halved", "copy work",     //
        "src 320x240", "dst 320x240 format 3", "copy work",            // bright pass
        "src 320x240", "dst 320x240 format 3", "copy work",            // horizontal blur
        "src 320x240", "dst 320x240 format 3", "copy work",            // vertical blur
    };
    EXPECT_EQ(copies, expected);

    // Six taps a direction: 255 x 1.75 x weight / 25 truncated; the first keeps 7/25 of what is there.
    std::vector<std::array<int32_t, 4>> taps;
    for (const gfx::Command& command : gfx::GetLogged(gfx::Op::SetTevKColour)) {
        // Red, green, blue and alpha of the constant colour. With weights 1, 3, 5, 5, 3, 1 the
        // formula gives 17.85, 53.55 and 89.25, cut to 17, 53 and 89. The alpha of the first tap
        // is 255 x 7 / 25 = 71.4, cut to 71.
        taps.push_back({command.i[1], command.i[2], command.i[3], command.i[4]});
    }
    const std::vector<std::array<int32_t, 4>> direction = {
        {17, 17, 17, 71}, {53, 53, 53, 255}, {89, 89, 89, 255}, {89, 89, 89, 255}, {53, 53, 53, 255}, {17, 17, 17, 255}};
    // Both blurs use the same six taps, so the list is simply repeated: horizontal first, then
    // vertical.
    std::vector<std::array<int32_t, 4>> both = direction;
    both.insert(both.end(), direction.begin(), direction.end());
    EXPECT_EQ(taps, both);

    // The shifts in texels of the half-size image: across first, then down.
    const std::vector<gfx::Command> shifts = gfx::GetLogged(gfx::Op::LoadTexMtx);
    ASSERT_EQ(shifts.size(), 12u);
    // The taps lie symmetrically around the texel, so the blur spreads without moving the picture.
    const float offsets[6] = {-5.5f, -3.5f, -1.5f, 1.5f, 3.5f, 5.5f};
    for (size_t tap = 0; tap < 6; ++tap) {
        // Elements 3 and 7 are the translations of the matrix's first two rows, the shifts across
        // and down. Texture coordinates run from 0 to 1 over the image, so texels are divided by
        // 320 across and by 240 down: -5.5 texels is about -0.0172.
        EXPECT_FLOAT_EQ(shifts[tap].f[3], offsets[tap] / 320.0f) << tap;
        EXPECT_FLOAT_EQ(shifts[tap].f[7], 0.0f) << tap;
        EXPECT_FLOAT_EQ(shifts[tap + 6].f[3], 0.0f) << tap;
        EXPECT_FLOAT_EQ(shifts[tap + 6].f[7], offsets[tap] / 240.0f) << tap;
    }

    // The last blend lays the glow over the screen; the cache and the GPU then agree on opaque.
    const std::vector<gfx::Command> blends = gfx::GetLogged(gfx::Op::SetBlendMode);
    // Guards the index arithmetic below, which would wrap around on a shorter list.
    ASSERT_GE(blends.size(), 3u);
    const gfx::Command& overlay = blends[blends.size() - 3];
    // The source is scaled by one minus the destination and the destination is kept whole: dest +
    // glow x (1 - dest). Bright areas therefore approach white without going past it.
    EXPECT_EQ(overlay.i[1], static_cast<int32_t>(gfx::BlendFactor::InverseDestinationColour));
    EXPECT_EQ(overlay.i[2], static_cast<int32_t>(gfx::BlendFactor::One));
    EXPECT_EQ(blends.back().i[0], static_cast<int32_t>(gfx::BlendType::None));
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_OPAQUE);
    EXPECT_EQ(gfx::GetLogged(gfx::Op::Draw).size(), 15u);
}

TEST_F(GlowPass, WithoutItsBuffersThePassDrawsNothing) {
    // The fixture's TearDown shuts the glow down a second time, so Shutdown has to accept being
    // called with nothing left to release.
    Tavik_GX_Glow::Shutdown();
    Tavik_Glow_System::SetGlowLevel(0.5f);
    Tavik_FullScreenSFX_System::EnableGlow(true);
    // Cleared right before the pass, so that whatever was recorded earlier does not count.
    gfx::ClearLog();
    Tavik_FullScreenSFX_System::Render_Early();
    // Stricter than counting copies: the pass may not leave even a state change behind when it
    // cannot finish.
    EXPECT_TRUE(gfx::GetLog().empty());
}

// ---- One glow frame, drawn -------------------------------------------------------------------------------------

class GlowPicture : public TexturedPictureTest<BackEndTest> {
protected:
    void SetUp() override {
        SetUpWithTexture("white", tools::TplImage::Filled(4, 4, gfx::TexelFormat::RGBA8, {255, 255, 255, 255}));
        // A skip raised inside the call above returns from that call alone, so this function has
        // to check and leave by itself.
        if (IsSkipped()) {
            return;
        }
        Tavik_GX_Glow::Initialise();
    }
    void TearDown() override {
        // Mirrors SetUp: a skipped test did not initialise the glow, while the base TearDown runs
        // either way.
        if (!IsSkipped()) {
            Tavik_GX_Glow::Shutdown();
        }
        TexturedPictureTest<BackEndTest>::TearDown();
    }
    // Sets every property it needs on the shared overlay quad, as the quad keeps values from its
    // last use. The fills are opaque, so a later one replaces what lies beneath it.
    static void Fill(float x, float y, float width, float height, uint32_t colour) {
        Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
        quad.SetRectUV(0.0f, 0.0f, 1.0f, 1.0f);
        quad.m_iTextureIndex = -1;
        quad.m_uColour = colour;
        quad.m_eBlendMode = TAVIK_TRANSLUCENCY_OPAQUE;
        quad.SetRectXY(x, y, width, height);
        quad.Render(true);
    }

    FullScreenState state_;
};

// Away from the edges of the areas the blur spreads, each area's glow is that of a uniform field: the
// intensity cubed, then 389/255 of it per direction (the taps' truncated weights plus the 71 kept), laid
// on as dest + glow x (1 - dest), with 8-bit steps between the passes.
TEST_F(GlowPicture, UniformAreasGlowByTheCubeOfTheirIntensity) {
    Tavik_Render::BeginFrame();
    // Grey over the whole screen first, then black, white and dark grey areas on top. The sample
    // points lie at least 80 pixels from the edges of these areas, while the farthest tap reaches
    // 5.5 half-size texels, or 11 pixels.
    Fill(0.0f, 0.0f, 640.0f, 480.0f, 0xFF808080u);
    Fill(400.0f, 240.0f, 240.0f, 240.0f, 0xFF000000u);
    Fill(60.0f, 300.0f, 200.0f, 160.0f, 0xFFFFFFFFu);
    Fill(440.0f, 0.0f, 200.0f, 180.0f, 0xFF404040u);
    // Calls the pass directly, so neither the glow switch nor the lowest level decides whether it
    // runs.
    Tavik_GX_Glow::Render(Tavik_Glow_System::s_afColorParams);
    Tavik_Render::EndFrame();

    // For grey 128: 0.502 cubed is 0.1265, times (389 / 255) squared is about 0.294, and 0.502 +
    // 0.294 x 0.498 = 0.649, or 165. Black has no glow to add, and white leaves no room for any.
    // The tolerance takes up the 8-bit rounding between passes.
    ExpectPixels({
                     {"grey 128 in the top-left quarter the pass worked in", 100, 100, {165, 165, 165}},
                     {"grey 128 outside that quarter", 330, 120, {165, 165, 165}},
                     {"grey 64 barely glows", 560, 80, {70, 70, 70}},
                     {"black stays black", 540, 380, {0, 0, 0}},
                     {"white stays white", 160, 380, {255, 255, 255}},
                 },
                 4);
}

TEST_F(GlowPicture, HalfWayFadeToBlackHalvesThePicture) {
    // The fade is started and stepped before the frame; Render_Late then only draws the alpha
    // reached, 128.
    Tavik_FullScreenSFX_System::BeginFade(FADE::FADE_TO_COLOUR, 1.0f, 0xFF000000u);
    Tavik_Timers::s_fGameTime = 0.5f;
    Tavik_FullScreenSFX_System::Update();
    Tavik_Render::BeginFrame();
    Fill(0.0f, 0.0f, 640.0f, 480.0f, 0xFF808080u);
    Fill(0.0f, 0.0f, 320.0f, 480.0f, 0xFFFFFFFFu);
    // Comes after the fills, because the fade blends with what is already on the screen.
    Tavik_FullScreenSFX_System::Render_Late();
    Tavik_Render::EndFrame();

    // Black at alpha 128 leaves 127 / 255 of what is beneath: 255 becomes 127, and 128 becomes
    // 63.75, or 64.
    ExpectPixels({{"white under black at 128/255", 100, 240, {127, 127, 127}},
                  {"grey 128 under black at 128/255", 500, 240, {64, 64, 64}}},
                 3);
}

}  // namespace Tavik_FullScreenSFX_System_test_scope
}  // namespace
