/*
 * Tests the console font through its public calls: loading it into a block the caller owns,
 * reading glyph cells from its sheet, and stepping through text. Each test sets the language
 * first, because the encoding, and with it the block size to pass to Load, follows that setting.
 * The header Load returns is then handed to GetFontTexture, while the block's vector is still in
 * scope. The language is shared state, so the fixture puts it back after each test.
 */
#include "console/romfont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/settings.h"

namespace {
namespace romfont_test_scope {

namespace romfont = console::romfont;

class RomFontTest : public ::testing::Test {
protected:
    void SetUp() override { m_ucLanguage = console::settings::GetLanguage(); }
    void TearDown() override { console::settings::SetLanguage(m_ucLanguage); }

    // The glyph cell of a character as rows of '#' and '.', decoded from the sheet as the sampler
    // reads it.
    static std::vector<std::string> Cell(const romfont::FontHeader* pxFont, char c) {
        // GetFontTexture reads text, so the single character needs a terminator behind it.
        const char acText[2] = {c, 0};
        const void* pvSheet = nullptr;
        int32_t iS = 0;
        int32_t iT = 0;
        int32_t iWidth = 0;
        romfont::GetFontTexture(pxFont, acText, &pvSheet, &iS, &iT, &iWidth);
        std::vector<uint8_t> aRgba(static_cast<size_t>(pxFont->sheetWidth) * pxFont->sheetHeight * 4);
        EXPECT_TRUE(console::gfx::DecodeTexels(pxFont->sheetFormat, pxFont->sheetWidth, pxFont->sheetHeight,
                                               static_cast<const uint8_t*>(pvSheet), pxFont->sheetSize,
                                               aRgba.data()));
        std::vector<std::string> aRows;
        for (int32_t y = iT; y < iT + pxFont->cellHeight; ++y) {
            std::string strRow;
            for (int32_t x = iS; x < iS + pxFont->cellWidth; ++x) {
                // Only the first of a pixel's four bytes decides, so any non-zero value there
                // counts as ink.
                strRow.push_back(aRgba[(static_cast<size_t>(y) * pxFont->sheetWidth + x) * 4] != 0 ? '#' : '.');
            }
            aRows.push_back(strRow);
        }
        return aRows;
    }

    uint8_t m_ucLanguage = 0;
};

TEST_F(RomFontTest, LoadsIntoTheBlockOfItsEncodingOnly) {
    console::settings::SetLanguage(console::settings::kLanguageEnglish);
    EXPECT_EQ(romfont::GetFontEncoding(), romfont::kEncodingAnsi);
    // One byte short of the required size must be refused, which pins the exact lower limit.
    std::vector<uint8_t> aSmall(romfont::kAnsiFontSize - 1);
    EXPECT_EQ(romfont::Load(aSmall.data(), static_cast<uint32_t>(aSmall.size())), nullptr);
    EXPECT_EQ(romfont::Load(nullptr, romfont::kAnsiFontSize), nullptr);
    std::vector<uint8_t> aBlock(romfont::kAnsiFontSize);
    const romfont::FontHeader* pxFont = romfont::Load(aBlock.data(), romfont::kAnsiFontSize);
    ASSERT_NE(pxFont, nullptr);
    EXPECT_EQ(pxFont->cellWidth, 8);
    EXPECT_EQ(pxFont->cellHeight, 16);
    EXPECT_EQ(pxFont->ascent + pxFont->descent, pxFont->cellHeight);

    console::settings::SetLanguage(console::settings::kLanguageJapanese);
    EXPECT_EQ(romfont::GetFontEncoding(), romfont::kEncodingSjis);
    // The block that has just loaded is refused under the other encoding, so a caller must size
    // its block after the language is set.
    EXPECT_EQ(romfont::Load(aBlock.data(), romfont::kAnsiFontSize), nullptr);
}

TEST_F(RomFontTest, GlyphsAreLegibleAndFixedWidth) {
    console::settings::SetLanguage(console::settings::kLanguageEnglish);
    std::vector<uint8_t> aBlock(romfont::kAnsiFontSize);
    const romfont::FontHeader* pxFont = romfont::Load(aBlock.data(), romfont::kAnsiFontSize);
    ASSERT_NE(pxFont, nullptr);
    const std::vector<std::string> aA = {
        "........", "..###...", "..###...", ".#...#..", ".#...#..", ".#...#..", ".#...#..", ".#...#..",
        ".#...#..", ".#####..", ".#####..", ".#...#..", ".#...#..", ".#...#..", ".#...#..", "........",
    };
    EXPECT_EQ(Cell(pxFont, 'A'), aA);
    const std::vector<std::string> aBlank(16, "........");
    EXPECT_EQ(Cell(pxFont, ' '), aBlank);
    // Characters the font lacks draw as the hollow box.
    EXPECT_EQ(Cell(pxFont, '\x80'), Cell(pxFont, '\x7F'));
    // Without this check the comparison above could pass with two empty cells.
    EXPECT_NE(Cell(pxFont, '\x7F'), aBlank);

    for (const char* psz = " AiW~"; *psz != '\0'; ++psz) {
        int32_t iWidth = 0;
        const char acText[2] = {*psz, 0};
        // Null is accepted for outputs the caller doesn't want. The result points at the next
        // character, here the terminator.
        EXPECT_EQ(romfont::GetFontTexture(pxFont, acText, nullptr, nullptr, nullptr, &iWidth), acText + 1);
        EXPECT_EQ(iWidth, 8) << *psz;
    }
}

TEST_F(RomFontTest, ShiftJisDoubleByteCharactersTakeTwoBytes) {
    console::settings::SetLanguage(console::settings::kLanguageJapanese);
    std::vector<uint8_t> aBlock(romfont::kSjisFontSize);
    const romfont::FontHeader* pxFont = romfont::Load(aBlock.data(), romfont::kSjisFontSize);
    ASSERT_NE(pxFont, nullptr);
    // The literal is split because a hex escape takes every hex digit that follows: joined up, the
    // 'A' would become part of the escape.
    const char acText[] = "\x82\xA0" "A";
    int32_t iS = -1;
    const char* pszNext = romfont::GetFontTexture(pxFont, acText, nullptr, &iS, nullptr, nullptr);
    EXPECT_EQ(pszNext, acText + 2);
    int32_t iBoxS = -1;
    romfont::GetFontTexture(pxFont, "\x7F", nullptr, &iBoxS, nullptr, nullptr);
    // The same column as the hollow box: this character has no glyph, yet still consumes both its
    // bytes.
    EXPECT_EQ(iS, iBoxS);
    // A lead byte at the very end is one character.
    const char acCut[] = "\x82";
    // Taking two bytes here would step over the terminator, and a loop over the text would run on
    // past its end.
    EXPECT_EQ(romfont::GetFontTexture(pxFont, acCut, nullptr, nullptr, nullptr, nullptr), acCut + 1);
}

}  // namespace romfont_test_scope
}  // namespace
