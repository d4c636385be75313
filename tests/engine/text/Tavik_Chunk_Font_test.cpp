// The FONT and FNTK readers, fed fonts described with the text writer.
#include "engine/text/Tavik_Chunk_Font.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/text/Tavik_Font_System.h"
#include "tests/engine/text/TextTestSupport.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/TextFileWriter.h"

namespace {
namespace Tavik_Chunk_Font_test_scope {

using text_test::ReadChunks;
using tools::ChunkWriter;
using tools::TextFileWriter;

// Fixture for the reader tests: each test writes chunks into a ChunkWriter, passes them to
// ReadChunks, which gives one bool per chunk, and then asks the static font system what was
// stored.
class FontChunkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The font system is static, so a font left by an earlier test would take handle 0 and set
        // s_bAnyFontHasLoaded before this test begins. Shutting down first makes the outcome
        // independent of the order in which tests run.
        Tavik_Font_System::Shutdown();
        Tavik_Font_System::Initialise();
        // With no extra pixel spacing, the expected widths are made up of glyph widths and kerning
        // alone.
        Tavik_Font_System::s_fPixelSpacing = 0.0f;
        Tavik_Font_System::s_uCharacterFormat = 0;
    }
    void TearDown() override { Tavik_Font_System::Shutdown(); }

    // Page 0: dense 'A' to 'Z' (12 wide); page 1: no glyphs; page 2: sparse 'a', 'c', 'f' (7 wide).
    static TextFileWriter::Font Describe() {
        TextFileWriter::Font xFont;
        xFont.fileName = "menu.fnt";
        xFont.height = 20.0f;
        TextFileWriter::FontPage xDense{"fonts\\menu_0.tga", u'A', u'Z', 256, 128, {}};
        for (char16_t wc = u'A'; wc <= u'Z'; ++wc) {
            // U depends on the letter's position, so a lookup that lands on the wrong glyph is
            // noticed: 'A' has 0, 'Q' has 16/32 and 'Z' has 25/32.
            xDense.glyphs.push_back({wc, static_cast<float>(wc - u'A') / 32.0f, 0.25f, 12.0f});
        }
        TextFileWriter::FontPage xEmpty{"fonts\\menu_1.tga", u'0', u'9', 64, 64, {}};
        TextFileWriter::FontPage xSparse{"fonts\\menu_2.tga", u'a', u'f', 64, 64, {}};
        // The page claims the range 'a' to 'f' but has only three glyphs, which leaves 'b', 'd'
        // and 'e' inside the range without a glyph.
        for (char16_t wc : {u'a', u'c', u'f'}) {
            xSparse.glyphs.push_back({wc, 0.5f, 0.5f, 7.0f});
        }
        xFont.pages = {xDense, xEmpty, xSparse};
        return xFont;
    }
};

TEST_F(FontChunkTest, AFontWithKerningIsReadAndPagesWithoutGlyphsAreLeftOut) {
    TextFileWriter::Font xFont = Describe();
    // Glyphs carry a kerningIndex into these words, so the words and the font must match; build
    // them before the FONT chunk is written.
    const std::vector<uint16_t> auKerning = TextFileWriter::BuildKerning(xFont, {{u'A', u'V', -2}, {u'a', u'c', 1}});
    ChunkWriter xWriter;
    TextFileWriter::FontChunk(xWriter, xFont);
    TextFileWriter::FontKerning(xWriter, auKerning);
    xWriter.Terminator();
    EXPECT_EQ(ReadChunks(xWriter), (std::vector<bool>{true, true}));

    const Tavik_Font* pxFont = Tavik_Font_System::GetCurrentFont();
    ASSERT_NE(pxFont, nullptr);
    // The stored name is a path without extension: "menu.fnt" with its textures under "fonts"
    // becomes "\fonts\menu", and GetFontHandle looks fonts up by that form.
    EXPECT_STREQ(pxFont->m_szName, "\\fonts\\menu");
    EXPECT_FLOAT_EQ(pxFont->m_fHeight, 20.0f);
    EXPECT_FLOAT_EQ(pxFont->m_fScale, 1.0f);
    // Three pages were described and the one without glyphs is dropped, so the sparse page moves
    // from index 2 to index 1.
    ASSERT_EQ(pxFont->m_uNumGlyphPages, 2u);
    EXPECT_STREQ(pxFont->m_pxGlyphPages[1].m_szTextureName, "fonts\\menu_2.tga");
    EXPECT_EQ(pxFont->m_pxGlyphPages[0].m_uTextureWidth, 256u);
    EXPECT_EQ(pxFont->m_pxGlyphPages[0].m_uTextureHeight, 128u);

    const Tavik_Font_GlyphPage* pxPage = nullptr;
    const Tavik_Font_Glyph* pxQ = pxFont->GetGlyphData(u'Q', 0, &pxPage);
    ASSERT_NE(pxQ, nullptr);
    EXPECT_FLOAT_EQ(pxQ->m_fU, 16.0f / 32.0f);
    EXPECT_FLOAT_EQ(pxQ->m_fV, 0.25f);
    // '5' belongs to the range of the dropped page and must be found nowhere. 'b' below is the
    // other kind of miss: its page exists, but has no glyph for it.
    EXPECT_EQ(pxFont->GetGlyphData(u'5', 0, &pxPage), nullptr);
    EXPECT_NE(pxFont->GetGlyphData(u'c', 0, &pxPage), nullptr);
    EXPECT_EQ(pxFont->GetGlyphData(u'b', 0, &pxPage), nullptr);

    // Kerning is scaled by the last argument: -2 x 1.5 = -3 here, and 1 x 2 = 2 on the next line.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'A', u'V', 1.5f), -3.0f);
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'a', u'c', 2.0f), 2.0f);
    // 'V' followed by 'a' has no pair and adds nothing, so the sum is 29.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetWidthOfString(u"AVa", 1.0f), 12.0f - 2.0f + 12.0f + 7.0f);
}

TEST_F(FontChunkTest, OnlyVersionThreeIsReadAndTheFirstFontStays) {
    TextFileWriter::Font xFont = Describe();
    TextFileWriter::Font xOther = Describe();
    xOther.fileName = "other.fnt";
    ChunkWriter xWriter;
    TextFileWriter::FontChunk(xWriter, xFont, 2);
    TextFileWriter::FontChunk(xWriter, xFont, 4);
    TextFileWriter::FontChunk(xWriter, xFont);
    TextFileWriter::FontChunk(xWriter, xOther);
    xWriter.Terminator();
    // The second version 3 font is reported as read although it is not stored: true means the
    // chunk was acceptable, not that a font was added.
    EXPECT_EQ(ReadChunks(xWriter), (std::vector<bool>{false, false, true, true}));
    // The lookup ignores case, since the font was described as "menu".
    EXPECT_EQ(Tavik_Font_System::GetFontHandle("\\fonts\\MENU"), 0);
    EXPECT_EQ(Tavik_Font_System::GetFontHandle("\\fonts\\other"), -1);
}

TEST_F(FontChunkTest, CountsBeyondTheChunkAreRefusedWithoutAFont) {
    // A page count the chunk cannot hold.
    ChunkWriter xPages;
    // After the 100 bytes and the height comes a page count of 0x01000000, with no page data
    // behind it.
    xPages.Begin("FONT", 3, 0).Padding(100).Float(16.0f).U32(0x01000000u).End().Terminator();
    // A glyph count beyond the page's data.
    ChunkWriter xGlyphs;
    xGlyphs.Begin("FONT", 3, 0).Padding(100).Float(16.0f).U32(1);
    // One page that announces 0x00FFFFFF glyphs, while the next line supplies a single one of 16
    // bytes (three floats and two 16-bit words). The count must be checked against the bytes left
    // before it is used.
    xGlyphs.Padding(100).S32(-1).S32(0).U16(u'A').U16(u'Z').U32(64).U32(64).U32(0x00FFFFFFu);
    xGlyphs.Float(0.0f).Float(0.0f).Float(8.0f).U16(u'A').U16(0xFFFF).End().Terminator();
    // Kerning words beyond the chunk.
    ChunkWriter xKerning;
    // 1000 words would need 2000 bytes, and the chunk has 2 after its count.
    xKerning.Begin("FNTK", 0, 0).U32(1000).U16(0).End().Terminator();
    EXPECT_EQ(ReadChunks(xPages), std::vector<bool>{false});
    EXPECT_EQ(ReadChunks(xGlyphs), std::vector<bool>{false});
    EXPECT_EQ(ReadChunks(xKerning), std::vector<bool>{false});
    EXPECT_FALSE(Tavik_Font_System::s_bAnyFontHasLoaded);
}

TEST_F(FontChunkTest, KerningIndicesPastTheTableAreNotFollowed) {
    TextFileWriter::Font xFont = Describe();
    // The table written below has 6 words, so index 50 starts far outside it.
    xFont.pages[0].glyphs[u'T' - u'A'].kerningIndex = 50;
    xFont.pages[0].glyphs[u'W' - u'A'].kerningIndex = 3;  // claims 9 pairs from word 3
    ChunkWriter xWriter;
    TextFileWriter::FontChunk(xWriter, xFont);
    // Each run is a pair count followed by (character, amount) words. Word 0 starts a run of one
    // pair, 'V' with -2; word 3 starts a run that claims nine pairs but has room for one, 'A' with
    // -4.
    TextFileWriter::FontKerning(xWriter, {1, u'V', static_cast<uint16_t>(-2), 9, u'A', static_cast<uint16_t>(-4)});
    xWriter.Terminator();
    ASSERT_EQ(ReadChunks(xWriter), (std::vector<bool>{true, true}));
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'T', u'V', 1.0f), 0.0f);
    // The pair that lies inside the table is still honoured; the search just has to stop at the
    // table's end instead of trusting the count of nine.
    EXPECT_FLOAT_EQ(Tavik_Font_System::GetCharSpacing(u'W', u'A', 1.0f), -4.0f);
}

// The line height sizes every box laid around text: a height no texture could hold, or one that is not
// a number, refuses the font; the tallest a page can be is kept as it is.
struct HeightCase {
    // Becomes the last part of the generated test's name, so it must be unique in the table and
    // made only of characters GoogleTest allows there.
    const char* name;
    float height;
    bool kept;
};
// Both ends of the range are inclusive. NaN needs its own row because every ordered comparison
// with it is false, so a check that only refuses "below 0 or above the maximum" would let it
// through. Negative zero compares equal to zero and is therefore kept.
const HeightCase kHeightCases[] = {
    {"Zero", 0.0f, true},
    {"Tallest", Tavik_Chunk_Font::MAX_HEIGHT, true},
    {"JustTooTall", 1024.5f, false},
    {"Billion", 1.0e9f, false},
    {"Infinite", std::numeric_limits<float>::infinity(), false},
    {"NotANumber", std::numeric_limits<float>::quiet_NaN(), false},
    {"Negative", -20.0f, false},
    {"NegativeZero", -0.0f, true},
};

// FontChunkTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FontChunkHeight : public FontChunkTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(FontChunkHeight, IsKeptOnlyWithinWhatAPageCanHold) {
    TextFileWriter::Font xFont = Describe();
    xFont.height = GetParam().height;
    ChunkWriter xWriter;
    TextFileWriter::FontChunk(xWriter, xFont);
    xWriter.Terminator();
    EXPECT_EQ(ReadChunks(xWriter), std::vector<bool>{GetParam().kept});
    EXPECT_EQ(Tavik_Font_System::s_bAnyFontHasLoaded, GetParam().kept);
    if (GetParam().kept) {
        ASSERT_NE(Tavik_Font_System::GetCurrentFont(), nullptr);
        // Compared exactly, because an accepted height is stored unchanged and not clamped or
        // rounded.
        EXPECT_EQ(Tavik_Font_System::GetCurrentFont()->m_fHeight, GetParam().height);
    } else {
        EXPECT_EQ(Tavik_Font_System::GetCurrentFont(), nullptr);
        EXPECT_EQ(Tavik_Font_System::GetFontHeight(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FontChunkHeight, ::testing::ValuesIn(kHeightCases),
                         [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

}  // namespace Tavik_Chunk_Font_test_scope
}  // namespace
