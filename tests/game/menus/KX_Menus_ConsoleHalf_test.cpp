#include <gtest/gtest.h>

#include <string>

#include "engine/text/Tavik_LocalisedText.h"
#include "game/menus/KX_Menu_Wii_Error.h"
#include "tests/game/menus/MenusTestSupport.h"

namespace {
namespace KX_Menus_ConsoleHalf_test_scope {

constexpr uint32_t kConsoleTextPage = 117719;

// The console half with the console's text page loaded. The missing-controller check runs in passes of
// 0.03 s (a dropout of three is under a tenth of a second,
// one of four over it), one local player.
class ConsoleHalf : public menus_test::MenusTest {
protected:
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        // No language file: only the page store is set up.
        Tavik_LocalisedText::Initialise(nullptr, TAVIK_LANGUAGE_ENGLISH);
        Tavik_LocalisedText_Page* page = Tavik_LocalisedText::AddPage(kConsoleTextPage, kTexts, 64);
        ASSERT_NE(page, nullptr);
        for (int32_t i = 0; i < kTexts; ++i) {
            // Each text ends in its own letter, number 0 in a and number 4 in e, so a comparison
            // tells which one was used. They are members so that the pointers given to AddString
            // stay valid through the test.
            m_asTexts[i] = u"console text " + std::u16string(1, char16_t(u'a' + i));
            page->AddString(i, m_asTexts[i].c_str());
        }
    }
    void TearDown() override {
        Tavik_LocalisedText::Shutdown();
        menus_test::MenusTest::TearDown();
    }
    static bool Check() {
        Tavik_Timers::s_fActualFrameTime = 0.03f;
        return KX_Menus::Platform_CheckMissingController();
    }
    static std::u16string Message() { return KX_Menus::Platform_GetMissingControllerMessage(0); }

    static constexpr int32_t kTexts = 19;
    std::u16string m_asTexts[kTexts];
};

TEST_F(ConsoleHalf, DropoutsAreReportedOnlyAfterATenthOfASecondAndLingerTwoSecondsAfter) {
    struct Case {
        const char* name;
        int dropoutPasses;
        // Passes count from 0: three make 0.09 s and the fourth 0.12 s, so the first report comes
        // at pass 3. Lingering for two seconds takes about 67 passes, as 67 x 0.03 = 2.01.
        int reportedFromPass;  // -1: never
        int lingerPasses;
    };
    const Case cases[] = {
        {"under a tenth of a second", 3, -1, 0},
        {"just over a tenth of a second", 4, 3, 67},
        {"half a second", 17, 3, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDriver();
        SetRemote(false, true);
        int firstReported = -1;
        for (int pass = 0; pass < c.dropoutPasses; ++pass) {
            // Check stands first in the condition so that it runs on each pass, even after the
            // first report.
            if (!Check() && firstReported < 0) {
                firstReported = pass;
            }
        }
        EXPECT_EQ(firstReported, c.reportedFromPass);
        SetRemote(true, true);
        int lingered = 0;
        while (!Check() && lingered < 500) {
            EXPECT_EQ(Message(), m_asTexts[4]);
            ++lingered;
        }
        EXPECT_NEAR(lingered, c.lingerPasses, 1);
        EXPECT_EQ(g_fDisconnectTimer, 0.0f);
    }
}

TEST_F(ConsoleHalf, MissingNunchukNamesThePlayer) {
    // A missing Nunchuk is reported on the first pass, without the tenth of a second that a
    // missing remote is given; the text number is the player's.
    SetRemote(true, false);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Message(), m_asTexts[0]);

    // The last player without a Nunchuk wins.
    Tavik_Wii_Controller second(1);
    second.m_uStatus = Tavik_Wii_Controller::STATUS_CONNECTED;
    KX_Settings::s_uNumberOfLocalPlayers = 2;
    EXPECT_FALSE(Check());
    EXPECT_EQ(Message(), m_asTexts[1]);

    SetRemote(true, true);
    second.m_uStatus |= Tavik_Wii_Controller::STATUS_NUNCHUK;
    EXPECT_TRUE(Check());
}

TEST_F(ConsoleHalf, MissingTextPageGivesAnEmptyText) {
    Tavik_LocalisedText::Shutdown();
    SetRemote(true, false);
    EXPECT_FALSE(Check());
    EXPECT_EQ(Message(), u"");
}

TEST_F(ConsoleHalf, ErrorPagesComeWithTheFrontEndGroupAndTakeTheirThreeTexts) {
    struct Case {
        int32_t page;
        int32_t texts[3];
    };
    const Case cases[] = {{87, {11, 12, 13}}, {88, {5, 6, 7}}, {89, {8, 6, 7}}};
    KX_Menus::RequestMenuGroups(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const auto* page = static_cast<const KX_Menu_Wii_Error*>(KX_Menus::GetPage(c.page));
        ASSERT_NE(page, nullptr);
        const char16_t* const texts[3] = {page->m_pwszMessage, page->m_pwszUpperText, page->m_pwszLowerText};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(std::u16string(texts[i]), m_asTexts[c.texts[i]]);
        }
        // The page is built with an empty title: the message says it all.
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(page->m_xTitle.m_pText)), u"");
    }
    // These groups leave out the front end's pages, which are deleted, so a page pointer taken in
    // the loop above must not be used from here on.
    KX_Menus::RequestMenuGroups(5);
    for (const Case& c : cases) {
        EXPECT_EQ(KX_Menus::GetPage(c.page), nullptr);
    }
}

}  // namespace KX_Menus_ConsoleHalf_test_scope
}  // namespace
