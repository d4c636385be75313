#include "tools/lib/FrontEndTileWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "console/graphics.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {
namespace {

enum Cell : uint32_t {
    CELL_SOLID = 0,
    CELL_BAND = 1,      // an edge line along the top, faint below
    CELL_SIDE = 2,      // an edge line along the left, faint beside
    CELL_CORNER = 3,    // the two edge lines meeting at the top left
    CELL_INTERIOR = 4,  // the dark, all but opaque inside of a frame
    CELL_ORNAMENT = 5,  // a steel stud with a lamp
    CELL_TRACK = 6,     // faint throughout
    CELL_ARROW = 7,     // the upper half of an arrow pointing left
    CELL_TAB = 8,       // a tab piece, light, with a rim along its top
    CELL_KEY_END = 9,   // a key's end: a light outline round a clear inside
    CELL_EMBLEM = 10,   // the list pages' emblem: steel wings either side of an amber lamp
    CELL_DARK_BAND = 11,    // a page frame's band: a light edge line along the top, dark below
    CELL_DARK_CORNER = 12,  // the band's outer corner: edge lines along the top and the left, dark inside
    CELL_KEY_MIDDLE = 13,   // a key's middle: the outline's top and bottom lines
    CELL_KEY_END_FOCUS = 14,  // the focused key's end: a brighter, thicker outline
    CELL_DARK_SIDE = 15,      // a page frame's side: an edge line along the left, dark beside
    CELL_DARK_ORNAMENT = 16,  // the stud on a page frame's side, over the side's fill
    CELL_GLOW_BAND = 17,      // an inner frame's band: an edge line along the top, a glow fading below it
    CELL_GLOW_SIDE = 18,      // an inner frame's side: an edge line along the left, a glow fading beside it
    CELL_GLOW_CORNER = 19,    // an inner frame's corner: both edge lines, the glow fading from the nearer
    kLastCell = CELL_GLOW_CORNER,
};

constexpr uint32_t kTextureCells = FrontEndTileWriter::kCellsPerRow * FrontEndTileWriter::kCellsPerRow;
static_assert(kLastCell < kTextureCells, "every cell has its place in the texture");
constexpr uint8_t kFaint = 64;
// A page frame is a dark panel inside a light edge line: its inside, its top and bottom bands and its
// sides are dark and all but opaque, so that the grey and pale texts printed on them read whatever the
// menu world or the game shows behind (a white world shows through the bands at 6 %, the inside at 9 %).
constexpr std::array<uint8_t, 4> kBandFill = {12, 18, 24, 240};
constexpr std::array<uint8_t, 4> kPanelFill = {18, 26, 32, 232};
// An inner frame's glow: faint next to its edge line, clear from this many texels inwards. The pages print
// their footers and rows inside an inner frame's bands and sides (a tabbed page's footer in the middle of
// its bottom band), where a veil of the frame's grey over the page's dark inside would pale the ground of
// grey texts to under 3:1.
constexpr uint32_t kGlowTexels = 3;
constexpr std::array<uint8_t, 4> kKeyLine = {190, 202, 212, 255};
constexpr std::array<uint8_t, 4> kKeyFocusLine = {170, 236, 210, 255};

struct HashedTile {
    uint32_t hash;
    Cell cell;
};

// The tiles the pages know only by hash: the page frame (bands, corners, sides, fill, ornaments, centre
// pieces, interior), the inner frame (corners, top and bottom, sides), the scroll bar (end caps, the
// pieces beside them, the track, the thumb), the message box border and the list pages' decoration.
constexpr HashedTile kHashedTiles[] = {
    {0x67C6D900u, CELL_DARK_BAND},     {0x67D4F081u, CELL_DARK_CORNER}, {0x67E30802u, CELL_DARK_SIDE},
    {0x67F11F83u, CELL_DARK_ORNAMENT}, {0x67FF3704u, CELL_DARK_SIDE},   {0x680D4E85u, CELL_INTERIOR},
    {0x681B6606u, CELL_DARK_SIDE},     {0xBDA0472Au, CELL_GLOW_CORNER}, {0xBD922FA9u, CELL_GLOW_BAND},
    {0xBDBC762Cu, CELL_GLOW_SIDE},     {0xCD347F0Bu, CELL_SOLID},       {0x91661833u, CELL_SOLID},
    {0x91742FB4u, CELL_TRACK},         {0x58731DB0u, CELL_SOLID},       {0x2FFC1ABAu, CELL_BAND},
    {0x300A323Bu, CELL_CORNER},        {0x301849BCu, CELL_SIDE},        {0x3026613Du, CELL_BAND},
    {0x6B24B425u, CELL_EMBLEM},
};

struct NamedTile {
    const char* name;
    Cell cell;
};

// The tiles the pages find by name: the tab strip, the on-screen keyboard's keys, the map arrow, the
// loading screen's cursor pieces, the digipad's frame, tabs and map icons, and the level page's markers,
// highlight corners and scroll arrows.
constexpr NamedTile kNamedTiles[] = {
    {"tab_1.tga", CELL_TAB},
    {"tab_2.tga", CELL_TAB},
    {"tab_3.tga", CELL_TAB},
    {"key_end.tga", CELL_KEY_END},
    {"key_end_hl.tga", CELL_KEY_END_FOCUS},
    {"key_middle.tga", CELL_KEY_MIDDLE},
    {"digimap_arrow_left_half.tga", CELL_ARROW},
    // The map-route loading screen's cursor, its lines and the brackets and zoom lines around it.
    {"loading_cursor.tga", CELL_ORNAMENT},
    {"loading_linedetail.tga", CELL_BAND},
    {"loading_linedetail_r.tga", CELL_SIDE},
    {"loading_line.tga", CELL_TRACK},
    {"loading_line_r.tga", CELL_TRACK},
    {"loading_bracket.tga", CELL_CORNER},
    {"loading_zoomline.tga", CELL_BAND},
    {"loading_zoomline_r.tga", CELL_SIDE},
    // The digipad: its frame (corners, edges and a dark inside), its tab pieces and the map's icons.
    {"digimap_frame_1.tga", CELL_CORNER},
    {"digimap_frame_3.tga", CELL_SIDE},
    {"digimap_frame_4.tga", CELL_BAND},
    {"digimap_frame_5.tga", CELL_BAND},
    {"digimap_frame_6.tga", CELL_SIDE},
    // The bottom edge is the panel's dark, not faint: the manufacture and upgrade tabs print the player's
    // salvage in its middle in pale grey, which a faint white over a bright game would leave at 1.6:1.
    {"digimap_frame_7.tga", CELL_INTERIOR},
    {"digimap_frame_8.tga", CELL_INTERIOR},
    {"digimap_frame_9.tga", CELL_INTERIOR},
    {"digimap_frame_10.tga", CELL_INTERIOR},
    {"digimap_tab_1.tga", CELL_TAB},
    {"digimap_tab_2.tga", CELL_TAB},
    {"digimap_tab_3.tga", CELL_TAB},
    {"digimap_objective_icon.tga", CELL_ORNAMENT},
    {"digimap_objective_complete_icon.tga", CELL_SOLID},
    {"digimap_player_icon.tga", CELL_ORNAMENT},
    {"digimap_arrow_icon.tga", CELL_ARROW},
    {"level_marker_gi.tga", CELL_ORNAMENT},
    {"level_marker_1.tga", CELL_CORNER},
    {"arrow_textscroll.tga", CELL_ARROW},
};

std::array<uint8_t, 4> CellTexel(Cell cell, uint32_t x, uint32_t y) {
    constexpr uint32_t kEdge = 3;
    constexpr uint32_t kLast = FrontEndTileWriter::kCellPixels - 1;
    const std::array<uint8_t, 4> opaque = {255, 255, 255, 255};
    const std::array<uint8_t, 4> faint = {255, 255, 255, kFaint};
    const std::array<uint8_t, 4> clear = {255, 255, 255, 0};
    switch (cell) {
        case CELL_SOLID:
            return opaque;
        case CELL_BAND:
            return y < kEdge ? opaque : faint;
        case CELL_SIDE:
            return x < kEdge ? opaque : faint;
        case CELL_CORNER:
            return x < kEdge || y < kEdge ? opaque : faint;
        case CELL_INTERIOR:
            return kPanelFill;
        case CELL_ORNAMENT:
        case CELL_DARK_ORNAMENT: {
            // A bevelled steel stud with an amber lamp set in it: light from the top left, a dark rim.
            const int dx = std::abs(static_cast<int>(2 * x) - static_cast<int>(kLast));
            const int dy = std::abs(static_cast<int>(2 * y) - static_cast<int>(kLast));
            const int size = static_cast<int>(kLast);
            const int edge = std::max(std::max(dx, dy), (dx + dy) * 3 / 4);  // an octagon
            if (edge > size) {
                // On a page frame's side the stud stands on the side's dark fill and edge line.
                return cell == CELL_DARK_ORNAMENT ? (x < kEdge ? opaque : kBandFill) : clear;
            }
            if (edge > size - 3) {
                return {28, 32, 40, 255};
            }
            if (edge <= size / 3) {
                const int glow = 255 - 12 * (dx + dy) / 2;
                return {255, static_cast<uint8_t>(std::clamp(glow * 3 / 4, 90, 200)), 40, 255};
            }
            if (edge <= size / 3 + 2) {
                return {60, 44, 20, 255};
            }
            // The bevel: brighter towards the top left, darker towards the bottom right.
            const int shade = 150 + static_cast<int>(kLast - x) * 3 + static_cast<int>(kLast - y) * 3;
            const uint8_t grey = static_cast<uint8_t>(std::clamp(shade, 0, 240));
            return {static_cast<uint8_t>(grey * 7 / 8), static_cast<uint8_t>(grey * 15 / 16), grey, 255};
        }
        case CELL_TRACK:
            return faint;
        case CELL_GLOW_BAND:
        case CELL_GLOW_SIDE:
        case CELL_GLOW_CORNER: {
            const uint32_t fromLine = cell == CELL_GLOW_BAND   ? y
                                      : cell == CELL_GLOW_SIDE ? x
                                                               : std::min(x, y);
            if (fromLine < kEdge) {
                return opaque;
            }
            const uint32_t inwards = fromLine - kEdge;
            if (inwards >= kGlowTexels) {
                return clear;
            }
            return {255, 255, 255, static_cast<uint8_t>(kFaint * (kGlowTexels - inwards) / (kGlowTexels + 1))};
        }
        case CELL_ARROW:
            // The point at the bottom left (the arrow's middle), widening to the right.
            return x >= kLast - y ? opaque : std::array<uint8_t, 4>{255, 255, 255, 0};
        case CELL_TAB:
            // Opaque: the strip draws the current tab at half strength and the others at a quarter, so
            // the current tab is the light one its dark title is printed on, over the frame's dark inside.
            return y < kEdge ? kKeyLine : opaque;
        case CELL_EMBLEM: {
            // Drawn wide on the page, so the shapes are broad: a lamp in the middle and two wings that
            // sweep down and out from it, steel lit from above with a dark edge.
            const int dx = std::abs(static_cast<int>(2 * x) - static_cast<int>(kLast));  // 0..15
            const int row = static_cast<int>(y);
            if (dx <= 4 && row >= 4 && row <= 11) {
                const bool rim = dx == 4 || row == 4 || row == 11;
                return rim ? std::array<uint8_t, 4>{40, 30, 14, 255} : std::array<uint8_t, 4>{255, 176, 48, 255};
            }
            const int wingTop = 3 + (dx - 4) / 2;
            const int wingBottom = 9 + (dx - 4) / 3;
            if (dx > 4 && row >= wingTop && row <= wingBottom) {
                const bool rim = row == wingTop || row == wingBottom || dx == static_cast<int>(kLast);
                const uint8_t grey = static_cast<uint8_t>(220 - 12 * (row - wingTop));
                const uint8_t red = static_cast<uint8_t>(grey * 7 / 8);
                const uint8_t green = static_cast<uint8_t>(grey * 15 / 16);
                return rim ? std::array<uint8_t, 4>{24, 28, 36, 255} : std::array<uint8_t, 4>{red, green, grey, 255};
            }
            return {255, 255, 255, 0};
        }
        case CELL_DARK_BAND:
            return y < kEdge ? opaque : kBandFill;
        case CELL_DARK_CORNER:
            return x < kEdge || y < kEdge ? opaque : kBandFill;
        case CELL_DARK_SIDE:
            return x < kEdge ? opaque : kBandFill;
        // The keys are drawn over their letters, so a key is only an outline: its inside stays clear and
        // the letter stands on the dark inside of the page.
        case CELL_KEY_END:
            return x < kEdge || y < 1 || y > kLast - 1 ? kKeyLine : clear;
        case CELL_KEY_MIDDLE:
            return y < 1 || y > kLast - 1 ? kKeyLine : clear;
        case CELL_KEY_END_FOCUS:
            return x < 2 * kEdge || y < 2 || y > kLast - 2 ? kKeyFocusLine : clear;
    }
    return faint;
}

TileRecord CellRecord(const std::string& name, uint32_t cell) {
    constexpr float kTextureSize =
        static_cast<float>(FrontEndTileWriter::kCellPixels * FrontEndTileWriter::kCellsPerRow);
    const uint32_t column = cell % FrontEndTileWriter::kCellsPerRow;
    const uint32_t row = cell / FrontEndTileWriter::kCellsPerRow;
    // Half a texel inside the cell, so filtering never reaches the next cell.
    const float left = (static_cast<float>(column * FrontEndTileWriter::kCellPixels) + 0.5f) / kTextureSize;
    const float top = (static_cast<float>(row * FrontEndTileWriter::kCellPixels) + 0.5f) / kTextureSize;
    const float size = static_cast<float>(FrontEndTileWriter::kCellPixels) - 1.0f;
    return TileRecord{.name = name,
                      .left = left,
                      .top = top,
                      .right = left + size / kTextureSize,
                      .bottom = top + size / kTextureSize,
                      // A tile gives its texture's size in texels: the pages that draw a tile at its own
                      // size (the map's icons, the arrows) take it from the share of the texture it covers.
                      .width = kTextureSize,
                      .height = kTextureSize};
}

}  // namespace

const std::vector<FrontEndTile>& FrontEndTileWriter::Tiles() {
    // Finding a name takes a few milliseconds once the search tables exist; the set is made once.
    static const std::vector<FrontEndTile> tiles = [] {
        std::vector<FrontEndTile> made;
        for (const HashedTile& tile : kHashedTiles) {
            made.push_back({tile.hash, NameForHash(tile.hash, "fe_", ".tga"), tile.cell});
        }
        for (const NamedTile& tile : kNamedTiles) {
            made.push_back({HashOfName(tile.name), tile.name, tile.cell});
        }
        return made;
    }();
    return tiles;
}

TplImage FrontEndTileWriter::MakeTexture() {
    constexpr uint16_t kSize = kCellPixels * kCellsPerRow;
    TplImage image = TplImage::Filled(kSize, kSize, console::gfx::TexelFormat::RGBA8, {0, 0, 0, 0});
    for (uint32_t cell = 0; cell <= kLastCell; ++cell) {
        const uint32_t left = (cell % kCellsPerRow) * kCellPixels;
        const uint32_t top = (cell / kCellsPerRow) * kCellPixels;
        for (uint32_t y = 0; y < kCellPixels; ++y) {
            for (uint32_t x = 0; x < kCellPixels; ++x) {
                image.Set(left + x, top + y, CellTexel(static_cast<Cell>(cell), x, y));
            }
        }
    }
    return image;
}

void FrontEndTileWriter::Chunks(ChunkWriter& writer) {
    ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + kTextureName,
                                               .data = WriteTpl({MakeTexture()})});
    std::vector<TileRecord> records;
    for (const FrontEndTile& tile : Tiles()) {
        records.push_back(CellRecord(tile.name, tile.cell));
    }
    ResourceChunkWriter::TiledTexture(writer, kTextureName, records);
}

bool WriteFrontEndTiles(const std::string& discFolder) {
    ChunkWriter writer;
    FrontEndTileWriter::Chunks(writer);
    writer.Terminator();
    return ResourceFileWriter::WritePlainDiscFile(discFolder, "graphics/frontend/frames.tvkBE", writer.Data());
}

}  // namespace tools
