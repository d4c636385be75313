/*
 * Paints the level's sky, water, lamp glow, beam and ripple images texel by texel from sines,
 * power curves and a seeded number sequence, and writes them as texture files beside the records
 * that use them. No image data is loaded; the floor and wall images come from the caller. Most
 * methods append to the caller's chunk writer and leave it open for more, while the beam tiles
 * come back as a complete file and the bump map as bare TPL bytes. Nothing is kept between calls,
 * so the links that matter are names and texture indices, which must agree between a texture and
 * its record.
 */
#include "tools/lib/DemoWorldEffectsWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/lib/AtmosphereWriter.h"
#include "tools/lib/DemoProps.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ResourceChunkWriter.h"

namespace tools {

namespace {

using Rgba = std::array<uint8_t, 4>;
// One full turn in radians: a coordinate running 0 to 1 times this gives one whole wave across an
// image, so whole multiples of it meet at opposite edges.
constexpr double kTurn = 6.283185307179586;

// Rounds to the nearest whole number and clamps, so callers may overshoot: -3 gives 0 and 260
// gives 255. The limits are long because std::clamp needs the same type as lround returns.
uint8_t Byte(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// Blends from a at t = 0 to b at t = 1, and the result is opaque whatever the inputs' alpha. t is
// not limited here; a value slightly outside 0 to 1 is caught by Byte.
Rgba Mix(const Rgba& a, const Rgba& b, double t) {
    return {Byte(a[0] + (b[0] - a[0]) * t), Byte(a[1] + (b[1] - a[1]) * t), Byte(a[2] + (b[2] - a[2]) * t), 255};
}

// Soft cloud cover from a few overlapping waves: 0 clear, 1 thick.
double Cloud(double x, double y) {
    // The waves add up to between -2 and 2. Anything below 0.55 is clear sky and 1.35 or more is
    // thick, so 0.95 gives 0.5. The factors suit coordinates counted in texels, not 0 to 1.
    const double value = std::sin(x * 0.21 + 1.3) * std::cos(y * 0.17) + 0.6 * std::sin(x * 0.09 - y * 0.23) +
                         0.4 * std::cos(x * 0.37 + y * 0.31);
    return std::clamp((value - 0.55) / 0.8, 0.0, 1.0);
}

constexpr uint16_t kSkySize = 64;
const Rgba kZenith{38, 72, 150, 255};
const Rgba kHorizon{175, 200, 228, 255};
const Rgba kHills{62, 84, 74, 255};
const Rgba kGround{52, 60, 54, 255};

// Beam tiles: four columns by two rows of 32-texel cells.
constexpr uint16_t kBeamCell = 32;
// Cells are numbered row by row, so cell 5 is column 1 of row 1, at texel (32, 32).
constexpr uint16_t kBeamColumns = 4;
constexpr uint16_t kBeamRows = 2;
// The hash decides the name the tile is listed under; the cell decides both its place in the image
// and which pattern BeamTileFile draws there.
struct BeamTile {
    uint32_t hash;
    uint32_t cell;
};
// Tracers, aim beams, the decap launcher's beams and the three segment textures of electric arcs.
constexpr BeamTile kBeamTiles[] = {{0x3BD1EFE4u, 0}, {0x5F540AABu, 1}, {0x8B4608A7u, 2},
                                   {0x5EB41E14u, 4}, {0x5EC23595u, 5}, {0x5ED04D16u, 6}};

// A beam's cross-section: bright along the middle of the cell's v, soft towards its edges; sharp ones
// fall off faster.
double BeamProfile(double v, double sharpness) { return std::pow(std::max(0.0, 1.0 - std::fabs(2.0 * v - 1.0)), sharpness); }

// An arc's cell: a jagged bright line across the cell (a different zigzag per seed) with a glow.
double ArcIntensity(uint32_t seed, double u, double v) {
    // Seeded afresh on each call, since this runs once per texel and every texel of a cell must
    // see the same zigzag. The unsigned arithmetic wraps by design.
    uint32_t state = seed * 2654435761u + 12345u;
    double corners[9];
    for (double& corner : corners) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits become a fraction from 0 up to 1, which keeps each corner between 0.25
        // and 0.75 of the cell's height.
        corner = 0.25 + 0.5 * static_cast<double>(state >> 8) / 16777216.0;
    }
    // Both ends sit at mid height, so arc cells laid end to end join up whichever seeds they use.
    corners[0] = corners[8] = 0.5;
    const double along = u * 8.0;
    // Eight segments need nine corners; the limit keeps segment + 1 inside the array even at u =
    // 1. At u = 0.3, along is 2.4: segment 2, 40% of the way to corner 3.
    const int segment = std::min(7, static_cast<int>(along));
    const double centre = corners[segment] + (corners[segment + 1] - corners[segment]) * (along - segment);
    const double distance = std::fabs(v - centre) * kBeamCell;
    // Distance is in texels: a core that fades out over 3 texels plus a wider glow. On the line
    // itself the sum is 1.6, so the caller has to cap it.
    return std::clamp(1.0 - distance / 3.0, 0.0, 1.0) + 0.6 * std::exp(-distance / 5.0);
}

}  // namespace

// Face 5 is overhead, face 0 is underfoot and the other four are the sides; the order must match
// that of kSkyFaces, which names them.
TplImage DemoWorldEffectsWriter::SkyFace(uint32_t face) {
    TplImage image = TplImage::Filled(kSkySize, kSkySize, console::gfx::TexelFormat::RGBA8, kGround);
    for (uint32_t y = 0; y < kSkySize; ++y) {
        for (uint32_t x = 0; x < kSkySize; ++x) {
            // Sampled at texel centres, so u and v never quite reach 0 or 1.
            const double u = (x + 0.5) / kSkySize;
            const double v = (y + 0.5) / kSkySize;
            Rgba colour = kGround;
            if (face == 5) {
                // Overhead: the zenith's blue with clouds drifting across it.
                colour = Mix(kZenith, Rgba{235, 238, 245, 255}, 0.85 * Cloud(x * 1.0, y * 1.0));
            } else if (face == 0) {
                // The weight stays between 0 and 0.3, a faint mottling of the ground colour.
                colour = Mix(kGround, kHills, 0.3 * (0.5 + 0.5 * std::sin(u * kTurn * 3.0) * std::cos(v * kTurn * 2.0)));
            } else {
                // The sides: sky from the zenith down to a pale horizon at mid height, low hills on it
                // (their outline different on each side), ground below.
                const double hill = 0.5 - 0.06 - 0.05 * std::sin(u * kTurn * 2.0 + face * 1.7) -
                                    0.025 * std::sin(u * kTurn * 5.0 + face * 0.9);
                // The outline lies between about 0.365 and 0.515 of the height, v growing
                // downwards. Sky is tested first, so where the outline dips below 0.5 the sky
                // reaches down to it.
                if (v < hill) {
                    colour = Mix(kZenith, kHorizon, std::pow(v / 0.5, 1.5));
                    // Clouds go over the finished gradient. The face offset takes each side from a
                    // different stretch of the pattern, and the larger y factor flattens the
                    // clouds.
                    colour = Mix(colour, Rgba{240, 242, 246, 255}, 0.6 * Cloud(x * 1.0 + face * 40.0, y * 2.5));
                } else if (v < 0.5) {
                    // Haze grows with height above the horizon line: none at v = 0.5, a quarter at
                    // v = 0.44.
                    colour = Mix(kHills, kHorizon, 0.25 * (0.5 - v) / 0.06);
                } else {
                    // Starts at the plain hill colour, where the hills above end, so no seam
                    // shows; it is pure ground from v = 0.75 down.
                    colour = Mix(kHills, kGround, std::min(1.0, (v - 0.5) * 4.0));
                }
            }
            image.Set(x, y, colour);
        }
    }
    return image;
}

void DemoWorldEffectsWriter::SkyTextures(ChunkWriter& chunks) {
    for (uint32_t face = 0; face < 6; ++face) {
        ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::TEXTURE,
                                                   .name = std::string("textures\\") + DemoWorldEffectNames::kSkyFaces[face],
                                                   .data = WriteTpl({SkyFace(face)})});
    }
}

void DemoWorldEffectsWriter::SkyBox(ChunkWriter& chunks) {
    SkyTextures(chunks);
    SkyBoxRecord sky;
    sky.colour = {255.0f, 250.0f, 240.0f};
    for (uint32_t face = 0; face < 6; ++face) {
        sky.slots[face] = DemoWorldEffectNames::kSkyFaces[face];
    }
    AtmosphereWriter::SkyBox(chunks, sky);
}

// The materials point at textures by fixed index, floor 0 and wall 1, and the two files are
// written in that same order; keep the two in step.
void DemoWorldEffectsWriter::FloorAndWall(ChunkWriter& chunks, const std::string& floorFile, const TplImage& floor,
                                          const std::string& wallFile, const TplImage& wall) {
    MaterialRecord floorMaterial;
    floorMaterial.layers[0].textureA = 0;
    MaterialRecord wallMaterial;
    wallMaterial.layers[0].textureA = 1;
    ResourceChunkWriter::Materials(chunks, {floorMaterial, wallMaterial});
    ResourceChunkWriter::ResourceFile(
        chunks, {.kind = ResourceFileRecord::TEXTURE, .name = "textures\\" + floorFile, .data = WriteTpl({floor})});
    ResourceChunkWriter::ResourceFile(
        chunks, {.kind = ResourceFileRecord::TEXTURE, .name = "textures\\" + wallFile, .data = WriteTpl({wall})});
}

void DemoWorldEffectsWriter::Water(ChunkWriter& chunks) {
    // The water's own colour: deep green-blue with faint bands, seen when looking straight down.
    constexpr uint16_t kSize = 32;
    TplImage water = TplImage::Filled(kSize, kSize, console::gfx::TexelFormat::RGBA8, {30, 80, 100, 255});
    // Wrap mode 1 is repeat, needed because the pool's texture coordinates run from 0 to 2.
    water.wrapS = water.wrapT = 1;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // Two whole waves across and one down, so the bands continue unbroken where the
            // texture repeats.
            const double band = 0.5 + 0.5 * std::sin((x + 0.5 * y) * kTurn / kSize * 2.0);
            water.Set(x, y, {Byte(28 + 18 * band), Byte(78 + 22 * band), Byte(98 + 26 * band), 255});
        }
    }
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + DemoWorldEffectNames::kWaterTexture,
                                               .data = WriteTpl({water})});
    WaterControlRecord control;
    control.flag = 1;
    control.textures = {DemoWorldEffectNames::kWaterTexture, "", ""};
    AtmosphereWriter::WaterControl(chunks, control);

    // A grid of small triangles, so that the screen position the reflection is looked up by stays close
    // to true across each one.
    WaterPacketRecord pool;
    pool.type = DemoPool::kModule;
    const float cellWidth = (DemoPool::kRight - DemoPool::kLeft) / DemoPool::kCells;
    const float cellDepth = (DemoPool::kFar - DemoPool::kNear) / DemoPool::kCells;
    // Eight floats a vertex: position, colour on a 0 to 255 scale, then u and v. Neighbouring
    // cells compute a shared corner from the same column and row, so no cracks open between them.
    auto vertex = [&](uint32_t column, uint32_t row) {
        const float x = DemoPool::kLeft + cellWidth * static_cast<float>(column);
        const float z = DemoPool::kNear + cellDepth * static_cast<float>(row);
        const float u = 2.0f * static_cast<float>(column) / DemoPool::kCells;
        const float v = 2.0f * static_cast<float>(row) / DemoPool::kCells;
        return std::array<float, 8>{x, DemoPool::kHeight, z, 200.0f, 225.0f, 235.0f, u, v};
    };
    for (uint32_t row = 0; row < DemoPool::kCells; ++row) {
        for (uint32_t column = 0; column < DemoPool::kCells; ++column) {
            // Two triangles per cell, split along the same diagonal and wound the same way.
            // Corners are repeated rather than indexed, giving six vertices a cell.
            for (const auto& [c, r] : {std::pair{0u, 0u}, {1u, 0u}, {1u, 1u}, {0u, 0u}, {1u, 1u}, {0u, 1u}}) {
                pool.vertices.push_back(vertex(column + c, row + r));
            }
        }
    }
    AtmosphereWriter::WaterPacket(chunks, pool);
}

void DemoWorldEffectsWriter::GlowTexture(ChunkWriter& chunks) {
    constexpr uint16_t kSize = 32;
    TplImage glow = TplImage::Filled(kSize, kSize, console::gfx::TexelFormat::RGBA8, {0, 0, 0, 255});
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const double dx = (x + 0.5) / kSize * 2.0 - 1.0;
            const double dy = (y + 0.5) / kSize * 2.0 - 1.0;
            // Full at the centre and zero from radius 1 outwards; halfway out it gives 0.22, a
            // level of 55. The max also keeps pow from a negative base in the corners.
            const double fall = std::pow(std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy)), 2.2);
            const uint8_t level = Byte(255.0 * fall);
            glow.Set(x, y, {level, level, level, 255});
        }
    }
    ResourceChunkWriter::ResourceFile(chunks, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + DemoWorldEffectNames::kGlowTexture,
                                               .data = WriteTpl({glow})});
}

// glowIndex must be the index at which the texture written by GlowTexture ends up; it is not
// checked here.
void DemoWorldEffectsWriter::LampGlow(ChunkWriter& chunks, uint32_t glowIndex) {
    CoronaRecord lamp;
    lamp.colour = {1.0f, 0.85f, 0.6f};
    lamp.size = 0.9f;
    lamp.texture = static_cast<int32_t>(glowIndex);
    // Just in front of the wall lamp's face, so the wall does not cut into the glow.
    lamp.position = {DemoLampPlacement::kX, DemoLampPlacement::kY, DemoLampPlacement::kZ - 0.3f};
    lamp.name = "hall_lamp";
    AtmosphereWriter::Coronas(chunks, {lamp});
}

std::vector<uint8_t> DemoWorldEffectsWriter::BeamTileFile() {
    constexpr uint16_t kWidth = kBeamCell * kBeamColumns;
    constexpr uint16_t kHeight = kBeamCell * kBeamRows;
    // Starts fully transparent, so cells 3 and 7, which no tile uses, stay empty.
    TplImage image = TplImage::Filled(kWidth, kHeight, console::gfx::TexelFormat::RGBA8, {0, 0, 0, 0});
    std::vector<TileRecord> tiles;
    for (const BeamTile& tile : kBeamTiles) {
        const uint32_t left = (tile.cell % kBeamColumns) * kBeamCell;
        const uint32_t top = (tile.cell / kBeamColumns) * kBeamCell;
        for (uint32_t y = 0; y < kBeamCell; ++y) {
            for (uint32_t x = 0; x < kBeamCell; ++x) {
                const double u = (x + 0.5) / kBeamCell;
                const double v = (y + 0.5) / kBeamCell;
                double intensity = 0.0;
                // The first three cells are straight beams of differing sharpness. Any other cell
                // becomes an arc seeded by its own number, so cells 4, 5 and 6 get different
                // zigzags.
                switch (tile.cell) {
                    case 0: intensity = BeamProfile(v, 1.5); break;
                    case 1: intensity = BeamProfile(v, 4.0); break;
                    case 2: intensity = BeamProfile(v, 0.8); break;
                    default: intensity = ArcIntensity(tile.cell, u, v); break;
                }
                // The level goes into alpha as well as colour, so the dark parts of a tile are
                // also transparent.
                const uint8_t level = Byte(255.0 * std::min(1.0, intensity));
                image.Set(left + x, top + y, {level, level, level, level});
            }
        }
        // Half a texel inside the cell, so filtering never reaches the next one.
        const float size = static_cast<float>(kBeamCell) - 1.0f;
        // Cell 1 starts at texel 32, so its left is 32.5 / 128 and its right 63.5 / 128, a span of
        // 31 texels.
        tiles.push_back({.name = NameForHash(tile.hash, "beam_", ".tga"),
                         .left = (static_cast<float>(left) + 0.5f) / kWidth,
                         .top = (static_cast<float>(top) + 0.5f) / kHeight,
                         .right = (static_cast<float>(left) + 0.5f + size) / kWidth,
                         .bottom = (static_cast<float>(top) + 0.5f + size) / kHeight,
                         .width = size,
                         .height = size});
    }
    ChunkWriter writer;
    ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = std::string("textures\\") + DemoWorldEffectNames::kBeamTexture,
                                               .data = WriteTpl({image})});
    // The tile table is written under the same name as the texture it divides up.
    ResourceChunkWriter::TiledTexture(writer, DemoWorldEffectNames::kBeamTexture, tiles);
    // This is a whole file of its own, so it is closed here, after its last chunk.
    writer.Terminator();
    return writer.Data();
}

std::vector<uint8_t> DemoWorldEffectsWriter::BumpMapTpl() {
    // Two crossing swells around the unbiased middle (128): the lookups move the reflection by a few
    // texels either way.
    constexpr uint16_t kSize = 64;
    TplImage bump = TplImage::Filled(kSize, kSize, console::gfx::TexelFormat::I8, {128, 128, 128, 255});
    bump.wrapS = bump.wrapT = 1;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // Whole numbers of waves in both directions let the map repeat without a seam. The
            // weights add up to 1, so swell stays within -1 to 1 and the level within 108 to 148.
            const double swell = std::sin((x * 2.0 + y) * kTurn / kSize * 2.0) * 0.6 +
                                 std::cos((y * 3.0 - x) * kTurn / kSize) * 0.4;
            const uint8_t level = Byte(128.0 + 20.0 * swell);
            bump.Set(x, y, {level, level, level, 255});
        }
    }
    return WriteTpl({bump});
}

}  // namespace tools
