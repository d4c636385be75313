#include "tools/lib/HUDTileWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "console/graphics.h"
#include "tools/lib/ResourceFileWriter.h"

namespace tools {
namespace {

// The HUD's tile names in its table order.
const char* const kTileNames[] = {
    "chip_background.tga", "chip_distorted.tga", "chip_distorted_2.tga", "chip_eyes_open.tga",
    "chip_hair_dazidi.tga", "chip_hair_dodeza.tga", "chip_hair_zoru.tga", "chip_mouth_shut.tga",
    "chip_rozodadi_babe.tga", "chip_speech_bar.tga", "chip_text_dazidi.tga", "chip_text_dodeza.tga",
    "chip_text_zoru.tga", "chip_text_rozodadi.tga", "chip_extras_background.tga", "chip_extras_dodeza_up.tga",
    "chip_extras_dodeza_down.tga", "chip_extras_holo_low.tga", "chip_extras_holo_high.tga",
    "chip_extras_mm_place.tga", "chip_extras_mm_detonate.tga", "info_bar_centre.tga", "info_bar_corner.tga",
    "info_bar_bottom.tga", "info_bar_right.tga", "radar_background.tga", "radar_background_distorted.tga",
    "radar_background_distorted_2.tga", "radar_dot.tga", "radar_dot_arc.tga", "radar_arrow.tga", "radar_sweep.tga",
    "radar_north_south.tga", "reticle_circle.tga", "reticle_distorted_normal.tga", "reticle_distorted.tga",
    "reticle_distorted_2.tga", "reticle_head_shot.tga", "reticle_tank_shot.tga", "reticle_no_aim.tga",
    "reticle_triangle_small.tga", "reticle_x.tga", "reticle_shotgun.tga", "reticle_shotgun_centre.tga",
    "reticle_beam.tga", "reticle_mortar_circle.tga", "reticle_mortar_centre.tga", "reticle_mortar_3_shot.tga",
    "reticle_mortar_5_shot.tga", "reticle_flak.tga", "reticle_flak_ammo_dot.tga",
    "reticle_flak_reloading_left.tga", "reticle_flak_reloading_right.tga", "reticle_flak_reloading_centre.tga",
    "reticle_explosive.tga", "hc_background_bottom.tga", "hc_background_bottom_right.tga",
    "hc_background_corner_bottom_left.tga", "hc_background_corner_top_right.tga", "hc_background_top_left.tga",
    "hc_background_left.tga", "hc_centre.tga", "hc_circle.tga", "hc_horizontal_ticks.tga", "hc_vertical_ticks.tga",
    "laz_background_corner.tga", "laz_background_square.tga", "laz_background_top_half.tga",
    "laz_ticks_horizontal.tga", "laz_ticks_vertical.tga", "laz_lock_on_bar.tga", "laz_lock_on_circle.tga",
    "laz_lock_on_outer_circle.tga", "laz_lock_on_outline.tga", "reticle_virud_gun_centre.tga",
    "reticle_virud_gun_hexagon.tga", "sw_icons_beam.tga", "sw_icons_frag.tga", "sw_icons_incendiary.tga",
    "sw_icons_mortar.tga", "sw_icons_plasma.tga", "sw_icons_vizaz.tga", "sw_icons_scrambler.tga",
    "sw_icons_shotgun.tga", "sw_icons_sniper.tga", "sw_icons_standard.tga", "sw_icons_sticky.tga",
    "sw_icons_pistol.tga", "sw_icons_emplacment.tga", "sw_icons_mine.tga", "weapons_background.tga",
    "weapons_background_distorted.tga", "weapons_background_distorted_2.tga", "health_bar_back_1.tga",
    "health_bar_back_2.tga", "health_bar_back_3.tga", "health_bar_back_4.tga", "health_bar_back_5.tga",
    "health_bar_1.tga", "health_bar_2.tga", "health_bar_3.tga", "health_bar_4.tga", "health_bar_5.tga",
    "weapons_health_cross.tga", "weapons_numbers.tga", "infinity_icon.tga", "weapons_clips_left.tga",
    "weapons_pullout_top_arc.tga", "weapons_pullout_bottom.tga", "weapons_pullout_left_arc.tga",
    "weapons_pullout_right.tga", "weapons_pullout_middle_vertical.tga", "weapons_pullout_middle_horizontal.tga",
    "hack_background.tga", "hack_bar.tga", "hack_numbers.tga", "weapons_emplacement_frame.tga",
    "weapons_emplacement_bar.tga", "weapons_emplacement_overheat_1.tga", "weapons_emplacement_overheat_2.tga",
    "vehicle_health_background.tga", "vehicle_health_bar.tga", "vehicle_health_train_icon.tga",
    "vehicle_health_virud_icon.tga", "petal_background.tga", "petal_highlight_up.tga",
    "petal_icon_barrel_silencer.tga", "petal_icon_decoy.tga", "petal_icon_decoy_holo.tga", "petal_icon_sentry.tga",
    "ss_center_zoom_triangle.tga", "ss_centre.tga", "ss_compass_ticks.tga", "ss_dot_overlay.tga",
    "ss_glass_highlight.tga", "ss_outer_ring.tga", "ss_outer_ring_bottom_left.tga", "ss_outer_zoom_triangle.tga",
    "ss_target_brackets.tga", "ss_ticks_01.tga", "ss_ticks_02.tga", "ss_ticks_03.tga", "ss_ticks_04.tga",
    "ss_ticks_05.tga", "ss_ticks_06.tga", "ss_ticks_07.tga", "ss_outer_body.tga", "ss_compass_north.tga",
    "ss_compass_east.tga", "ss_compass_south.tga", "ss_compass_west.tga", "ss_front_lens.tga",
    "vizaz_lo_brackets.tga", "vizaz_lo_center.tga", "vizaz_lo_ticks.tga", "vizaz_lo_tracking_circle.tga",
    "hit_location_half.tga", "multiplayer_timer.tga",};
constexpr uint32_t kNumTiles = sizeof(kTileNames) / sizeof(kTileNames[0]);

// A rectangle of the texture in texels.
struct Area {
    uint32_t x, y, width, height;
};

// Where each drawn shape sits; every other tile shares the solid cell.
constexpr Area kRadarDisc{0, 0, 104, 104};
constexpr Area kRadarRing{104, 0, 100, 100};
constexpr Area kNorthSouth{0, 104, 100, 100};
constexpr Area kDot{104, 104, 6, 6};
constexpr Area kArrow{112, 104, 8, 8};
constexpr Area kFacingArc{122, 104, 12, 12};
constexpr Area kCorner{136, 104, 8, 8};
constexpr Area kBottom{146, 104, 8, 8};
constexpr Area kRight{156, 104, 8, 8};
constexpr Area kSolid{166, 104, 8, 8};
constexpr Area kDigits{104, 120, 110, 12};
// The weapon box and its contents.
constexpr Area kWeaponBox{0, 136, 200, 70};
constexpr Area kHealthBack{0, 208, 84, 12};
constexpr Area kHealthBar{0, 222, 80, 8};
constexpr Area kHealthCross{86, 208, 14, 14};
constexpr Area kRifleIcon{102, 208, 32, 12};
constexpr Area kFragIcon{136, 208, 12, 12};
constexpr Area kInfinity{150, 208, 16, 8};
constexpr Area kReticleCircle{168, 208, 32, 32};
constexpr Area kReticleCross{202, 208, 16, 16};

Area AreaOf(const std::string& name) {
    if (name == "radar_background.tga") return kRadarDisc;
    if (name == "radar_sweep.tga") return kRadarRing;
    if (name == "radar_north_south.tga") return kNorthSouth;
    if (name == "radar_dot.tga") return kDot;
    if (name == "radar_arrow.tga") return kArrow;
    if (name == "radar_dot_arc.tga") return kFacingArc;
    if (name == "info_bar_corner.tga") return kCorner;
    if (name == "info_bar_bottom.tga") return kBottom;
    if (name == "info_bar_right.tga") return kRight;
    if (name == "weapons_numbers.tga" || name == "hack_numbers.tga") return kDigits;
    if (name == "weapons_background.tga") return kWeaponBox;
    if (name.rfind("health_bar_back_", 0) == 0) return kHealthBack;
    if (name.rfind("health_bar_", 0) == 0) return kHealthBar;
    if (name == "weapons_health_cross.tga") return kHealthCross;
    if (name == "sw_icons_standard.tga" || name == "sw_icons_sniper.tga") return kRifleIcon;
    if (name == "sw_icons_frag.tga") return kFragIcon;
    if (name == "infinity_icon.tga") return kInfinity;
    if (name == "reticle_circle.tga") return kReticleCircle;
    if (name == "reticle_x.tga") return kReticleCross;
    return kSolid;
}

HUDTileWriter::File FileOf(const std::string& name) {
    if (name.find("distort") != std::string::npos) return HUDTileWriter::FILE_DISTORT;
    if (name.rfind("ss_", 0) == 0) return HUDTileWriter::FILE_SNIPER;
    if (name.rfind("vizaz_", 0) == 0) return HUDTileWriter::FILE_SNIPER2;
    return HUDTileWriter::FILE_HUD;
}

using Texel = std::array<uint8_t, 4>;
const Texel kClear = {255, 255, 255, 0};
const Texel kWhite = {255, 255, 255, 255};

void Fill(TplImage& image, const Area& area, Texel (*shade)(float x, float y, const Area& area)) {
    for (uint32_t y = 0; y < area.height; ++y) {
        for (uint32_t x = 0; x < area.width; ++x) {
            image.Set(area.x + x, area.y + y,
                      shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, area));
        }
    }
}

// Distance of the texel from the area's centre, as a fraction of its half width.
float Radius(float x, float y, const Area& area) {
    const float half = static_cast<float>(area.width) * 0.5f;
    return std::hypot(x - half, y - static_cast<float>(area.height) * 0.5f) / half;
}

}  // namespace

std::string HUDTileWriter::FileName(File file) {
    switch (file) {
        case FILE_DISTORT:
            return "graphics/HUD/distort/distort.tvkBE";
        case FILE_SNIPER:
            return "graphics/HUD/sniper/sniper.tvkBE";
        case FILE_SNIPER2:
            return "graphics/HUD/sniper/sniper2.tvkBE";
        default:
            return "graphics/HUD/HUD.tvkBE";
    }
}

std::vector<std::pair<TileRecord, HUDTileWriter::File>> HUDTileWriter::Tiles() {
    constexpr float kSize = static_cast<float>(kTextureSize);
    std::vector<std::pair<TileRecord, File>> tiles;
    for (uint32_t tile = 0; tile < kNumTiles; ++tile) {
        const std::string name = kTileNames[tile];
        const Area area = AreaOf(name);
        // Edges on whole texels; the HUD snaps to them. The sizes are the texture's, which the HUD's
        // snapping measures in.
        tiles.push_back({TileRecord{.name = name,
                                    .left = static_cast<float>(area.x) / kSize,
                                    .top = static_cast<float>(area.y) / kSize,
                                    .right = static_cast<float>(area.x + area.width) / kSize,
                                    .bottom = static_cast<float>(area.y + area.height) / kSize,
                                    .width = kSize,
                                    .height = kSize},
                         FileOf(name)});
    }
    return tiles;
}

TplImage HUDTileWriter::MakeTexture() {
    TplImage image = TplImage::Filled(kTextureSize, kTextureSize, console::gfx::TexelFormat::RGBA8, kClear);
    // The radar's disc: a dark translucent fill inside a bright rim, with a faint middle ring.
    Fill(image, kRadarDisc, [](float x, float y, const Area& area) -> Texel {
        const float r = Radius(x, y, area);
        if (r > 1.0f) return kClear;
        if (r > 0.94f) return kWhite;
        if (std::fabs(r - 0.5f) < 0.02f) return {255, 255, 255, 90};
        return {20, 40, 36, 150};
    });
    // The sweep: a ring, brightest at its edge.
    Fill(image, kRadarRing, [](float x, float y, const Area& area) -> Texel {
        const float r = Radius(x, y, area);
        if (r > 1.0f || r < 0.9f) return kClear;
        return {255, 255, 255, static_cast<uint8_t>(255.0f * (r - 0.9f) / 0.1f)};
    });
    // North and south: a short bar at the top and the bottom of the disc.
    Fill(image, kNorthSouth, [](float x, float y, const Area& area) -> Texel {
        const float half = static_cast<float>(area.width) * 0.5f;
        const bool bar = std::fabs(x - half) < 2.0f && (y < 10.0f || y > static_cast<float>(area.height) - 10.0f);
        return bar ? kWhite : kClear;
    });
    Fill(image, kDot, [](float x, float y, const Area& area) -> Texel {
        return Radius(x, y, area) <= 1.0f ? kWhite : kClear;
    });
    // The arrow points up.
    Fill(image, kArrow, [](float x, float y, const Area& area) -> Texel {
        const float half = static_cast<float>(area.width) * 0.5f;
        return std::fabs(x - half) <= y * 0.5f ? kWhite : kClear;
    });
    // The facing arc: the upper part of a ring.
    Fill(image, kFacingArc, [](float x, float y, const Area& area) -> Texel {
        const float r = Radius(x, y, area);
        return r <= 1.0f && r >= 0.7f && y < static_cast<float>(area.height) * 0.4f ? kWhite : kClear;
    });
    // The frame pieces: edge lines along the top, the left or both.
    Fill(image, kCorner, [](float x, float y, const Area&) -> Texel { return x < 2.0f || y < 2.0f ? kWhite : kClear; });
    Fill(image, kBottom, [](float, float y, const Area&) -> Texel { return y < 2.0f ? kWhite : kClear; });
    Fill(image, kRight, [](float x, float, const Area&) -> Texel { return x < 2.0f ? kWhite : kClear; });
    Fill(image, kSolid, [](float, float, const Area&) -> Texel { return kWhite; });
    // Eleven cells of 10 texels: bars standing for the digits 0 to 9 and a minus sign.
    Fill(image, kDigits, [](float x, float y, const Area&) -> Texel {
        const int cell = static_cast<int>(x) / 10;
        const float inCell = x - static_cast<float>(cell * 10);
        if (cell == 10) return std::fabs(y - 6.0f) < 1.0f && inCell > 2.0f && inCell < 8.0f ? kWhite : kClear;
        const float height = 2.0f + static_cast<float>(cell);  // a taller bar for a larger digit
        return inCell > 3.0f && inCell < 7.0f && y > 12.0f - height ? kWhite : kClear;
    });
    // The weapon box: a dark translucent panel with a bright rim.
    Fill(image, kWeaponBox, [](float x, float y, const Area& area) -> Texel {
        const bool rim = x < 2.0f || y < 2.0f || x > static_cast<float>(area.width) - 2.0f ||
                         y > static_cast<float>(area.height) - 2.0f;
        return rim ? kWhite : Texel{20, 40, 36, 140};
    });
    // The health bar's back: an outline; the bar itself is solid and takes the bar colour.
    Fill(image, kHealthBack, [](float x, float y, const Area& area) -> Texel {
        const bool rim = x < 1.0f || y < 1.0f || x > static_cast<float>(area.width) - 1.0f ||
                         y > static_cast<float>(area.height) - 1.0f;
        return rim ? kWhite : Texel{0, 0, 0, 110};
    });
    Fill(image, kHealthBar, [](float, float, const Area&) -> Texel { return kWhite; });
    Fill(image, kHealthCross, [](float x, float y, const Area& area) -> Texel {
        const float half = static_cast<float>(area.width) * 0.5f;
        return std::fabs(x - half) < 2.5f || std::fabs(y - half) < 2.5f ? kWhite : kClear;
    });
    // The rifle: a long barrel over a stock and a grip.
    Fill(image, kRifleIcon, [](float x, float y, const Area&) -> Texel {
        const bool barrel = y > 3.0f && y < 6.0f;
        const bool body = x > 12.0f && y >= 6.0f && y < 8.0f;
        const bool grip = x > 16.0f && x < 20.0f && y >= 8.0f;
        const bool stock = x > 26.0f && y >= 3.0f && y < 10.0f;
        return barrel || body || grip || stock ? kWhite : kClear;
    });
    Fill(image, kFragIcon, [](float x, float y, const Area& area) -> Texel {
        return Radius(x, y, area) <= 0.9f || (y < 3.0f && std::fabs(x - 6.0f) < 1.5f) ? kWhite : kClear;
    });
    // Infinity: two rings side by side.
    Fill(image, kInfinity, [](float x, float y, const Area&) -> Texel {
        const float left = std::hypot(x - 4.5f, y - 4.0f);
        const float right = std::hypot(x - 11.5f, y - 4.0f);
        return (left > 1.8f && left < 3.6f) || (right > 1.8f && right < 3.6f) ? kWhite : kClear;
    });
    Fill(image, kReticleCircle, [](float x, float y, const Area& area) -> Texel {
        const float r = Radius(x, y, area);
        return r <= 1.0f && r >= 0.85f ? kWhite : kClear;
    });
    Fill(image, kReticleCross, [](float x, float y, const Area&) -> Texel {
        return std::fabs(x - y) < 1.5f || std::fabs(x + y - 16.0f) < 1.5f ? kWhite : kClear;
    });
    return image;
}

void HUDTileWriter::Chunks(ChunkWriter& writer, File file) {
    if (file == FILE_HUD) {
        ResourceChunkWriter::ResourceFile(writer, {.kind = ResourceFileRecord::TEXTURE,
                                                   .name = std::string("textures\\") + kTextureName,
                                                   .data = WriteTpl({MakeTexture()})});
    }
    std::vector<TileRecord> records;
    for (const auto& [record, where] : Tiles()) {
        if (where == file) {
            records.push_back(record);
        }
    }
    ResourceChunkWriter::TiledTexture(writer, kTextureName, records);
}

bool WriteHUDTiles(const std::string& discFolder) {
    for (uint32_t file = 0; file < HUDTileWriter::FILE_COUNT; ++file) {
        ChunkWriter writer;
        HUDTileWriter::Chunks(writer, static_cast<HUDTileWriter::File>(file));
        writer.Terminator();
        const std::filesystem::path path =
            std::filesystem::path(discFolder) / HUDTileWriter::FileName(static_cast<HUDTileWriter::File>(file));
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            return false;
        }
        ResourceFileWriter::WriteHostFile(path.string(),
                                          ResourceFileWriter::Store(writer.Data(), ResourceFileWriter::Storage::Plain));
        if (!std::filesystem::exists(path)) {
            return false;
        }
    }
    return true;
}

}  // namespace tools
