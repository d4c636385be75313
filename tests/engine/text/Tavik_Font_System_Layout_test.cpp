// Text layout: line splitting, alignment, justification, inline scale, heights and the last-printed
// results, asserted through the quads drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Tavik_Camera.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace Tavik_Font_System_Layout_test_scope {

using text_test::FontTest;
using text_test::kHeight;
using text_test::Quad;

// One call of FindSplitPoint_Unscaled: a text and a width limit, and the first line, width, word
// count and hyphen flag expected back.
struct SplitCase {
    const char* pszName;
    const char16_t* pwszText;
    float fMaxWidth;
    const char16_t* pwszFirstLine;  // the characters up to the start of the next line
    float fWidth;
    int32_t iWords;
    // Set when the line ends inside a word and needs a hyphen drawn. The hyphen is not part of
    // pwszFirstLine, but its width is part of fWidth.
    bool bHyphenate;
};

void ExpectSplit(const SplitCase& xCase) {
    // Values the function cannot return, so an output it fails to write makes the check fail.
    float fWidth = -1.0f;
    int32_t iWords = -1;
    bool bHyphenate = false;
    const char16_t* pwszNext = Tavik_Font_System::FindSplitPoint_Unscaled(xCase.pwszText, xCase.fMaxWidth, 1.0f,
                                                                          &fWidth, &iWords, &bHyphenate);
    // The returned pointer is where the next line starts, so the range up to it also holds the
    // spaces or the newline swallowed at the break.
    EXPECT_EQ(std::u16string(xCase.pwszText, pwszNext), std::u16string(xCase.pwszFirstLine)) << xCase.pszName;
    // Only the space at which the line breaks is left out of the width. In "ab   cd" with limit 30
    // the second space is the last that fits, so the width is 20 + 5 = 25; the third space is
    // skipped but not counted.
    EXPECT_FLOAT_EQ(fWidth, xCase.fWidth) << xCase.pszName;
    EXPECT_EQ(iWords, xCase.iWords) << xCase.pszName;
    EXPECT_EQ(bHyphenate, xCase.bHyphenate) << xCase.pszName;
}

// Letters 10 wide, spaces 5, hyphens 6.
TEST_F(FontTest, LinesSplitAtSpacesHyphensNewlinesOrInsideLongWords) {
    // When not even one letter and a hyphen fit, a single character is taken without a hyphen:
    // "a-" would be 16 in a line of 10. A character wider than the whole line is taken as well,
    // because a split that consumed nothing would never let the caller advance. In "well-known"
    // the break after the existing hyphen (4 x 10 + 6 = 46) is preferred to adding another one.
    const SplitCase aCases[] = {
        // "Hello wor" is 85 wide: the line ends after the space, which is not counted.
        {"space", u"Hello world", 85.0f, u"Hello ", 50.0f, 1, false},
        {"whole text fits", u"Hello world", 200.0f, u"Hello world", 105.0f, 2, false},
        {"two words then space", u"aa bb cc dd", 75.0f, u"aa bb cc ", 70.0f, 3, false},
        // "abc-" (36) is the last hyphenated start that fits 45; "abcd-" would be 46.
        {"long word hyphenated", u"abcdefghij", 45.0f, u"abc", 36.0f, 1, true},
        {"one character per line", u"abc", 10.0f, u"a", 10.0f, 1, false},
        {"first character wider than the line", u"abc", 4.0f, u"a", 10.0f, 1, false},
        {"after a hyphen", u"well-known", 70.0f, u"well-", 46.0f, 1, false},
        {"newline", u"ab cd\nef", 1000.0f, u"ab cd\n", 45.0f, 2, false},
        {"spaces after the split are skipped", u"ab   cd", 30.0f, u"ab   ", 25.0f, 1, false},
        {"empty", u"", 100.0f, u"", 0.0f, 0, false},
    };
    for (const SplitCase& xCase : aCases) {
        ExpectSplit(xCase);
    }
}

TEST_F(FontTest, JapaneseLinesFollowTheBreakRulesAndAreNeverHyphenated) {
    // The current language alone selects the Japanese break rules, so it must be set before the
    // first split.
    Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_JAPANESE;
    // Every character here is 16 wide.
    const SplitCase aCases[] = {
        // Every character that may end a line counts as a word, and so does the one the line stops at.
        {"never before a full stop", u"\u3042\u3002\u3044", 32.0f, u"\u3042\u3002", 32.0f, 2, false},
        {"never after an opening bracket", u"\u300C\u3042\u3044", 32.0f, u"\u300C\u3042", 32.0f, 2, false},
        {"never before a closing bracket", u"\u3042\u3044\u300D", 32.0f, u"\u3042", 16.0f, 1, false},
        {"full-width capitals stay together", u"\u3042\uFF21\uFF22\uFF23", 48.0f, u"\u3042", 16.0f, 1, false},
        {"no hyphen inside a run", u"\uFF21\uFF22\uFF23", 40.0f, u"\uFF21", 16.0f, 1, false},
        {"ASCII letters stay together", u"\u3042ab", 30.0f, u"\u3042", 16.0f, 1, false},
    };
    // With a limit of 32, two characters of the closing bracket row fit, but the bracket would
    // then start the next line, so the break moves back to 16. The run of three capitals has no
    // permitted break at all and gives up just one character, although two would fit in 40.
    for (const SplitCase& xCase : aCases) {
        ExpectSplit(xCase);
    }
}

// The glyph quads of a print: characters, left edges and tops.
struct Printed {
    // The three members are filled together: entry i of each describes the same glyph.
    std::u16string m_strCharacters;
    std::vector<float> m_afLefts;
    std::vector<float> m_afTops;
};

Printed Collect(const text_test::QuadRecorder& xRecorder) {
    Printed xPrinted;
    for (const Quad& xQuad : xRecorder.m_axQuads) {
        // Passes over the shadow quads, so each drawn character is counted once.
        if (xQuad.m_bClearFlags) {
            xPrinted.m_strCharacters.push_back(xQuad.Character());
            xPrinted.m_afLefts.push_back(xQuad.m_fLeft);
            xPrinted.m_afTops.push_back(xQuad.m_fTop);
        }
    }
    return xPrinted;
}

// One PrintLongString call and the glyphs expected from it, in drawing order.
struct PrintCase {
    const char* pszName;
    const char16_t* pwszText;
    Tavik_Bounding_Rectangle xRect;
    // When false, a null rectangle is passed and xRect is only a filler.
    bool bUseRect;
    float fX;
    float fY;
    // Bits as the rows use them: 0x0001 screen fractions, 0x0004 centred, 0x0008 right-aligned,
    // 0x0020 bottom-aligned, 0x0040 centred vertically, 0x0080 wrapped, 0x0100 placed in the
    // rectangle, 0x0200 upper case.
    uint32_t uFormat;
    const char16_t* pwszDrawn;
    std::vector<float> afLefts;
    std::vector<float> afTops;
};

TEST_F(FontTest, PrintingLaysOutLinesAsTheFormatAsks) {
    const PrintCase aCases[] = {
        {"plain", u"AB", {}, false, 20.0f, 30.0f, 0x0000, u"AB", {20, 30}, {30, 30}},
        {"halves round away from zero", u"A", {}, false, 20.5f, 30.5f, 0x0000, u"A", {21}, {31}},
        {"newline", u"AB\nC", {}, false, 20.0f, 30.0f, 0x0000, u"ABC", {20, 30, 20}, {30, 30, 46}},
        {"right-aligned on x", u"AB", {}, false, 600.0f, 0.0f, 0x0008, u"AB", {580, 590}, {0, 0}},
        {"centred on x", u"AB\nCDEF", {}, false, 300.0f, 0.0f, 0x0004, u"ABCDEF",
         {290, 300, 280, 290, 300, 310}, {0, 0, 16, 16, 16, 16}},
        {"bottom-aligned on y", u"A\nB", {}, false, 0.0f, 400.0f, 0x0020, u"AB", {0, 0}, {368, 384}},
        {"centred in a rectangle both ways", u"AB\nCDEF", {100, 100, 300, 200}, true, 0.0f, 0.0f, 0x0144,
         u"ABCDEF", {190, 200, 180, 190, 200, 210}, {134, 134, 150, 150, 150, 150}},
        {"offset inside a rectangle", u"AB", {100, 100, 300, 200}, true, 7.0f, 9.0f, 0x0100, u"AB", {107, 117},
         {109, 109}},
        {"wrapped in a rectangle ignores the x offset", u"Hello world", {0, 0, 85, 200}, true, 40.0f, 0.0f,
         0x0180, u"Hello world", {0, 10, 20, 30, 40, 50, 0, 10, 20, 30, 40}, {0, 0, 0, 0, 0, 0, 16, 16, 16, 16, 16}},
        {"hyphenated", u"abcdefghij", {0, 0, 45, 200}, true, 0.0f, 0.0f, 0x0180, u"abc-def-ghij",
         {0, 10, 20, 30, 0, 10, 20, 30, 0, 10, 20, 30}, {0, 0, 0, 0, 16, 16, 16, 16, 32, 32, 32, 32}},
        {"lines below the clip are skipped", u"A\nB\nC", {0, 0, 100, 20}, true, 0.0f, 0.0f, 0x0100, u"AB",
         {0, 0}, {0, 16}},
        {"characters past the right edge are dropped", u"ABCDE", {0, 0, 25, 100}, true, 0.0f, 0.0f, 0x0100,
         u"ABC", {0, 10, 20}, {0, 0, 0}},
        {"screen fractions", u"A", {}, false, 0.5f, 0.25f, 0x0001, u"A", {320}, {120}},
        {"upper case", u"ab", {}, false, 0.0f, 0.0f, 0x0200, u"AB", {0, 10}, {0, 0}},
    };
    for (const PrintCase& xCase : aCases) {
        // The recorder keeps adding quads, so those of the previous row have to be removed first.
        m_xRecorder.m_axQuads.clear();
        const bool bDrew = Tavik_Font_System::PrintLongString(xCase.pwszText, xCase.bUseRect ? &xCase.xRect : nullptr,
                                                              xCase.fX, xCase.fY, 1.0f, 1.0f, 0xFFFFFFFFu,
                                                              xCase.uFormat);
        EXPECT_TRUE(bDrew) << xCase.pszName;
        const Printed xPrinted = Collect(m_xRecorder);
        EXPECT_EQ(xPrinted.m_strCharacters, std::u16string(xCase.pwszDrawn)) << xCase.pszName;
        // Exact comparison works because glyph positions are rounded to whole pixels.
        EXPECT_EQ(xPrinted.m_afLefts, xCase.afLefts) << xCase.pszName;
        EXPECT_EQ(xPrinted.m_afTops, xCase.afTops) << xCase.pszName;
    }
}

TEST_F(FontTest, JustifiedLinesSpreadTheirWordsOverTheWidthExceptTheLastAndNewlineEnded) {
    // Each full line is "xx yy zz " (70 wide) in a 75-wide rectangle: 5 pixels to share over two gaps,
    // 3 (rounded half) and then the truncated remainder 2.
    const Tavik_Bounding_Rectangle xRect{0, 0, 75, 480};
    Tavik_Font_System::PrintLongString(u"aa bb cc dd ee ff gg", &xRect, 0, 0, 1.0f, 1.0f, 0xFFFFFFFFu, 0x0980);
    const Printed xPrinted = Collect(m_xRecorder);
    // The spaces that end the full lines fall on the right edge and draw nothing.
    EXPECT_EQ(xPrinted.m_strCharacters, u"aa bb ccdd ee ffgg");
    // The extra pixels go in front of each space. "aa" ends at 20, so the space is drawn at 20 + 3
    // = 23 and "bb" at 28; "bb" ends at 48, so the next space is at 48 + 2 = 50 and "cc" at 55,
    // ending exactly on the edge at 75.
    const std::vector<float> afJustified = {0, 10, 23, 28, 38, 50, 55, 65};
    std::vector<float> afExpected = afJustified;
    afExpected.insert(afExpected.end(), afJustified.begin(), afJustified.end());
    // The last line, "gg", keeps its natural positions.
    afExpected.insert(afExpected.end(), {0, 10});
    EXPECT_EQ(xPrinted.m_afLefts, afExpected);

    m_xRecorder.m_axQuads.clear();
    Tavik_Font_System::PrintLongString(u"aa bb\ncc", &xRect, 0, 0, 1.0f, 1.0f, 0xFFFFFFFFu, 0x0980);
    // "aa bb" is 45 wide and would have 30 pixels to share, but a line ended by a newline is not
    // stretched: its space stays at 20 and "bb" at 25.
    EXPECT_EQ(Collect(m_xRecorder).m_afLefts, (std::vector<float>{0, 10, 20, 25, 35, 0, 10}));
}

TEST_F(FontTest, InlineScaleMarkerScalesTheWholeText) {
    const char16_t* pwszText = u"\uE0000.5\uE000AB";
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetInlinedScaleFactor(pwszText), 0.5f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetInlinedScaleFactor(u"AB"), 1.0f);
    // Text that is not a number leaves the scale at 1, while the next line shows that a number
    // counts even without a closing marker.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetInlinedScaleFactor(u"\uE000x\uE000AB"), 1.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetInlinedScaleFactor(u"\uE0002"), 2.0f);

    Tavik_Font_System::Print(0.0f, 0.0f, 0xFFFFFFFFu, 0, pwszText);
    // The marker's digits are laid out too; the markers themselves have no glyph.
    const Printed xPrinted = Collect(m_xRecorder);
    EXPECT_EQ(xPrinted.m_strCharacters, u"0.5AB");
    // The factor applies to the digits as well, so every glyph advances by 5 instead of 10.
    EXPECT_EQ(xPrinted.m_afLefts, (std::vector<float>{0, 5, 10, 15, 20}));
    const Quad& xB = m_xRecorder.m_axQuads.back();
    EXPECT_FLOAT_EQ(xB.m_fRight - xB.m_fLeft, 5.0f);
    EXPECT_FLOAT_EQ(xB.m_fBottom - xB.m_fTop, kHeight / 2.0f);
}

TEST_F(FontTest, MeasureOnlyDrawsNothingButGivesTheSameResults) {
    // The rectangle is in screen fractions, because the format 0x01A5 includes 0x0001; the other
    // bits wrap the text in it, centre it and align it to the bottom.
    const Tavik_Bounding_Rectangle xRect{0.1f, 0.1f, 0.5f, 0.9f};
    const char16_t* pwszText = u"Hello world, a longer text to wrap";
    Tavik_Font_System::PrintLongString(pwszText, &xRect, 0.0f, 0.0f, 1.25f, 1.0f, 0xFFFFFFFFu, 0x01A5);
    // Copied now because the second print overwrites these static results.
    const float afDrawn[3] = {Tavik_Font_System::s_fLastPrintedYHeight, Tavik_Font_System::s_fLastPrintedXCoord,
                              Tavik_Font_System::s_fMaxPrintedXCoord};
    EXPECT_FALSE(m_xRecorder.m_axQuads.empty());

    m_xRecorder.m_axQuads.clear();
    // Bit 0x0400 runs the same layout without drawing. The return value tells whether anything was
    // drawn, so it is false here although the results are valid.
    EXPECT_FALSE(Tavik_Font_System::PrintLongString(pwszText, &xRect, 0.0f, 0.0f, 1.25f, 1.0f, 0xFFFFFFFFu,
                                                    0x01A5 | 0x0400));
    EXPECT_TRUE(m_xRecorder.m_axQuads.empty());
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedYHeight, afDrawn[0]);
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedXCoord, afDrawn[1]);
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fMaxPrintedXCoord, afDrawn[2]);
}

TEST_F(FontTest, LastPrintedResultsFollowTheLastLineInTheFormatsUnits) {
    Tavik_Font_System::Print(10.0f, 20.0f, 0xFFFFFFFFu, 0, u"ABC\nD");
    // The last x is the right end of the last line, 10 + 10 for "D", while the maximum comes from
    // the widest line, 10 + 30 for "ABC".
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedXCoord, 20.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fMaxPrintedXCoord, 40.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedYHeight, 20.0f + 2.0f * kHeight);

    // Bottom-aligned: the top of the block.
    Tavik_Font_System::Print(10.0f, 200.0f, 0xFFFFFFFFu, 0x0020, u"ABC\nD");
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedYHeight, 200.0f - 2.0f * kHeight);

    // Fractions come back as fractions.
    Tavik_Font_System::Print(0.25f, 0.5f, 0xFFFFFFFFu, 0x0001, u"AB");
    // 0.25 of 640 is 160; the text ends 20 pixels further, and 180 / 640 is given back.
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedXCoord, (160.0f + 20.0f) / 640.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedYHeight, (240.0f + kHeight) / 480.0f);
}

// A print that lays out nothing (no text, a clip with no room, no font at all) ends where it began: what
// an earlier text left in the results must not size the next box or place the next line.
TEST_F(FontTest, APrintOfNothingEndsWhereItBeganWhateverTheLastPrintLeft) {
    // Left equals right, so nothing can fit although the rectangle is 200 high.
    const Tavik_Bounding_Rectangle xNoRoom{100.0f, 100.0f, 100.0f, 300.0f};
    struct Case {
        const char* pszName;
        // False unloads the font just before the print under test, after the earlier text has left
        // its results.
        bool bFontLoaded;
        std::function<bool()> fnPrint;
    };
    const Case aCases[] = {
        {"no text", true,
         [] { return Tavik_Font_System::PrintLongString(nullptr, nullptr, 7.0f, 9.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0); }},
        {"a clip with no width", true,
         [&] {
             return Tavik_Font_System::PrintLongString(u"AB", &xNoRoom, 7.0f, 9.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0x0100);
         }},
        {"no font, wide text", false, [] { return Tavik_Font_System::Print(7.0f, 9.0f, 0xFFFFFFFFu, 0, u"AB"); }},
        {"no font, narrow text", false,
         [] { return Tavik_Font_System::Print(7.0f, 9.0f, 1.0f, 0xFFFFFFFFu, 0, "AB"); }},
        {"no font, in a rectangle", false,
         [] {
             const Tavik_Bounding_Rectangle xRect{0.0f, 0.0f, 640.0f, 480.0f};
             return Tavik_Font_System::PrintLongString(u"AB", &xRect, 7.0f, 9.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0x0100);
         }},
    };
    for (const Case& xCase : aCases) {
        SCOPED_TRACE(xCase.pszName);
        // Rows without a font leave the system shut down, so each row starts over with a freshly
        // stored test font.
        Tavik_Font_System::Shutdown();
        ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(text_test::MakeTestFont()));
        // A long text far down the screen first.
        Tavik_Font_System::Print(300.0f, 400.0f, 0xFFFFFFFFu, 0, u"ABCDEF\nABCDEFGH");
        ASSERT_GT(Tavik_Font_System::s_fLastPrintedYHeight, 400.0f);
        if (!xCase.bFontLoaded) {
            Tavik_Font_System::Shutdown();
        }
        m_xRecorder.m_axQuads.clear();
        EXPECT_FALSE(xCase.fnPrint());
        EXPECT_TRUE(m_xRecorder.m_axQuads.empty());
        // The start is the position passed in, even for the row whose rectangle begins at 100,
        // 100.
        EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedYHeight, 9.0f);
        EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedXCoord, 7.0f);
        EXPECT_FLOAT_EQ(Tavik_Font_System::s_fMaxPrintedXCoord, 7.0f);
    }
}

// Camera-relative values are fractions of the camera's viewing area whether or not the screen-fraction
// flag comes with them: both forms land on the same pixels and give the same results back.
TEST_F(FontTest, CameraRelativeFractionsAreFractionsOfTheCamerasViewingArea) {
    // The right half of the top half of the display.
    Tavik_CameraData* pxCamera = Tavik_Camera::s_pxCurrentCamera;
    const Tavik_ViewingArea xSaved = pxCamera->m_xViewingArea;
    // In pixels the area starts at 320, 0 and is 320 wide and 240 high on the 640 x 480 display.
    pxCamera->m_xViewingArea = Tavik_ViewingArea{0.5f, 0.5f, 0.5f, 0.0f};
    for (const uint32_t uFractions : {0x0000u, 0x0001u}) {
        SCOPED_TRACE(uFractions);
        const uint32_t uFormat = 0x0010u | uFractions;
        m_xRecorder.m_axQuads.clear();
        Tavik_Font_System::Print(0.5f, 0.5f, 0xFFFFFFFFu, uFormat, u"AB");
        EXPECT_EQ(Collect(m_xRecorder).m_afLefts, (std::vector<float>{480, 490}));
        EXPECT_EQ(Collect(m_xRecorder).m_afTops, (std::vector<float>{120, 120}));
        // Results are divided by the size of the viewing area and not of the screen: 20 pixels are
        // 20 / 320.
        EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedXCoord, 0.5f + 20.0f / 320.0f);
        EXPECT_FLOAT_EQ(Tavik_Font_System::s_fMaxPrintedXCoord, 0.5f + 20.0f / 320.0f);
        EXPECT_FLOAT_EQ(Tavik_Font_System::s_fLastPrintedYHeight, 0.5f + kHeight / 240.0f);
        EXPECT_FLOAT_EQ(Tavik_Font_System::GetHeightOfText(u"A\nB", nullptr, 1.0f, 1.0f, uFormat), 32.0f / 240.0f);

        // A rectangle is placed the same way.
        m_xRecorder.m_axQuads.clear();
        const Tavik_Bounding_Rectangle xRect{0.0f, 0.0f, 1.0f, 1.0f};
        Tavik_Font_System::PrintLongString(u"AB", &xRect, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0x0144 | uFormat);
        // The unit rectangle covers the whole area, whose centre is 480, 120. "AB" is 20 by 16, so
        // it starts at 470, 112.
        EXPECT_EQ(Collect(m_xRecorder).m_afLefts, (std::vector<float>{470, 480}));
        EXPECT_EQ(Collect(m_xRecorder).m_afTops, (std::vector<float>{112, 112}));
    }
    // Must be reached for the camera to be restored. The checks above are EXPECTs, which carry on
    // after a failure; an ASSERT would return early and skip this line.
    pxCamera->m_xViewingArea = xSaved;
}

TEST_F(FontTest, TextHeights) {
    // The last argument is the distance from line to line and the third the height of a line, so
    // two lines take 20 + 16 = 36.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetTextHeight(u"A\nB", 0, 16.0f, 1000.0f, 1.0f, 20.0f), 36.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetTextHeight(u"Hello world", 0x0080, 16.0f, 85.0f, 1.0f, 20.0f), 36.0f);
    // Wrapped empty text has no lines and no height, whereas the unwrapped empty text on the next
    // line still counts as one line of 16.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetTextHeight(u"", 0x0080, 16.0f, 85.0f, 1.0f, 20.0f), 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetTextHeight(u"", 0, 16.0f, 85.0f, 1.0f, 20.0f), 16.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetHeightOfText(u"A\nB", nullptr, 1.0f, 1.0f, 0), 32.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetHeightOfText(u"A\nB", nullptr, 1.0f, 1.0f, 0x0001), 32.0f / 480.0f);
    const Tavik_Bounding_Rectangle xEmpty{10, 10, 10, 50};
    // A rectangle without width has room for no line, so the height is 0 and not that of the
    // unwrapped text.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetHeightOfText(u"A\nB", &xEmpty, 1.0f, 1.0f, 0), 0.0f);
}

TEST_F(FontTest, FormatStringsAreFormattedButLanguageTextsNeverAre) {
    // Bit 0x1000 asks for printf-style formatting. In the wide overload %S takes a narrow string;
    // in the narrow overload below, %s does.
    Tavik_Font_System::Print(0.0f, 0.0f, 0xFFFFFFFFu, 0x1000, u"%d-%S", 12, "ab");
    EXPECT_EQ(m_xRecorder.Characters(), u"12-ab");

    m_xRecorder.m_axQuads.clear();
    Tavik_Font_System::Print(0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0x1000, "%s=%u", "hp", 7u);
    EXPECT_EQ(m_xRecorder.Characters(), u"hp=7");

    // A translated text that holds conversions is printed as it stands, whatever the flags say.
    ASSERT_TRUE(Tavik_LocalisedText::AllocateStringPtrArray(1));
    char16_t* pwcBuffer = Tavik_LocalisedText::AllocateStringBuffer(16);
    // Seven units are the six characters and the terminator.
    std::char_traits<char16_t>::copy(pwcBuffer, u"%s%s%d", 7);
    ASSERT_TRUE(Tavik_LocalisedText::AddString(0, pwcBuffer));
    m_xRecorder.m_axQuads.clear();
    // No arguments follow the text, so carrying out its conversions would read arguments that were
    // never passed.
    Tavik_Font_System::Print(0.0f, 0.0f, 0xFFFFFFFFu, 0x1000, Tavik_LocalisedText::GetString(0));
    EXPECT_EQ(m_xRecorder.Characters(), u"%s%s%d");
    Tavik_LocalisedText::Shutdown();
}

}  // namespace Tavik_Font_System_Layout_test_scope
}  // namespace
