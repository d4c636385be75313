/*
 * Checks how a character is turned into a glyph, first within one page and then across the pages
 * of a font, and how a font gets its name from a file name. PageBuilder makes small pages from a
 * list of characters so that a lookup's result can be compared as an index. The font-wide test
 * uses the shared test font instead, and follows both the glyph returned and the page reported
 * with it.
 */
#include "engine/text/Tavik_Font.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/text/Tavik_Font_System.h"
#include "tests/engine/text/TextTestSupport.h"

namespace {
namespace Tavik_Font_test_scope {

using text_test::FontTest;

// A page over the given characters, glyph i advancing i + 1 pixels so a glyph names its index.
struct PageBuilder {
    std::vector<Tavik_Font_Glyph> m_axGlyphs;
    Tavik_Font_GlyphPage m_xPage;
    // The characters must be given in ascending order and lie between wcFirst and wcLast, as the
    // tests here do, because the page is described by its first and last code as well as its glyph
    // count.
    PageBuilder(char16_t wcFirst, char16_t wcLast, const std::vector<char16_t>& aCharacters) {
        for (size_t i = 0; i < aCharacters.size(); ++i) {
            Tavik_Font_Glyph xGlyph;
            xGlyph.m_uCharacter = aCharacters[i];
            xGlyph.m_fAdvance = static_cast<float>(i + 1);
            m_axGlyphs.push_back(xGlyph);
        }
        m_xPage.m_uFirstChar = wcFirst;
        m_xPage.m_uLastChar = wcLast;
        m_xPage.m_uNumGlyphs = static_cast<uint32_t>(m_axGlyphs.size());
        // Taken only after the last push_back, since a growing vector moves its elements and would
        // leave the pointer dangling.
        m_xPage.m_pxGlyphs = m_axGlyphs.data();
    }
    // The vector owns the glyphs and frees them itself. Members are destroyed after this body
    // runs, so the page no longer points at them by the time its own destructor is called.
    ~PageBuilder() { m_xPage.m_pxGlyphs = nullptr; }
    // The index of the glyph found, or -1.
    int32_t IndexOf(char16_t wc) const {
        const Tavik_Font_Glyph* pxGlyph = m_xPage.FindGlyph(wc);
        // FindGlyph returns a pointer into the builder's array, so subtracting the start of the
        // array gives the index.
        return pxGlyph == nullptr ? -1 : static_cast<int32_t>(pxGlyph - m_axGlyphs.data());
    }
};

TEST(Tavik_Font_GlyphPageTest, DensePagesIndexAndSparsePagesSearch) {
    std::vector<char16_t> aAlphabet;
    for (char16_t wc = u'A'; wc <= u'Z'; ++wc) {
        aAlphabet.push_back(wc);
    }
    const PageBuilder xDense(u'A', u'Z', aAlphabet);
    // Three glyphs cover a run of six codes, so a code's distance from the first is not its index:
    // C is 2 away from A but has index 1. B and E lie inside the run and must still give nothing.
    const PageBuilder xSparse(u'A', u'F', {u'A', u'C', u'F'});

    struct Case {
        const char* pszName;
        const PageBuilder* pxPage;
        char16_t wc;
        int32_t iExpected;
    };
    const Case aCases[] = {
        {"dense Q", &xDense, u'Q', 16},        {"dense first", &xDense, u'A', 0},
        {"dense last", &xDense, u'Z', 25},     {"dense below run", &xDense, u'@', -1},
        {"sparse first", &xSparse, u'A', 0},   {"sparse middle", &xSparse, u'C', 1},
        {"sparse last", &xSparse, u'F', 2},    {"sparse gap B", &xSparse, u'B', -1},
        {"sparse gap E", &xSparse, u'E', -1},  {"sparse beyond run", &xSparse, u'G', -1},
    };
    for (const Case& xCase : aCases) {
        EXPECT_EQ(xCase.pxPage->IndexOf(xCase.wc), xCase.iExpected) << xCase.pszName;
    }
}

TEST(Tavik_Font_GlyphPageTest, SearchFindsEveryCharacterOfALongSparsePage) {
    // Even codes only: every even code is found at its index, no odd one is.
    std::vector<char16_t> aEven;
    // Gives 97 codes from 0x100 to 0x1C0. The odd code after each is in a gap, except the last,
    // 0x1C1, which lies past the end of the page.
    for (char16_t wc = 0x100; wc < 0x100 + 2 * 97; wc += 2) {
        aEven.push_back(wc);
    }
    const PageBuilder xPage(aEven.front(), aEven.back(), aEven);
    for (size_t i = 0; i < aEven.size(); ++i) {
        EXPECT_EQ(xPage.IndexOf(aEven[i]), static_cast<int32_t>(i)) << std::hex << static_cast<int>(aEven[i]);
        EXPECT_EQ(xPage.IndexOf(static_cast<char16_t>(aEven[i] + 1)), -1) << std::hex << static_cast<int>(aEven[i]) + 1;
    }
}

TEST(Tavik_Font_GlyphPageTest, PageWithoutGlyphsFindsNothing) {
    // The run claims A to Z while the glyph count is 0, so a check of the run alone would let A
    // through to an empty array.
    const PageBuilder xEmpty(u'A', u'Z', {});
    EXPECT_EQ(xEmpty.m_xPage.FindGlyph(u'A'), nullptr);
}

TEST(Tavik_FontTest, NameIsTheFontsFolderAndTheFileNameUpToItsFirstDot) {
    Tavik_Font* pxFont = Tavik_Font::Create(0);
    pxFont->SetNameFromFileName("menu.big.fnt");
    EXPECT_STREQ(pxFont->m_szName, "\\fonts\\menu");
    const std::string strLong(200, 'x');
    pxFont->SetNameFromFileName(strLong.c_str());
    // A name that is too long is cut, folder included, with the last place kept for the
    // terminator.
    EXPECT_EQ(std::string(pxFont->m_szName).size(), Tavik_Font::kNameSize - 1);
    delete pxFont;
}

TEST_F(FontTest, GlyphDataSearchesThePagesAndFollowsTheUpperCaseFlag) {
    const Tavik_Font_GlyphPage* pxPage = nullptr;
    const Tavik_Font_Glyph* pxLower = m_pxFont->GetGlyphData(u'a', 0, &pxPage);
    ASSERT_NE(pxLower, nullptr);
    EXPECT_EQ(pxLower->m_uCharacter, u'a');
    EXPECT_EQ(pxPage, &m_pxFont->m_pxGlyphPages[0]);

    const Tavik_Font_Glyph* pxUpper = m_pxFont->GetGlyphData(u'a', Tavik_Font_System::FORMAT_UPPERCASE, &pxPage);
    // The flag changes which glyph is looked up, so the same u'a' now yields the glyph of A.
    ASSERT_NE(pxUpper, nullptr);
    EXPECT_EQ(pxUpper->m_uCharacter, u'A');

    const Tavik_Font_Glyph* pxKana = m_pxFont->GetGlyphData(0x3044, 0, &pxPage);
    ASSERT_NE(pxKana, nullptr);
    EXPECT_EQ(pxKana->m_uCharacter, 0x3044);
    EXPECT_EQ(pxPage, &m_pxFont->m_pxGlyphPages[1]);

    // No glyph: the terminator, a carriage return and characters no page holds (the page is kept).
    for (char16_t wc : {char16_t(0), char16_t(u'\r'), char16_t(0x4E00), char16_t(0x3043)}) {
        EXPECT_EQ(m_pxFont->GetGlyphData(wc, 0, &pxPage), nullptr) << std::hex << static_cast<int>(wc);
        EXPECT_EQ(pxPage, &m_pxFont->m_pxGlyphPages[1]);
    }
}

}  // namespace Tavik_Font_test_scope
}  // namespace
