/*
 * Renders short strings with the ROM font and compares the returned pixel width and the recorded
 * draw commands with hand-worked numbers. Each test picks a size and spacing, calls RenderString,
 * then has DrawnQuads turn the graphics log back into one quad per character. The font block, size
 * and spacing are static, so the fixture rebuilds the block before a test and resets size and
 * spacing after it. The log has to be cleared before the string under test, or earlier draws would
 * be counted too.
 */
#include "engine/platform/Tavik_Wii_ROMFont.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/graphics_recorder.h"
#include "engine/platform/Tavik_Wii_MEM2.h"
#include "tests/engine/platform/Tavik_Wii_DisplayUp.h"

namespace {
namespace Tavik_Wii_ROMFont_test_scope {

namespace gfx = console::gfx;

// One character quad as drawn: its corners in pixels and its texture rectangle in texels of the
// 128-texel sheet.
struct CharQuad {
    float m_fLeft, m_fTop, m_fRight, m_fBottom;
    float m_fS0, m_fT0, m_fS1, m_fT1;
};

// Vertices 0 and 2 are opposite corners, so these two give the whole rectangle; draws without
// exactly four vertices are passed over.
std::vector<CharQuad> DrawnQuads() {
    std::vector<CharQuad> axQuads;
    for (const gfx::Command& xCommand : gfx::GetLogged(gfx::Op::Draw)) {
        if (xCommand.vertices.size() != 4) {
            continue;
        }
        const gfx::Vertex& xTopLeft = xCommand.vertices[0];
        const gfx::Vertex& xBottomRight = xCommand.vertices[2];
        axQuads.push_back({xTopLeft.position[0], xTopLeft.position[1], xBottomRight.position[0],
                           xBottomRight.position[1], xTopLeft.texCoord[0][0] * 128.0f,
                           xTopLeft.texCoord[0][1] * 128.0f, xBottomRight.texCoord[0][0] * 128.0f,
                           xBottomRight.texCoord[0][1] * 128.0f});
    }
    return axQuads;
}

class ROMFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The font is rebuilt before the log is cleared, so whatever the rebuild records is not
        // taken for a test's output.
        FreshFont();
        gfx::ClearLog();
    }
    void TearDown() override { Tavik_Wii_ROMFont::SetSize(8, -1); }

public:
    // The font as start-up leaves it, in a block of its own.
    static void FreshFont() {
        // The pointer is cleared after the free so that Initialise cannot find the address of a
        // released block in it.
        Tavik_Wii_MEM2::Free(Tavik_Wii_ROMFont::s_pxFontData);
        Tavik_Wii_ROMFont::s_pxFontData = nullptr;
        Tavik_Wii_ROMFont::Initialise();
    }
    Tavik_Wii_DisplayUp m_xDisplay;
};

TEST_F(ROMFontTest, StartsAtTheCellSizeOnePixelCloser) {
    // Size and spacing are held in sixteenths of a pixel, so -16 is one pixel closer and two
    // characters advance 2 x (8 - 1) = 14.
    EXPECT_EQ(Tavik_Wii_ROMFont::s_sFontSize, 8 * 16);
    EXPECT_EQ(Tavik_Wii_ROMFont::s_sFontSpace, -16);
    EXPECT_EQ(Tavik_Wii_ROMFont::RenderString(0, 20, 0, "AB"), 14u);
}

TEST_F(ROMFontTest, CharactersAreQuadsOfTheSizeOnTheBaseline) {
    Tavik_Wii_ROMFont::SetSize(24, 0);
    EXPECT_EQ(Tavik_Wii_ROMFont::RenderString(100, 200, 0, "AB"), 48u);
    const std::vector<CharQuad> axQuads = DrawnQuads();
    ASSERT_EQ(axQuads.size(), 2u);
    // 24 wide; 15 of 16 cell rows above the baseline and 1 below, scaled by 24 / 8.
    EXPECT_FLOAT_EQ(axQuads[0].m_fLeft, 100.0f);
    EXPECT_FLOAT_EQ(axQuads[0].m_fRight, 124.0f);
    // The scale is 3, so the top is 200 - 15 x 3 = 155 and the bottom 200 + 1 x 3 = 203.
    EXPECT_FLOAT_EQ(axQuads[0].m_fTop, 155.0f);
    EXPECT_FLOAT_EQ(axQuads[0].m_fBottom, 203.0f);
    EXPECT_FLOAT_EQ(axQuads[1].m_fLeft, 124.0f);
    // 'A' is cell 0x21: column 1, row 2 of 8 x 16 cells.
    EXPECT_FLOAT_EQ(axQuads[0].m_fS0, 8.0f);
    // 0x21 is 33, and a 128-texel row holds 16 cells: 33 = 2 x 16 + 1, hence t = 2 x 16 = 32.
    EXPECT_FLOAT_EQ(axQuads[0].m_fT0, 32.0f);
    EXPECT_FLOAT_EQ(axQuads[0].m_fS1, 16.0f);
    EXPECT_FLOAT_EQ(axQuads[0].m_fT1, 48.0f);
    // The one sheet is loaded once per string.
    EXPECT_EQ(gfx::GetLogged(gfx::Op::LoadTexObj).size(), 1u);
}

TEST_F(ROMFontTest, TabsMoveToTheNextStopAndNewlinesStartANewLine) {
    Tavik_Wii_ROMFont::SetSize(10, 2);  // tab stops every 8 x 12 = 96 pixels
    struct Case {
        const char* pszText;
        std::vector<float> afLefts;
        std::vector<float> afTops;
        uint32_t uWidth;
    };
    // Tops are 200 - 15 x 10 / 8 = 181.25, and a new line adds 16 x 10 / 8 = 20. The width after a
    // tab is the stop plus one advance, 96 + 12 = 108; two one-character lines give 12, not 24.
    const Case aCases[] = {
        {"\tA", {96}, {181.25f}, 108},
        {"\t\tA", {192}, {181.25f}, 204},
        {"AB\tC", {0, 12, 96}, {181.25f, 181.25f, 181.25f}, 108},
        {"A\nB", {0, 0}, {181.25f, 201.25f}, 12},
    };
    for (const Case& xCase : aCases) {
        gfx::ClearLog();
        EXPECT_EQ(Tavik_Wii_ROMFont::RenderString(0, 200, 0, xCase.pszText), xCase.uWidth) << xCase.pszText;
        std::vector<float> afLefts;
        std::vector<float> afTops;
        for (const CharQuad& xQuad : DrawnQuads()) {
            afLefts.push_back(xQuad.m_fLeft);
            afTops.push_back(xQuad.m_fTop);
        }
        EXPECT_EQ(afLefts, xCase.afLefts) << xCase.pszText;
        EXPECT_EQ(afTops, xCase.afTops) << xCase.pszText;
    }
}

TEST_F(ROMFontTest, AnEmptyStringDrawsNothing) {
    EXPECT_EQ(Tavik_Wii_ROMFont::RenderString(10, 10, 0, ""), 0u);
    EXPECT_EQ(Tavik_Wii_ROMFont::RenderString(10, 10, 0, nullptr), 0u);
    EXPECT_TRUE(DrawnQuads().empty());
}

// A plain TEST, so the fixture's display member is not constructed; the skip covers a process in
// which something else has already brought the display up.
TEST(ROMFontNotReady, NothingIsDrawnBeforeTheDisplayIsUp) {
    ROMFontTest::FreshFont();
    gfx::ClearLog();
    if (Tavik_GX::ReadyToDraw()) {
        GTEST_SKIP() << "the display is already up in this process";
    }
    EXPECT_EQ(Tavik_Wii_ROMFont::RenderString(10, 10, 0, "AB"), 0u);
    EXPECT_TRUE(DrawnQuads().empty());
}

}  // namespace Tavik_Wii_ROMFont_test_scope
}  // namespace
