/*
 * Checks subtitle lookup by time and how the found line is drawn. A static table holds start, end
 * and text hash for each line; GetSubtitleByTime picks a line, resolves its hash through the
 * hashed text and gives a fade alpha, and RenderSubtitle lays the text out and scales its opacity.
 * The first character of a text may be a marker that decides its placement and whether it shows
 * while subtitles are switched off. The drawn result is read from the quads that the base fixture
 * records.
 */
#include "engine/text/Tavik_FMVSubtitles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/text/Tavik_HashedLocalisedText.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace Tavik_FMVSubtitles_test_scope {

using text_test::FontTest;

// Adds four hashed strings to the font fixture: two ordinary lines and one for each marker, '{'
// and '}'.
class FMVSubtitlesTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        ASSERT_TRUE(Tavik_HashedLocalisedText::AllocateStorage(4, 64));
        Tavik_HashedLocalisedText::AddString(0x11, u"first");
        Tavik_HashedLocalisedText::AddString(0x22, u"second");
        Tavik_HashedLocalisedText::AddString(0x33, u"{raised");
        Tavik_HashedLocalisedText::AddString(0x44, u"}marked");
    }
    void TearDown() override {
        Tavik_FMVSubtitles::Shutdown();
        Tavik_HashedLocalisedText::Shutdown();
        FontTest::TearDown();
    }
    static void SetTable(std::initializer_list<Tavik_FMVSubtitle> axLines) {
        // AllocateTable also replaces the previous table and sets the count, so the loop only has
        // to fill the entries.
        Tavik_FMVSubtitle* pxTable = Tavik_FMVSubtitles::AllocateTable(static_cast<int32_t>(axLines.size()));
        int32_t i = 0;
        for (const Tavik_FMVSubtitle& xLine : axLines) {
            pxTable[i++] = xLine;
        }
    }
};

TEST_F(FMVSubtitlesTest, LinesFadeInAndOutOverAQuarterSecond) {
    SetTable({{2.0f, 4.0f, 0x11}});
    struct Case {
        float fTime;
        const char16_t* pwszText;  // null: nothing shown
        float fAlpha;              // the alpha left when nothing is shown: the caller's 9
    };
    // The start is inclusive and the end exclusive. Alpha is the distance to the nearer end
    // divided by 0.25 and limited to 1: 0.1 s after the start or before the end gives 0.1 / 0.25 =
    // 0.4. NaN lies in no interval, so it shows nothing.
    const Case aCases[] = {
        {1.99f, nullptr, 9.0f}, {2.0f, u"first", 0.0f},  {2.1f, u"first", 0.4f}, {3.0f, u"first", 1.0f},
        {3.9f, u"first", 0.4f}, {4.0f, nullptr, 9.0f},   {std::nanf(""), nullptr, 9.0f},
    };
    for (const Case& xCase : aCases) {
        // 9 cannot be a fade value, so finding it afterwards proves that the output was not
        // written.
        float fAlpha = 9.0f;
        const char16_t* pwszText = Tavik_FMVSubtitles::GetSubtitleByTime(xCase.fTime, &fAlpha);
        if (xCase.pwszText == nullptr) {
            EXPECT_EQ(pwszText, nullptr) << xCase.fTime;
        } else {
            ASSERT_NE(pwszText, nullptr) << xCase.fTime;
            EXPECT_EQ(std::u16string(pwszText), xCase.pwszText) << xCase.fTime;
        }
        EXPECT_NEAR(fAlpha, xCase.fAlpha, 1e-5f) << xCase.fTime;
    }
}

TEST_F(FMVSubtitlesTest, TheEarlierOfOverlappingLinesWinsAndZeroOrUnknownHashesShowNothing) {
    // "Earlier" means earlier in the table, not in time: at 2.0 both of the first two lines are
    // active, and the first entry wins although the second started before it.
    SetTable({{1.0f, 3.0f, 0x22}, {0.0f, 5.0f, 0x11}, {6.0f, 7.0f, 0}, {8.0f, 9.0f, 0x99}});
    float fAlpha = 0.0f;
    EXPECT_EQ(std::u16string(Tavik_FMVSubtitles::GetSubtitleByTime(2.0f, &fAlpha)), u"second");
    EXPECT_EQ(std::u16string(Tavik_FMVSubtitles::GetSubtitleByTime(4.0f, &fAlpha)), u"first");
    EXPECT_EQ(Tavik_FMVSubtitles::GetSubtitleByTime(6.5f, &fAlpha), nullptr);
    EXPECT_EQ(Tavik_FMVSubtitles::GetSubtitleByTime(8.5f, &fAlpha), nullptr);
    Tavik_FMVSubtitles::Shutdown();
    EXPECT_EQ(Tavik_FMVSubtitles::GetSubtitleByTime(2.0f, &fAlpha), nullptr);
    // A negative count yields no table and leaves the count at 0, so later lookups have nothing to
    // walk.
    EXPECT_EQ(Tavik_FMVSubtitles::AllocateTable(-1), nullptr);
    EXPECT_EQ(Tavik_FMVSubtitles::s_iNumSubtitles, 0);
}

TEST_F(FMVSubtitlesTest, OrdinaryLinesFollowTheSettingWhileMarkedLinesAlwaysShow) {
    // A new profile has subtitles off: an ordinary line draws nothing.
    Tavik_FMVSubtitles::RenderSubtitle(u"first", 1.0f);
    EXPECT_TRUE(m_xRecorder.m_axQuads.empty());

    // '}' looks like an ordinary line: centred, bottom-aligned at 0.96 of the height (the rounded line
    // reaches a fifth of a pixel past it and is cut there), marker dropped.
    Tavik_FMVSubtitles::RenderSubtitle(u"}AB", 1.0f);
    EXPECT_EQ(m_xRecorder.Characters(), u"AB");
    ASSERT_EQ(m_xRecorder.m_axQuads.size(), 4u);  // each glyph with its shadow
    // The text area starts at 48 and is 536.96 wide; "AB" is 20 wide, so it starts at 48 + 258.48,
    // rounded to 306.
    const float fLeft = 0.075f * 640.0f;
    const float fWidth = (0.914f - 0.075f) * 640.0f;
    EXPECT_FLOAT_EQ(m_xRecorder.Lefts()[0], std::round(std::round(fLeft) + (fWidth - 20.0f) / 2.0f));
    // Each shadow is recorded before its glyph, so index 1 is the first glyph itself.
    EXPECT_FLOAT_EQ(m_xRecorder.m_axQuads[1].m_fBottom, 0.96f * 480.0f);

    // '{' is raised to 0.8 on a 4:3 display, wrapped and left-aligned.
    m_xRecorder.m_axQuads.clear();
    Tavik_FMVSubtitles::RenderSubtitle(u"{AB", 1.0f);
    EXPECT_EQ(m_xRecorder.Characters(), u"AB");
    EXPECT_FLOAT_EQ(m_xRecorder.Lefts()[0], 48.0f);
    EXPECT_FLOAT_EQ(m_xRecorder.m_axQuads[1].m_fBottom, 384.0f);
}

TEST_F(FMVSubtitlesTest, TheLinesOpacityScalesTheTextColoursAlphaOnly) {
    Tavik_FMVSubtitles::RenderSubtitle(u"}A", 0.5f);
    ASSERT_EQ(m_xRecorder.m_axQuads.size(), 2u);
    EXPECT_EQ(m_xRecorder.m_axQuads[1].m_uColour, 0x80CCCCCCu);  // 255 x 0.5 = 127.5 rounds to 128
    EXPECT_EQ(m_xRecorder.m_axQuads[0].m_uColour, 0x50000000u);  // its shadow: 128 x 160 / 255

    m_xRecorder.m_axQuads.clear();
    // 0x44 is the text marked with '}', which is drawn even though subtitles are off in a new
    // profile.
    SetTable({{2.0f, 4.0f, 0x44}});
    Tavik_FMVSubtitles::RenderSubtitleByTime(2.1f);
    ASSERT_EQ(m_xRecorder.m_axQuads.size(), 12u);  // "marked", glyphs and shadows
    EXPECT_EQ(m_xRecorder.m_axQuads[1].m_uColour, 0x66CCCCCCu);  // 255 x 0.4 = 102
}

}  // namespace Tavik_FMVSubtitles_test_scope
}  // namespace
