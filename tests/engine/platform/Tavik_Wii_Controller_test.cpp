// The Wii controllers fed by scripted sample streams: the snapshot bytes and axes, buttons, the
// pointer and its cursor, twist and tilt, swings, shakes and sequence gestures.
#include "engine/platform/Tavik_Wii_Controller.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "console/homemenu.h"
#include "console/pad.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/input/Tavik_Input.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/platform/Tavik_Wii_HomeButtonMenu.h"
#include "engine/platform/Tavik_Wii_Input.h"
#include "engine/render/Tavik_Viewport.h"
#include "tests/engine/platform/Tavik_Wii_DisplayUp.h"

// A seam for allocation failure: this program's nothrow operator new, which engine code allocates through,
// answers null for blocks of one size once a number of them have been given, while the test arms it, as
// the game's own answers null when its heap is exhausted. Unarmed it is the host's.
struct Tavik_Wii_Controller_test_FailingNew {
    // Zero disarms the seam. A test must set it back to zero itself, because nothing in SetUp or
    // TearDown does, and a value left here would go on failing blocks in later tests.
    static inline std::size_t s_uFailingSize = 0;
    // How many matching blocks are still given before the failures start. Each matching request
    // lowers it, the failing ones included, so it runs below zero while the seam stays armed, and
    // every later matching block fails too.
    static inline int s_iSizedBlocksBeforeFailing = 0;
};

// Replaces the library's nothrow form for the whole test program, not just for this file. Memory
// still comes from the ordinary operator new, so the usual operator delete remains the right way
// to free it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    using Seam = Tavik_Wii_Controller_test_FailingNew;
    // The order of the tests matters: the count is lowered only once the size has matched, so
    // blocks of other sizes never use it up. With a count of 2 the first two matching blocks see 2
    // and 1 and are given, the third sees 0 and fails, and the fourth sees -1 and fails.
    if (Seam::s_uFailingSize != 0 && size == Seam::s_uFailingSize && Seam::s_iSizedBlocksBeforeFailing-- <= 0) {
        return nullptr;
    }
    try {
        // Has to be the throwing form, as the nothrow one would call this function again without
        // end. The exception is caught here because one leaving a noexcept function ends the
        // program.
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {
namespace Tavik_Wii_Controller_test_scope {

// Nearly everything these tests touch is static state of the engine or the pad library, so the
// fixture puts it back to known values around each test. A new test that changes some other static
// has to restore it itself.
class Tavik_Wii_ControllerTest : public ::testing::Test {
protected:
    // Initialise comes last: it sets up the library's channels and creates the controllers, so the
    // library reset, the clocks, the viewport and the controller limit must be in place by then.
    void SetUp() override {
        m_pxDisplay = new Tavik_Wii_DisplayUp;
        console::pad::ResetStandIn();
        console::homemenu::ResetStandIn();
        Tavik_Wii_HomeButtonMenu::m_uState = Tavik_Wii_HomeButtonMenu::STATE_IDLE;
        // Sixty frames to the second. The motion tests count in frames, so their expected numbers
        // hang on this step: a pause of 12 frames is 0.2 seconds, and a lockout of one second is
        // 60 frames.
        Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
        Tavik_Timers::s_fLocalUnscaledTime = 0.0f;
        Tavik_Timers::s_uMilliSecondsSinceStart = 0;
        // The pointer tests expect positions in pixels of this 640 by 480 screen, so a change of
        // size here changes their numbers.
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        for (Tavik_Cursor_PosInfo& xInfo : Tavik_Cursor::s_axCursorPosInfo) {
            // Puts each cursor back to its default place, which the cursor test reads as 0.5 for a
            // slot that no remote has moved.
            xInfo = Tavik_Cursor_PosInfo{};
        }
        Tavik_Wii_Input::s_uMaxAllowedControllers = 4;
        Tavik_UserInput::Initialise();
    }
    // Undoes SetUp in reverse: the input layer is shut down while the library and the display are
    // still up, and only then are those reset and taken down. The controller limit is restored
    // because one test lowers it.
    void TearDown() override {
        Tavik_UserInput::Shutdown();
        console::pad::ResetStandIn();
        Tavik_Wii_Input::s_uMaxAllowedControllers = 4;
        Tavik_Timers::s_uMilliSecondsSinceStart = 0;
        delete m_pxDisplay;
    }

    // Owned by the fixture: made in SetUp and deleted in TearDown, which GoogleTest also runs
    // after a failed assertion in the test body.
    Tavik_Wii_DisplayUp* m_pxDisplay = nullptr;

    // Each line of the text is one frame; "@n" moves on to channel n within the line, "*n" repeats
    // the line for n frames, and "-" is a frame with nothing scripted. A text that does not parse
    // fails the test with the parser's message, but the assertion leaves only this helper, so the
    // test body still runs on.
    static void Script(const char* szText) {
        std::string error;
        ASSERT_TRUE(console::pad::LoadScriptText(szText, &error)) << error;
    }
    // One frame of the game: time moves on and the snapshot is taken.
    static void Frame() {
        // The clock moves before the update, so the poll already sees the new time. The
        // millisecond clock is not moved here; a test that depends on it sets it by hand.
        Tavik_Timers::s_fLocalUnscaledTime += Tavik_Timers::s_fFrameTime;
        Tavik_UserInput::Update();
    }
    // Reads the controller's own key as a float, 0 to 1. The tests of the snapshot go through
    // Tavik_UserInput::GetKeyValue instead, where the same key is a whole number from 0 to 255.
    static float Key(uint32_t uKey, uint32_t uSlot = 0) { return Tavik_Input::GetKeyValue(uSlot, uKey); }
    static Tavik_Wii_Controller* Pad(uint32_t uSlot) {
        // A slot without a controller gives null, since a dynamic_cast of null is null. Tests that
        // follow the pointer unchecked rely on SetUp having filled all four slots.
        return dynamic_cast<Tavik_Wii_Controller*>(Tavik_Input::GetController(uSlot));
    }
    // The frames (0-based) in which a key was on while the script ran.
    static std::vector<int> FramesWith(uint32_t uKey, int iFrames) {
        // Records the level of the key, not its press: a key held for two frames gives two
        // entries. Comparing the whole list therefore catches a report that is early, late,
        // missing or repeated.
        std::vector<int> frames;
        for (int i = 0; i < iFrames; ++i) {
            Frame();
            if (Key(uKey) != 0.0f) {
                frames.push_back(i);
            }
        }
        return frames;
    }
};

TEST_F(Tavik_Wii_ControllerTest, StartUpSetsTheLibraryAndFourControllersUp) {
    EXPECT_TRUE(Tavik_Wii_Input::s_bInitialised);
    EXPECT_EQ(console::pad::GetAutoSleepTime(), 15);
    for (uint32_t uSlot = 0; uSlot < 4; ++uSlot) {
        ASSERT_NE(Pad(uSlot), nullptr);
        EXPECT_EQ(Pad(uSlot)->m_uKeyCount, 58u);
        const console::pad::ChannelSettings xSettings = console::pad::GetChannelSettings(static_cast<int32_t>(uSlot));
        EXPECT_FLOAT_EQ(xSettings.posParam[0], 0.15f);
        EXPECT_FLOAT_EQ(xSettings.posParam[1], 0.75f);
        EXPECT_FLOAT_EQ(xSettings.accParam[0], 0.1f);
        EXPECT_FLOAT_EQ(xSettings.repeatDelay, 0.75f);
        EXPECT_FLOAT_EQ(xSettings.repeatPulse, 0.25f);
        EXPECT_TRUE(xSettings.aimingMode);
    }
    // The idle controllers: channel 0 connected, reported through the connection callback.
    EXPECT_TRUE(Pad(0)->IsConnected());
    EXPECT_FALSE(Pad(1)->IsConnected());
    Tavik_UserInput::Shutdown();
    EXPECT_EQ(Tavik_Input::GetController(0), nullptr);
    EXPECT_FALSE(Tavik_Wii_Input::s_bInitialised);
    // Starts the layer again so that TearDown's Shutdown meets the same state as in the other
    // tests.
    Tavik_UserInput::Initialise();
}

// Without memory for a channel's controller the channel has none: start-up goes on with the other
// channels, the library's connection report for it changes nothing, and frames read the others alone.
TEST_F(Tavik_Wii_ControllerTest, AChannelWhoseControllerCannotBeHadHasNone) {
    // SetUp has already made all four controllers, so they are given up first and start-up is run
    // again with the seam armed.
    Tavik_UserInput::Shutdown();
    using Seam = Tavik_Wii_Controller_test_FailingNew;
    Seam::s_uFailingSize = sizeof(Tavik_Wii_Controller);
    // Channels 0 and 1 get their controllers; the requests for channels 2 and 3 are refused.
    Seam::s_iSizedBlocksBeforeFailing = 2;
    Tavik_UserInput::Initialise();
    // Disarmed before the first ASSERT, which would leave the test on failure and keep the seam
    // armed for the tests after it.
    Seam::s_uFailingSize = 0;

    EXPECT_TRUE(Tavik_Wii_Input::s_bInitialised);
    ASSERT_NE(Pad(0), nullptr);
    ASSERT_NE(Pad(1), nullptr);
    EXPECT_EQ(Tavik_Input::GetController(2), nullptr);
    EXPECT_EQ(Tavik_Input::GetController(3), nullptr);
    // Every channel's library settings and connection callback are still set.
    EXPECT_TRUE(console::pad::GetChannelSettings(2).aimingMode);
    EXPECT_TRUE(console::pad::GetChannelSettings(3).aimingMode);

    Script("A @1 connect B @2 connect A @3 connect ext=nunchuk Z");
    Frame();
    EXPECT_EQ(Key(0, 0), 1.0f);
    EXPECT_EQ(Key(1, 1), 1.0f);
    EXPECT_TRUE(Pad(1)->IsConnected());
    EXPECT_EQ(Tavik_Input::GetController(2), nullptr);
    // Reading a key of a slot that has no controller gives 0, even though the script holds buttons
    // on channel 3.
    EXPECT_EQ(Key(0, 2), 0.0f);
    EXPECT_EQ(Key(3, 3), 0.0f);
}

TEST_F(Tavik_Wii_ControllerTest, ScriptedFrameFillsTheSnapshotBytesAndAxes) {
    Script("A C PLUS 2 stick=0.5,-0.25 pointer=0.5,-0.75 horizon=0.8,0.6 @1 connect ext=nunchuk B Z DOWN");
    Frame();
    std::vector<int> block0;
    std::vector<int> block1;
    for (uint32_t uKey = 0; uKey < TAVIK_CONTROLLER_KEY_COUNT; ++uKey) {
        block0.push_back(Tavik_UserInput::GetKeyValue(Tavik_ControllerKeyID(0, uKey)));
        block1.push_back(Tavik_UserInput::GetKeyValue(Tavik_ControllerKeyID(1, uKey)));
    }
    // The four buttons of channel 0 set entries 0, 2, 8 and 11, and the three of channel 1 set
    // entries 1, 3 and 5. The two sets share no entry, so a block filled from the wrong channel
    // would show.
    EXPECT_EQ(block0, (std::vector<int>{255, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0}));
    EXPECT_EQ(block1, (std::vector<int>{0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto axis = [](uint32_t uController, uint32_t uAxis) {
        return Tavik_UserInput::GetAxisValue(Tavik_ControllerAxisID(uController, uAxis));
    };
    EXPECT_FLOAT_EQ(axis(0, TAVIK_CONTROLLER_AXIS_STICK_X), 0.5f);
    EXPECT_FLOAT_EQ(axis(0, TAVIK_CONTROLLER_AXIS_STICK_Y), -0.25f);
    EXPECT_FLOAT_EQ(axis(0, TAVIK_CONTROLLER_AXIS_POINTER_Y), -0.75f);
    EXPECT_NEAR(axis(0, TAVIK_CONTROLLER_AXIS_TWIST), 0.40966f, 1e-4f);  // asin(0.6) x 2 / pi
    EXPECT_EQ(axis(1, TAVIK_CONTROLLER_AXIS_POINTER_Y), 0.0f);  // channel 1 points nowhere
    // One signed pointer axis feeds two one-sided keys: at x = 0.5 the right key takes 0.5 and the
    // left key stays at 0.
    EXPECT_FLOAT_EQ(Key(TAVIK_WII_KEY_POINTER_RIGHT), 0.5f);
    EXPECT_EQ(Key(TAVIK_WII_KEY_POINTER_LEFT), 0.0f);
    EXPECT_EQ(Tavik_UserInput::Platform_GetNumberOfActiveControllers(false), 2u);
}

TEST_F(Tavik_Wii_ControllerTest, RemoteWithoutNunchukIgnoresCAndZButIsConnected) {
    Script("ext=none A C Z stick=1,1");
    Frame();
    EXPECT_EQ(Key(TAVIK_WII_KEY_A), 1.0f);
    EXPECT_EQ(Key(TAVIK_WII_KEY_C), 0.0f);
    EXPECT_EQ(Key(TAVIK_WII_KEY_Z), 0.0f);
    EXPECT_EQ(Key(TAVIK_WII_KEY_STICK_UP), 0.0f);
    EXPECT_TRUE(Pad(0)->IsConnected());
    EXPECT_FALSE(Pad(0)->HasNunchuk());
    // Connected and active are different things: a remote alone counts as connected, but a
    // controller is active only with its Nunchuk.
    EXPECT_FALSE(Tavik_UserInput::Platform_IsControllerActive(0));
}

TEST_F(Tavik_Wii_ControllerTest, ActiveControllersAreCountedUpToTheFirstInactiveSlot) {
    Script("@1 connect ext=nunchuk @2 connect ext=none @3 connect ext=nunchuk");
    Frame();
    EXPECT_TRUE(Tavik_UserInput::Platform_IsControllerActive(3));
    EXPECT_FALSE(Tavik_UserInput::Platform_IsControllerActive(2));
    // Slots 0 and 1 are active and slot 2 lacks a Nunchuk, so the count stops at 2 although slot 3
    // is active as well.
    EXPECT_EQ(Tavik_UserInput::Platform_GetNumberOfActiveControllers(true), 2u);
}

TEST_F(Tavik_Wii_ControllerTest, StatusBitsFollowTheExtensionType) {
    struct Case {
        const char* ext;
        bool nunchuk;
        bool other;
    };
    // The rows run one after another on the same controller, so they also check that a bit is
    // cleared: "classic" comes straight after "nunchuk" and must find the Nunchuk bit gone.
    for (const Case& c : {Case{"nunchuk", true, false}, Case{"classic", false, false}, Case{"none", false, false},
                          Case{"253", false, false}, Case{"255", false, false}, Case{"7", false, true}}) {
        Script((std::string("ext=") + c.ext).c_str());
        Frame();
        EXPECT_EQ(Pad(0)->HasNunchuk(), c.nunchuk) << c.ext;
        EXPECT_EQ((Pad(0)->m_uStatus & Tavik_Wii_Controller::STATUS_OTHER_EXTENSION) != 0, c.other) << c.ext;
        EXPECT_TRUE(Pad(0)->IsConnected()) << c.ext;
    }
}

TEST_F(Tavik_Wii_ControllerTest, MissingSampleRepeatsThePreviousKeys) {
    Script("A pointer=0,0\nnosample\n-");
    Frame();
    Frame();
    EXPECT_EQ(Key(TAVIK_WII_KEY_A), 1.0f);
    // The repeated sample keeps A held, and a held key is not a new press. Treating the gap as a
    // release would make A fire again when samples return.
    EXPECT_FALSE(Tavik_Input::IsDebouncedKeyPressed(0, TAVIK_WII_KEY_A));
    Frame();
    EXPECT_EQ(Key(TAVIK_WII_KEY_A), 0.0f);
}

TEST_F(Tavik_Wii_ControllerTest, DisconnectedControllerReadsAllKeysReleased) {
    Script("A\ndisconnect A\nconnect A");
    Frame();
    EXPECT_EQ(Key(TAVIK_WII_KEY_A), 1.0f);
    // A frame's connection change arrives at the end of the poll before it.
    EXPECT_FALSE(Pad(0)->IsConnected());
    Frame();
    EXPECT_EQ(Key(TAVIK_WII_KEY_A), 0.0f);
    EXPECT_TRUE(Pad(0)->IsConnected());
    Frame();
    // The frame spent disconnected read A as released, so A counts as newly pressed here although
    // the script holds it on all three lines.
    EXPECT_TRUE(Tavik_Input::IsDebouncedKeyPressed(0, TAVIK_WII_KEY_A));
}

TEST_F(Tavik_Wii_ControllerTest, OnlyTheTwelveButtonsCountAsAnyKey) {
    Tavik_Wii_HomeButtonMenu::Allow(false);  // HOME must not open the menu here
    Script("HOME stick=1,0 pointer=0.5,0.5 acc=3,0,0\nB");
    Frame();
    EXPECT_FALSE(Pad(0)->HasAnyKeyBeenPressed());
    EXPECT_FALSE(Pad(0)->DebouncedHasAnyKeyBeenPressed());
    Frame();
    EXPECT_TRUE(Pad(0)->HasAnyKeyBeenPressed());
    EXPECT_TRUE(Pad(0)->DebouncedHasAnyKeyBeenPressed());
    // The permission is static and SetUp resets only the menu's state, so it is given back here.
    Tavik_Wii_HomeButtonMenu::Allow(true);
}

TEST_F(Tavik_Wii_ControllerTest, PointerMovesTheCursorAndOffScreenKeepsItsPlace) {
    Script("pointer=1.0,-1.0\npointer=2.5,0.5\n-");
    Frame();
    Tavik_Cursor::SetCursorIndex(0);
    EXPECT_FLOAT_EQ(Pad(0)->m_fPointerX, 640.0f);
    EXPECT_FLOAT_EQ(Pad(0)->m_fPointerY, 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Cursor::s_axCursorPosInfo[0].m_fX, 1.0f);
    EXPECT_FALSE(Tavik_Cursor::IsCursorOffscreen());

    Frame();  // beyond the edge: the screen position is clamped, the key is not beyond 1
    EXPECT_FLOAT_EQ(Pad(0)->m_fPointerX, 640.0f);
    // From -1 .. 1 to pixels: (0.5 + 1) / 2 x 480 = 360. The cursor holds the same place as a
    // fraction of the screen, 360 / 480 = 0.75.
    EXPECT_FLOAT_EQ(Pad(0)->m_fPointerY, 360.0f);
    EXPECT_EQ(Key(TAVIK_WII_KEY_POINTER_RIGHT), 1.0f);
    EXPECT_FLOAT_EQ(Key(TAVIK_WII_KEY_POINTER_DOWN), 0.5f);

    Frame();  // off the screen
    // Relies on the pointer and twist keys having consecutive numbers; a key put between them
    // joins this check.
    for (uint32_t uKey = TAVIK_WII_KEY_POINTER_DOWN; uKey <= TAVIK_WII_KEY_TWIST_POSITIVE; ++uKey) {
        EXPECT_EQ(Key(uKey), 0.0f) << uKey;
    }
    EXPECT_TRUE(Tavik_Cursor::IsCursorOffscreen());
    EXPECT_FLOAT_EQ(Pad(0)->m_fPointerY, 360.0f);
    EXPECT_FLOAT_EQ(Tavik_Cursor::s_axCursorPosInfo[0].m_fY, 0.75f);
}

TEST_F(Tavik_Wii_ControllerTest, CursorOfEachSlotIsMovedByItsOwnRemote) {
    Script("pointer=-1,-1 @2 connect pointer=0,0");
    Frame();
    EXPECT_FLOAT_EQ(Tavik_Cursor::s_axCursorPosInfo[0].m_fX, 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Cursor::s_axCursorPosInfo[2].m_fX, 0.5f);
    EXPECT_FLOAT_EQ(Tavik_Cursor::s_axCursorPosInfo[1].m_fX, 0.5f);  // untouched default
    EXPECT_TRUE(console::pad::IsPointerEnabled(2));
}

TEST_F(Tavik_Wii_ControllerTest, TwistSaturatesPastAQuarterTurn) {
    struct Case {
        float hx, hy, positive, negative;
    };
    // The sine alone cannot tell a turn past the quarter: asin(0.8) x 2 / pi is about 0.59. With a
    // negative first component the remote is beyond the quarter turn, so the key must stay at 1,
    // on the side given by the sign of the second component.
    for (const Case& c : {Case{-0.5f, 0.8f, 1.0f, 0.0f}, Case{-0.5f, -0.8f, 0.0f, 1.0f}, Case{1.0f, 0.0f, 0.0f, 0.0f},
                          Case{0.0f, 1.0f, 1.0f, 0.0f}}) {
        Script(("pointer=0,0 horizon=" + std::to_string(c.hx) + "," + std::to_string(c.hy)).c_str());
        Frame();
        EXPECT_NEAR(Key(TAVIK_WII_KEY_TWIST_POSITIVE), c.positive, 1e-6f) << c.hx << "," << c.hy;
        EXPECT_NEAR(Key(TAVIK_WII_KEY_TWIST_NEGATIVE), c.negative, 1e-6f) << c.hx << "," << c.hy;
    }
}

TEST_F(Tavik_Wii_ControllerTest, TiltAveragesFourSamplesBeyondTheDeadZone) {
    // Held for four samples so that the whole history holds the value.
    Script("*4 acc=0.55,0,-1.0 nacc=-1.0,0,-0.55\n*4 acc=0.08,0,0.05 nacc=0,0,0");
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    // The value fits a dead zone of 0.1 with the remainder stretched to 0 .. 1: (0.55 - 0.1) / 0.9
    // = 0.5.
    EXPECT_FLOAT_EQ(Key(TAVIK_WII_KEY_REMOTE_TILT_POS_X), 0.5f);  // -x of +0.55 is the tilt +x key
    EXPECT_EQ(Key(TAVIK_WII_KEY_REMOTE_TILT_NEG_X), 0.0f);
    EXPECT_FLOAT_EQ(Key(TAVIK_WII_KEY_REMOTE_TILT_NEG_Z), 1.0f);
    EXPECT_FLOAT_EQ(Key(TAVIK_WII_KEY_NUNCHUK_TILT_NEG_X), 1.0f);
    EXPECT_FLOAT_EQ(Key(TAVIK_WII_KEY_NUNCHUK_TILT_NEG_Z), 0.5f);
    // The snapshot carries the two Nunchuk tilts as 0 .. 255.
    EXPECT_EQ(Tavik_UserInput::GetKeyValue(Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_TILT_NEGATIVE_X)), 255);
    // 0.5 x 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(Tavik_UserInput::GetKeyValue(Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_TILT_NEGATIVE_Z)), 127);

    // All four frames are needed to push the old samples out. With one of them left the average on
    // x would be (0.55 + 3 x 0.08) / 4 = 0.1975, still beyond the dead zone.
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    for (uint32_t uKey = TAVIK_WII_KEY_REMOTE_TILT_POS_Z; uKey <= TAVIK_WII_KEY_NUNCHUK_TILT_POS_X; ++uKey) {
        EXPECT_EQ(Key(uKey), 0.0f) << uKey;  // within the dead zone
    }
}

// ---- Motion ------------------------------------------------------------------------------------------------

struct FlickCase {
    // Also becomes part of the test's name, so it must be unique among the rows and hold no spaces
    // or punctuation.
    const char* name;
    const char* script;
    uint32_t key;
    // Counted from 0, in rising order; an empty list means the key must stay off in all the frames
    // run.
    std::vector<int> frames;
};

// Rows print as their names, so that test listings and failures say which case it is.
void PrintTo(const FlickCase& row, std::ostream* out) { *out << row.name; }

class Tavik_Wii_Motion : public Tavik_Wii_ControllerTest, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(Tavik_Wii_Motion, GestureKeyFiresInTheExpectedFrames) {
    const FlickCase& c = GetParam();
    Script(c.script);
    EXPECT_EQ(FramesWith(c.key, 40), c.frames);
}

// Gestures are judged by the change between samples, not by the level: the slow drift climbs to
// 2.0 in steps of 0.5 and gives nothing. A "-" line after a push lets the acceleration fall back,
// and that reversal makes the report, so pushes on frames 0, 2, 4 and 6 report on 1, 3, 5 and 7.
// Hence the fourth shake comes on frame 7, the third in-out step on 5 and the fifth circle step on
// 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tavik_Wii_Motion,
    ::testing::Values(
        // A sharp flick along +x: changes of +1.5 then -1.2 report on the second.
        FlickCase{"FlickReportsOnTheReversal", "acc=1.5,0,0\nacc=0.3,0,0", TAVIK_WII_KEY_REMOTE_SWING_POS_X, {1}},
        FlickCase{"FlickIsNotAHardShake", "acc=1.5,0,0\nacc=0.3,0,0", TAVIK_WII_KEY_REMOTE_HARD_SHAKE, {}},
        FlickCase{"HardFlickSwing", "acc=2.5,0,0\nacc=2.0,0,0", TAVIK_WII_KEY_REMOTE_SWING_POS_X, {1}},
        FlickCase{"HardFlickShake", "acc=2.5,0,0\nacc=2.0,0,0", TAVIK_WII_KEY_REMOTE_HARD_SHAKE, {1}},
        FlickCase{"FlickDownwardsOnY", "acc=0,-1.5,0\nacc=0,0,0", TAVIK_WII_KEY_REMOTE_SWING_POS_X + 3, {1}},
        FlickCase{"NunchukFlickOnZ", "nacc=0,0,1.2\nnacc=0,0,0", TAVIK_WII_KEY_NUNCHUK_SWING_POS_X + 4, {1}},
        FlickCase{"NunchukHardShake", "nacc=0,0,-3\nnacc=0,0,0", TAVIK_WII_KEY_NUNCHUK_HARD_SHAKE, {1}},
        FlickCase{"SlowDriftNeverReports", "acc=0.5,0,0\nacc=1.0,0,0\nacc=1.5,0,0\nacc=2.0,0,0\nacc=1.6,0,0",
                  TAVIK_WII_KEY_REMOTE_SWING_POS_X, {}},
        // Four swing-counter reports within the window: once, on the fourth.
        FlickCase{"RepeatedShake", "acc=1.5,0,0\n-\nacc=-1.5,0,0\n-\nacc=1.5,0,0\n-\nacc=-1.5,0,0\n-\nacc=1.5,0,0\n-",
                  TAVIK_WII_KEY_REMOTE_SHAKEN_REPEATEDLY, {7}},
        // A pause of 12 frames between the first and the second report closes the window.
        FlickCase{"RepeatedShakeWindowCloses",
                  "acc=1.5,0,0\n-\n*12 -\nacc=-1.5,0,0\n-\nacc=1.5,0,0\n-\nacc=-1.5,0,0\n-",
                  TAVIK_WII_KEY_REMOTE_SHAKEN_REPEATEDLY, {}},
        FlickCase{"InOutSequence", "acc=0,0,0.3\n-\nacc=0,0,-0.3\n-\nacc=0,0,0.3\n-", TAVIK_WII_KEY_REMOTE_IN_OUT, {5}},
        FlickCase{"InOutStepsTooFarApartRestart", "acc=0,0,0.3\n-\nacc=0,0,-0.3\n-\n*35 -\nacc=0,0,0.3\n-",
                  TAVIK_WII_KEY_REMOTE_IN_OUT, {}},
        FlickCase{"NunchukUpDownNeedsFourSteps",
                  "nacc=0,0.5,0\n-\nnacc=0,-0.5,0\n-\nnacc=0,0.5,0\n-\nnacc=0,-0.5,0\n-",
                  TAVIK_WII_KEY_NUNCHUK_UP_DOWN, {7}},
        FlickCase{"RemoteClockwiseCircle",
                  "acc=0.3,0,0\n-\nacc=0,0.3,0\n-\nacc=-0.3,0,0\n-\nacc=0,-0.3,0\n-\nacc=0.3,0,0\n-",
                  TAVIK_WII_KEY_REMOTE_CLOCKWISE_CIRCLE, {9}},
        FlickCase{"ClockwiseIsNotAnticlockwise",
                  "acc=0.3,0,0\n-\nacc=0,0.3,0\n-\nacc=-0.3,0,0\n-\nacc=0,-0.3,0\n-\nacc=0.3,0,0\n-",
                  TAVIK_WII_KEY_REMOTE_ANTICLOCKWISE_CIRCLE, {}}),
    [](const ::testing::TestParamInfo<FlickCase>& info) { return std::string(info.param.name); });

TEST_F(Tavik_Wii_ControllerTest, ShakingBothTogetherLocksTheShakeKeysOutForASecond) {
    // Two reports from each device give the together-shake; four more remote reports come during
    // the lockout and give nothing until it ends.
    Script(
        "acc=1.5,0,0 nacc=1.5,0,0\n- \nacc=-1.5,0,0 nacc=-1.5,0,0\n-\n"
        "acc=1.5,0,0\n-\nacc=-1.5,0,0\n-\nacc=1.5,0,0\n-\nacc=-1.5,0,0\n-\n*70 -");
    std::vector<int> together;
    std::vector<int> repeated;
    // The script is 12 frames of shaking and 70 of rest, 82 in all. Both devices report on frames
    // 1 and 3, giving the together-shake on 3; the remote reports again on 5, 7, 9 and 11. The
    // rest runs well past the end of the one-second lockout, so a repeated shake merely held back
    // until then would be seen.
    for (int i = 0; i < 82; ++i) {
        Frame();
        if (Key(TAVIK_WII_KEY_SHAKEN_TOGETHER) != 0.0f) {
            together.push_back(i);
        }
        if (Key(TAVIK_WII_KEY_REMOTE_SHAKEN_REPEATEDLY) != 0.0f) {
            repeated.push_back(i);
        }
    }
    EXPECT_EQ(together, (std::vector<int>{3}));
    // The remote's count passed four during the lockout, and its window had closed by the end of it.
    EXPECT_TRUE(repeated.empty());
}

// Snapshot entry 12 is the Nunchuk's hard shake (the controls configuration's key 461); the remote's
// own hard shake stays out of the snapshot.
struct SnapshotShakeCase {
    // Used as the test's name as well, under the same limits as in FlickCase.
    const char* name;
    const char* script;
    std::vector<int> entryPerFrame;  // entry 12 of controller 0 after each of three frames
};

void PrintTo(const SnapshotShakeCase& row, std::ostream* out) { *out << row.name; }

class Tavik_Wii_SnapshotShake : public Tavik_Wii_ControllerTest,
                                public ::testing::WithParamInterface<SnapshotShakeCase> {};

// Looks at three frames because the entry is a pulse: 0 while the push is under way, 255 in the
// frame of the reversal, and 0 again in the next one although nothing was released.
TEST_P(Tavik_Wii_SnapshotShake, EntryTwelveFollowsTheNunchukHardShake) {
    const SnapshotShakeCase& c = GetParam();
    Script(c.script);
    const uint32_t uEntry = Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_HARD_SHAKE);
    std::vector<int> entries;
    for (int i = 0; i < 3; ++i) {
        Frame();
        entries.push_back(Tavik_UserInput::GetKeyValue(uEntry));
    }
    EXPECT_EQ(entries, c.entryPerFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tavik_Wii_SnapshotShake,
    ::testing::Values(SnapshotShakeCase{"NunchukHardShakeIsSet", "nacc=0,0,-3\nnacc=0,0,0", {0, 255, 0}},
                      SnapshotShakeCase{"RemoteHardShakeIsNotSet", "acc=2.5,0,0\nacc=2.0,0,0", {0, 0, 0}}),
    [](const ::testing::TestParamInfo<SnapshotShakeCase>& info) { return std::string(info.param.name); });

TEST_F(Tavik_Wii_ControllerTest, ExtraChannelsAreDisconnectedAfterTheGraceTime) {
    Script("@2 connect @3 connect");
    Tavik_Wii_Input::s_uMaxAllowedControllers = 2;
    // The last millisecond of the grace time: at 5000 the extra channels are still left alone, and
    // at 5001 they are cut off.
    Tavik_Timers::s_uMilliSecondsSinceStart = 5000;
    Frame();
    EXPECT_TRUE(console::pad::IsConnected(3));
    Tavik_Timers::s_uMilliSecondsSinceStart = 5001;
    Frame();
    // With two controllers allowed, channels 2 and 3 go and channel 0 stays.
    EXPECT_TRUE(console::pad::IsConnected(0));
    EXPECT_FALSE(console::pad::IsConnected(2));
    EXPECT_FALSE(console::pad::IsConnected(3));
    // The controller object must follow as well, not just the library's own view of the channel.
    EXPECT_FALSE(Pad(3)->IsConnected());
}

TEST_F(Tavik_Wii_ControllerTest, ConnectCallbackIgnoresEmptySlotsAndOtherControllers) {
    // Channel numbers outside the four slots, below and above, must be turned away before they are
    // used to find a controller.
    Tavik_Wii_Controller::ConnectCallback(-1, console::pad::kResultOk);
    Tavik_Wii_Controller::ConnectCallback(7, console::pad::kResultOk);
    Tavik_Wii_Controller::ConnectCallback(1, console::pad::kResultOk);
    EXPECT_TRUE(Pad(1)->IsConnected());
    // The result decides, not the mere fact of a call: the same channel that was just reported
    // connected is marked disconnected by a result other than success.
    Tavik_Wii_Controller::ConnectCallback(1, console::pad::kResultNoController);
    EXPECT_FALSE(Pad(1)->IsConnected());
}

}  // namespace Tavik_Wii_Controller_test_scope
}  // namespace
