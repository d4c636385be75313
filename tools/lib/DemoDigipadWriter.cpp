#include "tools/lib/DemoDigipadWriter.h"

#include <cmath>
#include <filesystem>
#include <system_error>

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
    void (*draw)(IconCanvas& canvas);
};

// The icons of the manufacture cells and the upgrade records, by the hashes the pages ask for: rifle,
// sniper, shotgun, launcher, beam rifle and Vizaz ammunition, the four grenades, the health pack, and
// the upgrades' own: the radar, the pack and the mines' trigger.
constexpr HashedIcon kIcons[] = {
    {0xEE09B6B5u, &DemoIconArt::Rifle},      {0x025169E7u, &DemoIconArt::Sniper},
    {0x1993BA4Eu, &DemoIconArt::Shotgun},    {0x508D508Du, &DemoIconArt::Mortar},
    {0xC1392EA7u, &DemoIconArt::Beam},       {0x1DBF5B93u, &DemoIconArt::Vizaz},
    {0x101A576Au, &DemoIconArt::Frag},       {0x320D6C0Du, &DemoIconArt::Scrambler},
    {0xD6DAB9E1u, &DemoIconArt::Sticky},     {0x7258B594u, &DemoIconArt::Incendiary},
    {0x532B18D4u, &DemoIconArt::Health},     {0x43458AB6u, &DemoIconArt::Radar},
    {0xCC7677CAu, &DemoIconArt::Pack},       {0x213D4D4Bu, &DemoIconArt::MineTrigger},
};

// The rooms as the map shows them (x west to east, z south to north), in metres: the hall's plan.
struct Area {
    float west, south, east, north;
    bool Contains(float x, float z) const { return x >= west && x <= east && z >= south && z <= north; }
};
using Plan = DemoHallPlan;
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

bool OnWall(const Area& room, float x, float z) {
    return room.Contains(x, z) && (x - room.west < kWallThickness || room.east - x < kWallThickness ||
                                   z - room.south < kWallThickness || room.north - z < kWallThickness);
}

Colour MapColour(float x, float z) {
    const bool gridLine = std::fabs(std::remainder(x, 5.0f)) < 0.13f || std::fabs(std::remainder(z, 5.0f)) < 0.13f;
    if (kCoverWall.Contains(x, z) || kPillar.Contains(x, z)) {
        return kBlock;
    }
    if ((OnWall(kHall, x, z) || OnWall(kSideRoom, x, z)) && !kOpening.Contains(x, z)) {
        return kWall;
    }
    if (kHall.Contains(x, z) || kSideRoom.Contains(x, z)) {
        return gridLine ? kFloorGrid : kFloor;
    }
    return gridLine ? kGroundGrid : kGround;
}

}  // namespace

const std::vector<IconSheetEntry>& DemoDigipadWriter::Icons() {
    // Finding a name takes a few milliseconds once the search tables exist; the list is made once.
    static const std::vector<IconSheetEntry> icons = [] {
        std::vector<IconSheetEntry> made;
        for (const HashedIcon& icon : kIcons) {
            made.push_back({NameForHash(icon.hash, "digi_", ".tga"), icon.draw});
        }
        return made;
    }();
    return icons;
}

const std::vector<uint32_t>& DemoDigipadWriter::IconHashes() {
    static const std::vector<uint32_t> hashes = [] {
        std::vector<uint32_t> made;
        for (const HashedIcon& icon : kIcons) {
            made.push_back(icon.hash);
        }
        return made;
    }();
    return hashes;
}

TplImage DemoDigipadWriter::MakeMapPicture() {
    const auto width = static_cast<uint16_t>(kMapWidth * kMapTexelsPerMetre);
    const auto height = static_cast<uint16_t>(kMapDepth * kMapTexelsPerMetre);
    TplImage image = TplImage::Filled(width, height, console::gfx::TexelFormat::RGBA8, kGround);
    const float perMetre = static_cast<float>(kMapTexelsPerMetre);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            // North is up: the picture's top row is its northern edge.
            const float x = kMapOrigin[0] - kMapWidth * 0.5f + (static_cast<float>(column) + 0.5f) / perMetre;
            const float z = kMapOrigin[2] + kMapDepth * 0.5f - (static_cast<float>(row) + 0.5f) / perMetre;
            image.Set(column, row, MapColour(x, z));
        }
    }
    return image;
}

void DemoDigipadWriter::AddLevelMap(ChunkWriter& chunks) {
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
    writer.Terminator();
    const std::filesystem::path path = std::filesystem::path(discFolder) / DemoDigipadNames::kFile;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return false;
    }
    ResourceFileWriter::WriteHostFile(path.string(),
                                      ResourceFileWriter::Store(writer.Data(), ResourceFileWriter::Storage::Plain));
    return std::filesystem::exists(path);
}

}  // namespace tools
