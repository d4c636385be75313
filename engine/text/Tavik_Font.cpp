/*
 * Finds glyphs and kerning for a bitmap font and owns the memory behind them. A lookup asks the
 * game's hook, then the pages in order, then the pages again for a replacement character. Each
 * page indexes directly or searches by halves. The kerning index in the glyph found then leads to
 * its pair list in the shared kerning words.
 */
#include "engine/text/Tavik_Font.h"

#include <cstring>
#include <new>

#include "engine/text/Tavik_Font_System.h"

const Tavik_Font_Glyph* Tavik_Font_GlyphPage::FindGlyph(char16_t wcCharacter) const {
    if (m_pxGlyphs == nullptr || m_uNumGlyphs == 0 || wcCharacter < m_uFirstChar || wcCharacter > m_uLastChar) {
        return nullptr;
    }
    // With characters 32 to 126 and 95 glyphs the page is dense, and 65 is at index 33. Offset 0
    // is the first glyph on sparse pages too.
    const uint32_t uOffset = static_cast<uint32_t>(wcCharacter - m_uFirstChar);
    if (m_uNumGlyphs == static_cast<uint32_t>(m_uLastChar - m_uFirstChar) + 1u || uOffset == 0) {
        // A dense page holds every character of its run, so the offset is the index.
        return &m_pxGlyphs[uOffset];
    }
    if (wcCharacter == m_uLastChar) {
        return &m_pxGlyphs[m_uNumGlyphs - 1];
    }
    // Halves the range until the two bounds are neighbours. With codes 10, 20, 30, 40, 50 and 40
    // wanted, probe 2 holds 30 and becomes the low bound, then probe 3 matches. This relies on
    // ascending codes.
    uint32_t uLow = 0;
    uint32_t uHigh = m_uNumGlyphs - 1;
    while (uHigh - uLow > 1) {
        const uint32_t uProbe = (uLow + uHigh) / 2;
        const uint16_t uCode = m_pxGlyphs[uProbe].m_uCharacter;
        if (uCode == wcCharacter) {
            return &m_pxGlyphs[uProbe];
        }
        if (uCode > wcCharacter) {
            uHigh = uProbe;
        } else {
            uLow = uProbe;
        }
    }
    if (m_pxGlyphs[uLow].m_uCharacter == wcCharacter) {
        return &m_pxGlyphs[uLow];
    }
    if (m_pxGlyphs[uHigh].m_uCharacter == wcCharacter) {
        return &m_pxGlyphs[uHigh];
    }
    return nullptr;
}

Tavik_Font* Tavik_Font::Create(uint32_t uNumPages) {
    Tavik_Font* pxFont = new (std::nothrow) Tavik_Font();
    if (pxFont == nullptr) {
        return nullptr;
    }
    if (uNumPages > 0) {
        pxFont->m_pxGlyphPages = new (std::nothrow) Tavik_Font_GlyphPage[uNumPages];
        if (pxFont->m_pxGlyphPages == nullptr) {
            // The page count is still 0 here, so the destructor does not walk the null page array.
            delete pxFont;
            return nullptr;
        }
    }
    pxFont->m_uNumGlyphPages = uNumPages;
    return pxFont;
}

Tavik_Font::~Tavik_Font() {
    delete[] m_puKerningData;
    // Pages do not free their glyphs themselves, so this must happen before the page array goes.
    for (uint32_t uPage = 0; uPage < m_uNumGlyphPages; ++uPage) {
        delete[] m_pxGlyphPages[uPage].m_pxGlyphs;
    }
    delete[] m_pxGlyphPages;
}

// "menu.big.fnt" becomes "\fonts\menu". Names that are too long are cut to leave room for the
// terminator, and a null file name leaves just the prefix.
void Tavik_Font::SetNameFromFileName(const char* pszFileName) {
    static const char kPrefix[] = "\\fonts\\";
    uint32_t uLength = 0;
    for (const char* p = kPrefix; *p != '\0' && uLength < kNameSize - 1; ++p) {
        m_szName[uLength++] = *p;
    }
    if (pszFileName != nullptr) {
        for (const char* p = pszFileName; *p != '\0' && *p != '.' && uLength < kNameSize - 1; ++p) {
            m_szName[uLength++] = *p;
        }
    }
    m_szName[uLength] = '\0';
}

const Tavik_Font_Glyph* Tavik_Font::SearchPages(char16_t wcCharacter, const Tavik_Font_GlyphPage** ppxPage) const {
    for (uint32_t uPage = 0; uPage < m_uNumGlyphPages; ++uPage) {
        const Tavik_Font_Glyph* pxGlyph = m_pxGlyphPages[uPage].FindGlyph(wcCharacter);
        if (pxGlyph != nullptr) {
            if (ppxPage != nullptr) {
                *ppxPage = &m_pxGlyphPages[uPage];
            }
            return pxGlyph;
        }
    }
    return nullptr;
}

const Tavik_Font_Glyph* Tavik_Font::GetGlyphData(char16_t wcCharacter, uint32_t uFormatFlags,
                                                 const Tavik_Font_GlyphPage** ppxPage) const {
    if (wcCharacter == 0) {
        return nullptr;
    }
    const Tavik_Font_Glyph* pxGlyph = Tavik_Font_System::Project_GetGlyphData(wcCharacter, uFormatFlags, ppxPage);
    if (pxGlyph != nullptr) {
        return pxGlyph;
    }
    // Done after the hook, which therefore sees the character as it was written.
    if ((uFormatFlags & Tavik_Font_System::FORMAT_UPPERCASE) != 0 && wcCharacter >= u'a' && wcCharacter <= u'z') {
        wcCharacter = static_cast<char16_t>(wcCharacter - u'a' + u'A');
    }
    pxGlyph = SearchPages(wcCharacter, ppxPage);
    // A carriage return without a glyph gets no replacement.
    if (pxGlyph != nullptr || wcCharacter == u'\r') {
        return pxGlyph;
    }
    const char16_t wcReplacement = Tavik_Font_System::Project_GetUnsupportedGlyphReplacementCharacter(wcCharacter);
    if (wcReplacement == 0 || wcReplacement == wcCharacter) {
        return nullptr;
    }
    // The replacement is looked up once, as given: it is neither raised to upper case nor replaced
    // in turn.
    return SearchPages(wcReplacement, ppxPage);
}

int32_t Tavik_Font::GetKerning(const Tavik_Font_Glyph& xLeft, char16_t wcRight) const {
    const uint32_t uIndex = xLeft.m_uKerningIndex;
    if (m_puKerningData == nullptr || uIndex == Tavik_Font_Glyph::kNoKerning || uIndex >= m_uNumKerningWords) {
        return 0;
    }
    // The list is a pair count and then that many (character, adjustment) pairs; only pairs that lie
    // wholly inside the kerning words are looked at.
    const uint32_t uPairs = m_puKerningData[uIndex];
    // The index is below the word count, so the subtraction cannot wrap. With 10 words and index
    // 5, 4 words follow the pair count, room for 2 pairs.
    const uint32_t uAvailablePairs = (m_uNumKerningWords - uIndex - 1u) / 2u;
    const uint32_t uCount = uPairs < uAvailablePairs ? uPairs : uAvailablePairs;
    for (uint32_t uPair = 0; uPair < uCount; ++uPair) {
        const uint32_t uWord = uIndex + 1u + 2u * uPair;
        if (m_puKerningData[uWord] == wcRight) {
            // Adjustments are stored as signed 16-bit values: 0xFFFF means -1.
            return static_cast<int16_t>(m_puKerningData[uWord + 1]);
        }
    }
    return 0;
}

void Tavik_Font::SetKerningData(uint16_t* puWords, uint32_t uNumWords) {
    delete[] m_puKerningData;
    m_puKerningData = puWords;
    m_uNumKerningWords = puWords != nullptr ? uNumWords : 0;
}
