// The level-select page: the level files found below the disc's level folder (sub-folders too, the
// suffix in any case), the three lines around the current one, moving through the list, starting the
// chosen level, an empty disc, and a file that appears while the list is made.
#include "game/menus/KX_Menu_DbgLevelSelect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/disc.h"
#include "engine/input/Tavik_Cursor.h"
#include "engine/input/Tavik_Input.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/menu/Tavik_MenuElement_Text.h"
#include "game/core/KX_Core.h"
#include "game/core/KX_Settings.h"
#include "game/menus/KX_Menus.h"
#include "game/platform/KX_MenuWiiInput.h"
#include "tests/game/menus/WidgetTestSupport.h"
#include "tools/lib/ScratchDisc.h"

namespace {
namespace KX_Menu_DbgLevelSelect_test_scope {

using widget_test::TestDevice;

// Each test runs the real level-select page against a scratch disc folder holding two level files
// and one text file. SetUp fills that folder and points the disc at it, then a test calls
// OnActivate to build the list, feeds a menu device, calls HandleControllerInput, and reads back
// the current entry, the line texts and the recorded game actions. The page, the settings, the
// disc folder and the chosen path are globals, so TearDown puts them back for the next test.
class LevelSelect : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        m_xDisc.WriteFile("envs/level_01.wii", std::string("level"));
        m_xDisc.WriteFile("envs/mp/mp_02.WII", std::string("level"));
        m_xDisc.WriteFile("envs/notes.txt", std::string("not a level"));
        console::disc::SetFolder(m_xDisc.Path());
        // A non-zero game type and a cleared server flag are set up front because starting a level
        // changes both, to 0 and true. A test can therefore tell a start from no start.
        KX_Settings::s_eGameType = 1;
        m_bSavedIsServer = KX_Settings::s_bIsServer;
        KX_Settings::s_bIsServer = false;
    }
    void TearDown() override {
        KX_Settings::s_bIsServer = m_bSavedIsServer;
        m_xPage.OnDeactivate();
        // The hook reaches a scratch disc owned by one test's fixture, so it must not outlive that
        // test.
        KX_Menu_DbgLevelSelect::s_pfnBetweenWalks = nullptr;
        console::disc::SetFolder("");
        KX_Settings::s_eGameType = 0;
        KX_Settings::s_uLevel = 0;
        // Without this a later test could compare against a path left by an earlier one.
        g_szLevelFilePathForDbgLevelSelect[0] = '\0';
        WidgetTest::TearDown();
    }
    bool m_bSavedIsServer = true;
    // A line whose text pointer is null reads as "(none)", so a missing text fails the comparison
    // instead of being dereferenced, and differs from a line that is deliberately blank.
    std::u16string Line(uint32_t line) const {
        const Tavik_MenuElement_Text& text = m_xPage.m_paxLines[line];
        return text.m_pText != nullptr ? std::u16string(static_cast<const char16_t*>(text.m_pText)) : u"(none)";
    }

    tools::ScratchDisc m_xDisc;
    // This is the one global page, not a copy, so its list and current entry carry over between
    // tests until it is deactivated or activated again.
    KX_Menu_DbgLevelSelect& m_xPage = g_xDbgLevelSelectMenu;
};

TEST_F(LevelSelect, ListsTheLevelFilesBelowTheLevelFolderAndStartsTheChosenOne) {
    EXPECT_EQ(KX_Menus::GetPage(KX_MENUPAGE_DBG_LEVEL_SELECT), &m_xPage);
    ASSERT_TRUE(m_xPage.OnActivate());
    // Three files are on the disc but notes.txt is not counted. The stored paths use backslashes
    // and keep the suffix as written, so envs/mp/mp_02.WII is listed as envs\mp\mp_02.WII.
    ASSERT_EQ(m_xPage.m_uNumEntries, 2u);
    EXPECT_STREQ(m_xPage.m_paxEntries[0].m_szPath, "envs\\level_01.wii");
    EXPECT_STREQ(m_xPage.m_paxEntries[1].m_szPath, "envs\\mp\\mp_02.WII");
    m_xPage.Update();
    // The current entry sits on the middle line, with its neighbours around it. With entry 0
    // current the lines are blank, level_01, mp_02; with entry 1 they become level_01, mp_02,
    // blank.
    EXPECT_EQ(Line(0), u"") << "nothing before the first";
    EXPECT_EQ(Line(1), u"level_01");
    EXPECT_EQ(Line(2), u"mp_02");
    // Screen y grows downwards, so the previous entry is drawn above the middle at 0.5 and the
    // next one below it.
    EXPECT_LT(m_xPage.m_paxLines[0].m_xCentre.y, 0.5f);
    EXPECT_GT(m_xPage.m_paxLines[2].m_xCentre.y, 0.5f);

    // A vector with y of 1 steps towards the end of the list and -1 steps back. The device is
    // released after a push so that the next one counts as new.
    m_xDevice.m_xVector = {0.0f, 1.0f};
    m_xPage.HandleControllerInput(0);
    m_xDevice.Release();
    m_xPage.Update();
    EXPECT_EQ(Line(0), u"level_01");
    EXPECT_EQ(Line(2), u"") << "nothing after the last";
    m_xDevice.m_xVector = {0.0f, 1.0f};
    m_xPage.HandleControllerInput(0);
    EXPECT_EQ(m_xPage.m_uCurrentEntry, 1u) << "held at the last";
    m_xDevice.m_xVector = {0.0f, -1.0f};
    m_xPage.HandleControllerInput(0);
    m_xDevice.Release();

    // The steps so far went 0, 1, held at 1, then back to 0, so the press must start level_01.
    m_xDevice.m_bPrimaryPressed = true;
    m_xPage.HandleControllerInput(0);
    EXPECT_EQ(KX_Settings::s_eGameType, 0);
    EXPECT_TRUE(KX_Settings::s_bIsServer);
    EXPECT_FALSE(KX_Settings::s_bUseExternalNetwork);
    EXPECT_STREQ(g_szLevelFilePathForDbgLevelSelect, "envs\\level_01.wii");
    ASSERT_EQ(s_axGameActions.size(), 1u);
    EXPECT_EQ(s_axGameActions[0].type, uint32_t{KX_MENUACTION_START_GAME});
}

TEST_F(LevelSelect, AHeldScrollMovesOneEntryAtATime) {
    TestDevice pointer(true);
    Tavik_MenuInputDevice* const devices[] = {&pointer};
    Tavik_MenuSystem::SetInputDevices(devices, 1);
    m_xDisc.WriteFile("envs/level_03.wii", std::string("level"));
    ASSERT_TRUE(m_xPage.OnActivate());
    ASSERT_EQ(m_xPage.m_uNumEntries, 3u);
    // A step is taken when the scroll direction changes to up or down, not while it stays the
    // same. The second down leaves entry 1 alone, the neutral reading allows the next down to
    // reach 2, and the direct switch to up moves back to 1 without a neutral reading between.
    const int32_t steps[] = {TestDevice::SCROLL_DOWN, TestDevice::SCROLL_DOWN, TestDevice::SCROLL_NONE,
                             TestDevice::SCROLL_DOWN, TestDevice::SCROLL_UP};
    const uint32_t expected[] = {1, 1, 1, 2, 1};
    for (size_t step = 0; step < std::size(steps); ++step) {
        pointer.m_iScrollDir = steps[step];
        m_xPage.HandleControllerInput(0);
        EXPECT_EQ(m_xPage.m_uCurrentEntry, expected[step]) << "step " << step;
    }
    // The scroll device is local to this test, so the fixture's own device takes its place again.
    Tavik_MenuInputDevice* const restored[] = {&m_xDevice};
    Tavik_MenuSystem::SetInputDevices(restored, 1);
}

// The console's own menu device: its vector is where the pointer sits on the screen. A pointer resting
// anywhere (here below the middle) must not walk the list; only the pad's scroll keys do, once per
// press, and A starts the entry the list shows.
TEST_F(LevelSelect, TheConsolePointerMovesTheListOnlyWithItsScrollKeys) {
    struct Frame {
        bool down, up, a;
        uint32_t expected;
    };
    const Frame frames[] = {
        {false, false, false, 0}, {false, false, false, 0}, {false, false, false, 0},  // resting
        {true, false, false, 1},  {true, false, false, 1},  {true, false, false, 1},   // held down
        {false, false, false, 1}, {true, false, false, 2},  {false, false, false, 2},  // pressed again
        {false, true, false, 1},  {false, false, false, 1}, {false, false, true, 1},   // up, then A
    };
    // What the test changes is put back however it ends.
    struct Restore {
        Tavik_MenuInputDevice* device;
        uint32_t player = KX_Menus::s_uPlayerInControl;
        Tavik_Cursor_PosInfo cursor = Tavik_Cursor::s_axCursorPosInfo[0];
        float frameTime = Tavik_Timers::s_fFrameTime;
        ~Restore() {
            std::memset(Tavik_UserInput::CurrentInput, 0, sizeof(Tavik_UserInput::CurrentInput));
            std::memset(Tavik_UserInput::PreviousInput, 0, sizeof(Tavik_UserInput::PreviousInput));
            Tavik_MenuInputDevice::ResetKeyTimers();
            Tavik_Timers::s_fFrameTime = frameTime;
            Tavik_Cursor::s_axCursorPosInfo[0] = cursor;
            KX_Menus::s_uPlayerInControl = player;
            Tavik_MenuInputDevice* const restored[] = {device};
            Tavik_MenuSystem::SetInputDevices(restored, 1);
        }
    } restore{&m_xDevice};
    Tavik_MenuInputDevice* const devices[] = {&g_xWiiMenuController};
    Tavik_MenuSystem::SetInputDevices(devices, 1);
    ASSERT_TRUE(g_xWiiMenuController.Initialise());
    KX_Menus::s_uPlayerInControl = 0;
    Tavik_Cursor::s_axCursorPosInfo[0].m_fX = 0.5f;
    Tavik_Cursor::s_axCursorPosInfo[0].m_fY = 0.7f;
    Tavik_Timers::s_fFrameTime = 1.0f / 60.0f;
    std::memset(Tavik_UserInput::CurrentInput, 0, sizeof(Tavik_UserInput::CurrentInput));
    std::memset(Tavik_UserInput::PreviousInput, 0, sizeof(Tavik_UserInput::PreviousInput));
    Tavik_MenuInputDevice::ResetKeyTimers();

    m_xDisc.WriteFile("envs/level_03.wii", std::string("level"));
    ASSERT_TRUE(m_xPage.OnActivate());
    ASSERT_EQ(m_xPage.m_uNumEntries, 3u);
    const uint32_t down = Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_DOWN);
    const uint32_t up = Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_UP);
    const uint32_t a = Tavik_ControllerKeyID(0, TAVIK_CONTROLLER_KEY_A);
    for (size_t frame = 0; frame < std::size(frames); ++frame) {
        // The old state is copied before the new keys are written, because a press shows only as a
        // difference between the two arrays. On frame 3 down goes from 0 to 1 and moves the list;
        // on frame 4 it is 1 in both and does not. The device is updated before the page reads it.
        std::memcpy(Tavik_UserInput::PreviousInput, Tavik_UserInput::CurrentInput, sizeof(Tavik_UserInput::CurrentInput));
        Tavik_UserInput::CurrentInput[down] = frames[frame].down ? 1 : 0;
        Tavik_UserInput::CurrentInput[up] = frames[frame].up ? 1 : 0;
        Tavik_UserInput::CurrentInput[a] = frames[frame].a ? 1 : 0;
        g_xWiiMenuController.Update();
        m_xPage.HandleControllerInput(0);
        EXPECT_EQ(m_xPage.m_uCurrentEntry, frames[frame].expected) << "frame " << frame;
    }
    // The sorted list is level_01, level_03, mp_02. The last frame presses A with entry 1 current,
    // which is level_03.
    EXPECT_STREQ(g_szLevelFilePathForDbgLevelSelect, "envs\\level_03.wii") << "the entry shown, not the last";
    EXPECT_EQ(s_axGameActions.size(), 1u);
}

TEST_F(LevelSelect, WithoutLevelFilesEveryLineSaysSoAndNothingStarts) {
    console::disc::SetFolder("");
    ASSERT_TRUE(m_xPage.OnActivate());
    EXPECT_EQ(m_xPage.m_uNumEntries, 0u);
    // Update has not been called here, so OnActivate alone must have put the text on the lines.
    for (uint32_t line = 0; line < KX_Menu_DbgLevelSelect::kNumLines; ++line) {
        EXPECT_EQ(Line(line), KX_Menu_DbgLevelSelect::kNoLevelsText);
    }
    m_xDevice.m_bPrimaryPressed = true;
    m_xPage.HandleControllerInput(0);
    EXPECT_TRUE(s_axGameActions.empty());
    EXPECT_EQ(KX_Settings::s_eGameType, 1) << "the settings are left alone";
}

// Files that appear or go while the list is made: the list holds at most what was counted, and only
// entries that were filled.
TEST_F(LevelSelect, FilesChangingBetweenTheWalksNeverOverrunTheList) {
    static tools::ScratchDisc* s_pxDisc = nullptr;
    // The lambdas capture nothing and reach the disc through this static. It is assigned
    // separately because a static's initialiser runs only once, while every run of the test has a
    // new fixture.
    s_pxDisc = &m_xDisc;
    // The hook runs after the files are counted and before the entries are filled. Two files are
    // counted, then level_00 makes three, so the list stays at two entries with level_00 first.
    KX_Menu_DbgLevelSelect::s_pfnBetweenWalks = [] { s_pxDisc->WriteFile("envs/level_00.wii", std::string("x")); };
    ASSERT_TRUE(m_xPage.OnActivate());
    ASSERT_EQ(m_xPage.m_uNumEntries, 2u);
    EXPECT_STREQ(m_xPage.m_paxEntries[0].m_szPath, "envs\\level_00.wii") << "listed in name order";
    m_xPage.OnDeactivate();

    // Now three files are counted and two vanish before the fill, so one entry is filled and the
    // count must drop from 3 to 1.
    KX_Menu_DbgLevelSelect::s_pfnBetweenWalks = [] {
        std::remove(s_pxDisc->HostPath("envs/level_00.wii").c_str());
        std::remove(s_pxDisc->HostPath("envs/level_01.wii").c_str());
    };
    ASSERT_TRUE(m_xPage.OnActivate());
    ASSERT_EQ(m_xPage.m_uNumEntries, 1u) << "only the filled entries";
    EXPECT_STREQ(m_xPage.m_paxEntries[0].m_szPath, "envs\\mp\\mp_02.WII");
}

TEST(LevelSelectNames, NameIsTheFileWithoutFoldersOrExtension) {
    struct Case {
        const char* path;
        const char16_t* name;
    };
    // The cases cover both kinds of slash, a dot in a folder name that must not be taken for an
    // extension, a name with two dots that loses only the last part, and an empty path that gives
    // an empty name.
    const Case cases[] = {
        {"envs\\level_01.wii", u"level_01"}, {"envs/mp/mp_02.WII", u"mp_02"}, {"envs\\a.b\\plain", u"plain"},
        {"envs\\two.dots.wii", u"two.dots"}, {"", u""},
    };
    for (const Case& c : cases) {
        char16_t name[32];
        KX_Menu_DbgLevelSelect::MakeDisplayName(c.path, name, 32);
        EXPECT_EQ(std::u16string(name), c.name) << c.path;
    }
    // The size counts the terminator, so room for 4 leaves three letters of level_01.
    char16_t small[4];
    KX_Menu_DbgLevelSelect::MakeDisplayName("envs\\level_01.wii", small, 4);
    EXPECT_EQ(std::u16string(small), u"lev") << "cut at the room given";
    // Colours are compared as exact integers, so a small change in the pulse's timing or rounding
    // can fail these checks.
    EXPECT_EQ(KX_Menu_DbgLevelSelect::GetPulseColour(0.0f), 0xC098E0C6u) << "half way";
    EXPECT_EQ(KX_Menu_DbgLevelSelect::GetPulseColour(1.0f / 3.0f), KX_Menu_DbgLevelSelect::kPulseColour);
}

}  // namespace KX_Menu_DbgLevelSelect_test_scope
}  // namespace
