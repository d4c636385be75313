#include "tools/lib/FrontEndPictureWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "game/menus/KX_SP_LevelMenu.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/HashNameFinder.h"
#include "tools/lib/ResourceChunkWriter.h"
#include "tools/lib/ResourceFileWriter.h"
#include "tools/lib/TplWriter.h"

namespace tools {
namespace {

using Colour = std::array<uint8_t, 4>;
constexpr console::gfx::TexelFormat kFormat = console::gfx::TexelFormat::RGBA8;
constexpr uint32_t kStoryLevels = 13;
// The pictures stand for 640 x 480 screens at a fifth of the size.
constexpr uint16_t kMapWidth = 128;
constexpr uint16_t kMapHeight = 96;

Colour Mix(const Colour& a, const Colour& b, float t) {
    Colour mixed{};
    for (size_t i = 0; i < 4; ++i) {
        mixed[i] = static_cast<uint8_t>(std::lround(static_cast<float>(a[i]) * (1.0f - t) + static_cast<float>(b[i]) * t));
    }
    return mixed;
}

// A map: a dark sea, land shaded by a few overlapping round masses, and a faint grid every 16 pixels.
TplImage MakeMap(uint32_t seed, bool world) {
    TplImage image = TplImage::Filled(kMapWidth, kMapHeight, kFormat, {10, 26, 34, 255});
    const Colour land = world ? Colour{46, 82, 60, 255} : Colour{58, 96, 70, 255};
    for (uint32_t y = 0; y < kMapHeight; ++y) {
        for (uint32_t x = 0; x < kMapWidth; ++x) {
            float height = 0.0f;
            for (uint32_t mass = 0; mass < 4; ++mass) {
                const float cx = static_cast<float>((seed * 37u + mass * 53u) % kMapWidth);
                const float cy = static_cast<float>((seed * 23u + mass * 41u) % kMapHeight);
                const float radius = world ? 30.0f : 22.0f + static_cast<float>(mass * 4u);
                const float distance = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                height = std::fmax(height, 1.0f - distance / radius);
            }
            Colour colour = height > 0.0f ? Mix(land, Colour{120, 150, 110, 255}, height * 0.6f)
                                          : Colour{10, 26, 34, 255};
            if (x % 16 == 0 || y % 16 == 0) {
                colour = Mix(colour, Colour{133, 255, 169, 255}, 0.25f);
            }
            image.Set(x, y, colour);
        }
    }
    return image;
}

// Drawn over the maps: clear but for faint scan lines and a bright border.
TplImage MakeOverlay() {
    TplImage image = TplImage::Filled(kMapWidth, kMapHeight, kFormat, {0, 0, 0, 0});
    for (uint32_t y = 0; y < kMapHeight; ++y) {
        for (uint32_t x = 0; x < kMapWidth; ++x) {
            const bool border = x < 2 || y < 2 || x + 2 >= kMapWidth || y + 2 >= kMapHeight;
            if (border) {
                image.Set(x, y, {133, 255, 169, 200});
            } else if (y % 3 == 0) {
                image.Set(x, y, {0, 0, 0, 48});
            }
        }
    }
    return image;
}

// A picture screen: a dark gradient with a band of lighter stripes standing for its words.
TplImage MakePictureScreen(const Colour& top, const Colour& bottom, uint32_t stripes) {
    TplImage image = TplImage::Filled(kMapWidth, kMapHeight, kFormat, top);
    for (uint32_t y = 0; y < kMapHeight; ++y) {
        const Colour row = Mix(top, bottom, static_cast<float>(y) / static_cast<float>(kMapHeight - 1));
        for (uint32_t x = 0; x < kMapWidth; ++x) {
            const bool stripe = y >= 30 && y < 30 + stripes * 6 && (y - 30) % 6 < 3 && x >= 16 && x < 112;
            image.Set(x, y, stripe ? Mix(row, Colour{220, 220, 220, 255}, 0.6f) : row);
        }
    }
    return image;
}

// The particle sheet: an 8 x 8 grid of cells; the route's dot is the soft round one in cell (2, 2).
TplImage MakeParticleSheet() {
    constexpr uint16_t kSize = 64;
    TplImage image = TplImage::Filled(kSize, kSize, kFormat, {255, 255, 255, 0});
    for (uint32_t y = 16; y < 24; ++y) {
        for (uint32_t x = 16; x < 24; ++x) {
            const float distance = std::hypot(static_cast<float>(x) - 19.5f, static_cast<float>(y) - 19.5f);
            const float alpha = std::fmax(0.0f, 1.0f - distance / 4.0f);
            image.Set(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(255.0f * alpha))});
        }
    }
    return image;
}

// The logo: a bright ring and a bar across it on black.
TplImage MakeLogo() {
    constexpr uint16_t kWidth = 128;
    constexpr uint16_t kHeight = 88;
    TplImage image = TplImage::Filled(kWidth, kHeight, kFormat, {0, 0, 0, 255});
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float distance = std::hypot(static_cast<float>(x) - 64.0f, static_cast<float>(y) - 44.0f);
            const bool ring = distance > 26.0f && distance < 34.0f;
            const bool bar = y >= 40 && y < 48 && x >= 16 && x < 112;
            if (ring || bar) {
                image.Set(x, y, {139, 204, 180, 255});
            }
        }
    }
    return image;
}

// The level page's campaign map: sea, a coast running from the north-east down to the south-west, and a
// dotted road through the levels' places (the page draws its markers on them). The page prints its three
// rows of level names across the map's lower middle, the locked ones in a mid grey: land and grid are kept
// dark enough (a luminance of 0.05 at most) for that grey to read at 3:1 on them.
TplImage MakeCampaignMap() {
    constexpr uint16_t kWidth = 160;
    constexpr uint16_t kHeight = 100;
    TplImage image = TplImage::Filled(kWidth, kHeight, kFormat, {10, 26, 34, 255});
    const Colour land{26, 46, 34, 255};
    const Colour highland{36, 60, 44, 255};
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kWidth;
            const float v = (static_cast<float>(y) + 0.5f) / kHeight;
            // The coast: land lies east of a wavering line that leans to the west further south.
            const float coast = 0.12f + 0.3f * v + 0.04f * std::sin(v * 23.0f) + 0.03f * std::sin(u * 17.0f + 1.0f);
            const float inland = u - coast;
            Colour colour = inland > 0.0f ? Mix(land, highland, std::fmin(1.0f, inland * 2.5f)) : Colour{10, 26, 34, 255};
            if (x % 20 == 0 || y % 20 == 0) {
                colour = Mix(colour, Colour{133, 255, 169, 255}, 0.08f);
            }
            image.Set(x, y, colour);
        }
    }
    // The road between consecutive levels' places (where the page puts their markers, as fractions of the
    // map), one dot every few texels.
    const Tavik_Vector_2* const places = KX_SP_LevelMenu::g_axLevelPositions;
    for (uint32_t level = 0; level + 1 < KX_SP_LevelMenu::kNumLevels; ++level) {
        const float x0 = places[level].x;
        const float y0 = places[level].y;
        const float x1 = places[level + 1].x;
        const float y1 = places[level + 1].y;
        const float length = std::hypot((x1 - x0) * kWidth, (y1 - y0) * kHeight);
        for (float step = 0.0f; step <= length; step += 3.0f) {
            const float t = length > 0.0f ? step / length : 0.0f;
            const auto x = static_cast<uint32_t>((x0 + (x1 - x0) * t) * kWidth);
            const auto y = static_cast<uint32_t>((y0 + (y1 - y0) * t) * kHeight);
            if (x < kWidth && y < kHeight) {
                image.Set(x, y, {230, 200, 120, 255});
            }
        }
    }
    return image;
}

// A level's picture on the level page: a sky, hills and ground in the level's own colours, with a
// tower standing somewhere along the skyline. The page shows its upper three quarters.
TplImage MakeLevelShot(uint32_t level) {
    constexpr uint16_t kWidth = 128;
    constexpr uint16_t kHeight = 96;
    const float hue = static_cast<float>(level) / static_cast<float>(kStoryLevels);
    const Colour skyTop{static_cast<uint8_t>(40 + 120 * hue), 70, static_cast<uint8_t>(160 - 100 * hue), 255};
    const Colour skyLow{static_cast<uint8_t>(200 - 60 * hue), static_cast<uint8_t>(170 - 60 * hue), 140, 255};
    const Colour hills{static_cast<uint8_t>(50 + 60 * hue), static_cast<uint8_t>(80 - 20 * hue), 60, 255};
    const Colour ground{static_cast<uint8_t>(90 + 50 * hue), static_cast<uint8_t>(84 + 20 * hue), 62, 255};
    TplImage image = TplImage::Filled(kWidth, kHeight, kFormat, skyTop);
    const float towerX = 16.0f + static_cast<float>((level * 37u) % 96u);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float skyline = 34.0f + 8.0f * std::sin(fx * 0.07f + static_cast<float>(level)) +
                                  4.0f * std::sin(fx * 0.19f + 2.0f * static_cast<float>(level));
            Colour colour = Mix(skyTop, skyLow, std::fmin(1.0f, fy / 48.0f));
            if (fy > 52.0f) {
                colour = Mix(ground, Colour{40, 36, 30, 255}, (fy - 52.0f) / 44.0f);
            } else if (fy > skyline) {
                colour = hills;
            }
            if (std::fabs(fx - towerX) < 3.0f && fy > skyline - 14.0f && fy <= 52.0f) {
                colour = {30, 30, 36, 255};
            }
            image.Set(x, y, colour);
        }
    }
    return image;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

std::string LevelShotName(uint32_t level) {
    char name[32];
    std::snprintf(name, sizeof name, "\\LevelShots\\%02u.bmp", level);
    return name;
}

std::string LevelShotFile(uint32_t level) {
    char name[40];
    std::snprintf(name, sizeof name, "graphics/levelshots/%02u.tpl", level);
    return name;
}

std::string LogoTextureName() {
    // The logo page looks the texture up by the hash of its name without the extension.
    static const std::string name = NameForHash(kLogoTextureHash, "logo_", "") + ".tga";
    return name;
}

TplImage MakeSaveBanner() {
    constexpr uint16_t kWidth = 192;
    constexpr uint16_t kHeight = 64;
    TplImage image = TplImage::Filled(kWidth, kHeight, console::gfx::TexelFormat::RGB5A3, {0, 0, 0, 255});
    const Colour top{70, 78, 92, 255};
    const Colour bottom{18, 22, 30, 255};
    const Colour amber{255, 170, 40, 255};
    for (uint32_t y = 0; y < kHeight; ++y) {
        const Colour row = Mix(top, bottom, static_cast<float>(y) / (kHeight - 1));
        for (uint32_t x = 0; x < kWidth; ++x) {
            // A steel plate with a dark rim and an amber stripe slanting across its lower third.
            const bool rim = x < 2 || y < 2 || x >= kWidth - 2u || y >= kHeight - 2u;
            const bool stripe = y >= 40 && y < 46 && x > 12 + (y - 40) && x < kWidth - 12u;
            image.Set(x, y, rim ? Colour{8, 10, 14, 255} : stripe ? amber : row);
        }
    }
    return image;
}

TplImage MakeSaveIcon() {
    constexpr uint16_t kSize = 48;
    constexpr float kCentre = (kSize - 1) * 0.5f;
    TplImage image = TplImage::Filled(kSize, kSize, console::gfx::TexelFormat::RGB5A3, {0, 0, 0, 0});
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // The menus' stud: an octagonal steel plate with an amber lamp.
            const float dx = std::fabs(static_cast<float>(x) - kCentre);
            const float dy = std::fabs(static_cast<float>(y) - kCentre);
            const float edge = std::max(std::max(dx, dy), (dx + dy) * 0.75f);
            if (edge > 22.0f) {
                continue;
            }
            const float light = 1.0f - (static_cast<float>(x) + static_cast<float>(y)) / (2.0f * kSize);
            const uint8_t grey = static_cast<uint8_t>(110.0f + 120.0f * light);
            image.Set(x, y,
                      edge > 20.0f  ? Colour{24, 28, 36, 255}
                      : edge < 9.0f ? Colour{255, static_cast<uint8_t>(150.0f + 60.0f * light), 40, 255}
                                    : Colour{static_cast<uint8_t>(grey * 7 / 8), grey, grey, 255});
        }
    }
    return image;
}

TplImage MakePointer() {
    constexpr uint16_t kSize = 32;
    constexpr float kCentre = (kSize - 1) * 0.5f;
    constexpr float kRingRadius = 11.0f;
    constexpr float kRingHalfWidth = 1.6f;
    constexpr float kRimWidth = 1.2f;
    constexpr float kDotRadius = 1.8f;
    const Colour clear{0, 0, 0, 0};
    const Colour light{255, 236, 170, 255};  // a warm white, apart from the menus' white text
    const Colour rim{20, 16, 8, 220};
    TplImage image = TplImage::Filled(kSize, kSize, kFormat, clear);
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            const float dx = static_cast<float>(x) - kCentre;
            const float dy = static_cast<float>(y) - kCentre;
            const float distance = std::sqrt(dx * dx + dy * dy);
            const float fromRing = std::fabs(distance - kRingRadius);
            // Four short ticks across the ring at the compass points, for aiming.
            const bool tick = (std::fabs(dx) < 1.0f || std::fabs(dy) < 1.0f) && distance > kRingRadius - 4.0f &&
                              distance < kRingRadius + 4.0f;
            if (fromRing <= kRingHalfWidth || distance <= kDotRadius || tick) {
                image.Set(x, y, light);
            } else if (fromRing <= kRingHalfWidth + kRimWidth || distance <= kDotRadius + kRimWidth) {
                image.Set(x, y, rim);
            }
        }
    }
    return image;
}

std::vector<FrontEndPicture> MakeFrontEndPictures() {
    std::vector<FrontEndPicture> pictures;
    pictures.push_back({"graphics/frontend/worldmap.tpl", WriteTpl({MakeMap(99, true)})});
    // map_00 is the first level's background; map_01 to map_13 are the levels' local maps.
    for (uint32_t level = 0; level <= kStoryLevels; ++level) {
        char name[48];
        std::snprintf(name, sizeof name, "graphics/frontend/map_%02u.tpl", level);
        pictures.push_back({name, WriteTpl({MakeMap(level, level == 0)})});
    }
    pictures.push_back({"graphics/frontend/overlay.tpl", WriteTpl({MakeOverlay()})});
    pictures.push_back(
        {"graphics/frontend/loading.tpl", WriteTpl({MakePictureScreen({8, 16, 32, 255}, {20, 40, 72, 255}, 2)})});
    pictures.push_back(
        {"graphics/frontend/mp_load.tpl", WriteTpl({MakePictureScreen({32, 12, 8, 255}, {72, 32, 20, 255}, 3)})});
    pictures.push_back(
        {"graphics/frontend/legal.tpl", WriteTpl({MakePictureScreen({0, 0, 0, 255}, {16, 16, 16, 255}, 8)})});
    pictures.push_back({"graphics/specialfx/partclfx.tpl", WriteTpl({MakeParticleSheet()})});
    pictures.push_back({"graphics/nand_banner.tpl", WriteTpl({MakeSaveBanner()})});
    pictures.push_back({"graphics/nand_icon.tpl", WriteTpl({MakeSaveIcon()})});
    pictures.push_back({kCampaignMapFile, WriteTpl({MakeCampaignMap()})});
    for (uint32_t level = 1; level <= kStoryLevels; ++level) {
        pictures.push_back({LevelShotFile(level), WriteTpl({MakeLevelShot(level - 1)})});
    }
    return pictures;
}

bool WriteFrontEndPictures(const std::string& discFolder) {
    bool written = true;
    for (const FrontEndPicture& picture : MakeFrontEndPictures()) {
        written = WriteBytes(std::filesystem::path(discFolder) / picture.discName, picture.bytes) && written;
    }
    ChunkWriter writer;
    ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                               .name = "textures\\" + LogoTextureName(),
                                               .data = WriteTpl({MakeLogo()})});
    writer.Terminator();
    const std::filesystem::path logo = std::filesystem::path(discFolder) / "graphics" / "Quorvane.tvkBE";
    written = WriteBytes(logo, ResourceFileWriter::Store(writer.Data(), ResourceFileWriter::Storage::Plain)) && written;
    // Stored texture names carry a folder of eight letters and a separator before the name the game
    // knows; the pointer's own name starts with a backslash.
    ChunkWriter pointer;
    ResourceChunkWriter::ResourceFile(pointer, {.kind = ResourceFileRecord::TEXTURE,
                                                .name = std::string("textures\\") + kPointerTextureName,
                                                .data = WriteTpl({MakePointer()})});
    pointer.Terminator();
    // The level page's pictures are named in a file of their own; each one's texels are its picture file.
    ChunkWriter levelShots;
    std::vector<std::string> names;
    for (uint32_t level = 1; level <= kStoryLevels; ++level) {
        names.push_back(LevelShotName(level));
    }
    ResourceChunkWriter::TextureNames(levelShots, names);
    levelShots.Terminator();
    written = WriteBytes(std::filesystem::path(discFolder) / kLevelShotsFile,
                         ResourceFileWriter::Store(levelShots.Data(), ResourceFileWriter::Storage::Plain)) &&
              written;
    const std::filesystem::path gfx = std::filesystem::path(discFolder) / "graphics" / "gfx.tvkBE";
    return WriteBytes(gfx, ResourceFileWriter::Store(pointer.Data(), ResourceFileWriter::Storage::Plain)) && written;
}

}  // namespace tools
