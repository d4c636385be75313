/*
 * Checks how text is measured, spaced, coloured, clipped and drawn, using a small test font and a
 * recorder that keeps the quads sent for drawing. Measuring tests call the spacing and width
 * functions directly, while drawing tests go through Print or PrintChar and then read the recorded
 * quads in order. The font, its scale, the pixel spacing and the kerning words are static state of
 * Tavik_Font_System, so a value set in a test stays in force for the calls after it. Drawing tests
 * clear the recorder between cases so that quad indexes start at 0 again.
 */
#include "engine/text/Tavik_Font_System.h"

#include <gtest/gtest.h>

#include "engine/core/Tavik_Timers.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace Tavik_Font_System_test_scope {

using text_test::FontTest;
using text_test::kDenseTexture;
using text_test::kHeight;
using text_test::kLetter;
using text_test::Quad;

// Kerning words: 'A' has the pairs (V, -2) and (B, -3); 'T' has an index past the table's end; 'W'
// claims more pairs than the table holds.
void AddKerning(Tavik_Font* pxFont) {
    // Each list is a count followed by pairs of next character and signed adjustment, the latter
    // stored as a 16-bit pattern: -2 is held as 65534 and has to be read back as signed. The tests
    // do not free the array after StoreKerningData has been given it.
    uint16_t* puWords = new uint16_t[8]{2, u'V', static_cast<uint16_t>(-2), u'B', static_cast<uint16_t>(-3),
                                        5, u'o', static_cast<uint16_t>(-1)};
    Tavik_Font_GlyphPage& xPage = pxFont->m_pxGlyphPages[0];
    // Page 0 starts at the space character, so a character's glyph sits at its code minus the code
    // of the space.
    xPage.m_pxGlyphs[u'A' - u' '].m_uKerningIndex = 0;
    xPage.m_pxGlyphs[u'T' - u' '].m_uKerningIndex = 8;
    // Word 5 is read as a count of 5 pairs, but only words 6 and 7 follow it, so (o, -1) is the
    // one pair that can be read.
    xPage.m_pxGlyphs[u'W' - u' '].m_uKerningIndex = 5;
    Tavik_Font_System::StoreKerningData(puWords, 8);
}

TEST_F(FontTest, KerningScalesWithTheCallersScaleButNotTheFontsScale) {
    AddKerning(m_pxFont);
    // The pair's -2 is multiplied by the scale passed in: -2 * 1.5 = -3. The next line gets the
    // same result from B's own -3 at scale 1, and C, which has no pair, gives 0.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'A', u'V', 1.5f), -3.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'A', u'B', 1.0f), -3.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'A', u'C', 1.0f), 0.0f);
    // With the font at twice its size the pair (A, V) still gives -2 for a passed scale of 1, so a
    // caller who wants kerning to grow with the font has to include that in the scale.
    Tavik_Font_System::SetFontScale(0, 2.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'A', u'V', 1.0f), -2.0f);
    // Lists that point or reach past the kerning words are cut at the table's end.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'T', u'V', 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'W', u'o', 1.0f), -1.0f);
}

TEST_F(FontTest, PixelSpacingGoesBetweenLettersOnlyAndNotAfterColourCodes) {
    Tavik_Font_System::s_fPixelSpacing = 0.5f;
    // No kerning is loaded here, so the result is the pixel spacing alone times the scale: 0.5 * 2
    // = 1.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'A', u'B', 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'A', u' ', 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u' ', u'A', 2.0f), 0.0f);
    // The rule is not symmetric: a colour code as the first character gives no spacing, but a
    // letter followed by a colour code still gets its 1 pixel. A code between two letters
    // therefore leaves one gap, not two or none.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(0xE8A3, u'A', 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'A', 0xE8A3, 2.0f), 1.0f);
}

TEST_F(FontTest, StringWidthIsTheWidestLineWithSpacingRoundedPerCharacter) {
    AddKerning(m_pxFont);
    // Letters are 10 wide and the pair (A, B) takes off 3, so the line is 10 - 3 + 10 = 17.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"AB", 1.0f), 17.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"AB\nC", 1.0f), 17.0f);
    // The second line wins over the single C: 17 for AB, 5 for the space and 20 for CD, 42 in all.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"C\nAB CD", 1.0f), 17.0f + 5.0f + 20.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString("AB\nC", 1.0f), 17.0f);
    // The last argument limits how many characters are measured, so only AB counts and C and D add
    // nothing.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"ABCD", 1.0f, 2), 17.0f);
    // The cast selects the char16_t overload, since a bare nullptr would fit the char one equally
    // well. A null string measures 0.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(static_cast<const char16_t*>(nullptr), 1.0f), 0.0f);
    // Spacing of 0.4 is rounded away after each character: 10 + 0.4 -> 10, + 10 = 20.
    Tavik_Font_System::s_fPixelSpacing = 0.4f;
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"CD", 1.0f), 20.0f);
    Tavik_Font_System::s_fPixelSpacing = 0.6f;
    // Now the rounding goes up: 10 + 0.6 becomes 11, and the last letter adds a plain 10 because
    // no letter follows it, giving 21.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"CD", 1.0f), 21.0f);
    // The font's scale multiplies character widths.
    Tavik_Font_System::s_fPixelSpacing = 0.0f;
    Tavik_Font_System::SetFontScale(0, 2.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"CD", 1.0f), 40.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetFontHeight(), 2.0f * kHeight);
}

TEST_F(FontTest, PrintCharCutsAGlyphAtTheClipEdgeWithItsTexture) {
    const Tavik_Font_GlyphPage* pxPage = nullptr;
    // GetGlyphData also fills in the page, which PrintChar needs along with the glyph.
    const Tavik_Font_Glyph* pxGlyph = m_pxFont->GetGlyphData(u'A', 0, &pxPage);
    const Tavik_Bounding_Rectangle xClip{0.0f, 0.0f, 110.0f, 480.0f};
    ASSERT_TRUE(Tavik_Font_System::PrintChar(&xClip, 100.0f, 50.0f, 2.0f, 0xFF112233u, pxGlyph, pxPage));
    ASSERT_EQ(m_xRecorder.m_axQuads.size(), 1u);
    const Quad& xQuad = m_xRecorder.m_axQuads[0];
    EXPECT_FLOAT_EQ(xQuad.m_fLeft, 100.0f);
    // At scale 2 the glyph is 20 wide and would reach from 100 to 120. The clip ends at 110, so
    // half of it is left.
    EXPECT_FLOAT_EQ(xQuad.m_fRight, 110.0f);
    EXPECT_FLOAT_EQ(xQuad.m_fTop, 50.0f);
    EXPECT_FLOAT_EQ(xQuad.m_fBottom, 50.0f + 2.0f * kHeight);
    const float fFullU = kLetter / 256.0f;
    EXPECT_FLOAT_EQ(xQuad.m_fU0, pxGlyph->m_fU);
    // Half the width is drawn, so half the texture span must be used; otherwise the whole letter
    // would be squeezed into 10 pixels. The vertical span stays full because nothing is cut there.
    EXPECT_FLOAT_EQ(xQuad.m_fU1 - xQuad.m_fU0, fFullU / 2.0f);
    EXPECT_FLOAT_EQ(xQuad.m_fV1 - xQuad.m_fV0, kHeight / 256.0f);
    EXPECT_EQ(xQuad.m_uColour, 0xFF112233u);
    EXPECT_EQ(xQuad.m_iTexture, kDenseTexture);

    // Cut at the left and the top: the texture's left and top move in proportion.
    m_xRecorder.m_axQuads.clear();
    const Tavik_Bounding_Rectangle xInner{105.0f, 58.0f, 640.0f, 480.0f};
    ASSERT_TRUE(Tavik_Font_System::PrintChar(&xInner, 100.0f, 50.0f, 1.0f, 0xFFFFFFFFu, pxGlyph, pxPage));
    const Quad& xCut = m_xRecorder.m_axQuads.at(0);
    EXPECT_FLOAT_EQ(xCut.m_fLeft, 105.0f);
    EXPECT_FLOAT_EQ(xCut.m_fTop, 58.0f);
    // At scale 1 the glyph covers 100 to 110, so a left edge at 105 removes half of it and the
    // texture's left moves by half its span. The top moves from 50 to 58, again half the glyph.
    EXPECT_FLOAT_EQ(xCut.m_fU0, pxGlyph->m_fU + fFullU / 2.0f);
    EXPECT_FLOAT_EQ(xCut.m_fV0, pxGlyph->m_fV + (kHeight / 256.0f) / 2.0f);

    // Wholly outside, or without a glyph or page: nothing.
    m_xRecorder.m_axQuads.clear();
    // A glyph that starts exactly on the clip's right edge has no width left and counts as
    // outside.
    EXPECT_FALSE(Tavik_Font_System::PrintChar(&xClip, 110.0f, 50.0f, 1.0f, 0xFFFFFFFFu, pxGlyph, pxPage));
    // Without a clip rectangle a limit still holds: a glyph whose top is at 480 is not drawn.
    EXPECT_FALSE(Tavik_Font_System::PrintChar(nullptr, 10.0f, 480.0f, 1.0f, 0xFFFFFFFFu, pxGlyph, pxPage));
    EXPECT_FALSE(Tavik_Font_System::PrintChar(nullptr, 10.0f, 10.0f, 1.0f, 0xFFFFFFFFu, nullptr, pxPage));
    EXPECT_FALSE(Tavik_Font_System::PrintChar(nullptr, 10.0f, 10.0f, 1.0f, 0xFFFFFFFFu, pxGlyph, nullptr));
    EXPECT_TRUE(m_xRecorder.m_axQuads.empty());
}

TEST_F(FontTest, ShadowsAreDrawnFirstInBlackWithAShareOfTheAlpha) {
    struct Case {
        const char* pszName;
        uint32_t uFormat;
        uint32_t uColour;
        uint32_t uShadowColour;
    };
    const Case aCases[] = {
        {"strong shadow", 0x2000, 0xFFFFFFFFu, 0xA0000000u},
        {"light shadow", 0x4000, 0xFFFFFFFFu, 0x40000000u},
        {"light shadow wins", 0x6000, 0xFF00FF00u, 0x40000000u},
        {"strong shadow of half alpha", 0x2000, 0x80FFFFFFu, 0x50000000u},  // 128 * 160 / 255 = 80.3
    };
    for (const Case& xCase : aCases) {
        m_xRecorder.m_axQuads.clear();
        Tavik_Font_System::Print(20.0f, 30.0f, xCase.uColour, xCase.uFormat, u"A");
        ASSERT_EQ(m_xRecorder.m_axQuads.size(), 2u) << xCase.pszName;
        // The shadow has to come first in the recorder, since quads drawn later cover earlier ones
        // and the letter must lie on top.
        const Quad& xShadow = m_xRecorder.m_axQuads[0];
        const Quad& xGlyph = m_xRecorder.m_axQuads[1];
        // The flag differs within the pair: it is off for the shadow and on for the letter that
        // completes it.
        EXPECT_FALSE(xShadow.m_bClearFlags) << xCase.pszName;
        EXPECT_TRUE(xGlyph.m_bClearFlags) << xCase.pszName;
        // The shadow's alpha is the text's alpha times a share, 160 / 255 for the strong one, with
        // the colour set to black. When both format bits are set the light shadow is used.
        EXPECT_EQ(xShadow.m_uColour, xCase.uShadowColour) << xCase.pszName;
        EXPECT_EQ(xGlyph.m_uColour, xCase.uColour) << xCase.pszName;
        // The shadow lies one pixel right of and below the letter, which itself stays at the
        // position asked for.
        EXPECT_FLOAT_EQ(xShadow.m_fLeft, 21.0f) << xCase.pszName;
        EXPECT_FLOAT_EQ(xShadow.m_fTop, 31.0f) << xCase.pszName;
        EXPECT_FLOAT_EQ(xGlyph.m_fLeft, 20.0f) << xCase.pszName;
    }
    m_xRecorder.m_axQuads.clear();
    Tavik_Font_System::Print(20.0f, 30.0f, 0xFFFFFFFFu, 0, u"A");
    EXPECT_EQ(m_xRecorder.m_axQuads.size(), 1u);
}

TEST_F(FontTest, ColourCodesChangeTheColourOfTheFollowingCharactersAndTakeNoRoom) {
    struct Case {
        const char* pszName;
        char16_t wcCode;
        uint32_t uStringColour;
        uint32_t uExpected;
    };
    // Codes keep the string's alpha, except opaque black, which forces 0xFF. The last three halve
    // each channel and add 0x7F to the favoured one. Reddening 0x204060 gives 0x20 / 2 + 0x7F =
    // 0x8F, 0x40 / 2 = 0x20 and 0x60 / 2 = 0x30. Since 0xFF / 2 + 0x7F is 0xFE, the sum cannot
    // overflow into the next channel.
    const Case aCases[] = {
        {"red", 0xE8A0, 0x80204060u, 0x80FF0000u},
        {"green", 0xE8A1, 0x80204060u, 0x8000FF00u},
        {"green again", 0xE8A2, 0x80204060u, 0x8000FF00u},
        {"white", 0xE8A3, 0x80204060u, 0x80FFFFFFu},
        {"opaque black", 0xE8A4, 0x80204060u, 0xFF000000u},
        {"grey", 0xE8A5, 0x80204060u, 0x80AAAAAAu},
        {"string colour", 0xE8A6, 0x80204060u, 0x80204060u},
        {"reddened", 0xE8A7, 0x80204060u, 0x808F2030u},
        {"reddened full red", 0xE8A7, 0x80FF0000u, 0x80FE0000u},
        {"reddened no red", 0xE8A7, 0x80000000u, 0x807F0000u},
        {"greened", 0xE8A8, 0x80204060u, 0x80109F30u},
        {"blued", 0xE8A9, 0x80204060u, 0x801020AFu},
    };
    for (const Case& xCase : aCases) {
        m_xRecorder.m_axQuads.clear();
        const char16_t awcText[] = {u'A', xCase.wcCode, u'B', 0};
        Tavik_Font_System::Print(0.0f, 0.0f, xCase.uStringColour, 0, awcText);
        ASSERT_EQ(m_xRecorder.Characters(), u"AB") << xCase.pszName;
        // The A stands before the code and keeps the string's own colour, so a code acts only on
        // what follows it.
        EXPECT_EQ(m_xRecorder.m_axQuads[0].m_uColour, xCase.uStringColour) << xCase.pszName;
        EXPECT_EQ(m_xRecorder.m_axQuads[1].m_uColour, xCase.uExpected) << xCase.pszName;
        // B starts exactly one letter width in, which shows that the code moved the pen by
        // nothing.
        EXPECT_FLOAT_EQ(m_xRecorder.m_axQuads[1].m_fLeft, kLetter) << xCase.pszName;
    }
}

TEST_F(FontTest, PulsingColourFollowsTheUnscaledLocalTime) {
    const float fSavedTime = Tavik_Timers::s_fLocalUnscaledTime;
    const char16_t awcText[] = {0xE8AA, u'B', 0};
    // Only the alpha pulses: it is full at time 0 and about half, 0x80, at two thirds of a second.
    // The other channels come from the code, not from the white string colour.
    for (const auto& [fTime, uExpected] : {std::pair{0.0f, 0xFF8BCCB4u}, std::pair{2.0f / 3.0f, 0x808BCCB4u}}) {
        Tavik_Timers::s_fLocalUnscaledTime = fTime;
        m_xRecorder.m_axQuads.clear();
        Tavik_Font_System::Print(0.0f, 0.0f, 0xFFFFFFFFu, 0, awcText);
        ASSERT_EQ(m_xRecorder.m_axQuads.size(), 1u);
        EXPECT_EQ(m_xRecorder.m_axQuads[0].m_uColour, uExpected) << fTime;
    }
    Tavik_Timers::s_fLocalUnscaledTime = fSavedTime;
}

TEST_F(FontTest, TheFirstFontStaysAndIsFoundByNameIgnoringCase) {
    Tavik_Font* pxSecond = text_test::MakeTestFont();
    // A refused font still belongs to the caller, which is why the test deletes it itself.
    EXPECT_FALSE(Tavik_Font_System::StoreFontDetails(pxSecond));
    delete pxSecond;
    EXPECT_EQ(Tavik_Font_System::GetCurrentFont(), m_pxFont);
    // Case is ignored but the rest must match in full, so the same name with its extension is not
    // found. A failed lookup gives -1.
    EXPECT_EQ(Tavik_Font_System::GetFontHandle("\\FONTS\\Test"), 0);
    EXPECT_EQ(Tavik_Font_System::GetFontHandle("\\fonts\\test.fnt"), -1);
    EXPECT_EQ(Tavik_Font_System::GetFontHandle(nullptr), -1);
    // Handles that name no loaded font are ignored, and the current font stays selected.
    Tavik_Font_System::SetFont(-1);
    EXPECT_EQ(Tavik_Font_System::s_iCurrentFontID, 0);
    Tavik_Font_System::SetFont(3);
    EXPECT_EQ(Tavik_Font_System::s_iCurrentFontID, 0);
}

TEST_F(FontTest, WithoutAFontNothingIsMeasuredOrDrawn) {
    // After this the fixture's font must not be used, so the test makes only static calls and
    // reads the recorder. Measures come back as 0 and the print functions as false.
    Tavik_Font_System::Shutdown();
    EXPECT_FALSE(Tavik_Font_System::s_bAnyFontHasLoaded);
    EXPECT_EQ(Tavik_Font_System::GetFontHandle("\\fonts\\test"), -1);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetFontHeight(), 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfChar(u'A', 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"AB", 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetHeightOfText(u"AB", nullptr, 1.0f, 1.0f, 0), 0.0f);
    EXPECT_FALSE(Tavik_Font_System::Print(0.0f, 0.0f, 0xFFFFFFFFu, 0, u"AB"));
    EXPECT_FALSE(Tavik_Font_System::PrintLongString(u"AB", nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0));
    // Kerning without a font is dropped.
    EXPECT_TRUE(Tavik_Font_System::StoreKerningData(new uint16_t[1]{0}, 1));
    EXPECT_TRUE(m_xRecorder.m_axQuads.empty());
}

}  // namespace Tavik_Font_System_test_scope
}  // namespace
