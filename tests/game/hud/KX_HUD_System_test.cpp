// The HUD's tile renderer: HUD units to pixels for each reference and screen layout, texel snapping,
// numbers from digit strips, clipped and rotated tiles, all watched through the shared overlay quad.
#include "game/hud/KX_HUD_System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Overlay_Quad.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"

namespace {
namespace KX_HUD_System_test_scope {

// Filled by Record in the order the tiles are drawn, so index 0 is the first quad since the last
// clear. SetUp empties it, and a test that draws in several steps either clears it between them or
// counts on the quads adding up.
std::vector<Tavik_Overlay_Quad> g_xDrawn;

// Stores a copy of the quad, since all tiles are drawn through one shared quad and a kept
// reference would show only the latest contents. It is a plain function because the observer is a
// bare function pointer.
void Record(const Tavik_Overlay_Quad& quad, bool /*clearFlags*/) { g_xDrawn.push_back(quad); }

// Tests place the first two of these tiles in a texture themselves. The third is left out of the
// tile table on purpose, to stand for a strip that is not loaded.
constexpr KX_HUD_TILE kRadarBackground = 25;
constexpr KX_HUD_TILE kDigits = 104;
constexpr KX_HUD_TILE kHackDigits = 115;

// Puts the static viewport, camera and tile state into one known layout for each test: 640 x 480,
// one camera, no widescreen. In that layout one HUD unit is one pixel, so expected values can be
// read straight from the inputs.
class HUDTiles : public ::testing::Test {
protected:
    void SetUp() override {
        Tavik_TiledTextureManagement::Initialise();
        Tavik_Viewport::Width = 640;
        Tavik_Viewport::Height = 480;
        Tavik_Camera::s_bIsWidescreen = false;
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_pxCurrentCamera = &Tavik_Camera::s_axCameraStorage[0];
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = Tavik_ViewingArea{};
        // Comes after the viewport and camera values because the HUD takes its scales from them.
        // UseCameras repeats the call for the same reason whenever it changes the layout.
        KX_HUD_System::Platform_Initialise();
        g_xDrawn.clear();
        Tavik_Overlay_Quad::s_pfnRenderObserver = &Record;
    }
    void TearDown() override {
        // The observer is static, so it is taken off here; otherwise quads drawn by later tests
        // would still land in this list.
        Tavik_Overlay_Quad::s_pfnRenderObserver = nullptr;
        Tavik_TiledTextureManagement::Shutdown();
        // Binding again after the table is shut down keeps the HUD from holding on to handles of
        // tiles that are gone.
        KX_HUD_System::BindTileHandles();
        Tavik_Camera::s_iNumberOfCameras = 1;
        Tavik_Camera::s_bIsWidescreen = false;
    }

    // A tile of the table placed in a texture of the given size, texture index 7.
    static void AddTile(KX_HUD_TILE tile, float left, float top, float right, float bottom, float width,
                        float height) {
        // The four edges are fractions of the texture and the width and height are in texels, so
        // an edge at 0.5 of a 128 texel texture lies at texel 64.
        Tavik_TiledTextureInfo info;
        info.m_iTextureIndex = 7;
        info.m_fLeft = left;
        info.m_fTop = top;
        info.m_fRight = right;
        info.m_fBottom = bottom;
        info.m_fWidth = width;
        info.m_fHeight = height;
        // The tile is registered under the hash of its table name, which is what ties it to its
        // HUD tile number. The handles are bound only after it has been added, so that the new
        // entry is found.
        const int32_t handle = Tavik_TiledTextureManagement::AddTile(
            Tavik_GetHashID(KX_HUD_System::GetTileName(tile)), info);
        // Written to the stored entry as well, so the texture index checked on a drawn quad does
        // not depend on what AddTile does with the one in info.
        Tavik_TiledTextureManagement::g_axTiles[handle].m_iTextureIndex = 7;
        KX_HUD_System::BindTileHandles();
    }

    static void UseCameras(int32_t cameras, bool widescreen, const Tavik_ViewingArea& area) {
        Tavik_Camera::s_iNumberOfCameras = cameras;
        Tavik_Camera::s_bIsWidescreen = widescreen;
        Tavik_Camera::s_axCameraStorage[0].m_xViewingArea = area;
        KX_HUD_System::Platform_Initialise();
    }
};

struct ConversionCase {
    const char* name;
    int32_t cameras;
    bool widescreen;
    Tavik_ViewingArea area;
    // 0x5000 measures from the left and top, 0xA000 from the right and bottom. 0x10000 measures x
    // and 0x20000 measures y from the centre, and 0x1000000 asks for reticle scaling, which leaves
    // out both the split-screen and the widescreen factor.
    uint32_t flags;
    float x, y;
    float expectedX, expectedY;
};

// Two cameras: the lower half of the screen; everything scaled by 0.7 unless reticle-scaled.
const Tavik_ViewingArea kFull{};
const Tavik_ViewingArea kLowerHalf{1.0f, 0.5f, 0.0f, 0.5f};

// Offsets from the right or bottom run inwards: 640 - 10 = 630. Widescreen multiplies x by 0.75,
// so 40 from the right gives 640 - 30 = 610. In the lower half, y starts at 240 and its centre is
// 360, so SplitCentre gives 360 + 0.7 x 100 = 430. SplitWidescreenCentre uses both factors on x:
// 320 + 100 x 0.7 x 0.75 = 372.5.
const ConversionCase kConversions[] = {
    {"LeftTop", 1, false, kFull, 0x5000, 10, 20, 10, 20},
    {"RightBottom", 1, false, kFull, 0xA000, 10, 20, 630, 460},
    {"Centre", 1, false, kFull, 0x30000, 10, -20, 330, 220},
    {"RightWidescreen", 1, true, kFull, 0x2000, 40, 0, 610, 0},
    {"ReticleWidescreenKeepsX", 1, true, kFull, 0x1010000, 40, 0, 360, 0},
    {"SplitLeftTop", 2, false, kLowerHalf, 0x5000, 100, 100, 70, 310},
    {"SplitRightBottom", 2, false, kLowerHalf, 0xA000, 100, 100, 570, 410},
    {"SplitCentre", 2, false, kLowerHalf, 0x30000, 100, 100, 390, 430},
    {"SplitReticleIsFullSize", 2, false, kLowerHalf, 0x1030000, 100, 100, 420, 460},
    {"SplitWidescreenCentre", 2, true, kLowerHalf, 0x30000, 100, 0, 372.5f, 360},
};

class HUDConversion : public HUDTiles, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(HUDConversion, TurnsHUDUnitsIntoPixels) {
    const ConversionCase& row = GetParam();
    // The layout has to be set before the conversion, which reads the current camera and the
    // scales worked out from it.
    UseCameras(row.cameras, row.widescreen, row.area);
    float x = row.x;
    float y = row.y;
    // The conversion overwrites x and y in place, which is why they are copied out of the constant
    // row first.
    KX_HUD_System::ConvertRelativeCoordinates(x, y, row.flags);
    EXPECT_NEAR(x, row.expectedX, 1e-3f);
    EXPECT_NEAR(y, row.expectedY, 1e-3f);
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(References, HUDConversion, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HUDColours, ChannelsAreRoundedAndHeldToAByteAndOneThatIsNotANumberIsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The packed order is alpha, red, green, blue from the highest byte down: 0.5 x 255 = 127.5
    // becomes 0x80 in the red byte, below an alpha of 0xFF.
    EXPECT_EQ(KX_HUD_System::PackColour(Tavik_RGBA(0.5f, 1.0f, 0.0f, 1.0f)), 0xFF80FF00u) << "127.5 rounds up";
    EXPECT_EQ(KX_HUD_System::PackColour(Tavik_RGBA(2.0f, -1.0f, infinity, -infinity)), 0x00FF00FFu);
    // NaN fails every ordered comparison, so a plain clamp can let it through, and converting it
    // to an integer is undefined. It therefore has a rule of its own and gives 0.
    EXPECT_EQ(KX_HUD_System::PackColour(Tavik_RGBA(nan, 1.0f, nan, nan)), 0x0000FF00u);
}

TEST_F(HUDTiles, SnapsToWholeTexelsAndScalesBySplitScreenAndWidescreen) {
    // 0.105 x 100 = 10.5 -> texel 10; 0.106 -> 11 (a little under half a texel still rounds down).
    AddTile(kRadarBackground, 0.105f, 0.106f, 0.505f, 0.406f, 100.0f, 100.0f);
    float width = 0, height = 0, du = 0, dv = 0;
    // The size is the difference of the snapped edges, not the snapped difference: 50.5 goes to 50
    // and 40.6 to 41, which gives 50 - 10 = 40 by 41 - 11 = 30.
    ASSERT_TRUE(KX_HUD_System::GetTileDimensions(kRadarBackground, width, height, du, dv, true));
    EXPECT_NEAR(width, 40.0f, 1e-4f);   // 10 .. 50
    EXPECT_NEAR(height, 30.0f, 1e-4f);  // 11 .. 41

    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(10, 20), kRadarBackground, 0x5000, Tavik_RGBA(1, 0.5f, 0, 0.7f));
    ASSERT_EQ(g_xDrawn.size(), 1u);
    const Tavik_Overlay_Quad& quad = g_xDrawn[0];
    // The texture coordinates come from the snapped texel, 10 / 100, and not from the 0.105 in the
    // table.
    EXPECT_NEAR(quad.m_afU[0], 0.10f, 1e-5f);
    EXPECT_NEAR(quad.m_afV[0], 0.11f, 1e-5f);
    EXPECT_NEAR(quad.m_afX[0], 10.0f, 1e-4f);
    EXPECT_NEAR(quad.m_afX[1], 50.0f, 1e-4f);
    // Corners run top left, top right, bottom right, bottom left, so index 2 holds the bottom
    // edge: 20 + 30 = 50.
    EXPECT_NEAR(quad.m_afY[2], 50.0f, 1e-4f);
    EXPECT_EQ(quad.m_uColour, 0xB3FF8000u) << "alpha 0.7 -> 179 (178.5 rounds away from zero)";
    EXPECT_EQ(quad.m_iTextureIndex, 7);

    g_xDrawn.clear();
    UseCameras(2, true, kFull);
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(0, 0), kRadarBackground, 0x5000, Tavik_RGBA());
    ASSERT_EQ(g_xDrawn.size(), 1u);
    // Widescreen narrows the width only: 40 x 0.7 x 0.75 = 21, while the height is 30 x 0.7 = 21.
    EXPECT_NEAR(g_xDrawn[0].m_afX[1] - g_xDrawn[0].m_afX[0], 40.0f * 0.7f * 0.75f, 1e-3f);
    EXPECT_NEAR(g_xDrawn[0].m_afY[2] - g_xDrawn[0].m_afY[0], 30.0f * 0.7f, 1e-3f);

    g_xDrawn.clear();
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(0, 0), KX_HUD_System::kNoTile, 0x5000, Tavik_RGBA());
    // Tile 26 is in the HUD's table of names but was not added to the texture table, so it has no
    // texture to draw from.
    KX_HUD_System::RenderHUDTile(Tavik_Vector_2(0, 0), 26, 0x5000, Tavik_RGBA());
    EXPECT_TRUE(g_xDrawn.empty()) << "no tile and an unloaded tile draw nothing";
    EXPECT_FALSE(KX_HUD_System::GetTileDimensions(26, width, height, du, dv, true));
}

struct NumberCase {
    const char* name;
    int32_t value;
    uint32_t flags;
    // 0x200 selects the strip with ten cells, which has no minus sign. 0x1 centres the number on
    // the position and 0x4 makes it end there.
    uint32_t minimumDigits;
    std::vector<int> cells;
    float firstCellLeft;  // the first drawn cell's left edge: the number's alignment, then the cell's own
};

// A strip 110 texels wide: 11 cells of 10 units, or 10 of 11 under 0x200. Cell index read back from u.
const NumberCase kNumbers[] = {
    {"LeadingZeros", 7, 0x5000, 3, {0, 0, 7}, 100},
    {"MinusCellFirst", -42, 0x5000, 1, {10, 4, 2}, 100},
    {"TenCellsDropTheSign", -42, 0x5200, 1, {4, 2}, 100},
    {"CentredCountsTheSign", -42, 0x5201, 1, {4, 2}, 100 - 11 - 5.5f},
    {"RightAligned", 123, 0x5004, 1, {1, 2, 3}, 100 - 20 - 10},
};

// The sign takes up room even when the strip cannot show it. For -42 centred in cells of 11, three
// cells are laid out from 100 - 16.5 = 83.5, though only two are drawn. Right-aligned 123 fills 70
// to 100, so its first cell starts at 70.
class HUDNumbers : public HUDTiles, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(HUDNumbers, DrawsOneCellPerDigit) {
    const NumberCase& row = GetParam();
    // The right edge of 110 / 128 makes the strip exactly 110 texels wide, which divides evenly
    // into both 11 cells and 10.
    AddTile(kDigits, 0.0f, 0.0f, 110.0f / 128.0f, 0.125f, 128.0f, 128.0f);
    KX_HUD_System::RenderNumber(Tavik_Vector_2(100, 0), row.value, kDigits, row.flags, Tavik_RGBA(), 1.0f,
                                row.minimumDigits);
    // A fatal check, because the loop and the calls to back() below would read past the end of a
    // shorter or empty list.
    ASSERT_EQ(g_xDrawn.size(), row.cells.size());
    const bool tenCells = (row.flags & 0x200) != 0;
    const float cellWidth = (tenCells ? 11.0f : 10.0f);
    for (size_t index = 0; index < row.cells.size(); ++index) {
        // Turns the left texture coordinate back into a cell number: u = 100 / 128 is texel 100,
        // which is cell 10, the minus sign, when cells are 10 wide.
        const float cellU = g_xDrawn[index].m_afU[0] * 128.0f / cellWidth;
        EXPECT_NEAR(cellU, static_cast<float>(row.cells[index]), 1e-3f) << "cell " << index;
    }
    EXPECT_NEAR(g_xDrawn[0].m_afX[0], row.firstCellLeft, 1e-3f);
    // Neighbouring cells touch without a gap, so the first and last left edges lie one cell width
    // apart for each step: 20 for three cells of 10.
    EXPECT_NEAR(g_xDrawn.back().m_afX[0] - g_xDrawn[0].m_afX[0],
                cellWidth * static_cast<float>(row.cells.size() - 1), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Values, HUDNumbers, ::testing::ValuesIn(kNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HUDTiles, NumbersWithoutTheirStripDrawNothing) {
    KX_HUD_System::RenderNumber(Tavik_Vector_2(0, 0), 12, kHackDigits, 0x5000, Tavik_RGBA(), 1.0f, 1);
    EXPECT_TRUE(g_xDrawn.empty());
}

TEST_F(HUDTiles, ClippingTheLeftQuarterDropsItInPositionAndTexture) {
    AddTile(kRadarBackground, 0.0f, 0.0f, 0.5f, 0.25f, 128.0f, 128.0f);  // 64 x 32
    // 0x400000 asks for the cut from the left. A quarter of 64 is 16, so the left edge moves from
    // 100 to 116, and u moves by a quarter of 0.5 to 0.125. The right edge stays put, so the rest
    // of the picture is neither moved nor stretched.
    KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(100, 100), kRadarBackground, 0.25f, 0.0f, 0x405000,
                                        Tavik_RGBA(), 1.0f);
    ASSERT_EQ(g_xDrawn.size(), 1u);
    const Tavik_Overlay_Quad& quad = g_xDrawn[0];
    EXPECT_NEAR(quad.m_afX[0], 116.0f, 1e-3f);
    EXPECT_NEAR(quad.m_afX[3], 116.0f, 1e-3f);
    EXPECT_NEAR(quad.m_afX[1], 164.0f, 1e-3f);
    EXPECT_NEAR(quad.m_afU[0], 0.125f, 1e-5f);
    EXPECT_NEAR(quad.m_afU[1], 0.5f, 1e-5f);
    EXPECT_NEAR(quad.m_afY[0], 100.0f, 1e-3f) << "no vertical clip asked for";

    // Mirrored, the same screen quarter goes, taking the mirrored texture's end with it.
    g_xDrawn.clear();
    // 0x40000 mirrors the tile, so u runs from 0.5 at the left edge down to 0 at the right.
    // Dropping the left quarter then leaves 0.5 - 0.125 = 0.375 at the new edge.
    KX_HUD_System::RenderClippedHUDTile(Tavik_Vector_2(100, 100), kRadarBackground, 0.25f, 0.0f, 0x445000,
                                        Tavik_RGBA(), 1.0f);
    ASSERT_EQ(g_xDrawn.size(), 1u);
    EXPECT_NEAR(g_xDrawn[0].m_afX[0], 116.0f, 1e-3f);
    EXPECT_NEAR(g_xDrawn[0].m_afU[0], 0.375f, 1e-5f);
}

TEST_F(HUDTiles, RotatedTilesTurnAboutTheirCentreOrAnEdge) {
    AddTile(kRadarBackground, 0.0f, 0.0f, 0.5f, 0.25f, 128.0f, 128.0f);  // 64 x 32
    const float quarterTurn = 1.5707964f;
    // The midpoint of two opposite corners is the centre at any angle, so this works for turned
    // quads too.
    auto centre = [](const Tavik_Overlay_Quad& quad) {
        return Tavik_Vector_2((quad.m_afX[0] + quad.m_afX[2]) / 2, (quad.m_afY[0] + quad.m_afY[2]) / 2);
    };
    KX_HUD_System::RenderRotatedHUDTile(Tavik_Vector_2(100, 100), kRadarBackground, 0x5000, quarterTurn,
                                        Tavik_RGBA(), 1.0f);
    // The low bits choose the pivot: none for the centre, 0x2 for the middle of the left edge, and
    // 0x12 for the top left corner.
    KX_HUD_System::RenderRotatedHUDTile(Tavik_Vector_2(100, 100), kRadarBackground, 0x5002, quarterTurn,
                                        Tavik_RGBA(), 1.0f);
    KX_HUD_System::RenderRotatedHUDTile(Tavik_Vector_2(100, 100), kRadarBackground, 0x5012, 0.0f, Tavik_RGBA(),
                                        1.0f);
    ASSERT_EQ(g_xDrawn.size(), 3u);
    // About its centre: the tile's centre stays on the point and its long side now runs down.
    EXPECT_NEAR(centre(g_xDrawn[0]).x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre(g_xDrawn[0]).y, 100.0f, 1e-3f);
    // Corners 0 and 1 are the ends of the 64 unit top edge. After a quarter turn that edge is
    // vertical, so the two differ by 64 in y; the absolute value leaves the direction open.
    EXPECT_NEAR(std::fabs(g_xDrawn[0].m_afY[1] - g_xDrawn[0].m_afY[0]), 64.0f, 1e-3f);
    // About the middle of its left edge: the left edge's middle is the point, the tile hangs below it.
    EXPECT_NEAR(centre(g_xDrawn[1]).x, 100.0f, 1e-3f);
    // Unturned, the centre would lie 32 to the right of the pivot. The quarter turn swings it to
    // 32 below, which also fixes a positive angle as clockwise on screen.
    EXPECT_NEAR(centre(g_xDrawn[1]).y, 132.0f, 1e-3f);
    // About the top-left corner, unturned: an ordinary tile at the point.
    EXPECT_NEAR(g_xDrawn[2].m_afX[0], 100.0f, 1e-3f);
    EXPECT_NEAR(g_xDrawn[2].m_afY[0], 100.0f, 1e-3f);
    EXPECT_NEAR(g_xDrawn[2].m_afX[2], 164.0f, 1e-3f);
    EXPECT_NEAR(g_xDrawn[2].m_afY[2], 132.0f, 1e-3f);
}

TEST_F(HUDTiles, EdgeAlignedPositionsBecomeCentredOnes) {
    AddTile(kRadarBackground, 0.0f, 0.0f, 0.5f, 0.25f, 128.0f, 128.0f);  // 64 x 32
    Tavik_Vector_2 position(10, 10);
    uint32_t flags = 0x5012;
    // Both the position and the flags are changed in place: half the size is added, 10 + 32 = 42
    // and 10 + 16 = 26, and the edge bits 0x12 are replaced by the centre bits 0x9, so the pair
    // still describes the same place.
    KX_HUD_System::ConvertToCentreAlignedCoords(position, kRadarBackground, flags, Tavik_Vector_2(1, 1));
    EXPECT_NEAR(position.x, 42.0f, 1e-4f);
    EXPECT_NEAR(position.y, 26.0f, 1e-4f);
    EXPECT_EQ(flags, 0x5009u);
    position = Tavik_Vector_2(10, 10);
    flags = 0xA012;  // measured from the right and bottom: the centre lies the other way
    KX_HUD_System::ConvertToCentreAlignedCoords(position, kRadarBackground, flags, Tavik_Vector_2(1, 1));
    // Offsets grow leftwards from the right edge, so a centre 32 further right has a smaller
    // offset: 10 - 32 = -22. In the same way the vertical one is 10 - 16 = -6.
    EXPECT_NEAR(position.x, -22.0f, 1e-4f);
    EXPECT_NEAR(position.y, -6.0f, 1e-4f);
}

}  // namespace KX_HUD_System_test_scope
}  // namespace
