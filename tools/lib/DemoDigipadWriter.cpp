/*
 * Turns the icon hashes in the manufacture and upgrade tables into a sheet of drawn icons, paints
 * the demo level's map from the hall's plan, and stores both textures in one resource file. Write
 * drives this: IconFileChunks fills a ChunkWriter from Icons and MakeMapPicture, the terminator
 * closes it, and the bytes go to the disc folder. AddLevelMap adds to the caller's chunks instead
 * and refers to the picture by the hash of its tile name, so that name must be the one
 * IconFileChunks gives the tile.
 */
#include "tools/lib/DemoDigipadWriter.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "game/menus/KX_ManufactureMenu.h"
#include "game/menus/KX_UpgradeMenu.h"
#include "game/player/KX_Player_Dazidi.h"

#include "tools/lib/DemoIconArt.h"
#include "tools/lib/DemoLevelWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {

namespace {

constexpr uint32_t kIconPixels = 32;
constexpr uint32_t kIconColumns = 4;
constexpr uint32_t kMapVersion = 4;

struct HashedIcon {
    uint32_t hash;
    DemoIconArt::Draw draw;
};

// The picture of a manufactured item: its ammunition's weapon, the grenade or the health pack.
DemoIconArt::Draw ItemArt(int32_t item) {
    using Item = KX_Player_Dazidi::INVENTORY_ITEM;
    switch (item) {
        case Item::INV_DODEZA_AMMO: return &DemoIconArt::Rifle;
        case Item::INV_SNIPER_AMMO: return &DemoIconArt::Sniper;
        case Item::INV_SHOTGUN_AMMO: return &DemoIconArt::Shotgun;
        case Item::INV_BEAM_RIFLE_AMMO: return &DemoIconArt::Beam;
        case Item::INV_VIZAZ_AMMO: return &DemoIconArt::Vizaz;
        case Item::INV_GRENADE_LAUNCHER_AMMO: return &DemoIconArt::Mortar;
        case Item::INV_FRAG_GRENADE: return &DemoIconArt::Frag;
        case Item::INV_SCRAMBLER_GRENADE: return &DemoIconArt::Scrambler;
        case Item::INV_INCENDIARY_GRENADE: return &DemoIconArt::Incendiary;
        case Item::INV_STICKY_GRENADE: return &DemoIconArt::Sticky;
        case Item::INV_MEDIPAK: return &DemoIconArt::Health;
        // Null means that no picture is known; PageIcons turns it into an exception unless the
        // item's hash is already listed.
        default: return nullptr;
    }
}

// The picture of an upgrade whose icon no manufactured item shares: the radar's, the pack's and the
// mines' trigger's.
DemoIconArt::Draw UpgradeArt(int32_t item) {
    constexpr int32_t kRadar3 = 13;
    constexpr int32_t kRadar4 = 14;
    constexpr int32_t kPack2 = 17;
    constexpr int32_t kPack3 = 18;
    // An upgrade left out here gets null, which does no harm while a manufactured item has the
    // same icon hash. One with a hash of its own needs a case, or PageIcons throws.
    switch (item) {
        case kRadar3:
        case kRadar4: return &DemoIconArt::Radar;
        case kPack2:
        case kPack3: return &DemoIconArt::Pack;
        case KX_Player_Dazidi::INV_MICRO_MINE_DETONATION: return &DemoIconArt::MineTrigger;
        default: return nullptr;
    }
}

// The icons the manufacture cells and the upgrade records ask for, each hash once, in the pages' order.
std::vector<HashedIcon> PageIcons() {
    std::vector<HashedIcon> icons;
    const auto add = [&icons](uint32_t hash, DemoIconArt::Draw draw) {
        // The duplicate test has to come before the null test: an upgrade sharing the rifle
        // ammunition's hash, say, arrives with a null drawing from UpgradeArt, returns here and
        // leaves the first picture in place. The other way round it would throw.
        for (const HashedIcon& icon : icons) {
            if (icon.hash == hash) {
                return;
            }
        }
        if (draw == nullptr) {
            throw std::logic_error("a digipad icon without a picture");
        }
        icons.push_back({hash, draw});
    };
    for (const KX_ManufactureData& record : g_aaxManufactureData) {
        // Records with a negative item are passed over, so they need no picture.
        if (record.m_eItem >= 0) {
            add(record.m_uIconHash, ItemArt(record.m_eItem));
        }
    }
    // The upgrades come second because they rely on the manufactured items' hashes being listed
    // already.
    for (const KX_UpgradeData& record : g_axUpgradeData) {
        add(record.m_uIconHash, UpgradeArt(record.m_eItem));
    }
    return icons;
}

// The rooms as the map shows them (x west to east, z south to north), in metres: the hall's plan.
struct Area {
    float west, south, east, north;
    // The edges count as inside, so a point on a border two areas share belongs to both.
    bool Contains(float x, float z) const { return x >= west && x <= east && z >= south && z <= north; }
};
using Plan = DemoHallPlan;
// Centred on the origin: a 20-metre hall runs from -10 to 10 on both axes.
constexpr Area kHall = {-0.5f * Plan::kHallSize, -0.5f * Plan::kHallSize, 0.5f * Plan::kHallSize, 0.5f * Plan::kHallSize};
constexpr Area kSideRoom = {Plan::kSideRoomCentreX - 0.5f * Plan::kSideRoomSize, -0.5f * Plan::kSideRoomSize,
                            Plan::kSideRoomCentreX + 0.5f * Plan::kSideRoomSize, 0.5f * Plan::kSideRoomSize};
// Where the two rooms see into each other, in the wall they share.
constexpr Area kOpening = {kHall.east - 1.0f, -2.0f, kHall.east + 1.0f, 2.0f};
constexpr Area kCoverWall = {Plan::kCoverWallX0, Plan::kCoverWallZ0, Plan::kCoverWallX1, Plan::kCoverWallZ1};
constexpr Area kPillar = {Plan::kPillarX0, Plan::kPillarZ0, Plan::kPillarX1, Plan::kPillarZ1};
constexpr float kWallThickness = 0.5f;

using Colour = std::array<uint8_t, 4>;
constexpr Colour kGround = {24, 38, 32, 255};
constexpr Colour kGroundGrid = {34, 52, 44, 255};
constexpr Colour kFloor = {64, 88, 78, 255};
constexpr Colour kFloorGrid = {74, 100, 88, 255};
constexpr Colour kWall = {170, 214, 184, 255};
constexpr Colour kBlock = {140, 180, 150, 255};

// The wall is a band just inside the room's rectangle, so the room's outer size stays as planned.
// At four texels per metre its half metre is two texels wide.
bool OnWall(const Area& room, float x, float z) {
    return room.Contains(x, z) && (x - room.west < kWallThickness || room.east - x < kWallThickness ||
                                   z - room.south < kWallThickness || room.north - z < kWallThickness);
}

Colour MapColour(float x, float z) {
    // The remainder is the signed distance to the nearest multiple of five metres. Texel centres
    // lie 0.125 to either side of such a line, so the 0.13 limit takes in one texel on each side:
    // 5.125 is on the line, 5.375 is not. A limit of 0.125 or less would draw no grid.
    const bool gridLine = std::fabs(std::remainder(x, 5.0f)) < 0.13f || std::fabs(std::remainder(z, 5.0f)) < 0.13f;
    // The tests run from the top layer down. The rooms' rectangles include their wall bands and
    // the blocks, so testing the floor first would paint over both.
    if (kCoverWall.Contains(x, z) || kPillar.Contains(x, z)) {
        return kBlock;
    }
    // The opening reaches a metre to either side of the hall's east edge to cut through both
    // rooms' wall bands; points in it fall through to the floor test.
    if ((OnWall(kHall, x, z) || OnWall(kSideRoom, x, z)) && !kOpening.Contains(x, z)) {
        return kWall;
    }
    if (kHall.Contains(x, z) || kSideRoom.Contains(x, z)) {
        return gridLine ? kFloorGrid : kFloor;
    }
    return gridLine ? kGroundGrid : kGround;
}

}  // namespace

// The returned reference stays valid until the program ends. If making the list throws, the static
// stays unmade and the next call tries again.
const std::vector<IconSheetEntry>& DemoDigipadWriter::Icons() {
    // Finding a name takes a few milliseconds once the search tables exist; the list is made once.
    static const std::vector<IconSheetEntry> icons = [] {
        std::vector<IconSheetEntry> made;
        for (const HashedIcon& icon : PageIcons()) {
            made.push_back({NameForHash(icon.hash, "digi_", ".tga"), icon.draw});
        }
        return made;
    }();
    return icons;
}

TplImage DemoDigipadWriter::MakeMapPicture() {
    // 60 by 28 metres at four texels per metre gives 240 by 112 texels.
    const auto width = static_cast<uint16_t>(kMapWidth * kMapTexelsPerMetre);
    const auto height = static_cast<uint16_t>(kMapDepth * kMapTexelsPerMetre);
    TplImage image = TplImage::Filled(width, height, console::gfx::TexelFormat::RGBA8, kGround);
    const float perMetre = static_cast<float>(kMapTexelsPerMetre);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            // North is up: the picture's top row is its northern edge.
            const float x = kMapOrigin[0] - kMapWidth * 0.5f + (static_cast<float>(column) + 0.5f) / perMetre;
            // The half texel samples the middle of each texel: row 0 gives z = 13.875 and row 111
            // gives -13.875, with z falling as the row grows.
            const float z = kMapOrigin[2] + kMapDepth * 0.5f - (static_cast<float>(row) + 0.5f) / perMetre;
            image.Set(column, row, MapColour(x, z));
        }
    }
    return image;
}

void DemoDigipadWriter::AddLevelMap(ChunkWriter& chunks) {
    // The order of these calls is the chunk's field order. The origin and extents are the
    // constants MakeMapPicture samples with, so changing them moves the picture's content and its
    // placement together.
    chunks.Begin("hmap", kMapVersion)
        .Float(kMapOrigin[0])
        .Float(kMapOrigin[1])
        .Float(kMapOrigin[2])
        .Float(kMapWidth)
        .Float(kMapDepth)
        .U32(HashOfName(DemoDigipadNames::kMapTile))
        .U32(0)  // not turned: north is up
        .String("level_01")
        .Float(0.0f)  // north along +z
        .End();
}

void DemoDigipadWriter::IconFileChunks(ChunkWriter& writer) {
    const IconSheet icons = MakeIconSheet(Icons(), kIconPixels, kIconColumns);
    ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + DemoDigipadNames::kIconTexture,
                                               .data = WriteTpl({icons.image})});
    ResourceChunkWriter::TiledTexture(writer, DemoDigipadNames::kIconTexture, icons.tiles);
    const TplImage map = MakeMapPicture();
    ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + DemoDigipadNames::kMapTexture,
                                               .data = WriteTpl({map})});
    // One tile covers the whole map texture, from 0 to 1 both ways, with its size taken from the
    // picture in texels.
    ResourceChunkWriter::TiledTexture(writer, DemoDigipadNames::kMapTexture,
                                      {{.name = DemoDigipadNames::kMapTile,
                                        .left = 0.0f,
                                        .top = 0.0f,
                                        .right = 1.0f,
                                        .bottom = 1.0f,
                                        .width = static_cast<float>(map.width),
                                        .height = static_cast<float>(map.height)}});
}

bool DemoDigipadWriter::Write(const std::string& discFolder) {
    ChunkWriter writer;
    IconFileChunks(writer);
    // The terminator ends the chunk list, so it has to follow the last chunk and come before the
    // bytes are taken.
    writer.Terminator();
    return ResourceFileWriter::WritePlainDiscFile(discFolder, DemoDigipadNames::kFile, writer.Data());
}

}  // namespace tools
