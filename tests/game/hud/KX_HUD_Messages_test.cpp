// The HUD's message list: how long a message lasts, which one a full list drops, expiry and removal, and
// how many lines the list prints in a full and a split-screen view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Tavik_Timers.h"
#include "engine/render/Tavik_Camera.h"
#include "game/core/KX_Game_Core.h"
#include "game/core/KX_Settings.h"
#include "game/hud/KX_HUD.h"
#include "game/hud/KX_HUD_System.h"
#include "game/menus/KX_Menus.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace KX_HUD_Messages_test_scope {

// A missing message gives a marker text, so a comparison fails with a readable value instead of
// reading through null. Prefix and suffix are left out.
std::u16string Text(const KX_HUD::Message* message) { return message != nullptr ? message->m_awszText : u"<none>"; }

class HUDMessageList : public ::testing::Test {
protected:
    void SetUp() override {
        KX_Settings::s_eGameType = 0;
        KX_Game_Core::s_eLevelStatus = KX_Game_Core::kLevelPlaying;
        Tavik_Timers::s_fFrameTime = 0.1f;
        // Messages age by the game time, here 0.1 s for each Update, and not by the frame time set
        // beside it.
        Tavik_Timers::s_fGameTime = 0.1f;
    }
    KX_HUD m_xHUD;
};

TEST_F(HUDMessageList, LastsATenthOfASecondPerCharacterButNotASecondLongerThanAnOlderOne) {
    m_xHUD.AddMessage(u"fifteen letters", nullptr, nullptr, 0);
    // Thirty letters would earn 3.0 s, but the older message has 1.5 s left, which caps this one
    // at 2.5 s.
    m_xHUD.AddMessage(std::u16string(30, u'x').c_str(), u"prefix not counted: ", nullptr, 0);
    ASSERT_EQ(m_xHUD.GetNumMessages(), 2u);
    EXPECT_FLOAT_EQ(m_xHUD.GetMessage(0)->m_fTimer, 1.5f);
    EXPECT_FLOAT_EQ(m_xHUD.GetMessage(1)->m_fTimer, 2.5f) << "1.5 s left on the older one, plus one";
    // A colour of 0 asks for the default; another value, as in the second list below, is stored as
    // given.
    EXPECT_EQ(m_xHUD.GetMessage(0)->m_uColour, KX_HUD::kDefaultMessageColour);

    // A new, empty list has no older message to cap the time, so the 20 s that 200 letters would
    // earn meet only the kMaxMessageTime limit.
    KX_HUD fresh;
    fresh.AddMessage(std::u16string(200, u'y').c_str(), nullptr, nullptr, 0x11223344u);
    EXPECT_FLOAT_EQ(fresh.GetMessage(0)->m_fTimer, KX_HUD::kMaxMessageTime);
    EXPECT_EQ(fresh.GetMessage(0)->m_uColour, 0x11223344u);
    fresh.AddMessage(u"", u"prefix", u"suffix", 0);
    EXPECT_EQ(fresh.GetNumMessages(), 1u) << "an empty text posts nothing";
}

TEST_F(HUDMessageList, ASixthDropsTheOneWithLeastTimeLeftAndGoesToTheBottom) {
    // Timers 4.0, 3.0, 1.0, 2.0, 2.0 (each capped by the older ones).
    const std::u16string texts[] = {std::u16string(40, u'a'), std::u16string(30, u'b'), std::u16string(10, u'c'),
                                    std::u16string(20, u'd'), std::u16string(50, u'e')};
    // The cap follows the older message with the least time left. After the third text's 1.0 s,
    // the 50 letters of the last one would earn 5.0 s but get 2.0 s.
    for (const std::u16string& text : texts) {
        m_xHUD.AddMessage(text.c_str(), nullptr, nullptr, 0);
    }
    ASSERT_FLOAT_EQ(m_xHUD.GetMessage(2)->m_fTimer, 1.0f);
    // Eight letters earn only 0.8 s, less than any message already listed, yet the newcomer stays:
    // the one to drop is picked from the old messages alone. The third goes, and the two after it
    // move up.
    m_xHUD.AddMessage(u"newcomer", nullptr, nullptr, 0);
    ASSERT_EQ(m_xHUD.GetNumMessages(), KX_HUD::kMaxMessages);
    EXPECT_EQ(Text(m_xHUD.GetMessage(0)), texts[0]);
    EXPECT_EQ(Text(m_xHUD.GetMessage(1)), texts[1]);
    EXPECT_EQ(Text(m_xHUD.GetMessage(2)), texts[3]);
    EXPECT_EQ(Text(m_xHUD.GetMessage(3)), texts[4]);
    EXPECT_EQ(Text(m_xHUD.GetMessage(4)), u"newcomer");
}

TEST_F(HUDMessageList, ExpiredMessagesLeaveAndTheRestMoveUp) {
    m_xHUD.AddMessage(u"ab", nullptr, nullptr, 0);        // 0.2 s
    m_xHUD.AddMessage(u"abcdefghij", nullptr, nullptr, 0);  // 1.0 s
    m_xHUD.Update();
    m_xHUD.Update();
    ASSERT_EQ(m_xHUD.GetNumMessages(), 1u);
    EXPECT_EQ(Text(m_xHUD.GetMessage(0)), u"abcdefghij");
    // Only the game time stops; the frame time is still 0.1 s. Were messages aged by that, 30
    // updates would take 3 s and remove this one, which has about 0.8 s left.
    Tavik_Timers::s_fGameTime = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        m_xHUD.Update();
    }
    EXPECT_EQ(m_xHUD.GetNumMessages(), 1u) << "a frozen game keeps its messages";
}

TEST_F(HUDMessageList, RemovingMatchesTheWholeShownTextOnly) {
    m_xHUD.AddMessage(u"joined", u"Eve ", nullptr, 0);
    m_xHUD.AddMessage(u"joined", u"Bob ", nullptr, 0);
    m_xHUD.AddMessage(u"Eve joined", nullptr, nullptr, 0);
    m_xHUD.RemoveMessage(u"joined");
    EXPECT_EQ(m_xHUD.GetNumMessages(), 3u);
    // The comparison uses prefix and text joined, so one call removes both the first message, made
    // of two parts, and the third, posted as a single text.
    m_xHUD.RemoveMessage(u"Eve joined");
    ASSERT_EQ(m_xHUD.GetNumMessages(), 1u);
    EXPECT_EQ(std::u16string(m_xHUD.GetMessage(0)->m_awszPrefix), u"Bob ");
}

// Printing with the test font: one line is 16 pixels high.
class HUDMessagePrinting : public text_test::FontTest {
protected:
    void SetUp() override {
        text_test::FontTest::SetUp();
        KX_Settings::s_eGameType = 0;
        // With both times at zero, no message ages or expires while a test prints.
        Tavik_Timers::s_fFrameTime = 0.0f;
        Tavik_Timers::s_fGameTime = 0.0f;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        KX_Menus::s_auFontHandles[0] = 0;
        KX_Menus::s_fFontScale = 1.0f;
        m_xHUD.Update();  // the colours take the full alpha
        // Posted oldest first, so "five" is the newest and sits at the highest index.
        for (const char16_t* text : {u"one", u"two", u"three", u"four", u"five"}) {
            m_xHUD.AddMessage(text, nullptr, nullptr, 0);
        }
    }
    void TearDown() override {
        // The camera storage is static and outlives the fixture, so a test's half-height view
        // would otherwise carry over into later tests.
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        KX_HUD_System::Platform_Initialise();
        text_test::FontTest::TearDown();
    }
    std::u16string Printed() {
        // The recorder keeps adding quads, so it is emptied first and the result holds this call's
        // characters alone, in the order they were drawn.
        m_xRecorder.m_axQuads.clear();
        m_xHUD.RenderMessages();
        return m_xRecorder.Characters();
    }
    KX_HUD m_xHUD;
};

TEST_F(HUDMessagePrinting, AFullViewPrintsEveryMessageNewestLowest) {
    m_xRecorder.m_axQuads.clear();
    m_xHUD.RenderMessages();
    EXPECT_EQ(m_xRecorder.Characters(), u"fivefourthreetwoone");
    float fiveTop = 0.0f;
    float oneTop = 0.0f;
    for (const text_test::Quad& quad : m_xRecorder.m_axQuads) {
        // Among the five words, v occurs only in "five" and n only in "one", so each letter
        // identifies its line. The newest should lie four lines lower, 64 pixels.
        if (quad.m_bClearFlags && quad.Character() == u'v') {
            fiveTop = quad.m_fTop;
        }
        if (quad.m_bClearFlags && quad.Character() == u'n') {
            oneTop = quad.m_fTop;
        }
    }
    EXPECT_NEAR(fiveTop - oneTop, 4 * text_test::kHeight, 0.01f);
}

TEST_F(HUDMessagePrinting, AHalfHeightViewPrintsTwoLines) {
    // The height is changed after SetUp and nothing is initialised again: RenderMessages goes by
    // the current camera's view at the time of the call.
    Tavik_Camera::s_axCameraStorage[0].m_xViewingArea.m_fHeight = 0.5f;
    EXPECT_EQ(Printed(), u"fivefour");
}

// A message that wraps over more lines than are left is still printed whole; the list stops after it.
// In a split-screen view (two lines) a newest message of three lines is all that shows.
TEST_F(HUDMessagePrinting, AMessageThatWrapsPastTheLimitIsPrintedWholeAndEndsTheList) {
    std::u16string wrapping;
    for (int word = 0; word < 20; ++word) {
        wrapping += u"word ";
    }
    wrapping.pop_back();
    // The list is full, so this drops one of the two messages with only 0.3 s, "one" or "two".
    // "three", "four" and "five" have more time and stay, in order, just before the new one.
    m_xHUD.AddMessage(wrapping.c_str(), nullptr, nullptr, 0);
    // Also makes sure that the 99 characters were stored uncut, as the line counts below depend on
    // the full length.
    ASSERT_EQ(Text(m_xHUD.GetMessage(KX_HUD::kMaxMessages - 1)), wrapping);
    // Spaces are taken out of both sides, so the comparison does not depend on how a space at a
    // line break is drawn.
    auto withoutSpaces = [](std::u16string text) {
        std::erase(text, u' ');
        return text;
    };
    // Counts the different top edges among the recorded quads, one for each printed line. It reads
    // what the last Printed call left in the recorder, so it has to come after that call.
    auto linesUsed = [this] {
        std::vector<float> tops;
        for (const text_test::Quad& quad : m_xRecorder.m_axQuads) {
            if (quad.m_bClearFlags && std::find(tops.begin(), tops.end(), quad.m_fTop) == tops.end()) {
                tops.push_back(quad.m_fTop);
            }
        }
        return tops.size();
    };

    struct Case {
        const char* name;
        float viewHeight;
        uint32_t olderShown;  // one-line messages printed above it
    } const cases[] = {{"split screen: two lines", 0.5f, 0}, {"full view: six lines", 1.0f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea.m_fHeight = c.viewHeight;
        std::u16string expected = withoutSpaces(wrapping);
        for (uint32_t older = 0; older < c.olderShown; ++older) {
            // Index kMaxMessages - 1 is the wrapped message, so this steps back from the one
            // before it: "five", "four", "three".
            expected += Text(m_xHUD.GetMessage(KX_HUD::kMaxMessages - 2 - older));
        }
        EXPECT_EQ(withoutSpaces(Printed()), expected);
        // The wrapped message takes three lines in both views, since only the height differs. The
        // full view has room for three more, 6 in all; the split view is already past its two, so
        // nothing follows.
        EXPECT_EQ(linesUsed(), 3u + c.olderShown);
    }
}

}  // namespace KX_HUD_Messages_test_scope
}  // namespace
