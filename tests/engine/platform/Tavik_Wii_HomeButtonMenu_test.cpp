// The home-button menu: a fresh HOME press runs the menu modally until the library's answer, the
// forbidden state with its ban icon, and the controller record handed to the library.
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/disc.h"

#include "console/graphics.h"
#include "console/graphics_recorder.h"
#include "console/homemenu.h"
#include "console/os.h"
#include "console/pad.h"
#include "console/settings.h"
#include "engine/core/Tavik_FileAccess.h"
#include "engine/input/Tavik_Input.h"
#include "engine/input/Tavik_Rumble_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/platform/Tavik_Wii_Controller.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "tests/engine/platform/Tavik_Wii_DisplayUp.h"
#include "tools/lib/ScratchDisc.h"
#include "tools/lib/TplWriter.h"

namespace {
namespace Tavik_Wii_HomeButtonMenu_test_scope {

// Ticks are counted in whole numbers, so the division drops any remainder. The tests use this one
// constant both to set the clock and to work out expected times, which keeps the two in step.
constexpr uint32_t kTicksPerMillisecond = console::os::kTicksPerSecond / 1000u;

// The clock the console layer reads through FakeTick. It stands still unless a test assigns it, so
// the press and the renders of a test happen at exactly known ticks.
uint64_t g_uTick = 0;
uint64_t FakeTick() { return g_uTick; }

// The exits asked for, in order. With the hook in place an exit is noted here and the call
// returns, so the test process lives on and can check which exit was chosen.
std::vector<console::os::ExitKind> g_axExits;
void RecordExit(console::os::ExitKind eKind) { g_axExits.push_back(eKind); }

// Gives each test a live display, a newly created menu and scripted controllers on a clock that is
// moved by hand. The menu, timer and rumble classes keep their state in statics, so whatever a
// test may change is put back in SetUp, TearDown or both.
class Tavik_Wii_HomeButtonMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display comes up first and is deleted last in TearDown, so the menu and the input
        // code are started and shut down while it exists.
        m_pxDisplay = new Tavik_Wii_DisplayUp;
        console::pad::ResetStandIn();
        // Clears the library's record, so that counts such as inits start from zero and a test can
        // expect exact numbers.
        console::homemenu::ResetStandIn();
        g_uTick = 1000000;
        console::os::SetTimeSource(&FakeTick);
        g_axExits.clear();
        console::os::SetExitHook(&RecordExit);
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Rumble_System::s_bPaused = false;
        Tavik_Timers::s_uMilliSecondsSinceStart = 0;
        // One test switches the menu off. Switching it on here means the others do not depend on
        // that test having reached its last line.
        Tavik_Wii_HomeButtonMenu::s_bEnabled = true;
        // A fresh menu record for every test (the back end's start-up made one already).
        Tavik_Wii_HomeButtonMenu::Shutdown();
        Tavik_Wii_HomeButtonMenu::Initialise();
        Tavik_UserInput::Initialise();
    }
    void TearDown() override {
        Tavik_UserInput::Shutdown();
        Tavik_Wii_HomeButtonMenu::Shutdown();
        // Tests assign the state directly or leave the menu forbidden, so the state and the icon
        // mode are set back by hand for whichever test runs next.
        Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_IDLE;
        Tavik_Wii_HomeButtonMenu::m_uBanIconMode = Tavik_Wii_HomeButtonMenu::BAN_ICON_HIDDEN;
        console::os::SetExitHook(nullptr);
        console::os::SetTimeSource(nullptr);
        // The tests of the system menu and reset choices leave the screen black.
        console::gfx::SetBlack(false);
        console::pad::ResetStandIn();
        Tavik_Timers::s_bSystemPause = false;
        Tavik_Rumble_System::s_bPaused = false;
        delete m_pxDisplay;
    }

    Tavik_Wii_DisplayUp* m_pxDisplay = nullptr;

    // Loads controller input in which each line is one polled frame: "-" is a frame without input,
    // "@1" addresses channel 1, and "menu=" gives the library's answer. The ASSERT leaves only
    // this helper, so after a script error the test itself still runs on.
    static void Script(const char* szText) {
        std::string error;
        ASSERT_TRUE(console::pad::LoadScriptText(szText, &error)) << error;
    }
    // Runs one game frame of controller input. When a HOME press opens the menu, the whole menu
    // loop runs inside this call, so a single Frame can use up many lines of the script.
    static void Frame() { Tavik_UserInput::Update(); }
    // Sets the clock to a time counted from uStart, not from the previous render, and renders
    // once. Calls must therefore come in rising order of milliseconds to play a fade forwards.
    static void RenderAt(uint32_t uMilliseconds, uint32_t uStart) {
        g_uTick = uStart + uMilliseconds * kTicksPerMillisecond;
        Tavik_Wii_HomeButtonMenu::Render();
    }
};

// Follows the script line by line: the first Frame takes "-", the second takes HOME and then,
// inside the menu, the two empty lines and "A menu=game". One more poll takes the next "A", which
// makes six polls and leaves the last line unused.
TEST_F(Tavik_Wii_HomeButtonMenuTest, FreshPressRunsTheMenuUntilTheUserReturnsToTheGame) {
    Script("-\nHOME\n-\n-\nA menu=game\nA\n-");
    Frame();
    EXPECT_EQ(console::homemenu::GetRecord().inits, 0u);
    Frame();  // the HOME press: the menu runs inside this frame's controller update

    const console::homemenu::Record& xRecord = console::homemenu::GetRecord();
    EXPECT_EQ(xRecord.inits, 1u);
    EXPECT_EQ(xRecord.calcs, 2u);  // opening takes one frame, then one step without and one with the answer
    // One draw against two calculation steps: a step whose answer ends the menu is not followed by
    // another picture.
    EXPECT_EQ(xRecord.draws, 1u);
    EXPECT_EQ(console::pad::GetFrameCount(), 6u);  // two game frames, three menu frames, one more poll
    EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::IsActive());
    EXPECT_FALSE(Tavik_Timers::s_bSystemPause);
    EXPECT_FALSE(Tavik_Rumble_System::s_bPaused);
    // The A that answered the menu is not a fresh press for the game.
    EXPECT_EQ(Tavik_Input::GetKeyValue(0, TAVIK_WII_KEY_A), 1.0f);
    // A was already down in the menu's last frame and is still down in the poll after it, so its
    // value is 1 but there is no new edge. Without that extra poll the game would act on the
    // button that closed the menu.
    EXPECT_FALSE(Tavik_Input::IsDebouncedKeyPressed(0, TAVIK_WII_KEY_A));
    EXPECT_TRUE(g_axExits.empty());

    // The library saw the connected remote with its sample and the empty channels as no controller.
    const console::homemenu::ControllerData& xData = xRecord.lastControllerData;
    EXPECT_EQ(xData.channels[0].device, console::homemenu::kDeviceRemote);
    EXPECT_NE(xData.channels[0].sample, nullptr);
    // The sample comes from the last menu frame, the one with "A menu=game" in the script, which
    // shows that the library is given the current input and not that of the HOME press.
    EXPECT_EQ(xRecord.lastSamples[0].hold, console::pad::kButtonA);
    EXPECT_EQ(xData.channels[1].device, console::homemenu::kDeviceNone);
    EXPECT_EQ(xData.channels[1].sample, nullptr);
    // A channel without a remote gets a null sample and the position -2 on both axes, so nothing
    // of an earlier remote is left in the record.
    EXPECT_EQ(xData.channels[1].x, -2.0f);
    EXPECT_EQ(xData.channels[1].y, -2.0f);
}

TEST_F(Tavik_Wii_HomeButtonMenuTest, GamePausesWhileTheMenuRuns) {
    // The system pause and the rumble pause are on for every menu frame, off once it closes.
    static std::vector<bool> s_abPausedDuringMenu;
    // The vector is static and would keep its entries if the test were repeated in the same
    // process.
    s_abPausedDuringMenu.clear();
    // The lambda captures nothing; it can reach the vector because that has static storage. It
    // stores the two pauses joined with "and", so either one being off during a menu frame would
    // show up as false.
    console::pad::SetConnectCallback(3, [](int32_t, int32_t) {
        s_abPausedDuringMenu.push_back(Tavik_Timers::s_bSystemPause && Tavik_Rumble_System::s_bPaused);
    });
    // Connection changes of a frame arrive at the end of the poll before it, so the first comes
    // one frame after the press, when the menu is already running.
    Script("HOME\n-\n@3 connect\n@3 disconnect\nmenu=game");
    // This one call plays the whole script, since the menu opened by HOME does not return before
    // "menu=game".
    Frame();
    // Two entries, one for the connection and one for the disconnection on channel 3, both made
    // while the menu was running.
    EXPECT_EQ(s_abPausedDuringMenu, (std::vector<bool>{true, true}));
    EXPECT_FALSE(Tavik_Timers::s_bSystemPause);
}

// Both choices end in an exit of the console instead of a return to the game, and the screen must
// be black when that happens. The loop checks that each answer leads to its own kind of exit.
TEST_F(Tavik_Wii_HomeButtonMenuTest, ChoicesLeaveForTheSystemMenuOrReset) {
    struct Case {
        const char* answer;
        console::os::ExitKind exit;
    };
    for (const Case& c : {Case{"system", console::os::ExitKind::ReturnToMenu}, Case{"reset", console::os::ExitKind::Restart}}) {
        g_axExits.clear();
        // The round before left the screen black, which would satisfy the check below without the
        // menu doing anything.
        console::gfx::SetBlack(false);
        Script((std::string("HOME\n-\nmenu=") + c.answer).c_str());
        Frame();
        // On the host the exit is intercepted; the script's end then returns to the game.
        ASSERT_EQ(g_axExits.size(), 1u) << c.answer;
        EXPECT_EQ(g_axExits[0], c.exit) << c.answer;
        EXPECT_TRUE(console::gfx::IsBlack()) << c.answer;
        EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::IsActive());
    }
}

// The first line connects a second remote, so that both can press HOME in the next one. The menu
// opened by one press has closed again before that frame ends, so a second press handled on its
// own would open it anew; an inits count of 1 rules that out.
TEST_F(Tavik_Wii_HomeButtonMenuTest, HomeOnTwoRemotesInOneFrameOpensTheMenuOnce) {
    Script("@1 connect\nHOME @1 HOME\n-\nmenu=game\n-");
    Frame();
    Frame();
    EXPECT_EQ(console::homemenu::GetRecord().inits, 1u);
    EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::IsActive());
}

// Skips the modal loop and sets the open state and both pauses by hand, so that the two halves of
// closing can be seen apart. ProcessController takes up the choice and moves to the closing state
// with the game still paused; the following Render ends the pauses and restores the renderer's
// states.
TEST_F(Tavik_Wii_HomeButtonMenuTest, ReturnToGameResumesInTheFrameAfterTheChoice) {
    Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_OPEN;
    Tavik_Timers::s_bSystemPause = true;
    Tavik_Rumble_System::s_bPaused = true;
    console::homemenu::SetPendingChoice(console::homemenu::kChoiceReturnToGame);
    Tavik_Wii_HomeButtonMenu::ProcessController();
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uState, Tavik_Wii_HomeButtonMenu::STATE_CLOSING);
    EXPECT_TRUE(Tavik_Timers::s_bSystemPause);
    // What the menu library may have left behind in the renderer's states.
    Tavik_Render_States& xStates = Tavik_Render::CurrentStates;
    // The values set here differ from the ones expected after the render, for example texture 5
    // against -1 and alpha reference 99 against 10, so a render that left the states alone would
    // fail the checks.
    xStates.SetTextureIndex(2, 5);
    xStates.SetWireFrameMode(true);
    xStates.SetZBufferEnabled(false);
    xStates.SetAlphaBlending(true);
    xStates.SetTranslucencyMode(TAVIK_TRANSLUCENCY_ADDITIVE);
    xStates.SetCullMode(TAVIK_CULLMODE_BACK);
    xStates.SetAlphaReference(99);
    Tavik_Wii_HomeButtonMenu::Render();
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uState, Tavik_Wii_HomeButtonMenu::STATE_IDLE);
    EXPECT_FALSE(Tavik_Timers::s_bSystemPause);
    EXPECT_FALSE(Tavik_Rumble_System::s_bPaused);
    // An index of -1 means that no texture is on record for the stage.
    EXPECT_EQ(xStates.m_aiTextureIndex[2], -1);
    EXPECT_FALSE(xStates.m_bWireFrame);
    EXPECT_TRUE(xStates.m_bDithering);
    EXPECT_TRUE(xStates.m_bZBufferEnabled);
    EXPECT_EQ(xStates.m_eZBufferCompareMode, TAVIK_ZBUFFERCMP_LESSEQUAL);
    EXPECT_TRUE(xStates.m_bZBufferWriteEnabled);
    EXPECT_FALSE(xStates.m_bAlphaBlending);
    EXPECT_EQ(xStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_OPAQUE);
    EXPECT_TRUE(xStates.m_bAlphaTest);
    EXPECT_EQ(xStates.m_iAlphaReference, 10);
    EXPECT_EQ(xStates.m_eCullMode, TAVIK_CULLMODE_NONE);
}

TEST_F(Tavik_Wii_HomeButtonMenuTest, ForbiddenPressShowsTheBanIconFadeHoldAndFade) {
    Tavik_Wii_HomeButtonMenu::Allow(false);
    Script("HOME\n-\nHOME\n-\nHOME");
    // The clock does not move during Frame, so the press below happens at this very tick and the
    // times in the table count from it.
    const uint32_t uStart = g_uTick;
    Frame();
    EXPECT_EQ(console::homemenu::GetRecord().inits, 0u);
    // The icon's mode changes in the frame of the press, before anything has been rendered.
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uBanIconMode, Tavik_Wii_HomeButtonMenu::BAN_ICON_FADING_IN);

    // One render of the running icon. The modes are plain numbers: 1 is the fade in, 2 the hold, 3
    // the fade out, and 0 means that the icon has gone.
    struct Step {
        uint32_t milliseconds;
        uint32_t mode;   // after the render
        uint32_t alpha;  // drawn
    };
    // The fade in lasts 250 ms, the hold 1000 ms and the fade out 250 ms. At 100 ms the alpha is
    // 255 * 100 / 250 = 102. At 249 ms the exact value is 253.98 and 254 is expected; at 1375 ms,
    // halfway down, it is 127.5 and 127 is expected. The rows at 250, 1250 and 1500 show that the
    // render which reaches a limit already changes the mode.
    const Step steps[] = {
        {0, 1, 0},      {100, 1, 102},   {249, 1, 254},    {250, 2, 255},
        {1249, 2, 255}, {1250, 3, 255},  {1375, 3, 127},   {1500, 0, 0},
    };
    // The rows share one icon and must stay in time order, since each render starts from the mode
    // the previous one left.
    for (const Step& s : steps) {
        RenderAt(s.milliseconds, uStart);
        EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uBanIconMode, s.mode) << s.milliseconds;
        EXPECT_EQ(Tavik_Wii_HomeButtonMenu::s_uBanIconAlpha, s.alpha) << s.milliseconds;
        if (s.milliseconds == 250) {
            // A second press while the icon shows does not restart it.
            Frame();
            Frame();
            EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uBanIconMode, Tavik_Wii_HomeButtonMenu::BAN_ICON_HOLDING);
            // The time on record is the start of the hold, that is, the render at 250 ms. A
            // restart by the second press would have moved it and made the icon stay longer.
            EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_xBanIconTime, uStart + 250 * kTicksPerMillisecond);
        }
    }
    // Takes the empty line of the script, so that HOME is released and the next frame sees a new
    // press.
    Frame();
    Frame();  // a press after the icon has gone shows it again
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uBanIconMode, Tavik_Wii_HomeButtonMenu::BAN_ICON_FADING_IN);
    EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::IsActive());
    EXPECT_EQ(console::homemenu::GetRecord().inits, 0u);

    // Allowing the menu again hides the icon at once, although its fade in has just begun.
    Tavik_Wii_HomeButtonMenu::Allow(true);
    EXPECT_TRUE(Tavik_Wii_HomeButtonMenu::IsAllowed());
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uBanIconMode, Tavik_Wii_HomeButtonMenu::BAN_ICON_HIDDEN);
}

// The menu started from a disc that holds a 16 x 8 ban icon.
class Tavik_Wii_HomeButtonBanIcon : public Tavik_Wii_HomeButtonMenuTest {
protected:
    // The base class has already started a menu without this disc. The icon is read when the menu
    // is initialised, so the file, the disc folder and the file layer must be ready before the
    // menu is shut down and started again.
    void SetUp() override {
        Tavik_Wii_HomeButtonMenuTest::SetUp();
        m_xDisc.WriteFile("HomeButton/homeBtnIcon.tpl",
                          tools::WriteTpl({tools::TplImage::Filled(16, 8, console::gfx::TexelFormat::RGBA8,
                                                                   {200, 30, 30, 255})}));
        console::disc::SetFolder(m_xDisc.Path());
        Tavik_FileAccess::Initialise();
        Tavik_Wii_HomeButtonMenu::Shutdown();
        Tavik_Wii_HomeButtonMenu::Initialise();
        // The expected corners are worked out from this size: the centre of the picture is at 320,
        // 240.
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
    }
    // Undoes the set-up in reverse: the file layer goes down before the disc folder is changed,
    // and the base class, which owns the display, comes last. The aspect ratio is a global setting
    // that the wide case changes.
    void TearDown() override {
        console::settings::SetAspectRatio(console::settings::kAspect4x3);
        Tavik_FileAccess::Shutdown();
        console::disc::SetFolder("");
        Tavik_Wii_HomeButtonMenuTest::TearDown();
    }
    tools::ScratchDisc m_xDisc;
};

// One moment in the icon's life and what is drawn then. The width is that of the quad on the
// screen, not of the 16 x 8 image; rows that draw nothing leave it at 0.
struct BanIconCase {
    const char* name;
    bool shown;  // a forbidden HOME press started the icon
    uint32_t milliseconds;
    bool wide;
    int alpha;  // -1: nothing drawn
    float width;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const BanIconCase& row, std::ostream* out) { *out << row.name; }

class Tavik_Wii_HomeButtonBanIconDraw : public Tavik_Wii_HomeButtonBanIcon,
                                        public ::testing::WithParamInterface<BanIconCase> {};

TEST_P(Tavik_Wii_HomeButtonBanIconDraw, TheIconIsDrawnCentredWithItsAlphaWhileShown) {
    const BanIconCase& c = GetParam();
    // The shape of the display is set before the press and the renders, because the width of the
    // icon depends on it.
    console::settings::SetAspectRatio(c.wide ? console::settings::kAspect16x9 : console::settings::kAspect4x3);
    Tavik_Wii_HomeButtonMenu::Allow(false);
    const uint32_t uStart = g_uTick;
    if (c.shown) {
        Script("HOME");
        Frame();
        ASSERT_EQ(Tavik_Wii_HomeButtonMenu::m_uBanIconMode, Tavik_Wii_HomeButtonMenu::BAN_ICON_FADING_IN);
    }
    // The frames that end each phase of the fade before this one, so the icon is in the phase its time
    // says (the frame that ends the fade-out still draws it, at alpha 0).
    for (uint32_t uStep : {250u, 1250u, 1500u}) {
        // For 1375 ms this renders at 250 and 1250 first, for 600 ms only at 250, and for 100 ms
        // not at all. For 1600 ms it goes through all three, so the icon has already gone when the
        // render under test comes.
        if (uStep < c.milliseconds) {
            RenderAt(uStep, uStart);
        }
    }
    // Drops what the preparing frames drew, so the log holds just the one render that is checked.
    console::gfx::ClearLog();
    RenderAt(c.milliseconds, uStart);

    const std::vector<console::gfx::Command> axDraws = console::gfx::GetLogged(console::gfx::Op::Draw);
    // When nothing is to be shown, the texture is not loaded either.
    if (c.alpha < 0) {
        EXPECT_TRUE(axDraws.empty());
        EXPECT_TRUE(console::gfx::GetLogged(console::gfx::Op::LoadTexObj).empty());
        return;
    }
    // The icon file's texture on map 0, then one quad.
    EXPECT_EQ(console::gfx::DescribeLog({"LoadTexObj"}), (std::vector<std::string>{"LoadTexObj(0,16,8,6)"}));
    ASSERT_EQ(axDraws.size(), 1u);
    const console::gfx::VertexList& axCorners = axDraws[0].vertices;
    ASSERT_EQ(axCorners.size(), 4u);
    // The fade is carried by the alpha of the corners, the same at all four, while red stays at
    // its full 255.
    for (const console::gfx::Vertex& xCorner : axCorners) {
        EXPECT_EQ(xCorner.colour[0][3], c.alpha);
        EXPECT_EQ(xCorner.colour[0][0], 255);
    }
    // With a width of 56 the quad runs from 292 to 348. On a wide display it is 42, which is 56 *
    // 3 / 4, and runs from 299 to 341; the narrower quad makes up for the stretched picture. The
    // height is 56 in both cases, from 212 to 268 around the middle at 240.
    EXPECT_FLOAT_EQ(axCorners[0].position[0], 320.0f - c.width / 2.0f);
    EXPECT_FLOAT_EQ(axCorners[2].position[0], 320.0f + c.width / 2.0f);
    EXPECT_FLOAT_EQ(axCorners[0].position[1], 212.0f);
    EXPECT_FLOAT_EQ(axCorners[2].position[1], 268.0f);
    EXPECT_EQ(axCorners[2].texCoord[0][0], 1.0f);
    EXPECT_EQ(axCorners[2].texCoord[0][1], 1.0f);
    // Blended over the picture by its alpha; the renderer's record of stage 0 no longer claims a texture.
    EXPECT_EQ(Tavik_Render::CurrentStates.m_eTranslucencyMode, TAVIK_TRANSLUCENCY_ALPHA_BLEND);
    EXPECT_EQ(Tavik_Render::CurrentStates.m_aiTextureIndex[0], -1);
}

// The rows take one time from each phase, a wide display, and the two ways to draw nothing: no
// press at all, and a press whose icon has run its 1500 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tavik_Wii_HomeButtonBanIconDraw,
    ::testing::Values(BanIconCase{"Hidden", false, 100, false, -1, 0.0f},
                      BanIconCase{"FadingIn", true, 100, false, 102, 56.0f},
                      BanIconCase{"Holding", true, 600, false, 255, 56.0f},
                      BanIconCase{"FadingOut", true, 1375, false, 127, 56.0f},
                      BanIconCase{"HoldingOnAWideDisplay", true, 600, true, 255, 42.0f},
                      BanIconCase{"GoneAfterItsFade", true, 1600, false, -1, 0.0f}),
    [](const ::testing::TestParamInfo<BanIconCase>& info) { return std::string(info.param.name); });

TEST_F(Tavik_Wii_HomeButtonMenuTest, ForbiddingWhileOpenClosesTheMenuAndResumesTheGame) {
    Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_OPEN;
    Tavik_Timers::s_bSystemPause = true;
    Tavik_Rumble_System::s_bPaused = true;
    // The call itself closes the menu and ends both pauses, without waiting for a render. The icon
    // appears because an open menu was taken away from the player.
    Tavik_Wii_HomeButtonMenu::Allow(false);
    EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::IsActive());
    EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::IsAllowed());
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uState, Tavik_Wii_HomeButtonMenu::STATE_FORBIDDEN);
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uBanIconMode, Tavik_Wii_HomeButtonMenu::BAN_ICON_FADING_IN);
    EXPECT_FALSE(Tavik_Timers::s_bSystemPause);
    EXPECT_FALSE(Tavik_Rumble_System::s_bPaused);

    // Forbidding an idle menu shows no icon.
    Tavik_Wii_HomeButtonMenu::Allow(true);
    // Allowing first takes the menu out of the forbidden state and hides the icon, so this call
    // starts from an idle menu.
    Tavik_Wii_HomeButtonMenu::Allow(false);
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uBanIconMode, Tavik_Wii_HomeButtonMenu::BAN_ICON_HIDDEN);
}

// Counts how often the sensor is switched. The first call switches it on for channel 0 and off for
// the empty channel 1, and the second call changes nothing. After that, connecting channel 1 adds
// one enable and losing it adds a second disable, so the switching follows changes and not frames.
TEST_F(Tavik_Wii_HomeButtonMenuTest, LostRemoteIsHandedOverAsNoControllerAndItsSensorSwitchedOffOnce) {
    // The state is set by hand, so that ProcessController can be called step by step outside the
    // modal loop.
    Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_OPEN;
    Tavik_Wii_HomeButtonMenu::ProcessController();
    Tavik_Wii_HomeButtonMenu::ProcessController();
    EXPECT_EQ(console::pad::GetChannelCounters(1).pointerDisables, 1u);
    EXPECT_EQ(console::pad::GetChannelCounters(0).pointerEnables, 1u);
    EXPECT_TRUE(console::pad::IsPointerEnabled(0));

    console::pad::SetConnected(1, true);
    Tavik_Wii_HomeButtonMenu::ProcessController();
    EXPECT_EQ(console::pad::GetChannelCounters(1).pointerEnables, 1u);
    EXPECT_EQ(console::homemenu::GetRecord().lastControllerData.channels[1].device, console::homemenu::kDeviceRemote);

    console::pad::SetConnected(1, false);
    Tavik_Wii_HomeButtonMenu::ProcessController();
    const console::homemenu::ControllerChannel& xLost = console::homemenu::GetRecord().lastControllerData.channels[1];
    EXPECT_EQ(xLost.device, console::homemenu::kDeviceNone);
    EXPECT_EQ(xLost.x, -2.0f);
    EXPECT_EQ(xLost.y, -2.0f);
    EXPECT_EQ(console::pad::GetChannelCounters(1).pointerDisables, 2u);
    Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_IDLE;
}

TEST_F(Tavik_Wii_HomeButtonMenuTest, SensorIsLeftToTheMenuWhileItIsOpen) {
    // The remote's own sensor switching waits while the menu manages the sensors.
    Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_OPENING;
    // With the menu opening, an ordinary input update leaves the sensor of the connected remote
    // off. The same call after the state is idle again switches it on.
    Tavik_Input::Update();
    EXPECT_FALSE(console::pad::IsPointerEnabled(0));
    Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_IDLE;
    Tavik_Input::Update();
    EXPECT_TRUE(console::pad::IsPointerEnabled(0));
}

// Restarts the menu under different console settings and reads the information it handed to the
// library. The last case gives the language as a bare 9 and expects region 1.
TEST_F(Tavik_Wii_HomeButtonMenuTest, DataInformationFollowsTheConsoleSettings) {
    struct Case {
        uint8_t language;
        uint8_t aspect;
        int32_t region;
        float adjust;
    };
    // On a wide display the horizontal adjustment is 832 / 608, about 1.37; on a 4:3 display it
    // stays at 1.
    for (const Case& c : {Case{console::settings::kLanguageGerman, console::settings::kAspect16x9, 2, 832.0f / 608.0f},
                          Case{console::settings::kLanguageDutch, console::settings::kAspect4x3, 6, 1.0f},
                          Case{9, console::settings::kAspect4x3, 1, 1.0f}}) {
        // The settings are read when the menu is initialised, so it has to be shut down and
        // started again for each case.
        Tavik_Wii_HomeButtonMenu::Shutdown();
        console::settings::SetLanguage(c.language);
        console::settings::SetAspectRatio(c.aspect);
        Tavik_Wii_HomeButtonMenu::Initialise();
        const console::homemenu::Record& xRecord = console::homemenu::GetRecord();
        EXPECT_TRUE(xRecord.created);
        EXPECT_TRUE(xRecord.adjust);
        EXPECT_EQ(xRecord.info.region, c.region) << int(c.language);
        EXPECT_FLOAT_EQ(xRecord.info.adjustH, c.adjust) << int(c.language);
        EXPECT_EQ(xRecord.info.adjustV, 1.0f);
        EXPECT_EQ(xRecord.info.frameDelta, 2.0f);
        EXPECT_EQ(xRecord.info.workMemorySize, Tavik_Wii_HomeButtonMenu::WORK_MEMORY_SIZE);
        EXPECT_NE(xRecord.info.workMemory, nullptr);
        // The callback is called on the next line, so a null pointer must stop the test here.
        ASSERT_NE(xRecord.info.soundCallback, nullptr);
        EXPECT_EQ(xRecord.info.soundCallback(5, 1), 0);
        EXPECT_EQ(xRecord.info.backFlag, 0);
        EXPECT_EQ(xRecord.info.cursor, 0);
        EXPECT_TRUE(Tavik_Wii_HomeButtonMenu::s_bInitialised);
    }
    console::settings::SetLanguage(console::settings::kLanguageEnglish);
    console::settings::SetAspectRatio(console::settings::kAspect4x3);
    Tavik_Wii_HomeButtonMenu::Shutdown();
    EXPECT_FALSE(console::homemenu::IsCreated());
    EXPECT_FALSE(Tavik_Wii_HomeButtonMenu::s_bInitialised);
    // Leaves an initialised menu behind, as SetUp did, for the shutdown in TearDown.
    Tavik_Wii_HomeButtonMenu::Initialise();
}

TEST_F(Tavik_Wii_HomeButtonMenuTest, ResourcesAreReadWholeFromTheDiscAndMissingOnesLeftOut) {
    const tools::ScratchDisc xScratch;
    const std::filesystem::path xDisc = xScratch.Path();
    auto write = [&](const char* szName, const std::string& strBytes) { xScratch.WriteFile(szName, strBytes); };
    // The disc holds the layouts of two languages, so the check below shows that the one for the
    // console's language is taken and not simply the one that is there.
    write("HomeButton/homeBtn_GER.arc", "layout-german");
    write("HomeButton/homeBtn_ENG.arc", "layout-english");
    write("HomeButton/config.txt", "cfg");
    write("HomeButton/homeBtnIcon.tpl", "icon");
    console::disc::SetFolder(xDisc.string());
    console::settings::SetLanguage(console::settings::kLanguageGerman);
    Tavik_FileAccess::Initialise();
    Tavik_Wii_HomeButtonMenu::Shutdown();
    Tavik_Wii_HomeButtonMenu::Initialise();

    const console::homemenu::DataInfo& xInfo = console::homemenu::GetRecord().info;
    ASSERT_NE(xInfo.layoutBuffer, nullptr);
    EXPECT_EQ(std::memcmp(xInfo.layoutBuffer, "layout-german", 13), 0);
    ASSERT_NE(xInfo.configBuffer, nullptr);
    // The size is the three bytes of "cfg", without padding or a terminator counted in.
    EXPECT_EQ(xInfo.configBufferSize, 3u);
    EXPECT_EQ(xInfo.messageBuffer, nullptr);  // no message table on this disc
    EXPECT_EQ(xInfo.speakerBuffer, nullptr);
    ASSERT_NE(Tavik_Wii_HomeButtonMenu::m_xIconTpl, nullptr);
    EXPECT_EQ(std::memcmp(Tavik_Wii_HomeButtonMenu::m_xIconTpl, "icon", 4), 0);
    EXPECT_TRUE(console::homemenu::IsCreated());  // created with what there is

    // The menu is shut down while the file layer is still up, and the disc folder is changed
    // before the scratch disc is removed at the end of the test.
    Tavik_Wii_HomeButtonMenu::Shutdown();
    Tavik_FileAccess::Shutdown();
    console::disc::SetFolder("");
    console::settings::SetLanguage(console::settings::kLanguageEnglish);
    Tavik_Wii_HomeButtonMenu::Initialise();
}

// Sound is set up by its own call after Initialise. The library must be given a block of exactly
// the size the menu names, and the menu keeps the pointer to it.
TEST_F(Tavik_Wii_HomeButtonMenuTest, SoundGetsItsOwnMemory) {
    Tavik_Wii_HomeButtonMenu::InitialiseSound();
    EXPECT_TRUE(console::homemenu::GetRecord().soundCreated);
    EXPECT_EQ(console::homemenu::GetRecord().soundMemorySize, Tavik_Wii_HomeButtonMenu::SOUND_MEMORY_SIZE);
    EXPECT_NE(Tavik_Wii_HomeButtonMenu::m_pSoundMemory, nullptr);
}

// Checks the switch in both places where it counts: a HOME press does not start the library, and a
// render in the opening state does not move that state on.
TEST_F(Tavik_Wii_HomeButtonMenuTest, DisabledMenuNeitherOpensNorDraws) {
    Tavik_Wii_HomeButtonMenu::s_bEnabled = false;
    Script("HOME\n-\nmenu=game");
    Frame();
    EXPECT_EQ(console::homemenu::GetRecord().inits, 0u);
    Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_OPENING;
    Tavik_Wii_HomeButtonMenu::Render();
    EXPECT_EQ(Tavik_Wii_HomeButtonMenu::m_uState, Tavik_Wii_HomeButtonMenu::STATE_OPENING);
    Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_IDLE;
    Tavik_Wii_HomeButtonMenu::s_bEnabled = true;
}

}  // namespace Tavik_Wii_HomeButtonMenu_test_scope
}  // namespace
