/*
 * Checks the Wii menu pointer device in three ways: by asking it directly, by letting the menu
 * system drive it, and by recording the quads it draws. The tests write the cursor records and key
 * snapshots themselves, choose the player in control, and compare what the device reports for that
 * player's controller. This state is static and outlives a test, so the fixture prepares it before
 * each one. Where a key press is tested, the press is written first, then the device or the menu
 * system is updated, and only then is the result read.
 */
#include "game/platform/KX_MenuWiiInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/pad.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/input/Tavik_Input.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuElement.h"
#include "engine/menu/Tavik_MenuLayer.h"
#include "engine/menu/Tavik_MenuSystem.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "game/menus/KX_Menus.h"
#include "tests/engine/menu/MenuTestSupport.h"
#include "tests/engine/platform/Tavik_Wii_DisplayUp.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace KX_MenuWiiInput_test_scope {

// The pointer device on a fixed clock, with the first controller connected (remote and Nunchuk) and
// the key snapshot cleared.
class MenuWiiInput : public ::testing::Test {
protected:
    // The sample must be in place before Tavik_UserInput::Update reads it, and the keys are
    // cleared after that update so that each test starts with no key down. The frame time of 0.25
    // makes four menu updates add up to one second.
    void SetUp() override {
        console::pad::ResetStandIn();
        Tavik_UserInput::Initialise();  // with the controllers under it
        console::pad::SetConnected(0, true);
        console::pad::Status sample;
        sample.deviceType = console::pad::kDeviceNunchuk;
        console::pad::SetSample(0, sample);
        Tavik_UserInput::Update();  // the controller is seen from this snapshot on
        ClearKeys();
        Tavik_MenuInputDevice::ResetKeyTimers();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        m_uSavedPlayer = KX_Menus::s_uPlayerInControl;
        m_bSavedWidescreen = Tavik_Camera::s_bIsWidescreen;
        m_fSavedFrameTime = Tavik_Timers::s_fFrameTime;
        Tavik_Timers::s_fFrameTime = 0.25f;
        // The cursor records are static, so a position or off-screen flag set by an earlier test
        // would otherwise still be there. All controllers are reset because the tests use more
        // than the first one.
        for (Tavik_Cursor_PosInfo& xCursor : Tavik_Cursor::s_axCursorPosInfo) {
            xCursor = Tavik_Cursor_PosInfo{};
        }
    }
    void TearDown() override {
        ClearKeys();
        KX_Menus::s_uPlayerInControl = m_uSavedPlayer;
        Tavik_Camera::s_bIsWidescreen = m_bSavedWidescreen;
        Tavik_Timers::s_fFrameTime = m_fSavedFrameTime;
        Tavik_Render::s_bRenderForWidescreen = false;
        Tavik_UserInput::Shutdown();
        console::pad::ResetStandIn();
    }
    // Both snapshots are cleared because a press is a difference between them: a key left at 1 in
    // only one would look as if it had just changed.
    static void ClearKeys() {
        std::memset(Tavik_UserInput::CurrentInput, 0, sizeof(Tavik_UserInput::CurrentInput));
        std::memset(Tavik_UserInput::PreviousInput, 0, sizeof(Tavik_UserInput::PreviousInput));
    }
    // The key goes down this frame.
    static void Press(uint32_t uKey) {
        // Up in the previous snapshot and down in the current one is what makes this a new press
        // and not a held key. The key stays that way until ClearKeys, so later presses in the same
        // test add to it.
        Tavik_UserInput::PreviousInput[uKey] = 0;
        Tavik_UserInput::CurrentInput[uKey] = 1;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers both
    // the start and the shutdown of the input code.
    Tavik_Wii_DisplayUp m_xDisplay;  // controllers are read only while the display is up
    uint32_t m_uSavedPlayer = 0;
    bool m_bSavedWidescreen = false;
    float m_fSavedFrameTime = 0.0f;
};

// "Any player" (9999), given when the menus hand control back after an unpause, must mean the first
// controller for both the pointer and the keys.
TEST_F(MenuWiiInput, ThePlayerInControlPicksTheCursorRecordAndTheKeyBlock) {
    struct Case {
        uint32_t player;
        uint32_t controller;
    };
    // Players 0 to 3 map to their own controller; 4, the first number past them, falls back to
    // controller 0 just as kAnyPlayer does. For player 2 the A key is 449 + 16 * 2 = 481.
    const Case cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, 0}, {KX_MenuWiiInput::kAnyPlayer, 0}};
    for (const Case& c : cases) {
        KX_Menus::s_uPlayerInControl = c.player;
        Tavik_Cursor::s_axCursorPosInfo[c.controller].m_fX = 0.25f;
        EXPECT_EQ(KX_MenuWiiInput::GetControllerIndex(), c.controller) << c.player;
        EXPECT_EQ(KX_MenuWiiInput::GetKeyID(TAVIK_CONTROLLER_KEY_A), 449u + 16u * c.controller) << c.player;
        EXPECT_FLOAT_EQ(g_xWiiMenuController.GetCurrentVector(Tavik_MenuInputDevice::PRESS_PRESSED).x, 0.25f) << c.player;
        EXPECT_EQ(Tavik_Cursor::s_uCurrentCursorIndex, c.controller) << c.player;
        // Moves the record off 0.25, so a later case that reads the wrong controller's record
        // cannot pass on a value left here. Controller 0 is used by three of the cases.
        Tavik_Cursor::s_axCursorPosInfo[c.controller].m_fX = 0.5f;
    }
}

TEST_F(MenuWiiInput, AfterAnUnpauseTheFirstControllersAButtonClicks) {
    KX_Menus::s_uPlayerInControl = KX_MenuWiiInput::kAnyPlayer;
    // The key belongs to controller 0 although the player in control is kAnyPlayer, so the checks
    // pass only if the fallback is applied to keys too.
    Press(Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_A));
    g_xWiiMenuController.Update();
    EXPECT_TRUE(g_xWiiMenuController.IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_PRESSED));
    EXPECT_TRUE(g_xWiiMenuController.IsPrimaryKeyDepressed(Tavik_MenuInputDevice::PRESS_REPEAT));
    EXPECT_FALSE(g_xWiiMenuController.IsBackKeyDepressed(Tavik_MenuInputDevice::PRESS_HELD));
    EXPECT_FALSE(g_xWiiMenuController.IsStartKeyDepressed(Tavik_MenuInputDevice::PRESS_HELD));
}

// On a 16:9 display the 2-D layout is squeezed by 0.75 towards the middle; the pointer is stretched to
// match, so a pointer at 0.875 lands on the layout's right edge.
TEST_F(MenuWiiInput, OnAWideDisplayThePointerIsStretchedAboutTheMiddle) {
    KX_Menus::s_uPlayerInControl = 0;
    struct Case {
        bool widescreen;
        float x;
        float expected;
    };
    // The distance from 0.5 is divided by 0.75: 0.125 is 0.375 left of the middle, which becomes
    // 0.5, so the pointer lands on 0. The middle itself does not move, and neither does y.
    const Case cases[] = {{true, 0.875f, 1.0f}, {true, 0.5f, 0.5f}, {true, 0.125f, 0.0f}, {false, 0.875f, 0.875f}};
    for (const Case& c : cases) {
        Tavik_Camera::s_bIsWidescreen = c.widescreen;
        Tavik_Cursor::s_axCursorPosInfo[0].m_fX = c.x;
        Tavik_Cursor::s_axCursorPosInfo[0].m_fY = 0.3f;
        const Tavik_Vector_2 xPoint = g_xWiiMenuController.GetCurrentVector(Tavik_MenuInputDevice::PRESS_HELD);
        EXPECT_NEAR(xPoint.x, c.expected, 1e-4f) << c.x << (c.widescreen ? " wide" : "");
        EXPECT_FLOAT_EQ(xPoint.y, 0.3f);
    }
}

TEST_F(MenuWiiInput, ThePadScrollsDownBeforeUp) {
    KX_Menus::s_uPlayerInControl = 1;
    EXPECT_EQ(g_xWiiMenuController.GetScrollDir(), Tavik_MenuInputDevice::SCROLL_NONE);
    Press(Tavik_ControllerKeyID(1, TAVIK_CONTROLLER_KEY_UP));
    g_xWiiMenuController.Update();
    EXPECT_EQ(g_xWiiMenuController.GetScrollDir(), Tavik_MenuInputDevice::SCROLL_UP);
    // Up has not been cleared, so both keys are down now and the answer shows which one wins.
    Press(Tavik_ControllerKeyID(1, TAVIK_CONTROLLER_KEY_DOWN));
    g_xWiiMenuController.Update();
    EXPECT_EQ(g_xWiiMenuController.GetScrollDir(), Tavik_MenuInputDevice::SCROLL_DOWN);
}

// ---- Through the menu system ----------------------------------------------------------------------

class Button : public Tavik_MenuElement {
public:
    Button(Tavik_MenuLayer* pxLayer, Tavik_Vector_2 xCentre, const Tavik_MenuAction* pxClick) : Tavik_MenuElement(pxLayer) {
        SetCentrePos(xCentre);
        SetClickAction(pxClick);
    }
    Tavik_Vector_2 GetExtent() override { return {0.2f, 0.1f}; }
};

// The counters are globals because the actions hold plain function pointers, and a lambda that
// captures a local cannot be converted to one.
int g_iClicksOnFirst = 0;
int g_iClicksOnSecond = 0;
const Tavik_MenuAction kClickFirst{.m_uType = TAVIK_MENUACTION_CALL_FUNCTION, .m_pfnFunction = [] {
                                       ++g_iClicksOnFirst;
                                       return true;
                                   }};
const Tavik_MenuAction kClickSecond{.m_uType = TAVIK_MENUACTION_CALL_FUNCTION, .m_pfnFunction = [] {
                                        ++g_iClicksOnSecond;
                                        return true;
                                    }};

TEST_F(MenuWiiInput, IsTheOnlyMenuDeviceAndClicksTheElementUnderThePointer) {
    ASSERT_TRUE(Tavik_MenuSystem::PlatformProject_Initialise());
    ASSERT_EQ(Tavik_MenuSystem::s_iNumInputDevices, 1);
    ASSERT_EQ(Tavik_MenuSystem::GetInputDevice(0), &g_xWiiMenuController);
    ASSERT_TRUE(g_xWiiMenuController.Initialise());
    EXPECT_TRUE(g_xWiiMenuController.GetIsPointerMode());

    KX_Menus::s_uPlayerInControl = KX_MenuWiiInput::kAnyPlayer;
    Tavik_Camera::s_bIsWidescreen = false;
    // Globals keep their values if the test is run again in the same process, so the counts start
    // from zero here.
    g_iClicksOnFirst = 0;
    g_iClicksOnSecond = 0;
    {
        // The page is declared before its buttons, so they are destroyed first, while their layer
        // still exists.
        Tavik_MenuLayer page;
        Button first(&page, {0.5f, 0.3f}, &kClickFirst);
        Button second(&page, {0.5f, 0.6f}, &kClickSecond);
        ASSERT_TRUE(Tavik_MenuSystem::AddCurrentLayer(&page));
        // Four frames of 0.25 bring the page fully in; the assertion below confirms it before any
        // pointing is tested.
        for (int i = 0; i < 4; ++i) {
            Tavik_MenuSystem::Update();
        }
        ASSERT_EQ(page.m_ePhase, TAVIK_MENULAYER_ACTIVE);

        // This is 0.05 right of and 0.02 below the second button's centre, but 0.32 below the
        // first's, more than a button's whole height of 0.1, so only the second can be hit.
        Tavik_Cursor::s_axCursorPosInfo[0].m_fX = 0.55f;
        Tavik_Cursor::s_axCursorPosInfo[0].m_fY = 0.62f;
        Tavik_MenuSystem::Update();
        EXPECT_EQ(page.m_apxSelectedElement[0], &second);

        Press(Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_A));
        Tavik_MenuSystem::Update();
        EXPECT_EQ(g_iClicksOnSecond, 1);
        EXPECT_EQ(g_iClicksOnFirst, 0);

        // Pointing at nothing clears the selection, and a press clicks nothing.
        ClearKeys();
        // Only x changes: 0.9 is 0.4 from both centres, twice a button's full width of 0.2.
        Tavik_Cursor::s_axCursorPosInfo[0].m_fX = 0.9f;
        Tavik_MenuSystem::Update();
        EXPECT_EQ(page.m_apxSelectedElement[0], nullptr);
        Press(Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_A));
        Tavik_MenuSystem::Update();
        // The sum is still the one click from before, so neither button reacted to the second
        // press.
        EXPECT_EQ(g_iClicksOnSecond + g_iClicksOnFirst, 1);

        // The page and buttons are locals, so the menu system must let go of them before this
        // scope ends.
        menu_test::CloseEverything();
    }
    // The device list is static too; emptying it keeps this device out of later menu tests.
    Tavik_MenuSystem::SetInputDevices(nullptr, 0);
}

// ---- Drawing ----------------------------------------------------------------------------------------

using text_test::QuadRecorder;

TEST_F(MenuWiiInput, ThePointerIsDrawnUnsqueezedAtTheCursorAndNotForAnAbsentController) {
    struct Case {
        const char* name;
        bool widescreen;
        float left, right;
    };
    // The cursor is at its reset position and the quad is centred on (320, 240). It is 40 pixels
    // wide on 4:3 and 40 * 0.75 = 30 on 16:9, where the wider display stretches it back to a
    // square look; the height stays 40.
    const Case cases[] = {{"4:3", false, 300.0f, 340.0f}, {"16:9", true, 305.0f, 335.0f}};
    KX_Menus::s_uPlayerInControl = 0;
    for (const Case& c : cases) {
        Tavik_Camera::s_bIsWidescreen = c.widescreen;
        Tavik_Render::s_bRenderForWidescreen = c.widescreen;
        QuadRecorder log;
        EXPECT_TRUE(g_xWiiMenuController.Render()) << c.name;
        ASSERT_EQ(log.m_axQuads.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(log.m_axQuads[0].m_fLeft, c.left) << c.name;
        EXPECT_FLOAT_EQ(log.m_axQuads[0].m_fRight, c.right) << c.name;
        EXPECT_FLOAT_EQ(log.m_axQuads[0].m_fTop, 220.0f) << c.name;
        EXPECT_FLOAT_EQ(log.m_axQuads[0].m_fBottom, 260.0f) << c.name;
        EXPECT_EQ(log.m_axQuads[0].m_uColour, 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(Tavik_Render::s_bRenderForWidescreen, c.widescreen) << c.name << ": the squeeze is put back";
    }

    // SetUp connects only controller 0. Render still reports success here, it just draws nothing.
    KX_Menus::s_uPlayerInControl = 1;  // not connected
    QuadRecorder log;
    EXPECT_TRUE(g_xWiiMenuController.Render());
    EXPECT_TRUE(log.m_axQuads.empty());
}

TEST_F(MenuWiiInput, OffTheScreenThePointerPulses) {
    KX_Menus::s_uPlayerInControl = 0;
    Tavik_Cursor::s_axCursorPosInfo[0].m_bOffscreen = true;
    // The fixture does not save this clock, so the test keeps and restores it itself.
    const float fSavedTime = Tavik_Timers::s_fLocalUnscaledTime;
    struct Case {
        float time;
        uint32_t alpha;
    };
    // The alpha is the top byte of the colour: the pointer is invisible at time 0 and fully opaque
    // at about 0.785 seconds.
    for (const Case& c : {Case{0.0f, 0u}, Case{0.7853982f, 255u}}) {
        Tavik_Timers::s_fLocalUnscaledTime = c.time;
        QuadRecorder log;
        EXPECT_TRUE(g_xWiiMenuController.Render());
        ASSERT_EQ(log.m_axQuads.size(), 1u);
        EXPECT_EQ(log.m_axQuads[0].m_uColour >> 24, c.alpha) << c.time;
    }
    Tavik_Timers::s_fLocalUnscaledTime = fSavedTime;
}

}  // namespace KX_MenuWiiInput_test_scope
}  // namespace
