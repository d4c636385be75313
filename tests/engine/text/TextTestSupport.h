// Shared fixtures of the text tests: a small in-memory font with known widths, and a recorder of the
// overlay quads the font system draws.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/text/Tavik_Font.h"
#include "engine/text/Tavik_Font_System.h"
#include "engine/text/Tavik_LocalisedText.h"

namespace text_test {

// The test font: line height 16, on a 256 x 256 texture (index 7).
//   page 0, dense, ' ' to 'z': letters, digits and punctuation 10 wide, ' ' 5 wide, '-' 6 wide;
//   page 1, sparse (texture 8): a few Japanese marks, kana and full-width capitals, all 16 wide.
// Glyph i of page 0 sits at u = (i % 16) / 16, v = (i / 16) / 16, so a quad's texture position names
// the character drawn.
constexpr float kHeight = 16.0f;
constexpr float kLetter = 10.0f;
constexpr float kSpace = 5.0f;
constexpr float kHyphen = 6.0f;
constexpr float kWide = 16.0f;
constexpr int32_t kDenseTexture = 7;
constexpr int32_t kSparseTexture = 8;

inline float AdvanceOf(char16_t wc) { return wc == u' ' ? kSpace : (wc == u'-' ? kHyphen : kLetter); }

inline const std::vector<char16_t>& SparseCharacters() {
    static const std::vector<char16_t> s_aCharacters = [] {
        std::vector<char16_t> a = {0x3002, 0x300C, 0x300D, 0x3042, 0x3044, 0x3046, 0x30FC};
        for (char16_t wc = 0xFF21; wc <= 0xFF3A; ++wc) {
            a.push_back(wc);
        }
        return a;
    }();
    return s_aCharacters;
}

inline Tavik_Font* MakeTestFont() {
    Tavik_Font* pxFont = Tavik_Font::Create(2);
    pxFont->m_fHeight = kHeight;
    pxFont->SetNameFromFileName("test.fnt");

    Tavik_Font_GlyphPage& xDense = pxFont->m_pxGlyphPages[0];
    xDense.m_uFirstChar = u' ';
    xDense.m_uLastChar = u'z';
    xDense.m_uNumGlyphs = u'z' - u' ' + 1;
    xDense.m_iTextureIndex = kDenseTexture;
    xDense.m_uTextureWidth = 256;
    xDense.m_uTextureHeight = 256;
    xDense.m_pxGlyphs = new Tavik_Font_Glyph[xDense.m_uNumGlyphs];
    for (uint32_t i = 0; i < xDense.m_uNumGlyphs; ++i) {
        Tavik_Font_Glyph& xGlyph = xDense.m_pxGlyphs[i];
        xGlyph.m_uCharacter = static_cast<uint16_t>(u' ' + i);
        xGlyph.m_fU = static_cast<float>(i % 16) / 16.0f;
        xGlyph.m_fV = static_cast<float>(i / 16) / 16.0f;
        xGlyph.m_fAdvance = AdvanceOf(xGlyph.m_uCharacter);
    }

    Tavik_Font_GlyphPage& xSparse = pxFont->m_pxGlyphPages[1];
    const std::vector<char16_t>& aSparse = SparseCharacters();
    xSparse.m_uFirstChar = aSparse.front();
    xSparse.m_uLastChar = aSparse.back();
    xSparse.m_uNumGlyphs = static_cast<uint32_t>(aSparse.size());
    xSparse.m_iTextureIndex = kSparseTexture;
    xSparse.m_uTextureWidth = 512;
    xSparse.m_uTextureHeight = 512;
    xSparse.m_pxGlyphs = new Tavik_Font_Glyph[xSparse.m_uNumGlyphs];
    for (uint32_t i = 0; i < xSparse.m_uNumGlyphs; ++i) {
        xSparse.m_pxGlyphs[i].m_uCharacter = aSparse[i];
        xSparse.m_pxGlyphs[i].m_fU = static_cast<float>(i) / 32.0f;
        xSparse.m_pxGlyphs[i].m_fAdvance = kWide;
    }
    return pxFont;
}

// One overlay quad as drawn.
struct Quad {
    float m_fLeft, m_fTop, m_fRight, m_fBottom;
    float m_fU0, m_fV0, m_fU1, m_fV1;
    uint32_t m_uColour;
    int32_t m_iTexture;
    bool m_bClearFlags;
    // The dense page's character whose texture position the quad starts at, or 0.
    char16_t Character() const {
        if (m_iTexture != kDenseTexture) {
            return 0;
        }
        const int32_t iColumn = static_cast<int32_t>(m_fU0 * 16.0f + 0.001f);
        const int32_t iRow = static_cast<int32_t>(m_fV0 * 16.0f + 0.001f);
        return static_cast<char16_t>(u' ' + iRow * 16 + iColumn);
    }
};

class QuadRecorder {
public:
    QuadRecorder() {
        s_pxActive = this;
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Observe;
    }
    ~QuadRecorder() {
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        s_pxActive = nullptr;
    }
    std::vector<Quad> m_axQuads;

    // The characters and left edges of the glyph quads (shadows left out), spaces included.
    std::u16string Characters() const {
        std::u16string s;
        for (const Quad& xQuad : m_axQuads) {
            if (xQuad.m_bClearFlags) {
                s.push_back(xQuad.Character());
            }
        }
        return s;
    }
    std::vector<float> Lefts() const {
        std::vector<float> a;
        for (const Quad& xQuad : m_axQuads) {
            if (xQuad.m_bClearFlags) {
                a.push_back(xQuad.m_fLeft);
            }
        }
        return a;
    }

private:
    static void Observe(const Tavik_Overlay_Quad& xQuad, bool bClearFlags) {
        s_pxActive->m_axQuads.push_back(Quad{xQuad.m_afX[0], xQuad.m_afY[0], xQuad.m_afX[2], xQuad.m_afY[2],
                                             xQuad.m_afU[0], xQuad.m_afV[0], xQuad.m_afU[2], xQuad.m_afV[2],
                                             xQuad.m_uColour, xQuad.m_iTextureIndex, bClearFlags});
    }
    static inline QuadRecorder* s_pxActive = nullptr;
};

// A test with the test font loaded as font 0 on a 640 x 480 display, English, no extra letter spacing.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::s_fPixelSpacing = 0.0f;
        Tavik_Font_System::s_bUsePlatformYScaleFactor = true;
        Tavik_Font_System::s_uCharacterFormat = 0;
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
        m_pxFont = MakeTestFont();
        ASSERT_TRUE(Tavik_Font_System::StoreFontDetails(m_pxFont));
    }
    void TearDown() override {
        Tavik_Font_System::Shutdown();
        Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
    }
    Tavik_Font* m_pxFont = nullptr;
    QuadRecorder m_xRecorder;
};

// The test font as font 0 on a 640 x 480 display for the rest of a scope, in a test whose fixture draws
// with another font; the font goes and the display's size is put back when the scope ends.
class ScopedTestFont {
public:
    ScopedTestFont() : m_iSavedWidth(Tavik_Viewport::Width), m_iSavedHeight(Tavik_Viewport::Height) {
        Tavik_Font_System::Shutdown();
        m_bStored = Tavik_Font_System::StoreFontDetails(MakeTestFont());
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
    }
    ~ScopedTestFont() {
        Tavik_Font_System::Shutdown();
        Tavik_Viewport::Width = m_iSavedWidth;
        Tavik_Viewport::Height = m_iSavedHeight;
    }
    ScopedTestFont(const ScopedTestFont&) = delete;
    ScopedTestFont& operator=(const ScopedTestFont&) = delete;
    bool IsStored() const { return m_bStored; }

private:
    int32_t m_iSavedWidth;
    int32_t m_iSavedHeight;
    bool m_bStored = false;
};

}  // namespace text_test

#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "tools/lib/ChunkWriter.h"

namespace text_test {

// Runs every chunk of a chunk stream through the loader's registered readers, as the loader does, and
// returns each chunk's outcome (false for a chunk without a reader).
inline std::vector<bool> ReadChunks(const tools::ChunkWriter& xWriter) {
    const std::vector<uint8_t>& aBytes = xWriter.Data();
    Tavik_Chunk_Memory_Stream xStream(aBytes.data(), static_cast<uint32_t>(aBytes.size()));
    std::vector<bool> aResults;
    Tavik_Chunk_Header xHeader;
    while (xStream.ReadChunk_GetNextID(xHeader)) {
        if (!xStream.ReadChunk_GetNextHeader(xHeader, Tavik_ChunkLoading_System::GetHeaderSize(xHeader.GetID()))) {
            break;
        }
        const Tavik_ChunkReader pfnReader = Tavik_ChunkLoading_System::GetChunkReader(xHeader.GetID());
        aResults.push_back(pfnReader != nullptr && pfnReader(xHeader, xStream));
        EXPECT_TRUE(xStream.ReadChunk_End()) << "a reader read past its chunk";
    }
    return aResults;
}

inline std::u16string Text(const char16_t* pwsz) { return pwsz == nullptr ? u"<null>" : std::u16string(pwsz); }

}  // namespace text_test
