/*
 * Draws tiles cut from the HUD's texture pages as flat quads over the screen. A tile id picks a
 * record holding a name hash, filled before main runs, and a handle, which Initialise looks up
 * once the tile files have loaded. A draw goes from id to tile info, snaps the rectangle to whole
 * texels, then turns flags and offsets into screen coordinates inside the current camera's viewing
 * area. The result lands in one shared quad, Tavik_Render::Overlay. Clipped and rotated draws fill
 * that quad without rendering it, then edit its corners, so nothing else may write to it in
 * between.
 */
#include "game/hud/KX_HUD_System.h"

#include <array>
#include <cmath>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/render/Tavik_Viewport.h"

namespace {

// The tile names in table order; each is hashed as written, extension included.
constexpr const char* kTileNames[KX_HUD_System::kNumTiles] = {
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

// Every tile's name hash is known before the files load; the handles are bound by Initialise.
std::array<KX_HUD_System::TileRecord, KX_HUD_System::kNumTiles> MakeTileTable() {
    std::array<KX_HUD_System::TileRecord, KX_HUD_System::kNumTiles> table{};
    for (int32_t tile = 0; tile < KX_HUD_System::kNumTiles; ++tile) {
        table[tile] = {Tavik_GetHashID(kTileNames[tile]), -1};
    }
    return table;
}

// The tile's texture rectangle snapped to whole texels.
struct SnappedTile {
    // The origin and extent are fractions of the texture. They stay zero when the texture has no
    // size, which makes the tile zero texels wide or high.
    float u = 0.0f;
    float v = 0.0f;
    float du = 0.0f;
    float dv = 0.0f;
    float width = 0.0f;   // in texels
    float height = 0.0f;  // in texels
};

SnappedTile Snap(const Tavik_TiledTextureInfo& info) {
    const float textureWidth = info.m_fWidth;
    const float textureHeight = info.m_fHeight;
    const float left = std::trunc(info.m_fLeft * textureWidth + 0.499f);
    const float right = std::trunc(info.m_fRight * textureWidth + 0.499f);
    const float top = std::trunc(info.m_fTop * textureHeight + 0.499f);
    const float bottom = std::trunc(info.m_fBottom * textureHeight + 0.499f);
    SnappedTile snapped;
    // Guards the divisions below against a texture whose size is zero.
    if (textureWidth > 0.0f) {
        snapped.u = left / textureWidth;
        snapped.du = right / textureWidth - snapped.u;
    }
    if (textureHeight > 0.0f) {
        snapped.v = top / textureHeight;
        snapped.dv = bottom / textureHeight - snapped.v;
    }
    snapped.width = snapped.du * textureWidth;
    snapped.height = snapped.dv * textureHeight;
    return snapped;
}

// 255 x the channel, rounded half away from zero, kept to a byte.
uint32_t ColourByte(float channel) {
    // A channel of 0.5 scales to 127.5 and comes out as 128.
    const float scaled = 255.0f * channel;
    const float rounded = scaled > 0.0f ? scaled + 0.5f : scaled - 0.5f;
    // Not "<= 0": a channel that is not a number (a fade worked out from a message's value) must not
    // reach the conversion either.
    if (!(rounded > 0.0f)) {
        return 0;
    }
    // The upper clamp has to come before the cast, because converting a float too large for the
    // integer type is undefined.
    return rounded >= 255.0f ? 255u : static_cast<uint32_t>(rounded);
}

// The reset group whose textures and tiles no level reset frees.
constexpr uint32_t kPermanentResetGroup = 1;

// Size and position must both take their scale from here with the same flags, or an element would
// grow without its offset growing to match.
const Tavik_Vector_2& ScaleFor(uint32_t flags) {
    return (flags & KX_HUD_System::RETICLE_SCALE) != 0 ? KX_HUD_System::s_xReticleScale : KX_HUD_System::s_xScale;
}

}  // namespace

// Must stay above s_bTileHashesMade: statics in one source file are initialised in order of
// definition, and that initialiser writes into this table. The hashing therefore runs before main
// and must not lean on statics of other source files.
KX_HUD_System::TileRecord KX_HUD_System::g_xHUDTiles[kNumTiles];
// With s_xBottomRight, spans the rectangle that a camera's viewing area is a fraction of.
Tavik_Vector_2 KX_HUD_System::s_xTopLeft(0.0f, 0.0f);
Tavik_Vector_2 KX_HUD_System::s_xBottomRight(640.0f, 480.0f);
Tavik_Vector_2 KX_HUD_System::s_xReticleScale(1.0f, 1.0f);
Tavik_Vector_2 KX_HUD_System::s_xScale(1.0f, 1.0f);
// Multiplies offsets but not tile sizes. Code that uses a tile's size as an offset has to divide
// by this first, as RenderNumber does.
Tavik_Vector_2 KX_HUD_System::s_xGraphicScale(1.0f, 1.0f);
Tavik_RGBA KX_HUD_System::s_xHUDColour(0.0f, 1.0f, 1.0f, 0.7f);
// Guards the file loads alone; the layout, the colour and the tile handles are set again on each
// Initialise.
bool KX_HUD_System::s_bFilesLoaded = false;

namespace {
// Fills the hashes while the program's statics are made.
const bool s_bTileHashesMade = [] {
    const auto table = MakeTileTable();
    for (int32_t tile = 0; tile < KX_HUD_System::kNumTiles; ++tile) {
        KX_HUD_System::g_xHUDTiles[tile] = table[tile];
    }
    return true;
}();
}  // namespace

void KX_HUD_System::Initialise() {
    // Called at the start of every game, once its cameras exist: the layout follows the number of
    // players, while the tile files load once per run and stay (the HUD is part of no level).
    Platform_Initialise();
    if (!s_bFilesLoaded) {
        s_bFilesLoaded = true;
        // A file that fails to load leaves its tiles without records; drawing them then does nothing.
        for (const char* file : {"graphics\\HUD\\HUD.tvkBE", "graphics\\HUD\\distort\\distort.tvkBE",
                                 "graphics\\HUD\\sniper\\sniper.tvkBE", "graphics\\HUD\\sniper\\sniper2.tvkBE"}) {
            Tavik_Texture_Management::LoadTavikFileUsingResetGroup(file, kPermanentResetGroup);
        }
        // Placed after the loop so that the textures of all four files are there to be matched by
        // name.
        Tavik_TiledTextureManagement::SetTextureHandlesFromNames();
    }
    s_xHUDColour = Tavik_RGBA(0.0f, 1.0f, 1.0f, 0.7f);
    // Comes last because the lookup by hash can find a tile only after its file has loaded.
    BindTileHandles();
}

void KX_HUD_System::BindTileHandles() {
    for (TileRecord& record : g_xHUDTiles) {
        record.m_iHandle = Tavik_TiledTextureManagement::GetHandleOfTile(record.m_uHash);
    }
}

void KX_HUD_System::Shutdown() { Platform_Shutdown(); }

const char* KX_HUD_System::GetTileName(KX_HUD_TILE tile) {
    return tile >= 0 && tile < kNumTiles ? kTileNames[tile] : nullptr;
}

// Packs as alpha, red, green, blue from the highest byte down: red 0, green 1, blue 1 and alpha
// 0.5 give 0x8000FFFF.
uint32_t KX_HUD_System::PackColour(const Tavik_RGBA& colour) {
    return (ColourByte(colour.a) << 24) | (ColourByte(colour.r) << 16) | (ColourByte(colour.g) << 8) |
           ColourByte(colour.b);
}

// Horizontal sizes and offsets are multiplied by this, so on a widescreen display a tile 64 units
// wide covers 48.
float KX_HUD_System::GetScreenXScaleFactor() { return Tavik_Camera::s_bIsWidescreen ? 0.75f : 1.0f; }

// Gives null for an id outside the table. The draw functions take null to mean that there is
// nothing to draw, so a bad id is skipped quietly.
const Tavik_TiledTextureInfo* KX_HUD_System::GetTileInfo(KX_HUD_TILE tile) {
    if (tile < 0 || tile >= kNumTiles) {
        return nullptr;
    }
    return Tavik_TiledTextureManagement::GetTileInfo(g_xHUDTiles[tile].m_iHandle);
}

// Turns an offset into a screen position in place. The offset is squashed and scaled first and the
// anchor is added afterwards, so scaling never moves the anchor itself. Offsets from the right or
// bottom count inwards: with unit scales, no widescreen and a full 640 by 480 area, x = 20 with
// FROM_RIGHT gives 620 and y = 30 with FROM_BOTTOM gives 450. Without a FROM flag on an axis, the
// scaled offset is the result.
void KX_HUD_System::ConvertRelativeCoordinates(float& x, float& y, uint32_t flags) {
    if ((flags & RETICLE_SCALE) == 0) {
        x *= GetScreenXScaleFactor();
    }
    x *= s_xGraphicScale.x;
    y *= s_xGraphicScale.y;

    Tavik_ViewingArea area;  // the whole screen when no camera is current
    if (Tavik_Camera::s_pxCurrentCamera != nullptr) {
        area = Tavik_Camera::s_pxCurrentCamera->m_xViewingArea;
    }
    const float screenWidth = s_xBottomRight.x - s_xTopLeft.x;
    const float screenHeight = s_xBottomRight.y - s_xTopLeft.y;
    // The viewing area is held in fractions, so a right-hand half (x 0.5, width 0.5) of a 640 wide
    // screen runs from 320 to 640.
    const float left = s_xTopLeft.x + screenWidth * area.m_fX;
    const float top = s_xTopLeft.y + screenHeight * area.m_fY;
    const float right = left + screenWidth * area.m_fWidth;
    const float bottom = top + screenHeight * area.m_fHeight;

    const Tavik_Vector_2& scale = ScaleFor(flags);
    x *= scale.x;
    y *= scale.y;

    if ((flags & FROM_LEFT) != 0) {
        x += left;
    }
    if ((flags & FROM_RIGHT) != 0) {
        x = right - x;
    }
    if ((flags & FROM_TOP) != 0) {
        y += top;
    }
    if ((flags & FROM_BOTTOM) != 0) {
        y = bottom - y;
    }
    // The centre is taken from the viewport's size, whereas the edges above come from s_xTopLeft
    // and s_xBottomRight. Changing those corners moves edge-anchored elements but leaves centred
    // ones where they are.
    if ((flags & FROM_CENTRE_X) != 0) {
        x += (area.m_fX + area.m_fWidth * 0.5f) * static_cast<float>(Tavik_Viewport::Width);
    }
    if ((flags & FROM_CENTRE_Y) != 0) {
        y += (area.m_fY + area.m_fHeight * 0.5f) * static_cast<float>(Tavik_Viewport::Height);
    }
}

// Fills the shared quad, and renders it unless NO_DRAW is set. With ABSOLUTE, x and y are already
// screen coordinates and neither they nor the width are squashed, though the size still takes the
// HUD or reticle scale unless NO_SCALE is given too.
void KX_HUD_System::RenderHUDElement(float x, float y, float width, float height, float u, float v, float du,
                                     float dv, int32_t textureIndex, uint32_t flags, Tavik_RGBA colour) {
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    quad.m_uColour = PackColour(colour);
    quad.m_iTextureIndex = textureIndex;
    quad.m_eBlendMode = 1;

    // Mirroring starts at the far edge and runs backwards over the same texels: v = 0.25 with dv =
    // 0.5 becomes v = 0.75 with dv = -0.5. The corners stay in place on screen.
    if ((flags & MIRROR_Y) != 0) {
        v += dv;
        dv = -dv;
    }
    if ((flags & MIRROR_X) != 0) {
        u += du;
        du = -du;
    }
    quad.SetRectUV(u, v, du, dv);

    // NO_SCALE spares the size alone; ConvertRelativeCoordinates still scales the offset.
    // RenderRotatedHUDTile relies on this, as it scales the corners itself after turning them.
    if ((flags & NO_SCALE) == 0) {
        const Tavik_Vector_2& scale = ScaleFor(flags);
        width *= scale.x;
        height *= scale.y;
    }
    if ((flags & ABSOLUTE) == 0) {
        // The width takes the widescreen squash even for reticles; only their position is spared it.
        width *= GetScreenXScaleFactor();
        ConvertRelativeCoordinates(x, y, flags);
    }
    // Alignment works on the final position and final size, so it has to follow the scaling and
    // conversion above. At x = 100 a tile 40 wide starts at 80 when centred and at 60 when aligned
    // by its right edge. With no such flag the point is the top left corner. The tests are
    // independent, so passing both flags of one axis would add both shifts; give one per axis.
    if ((flags & CENTRE_X) != 0) {
        x -= width * 0.5f;
    }
    if ((flags & RIGHT_EDGE) != 0) {
        x -= width;
    }
    if ((flags & CENTRE_Y) != 0) {
        y -= height * 0.5f;
    }
    if ((flags & BOTTOM_EDGE) != 0) {
        y -= height;
    }
    quad.SetRectXY(x, y, width, height);
    // With NO_DRAW the quad is left filled in for the caller to adjust and render.
    if ((flags & NO_DRAW) == 0) {
        quad.Render(true);
    }
}

void KX_HUD_System::RenderHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t flags,
                                  const Tavik_RGBA& colour, float scale) {
    RenderHUDTile(position, GetTileInfo(tile), flags, colour, Tavik_Vector_2(scale, scale));
}

void KX_HUD_System::RenderHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t flags,
                                  const Tavik_RGBA& colour, const Tavik_Vector_2& scale) {
    RenderHUDTile(position, GetTileInfo(tile), flags, colour, scale);
}

// The other overloads end here. One texel counts as one HUD unit at scale 1, before
// RenderHUDElement applies the HUD scale and the widescreen squash.
void KX_HUD_System::RenderHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info,
                                  uint32_t flags, const Tavik_RGBA& colour, const Tavik_Vector_2& scale) {
    if (info == nullptr) {
        return;
    }
    const SnappedTile snapped = Snap(*info);
    RenderHUDElement(position.x, position.y, snapped.width * scale.x, snapped.height * scale.y, snapped.u,
                     snapped.v, snapped.du, snapped.dv, info->m_iTextureIndex, flags, colour);
}

// Leaves the outputs untouched both for kNoTile, which counts as success, and for a tile without a
// record, which returns false. Callers should therefore set them beforehand.
bool KX_HUD_System::GetTileDimensions(KX_HUD_TILE tile, float& width, float& height, float& du, float& dv,
                                      bool divideByGraphicScale) {
    if (tile == kNoTile) {
        return true;
    }
    const Tavik_TiledTextureInfo* const info = GetTileInfo(tile);
    if (info == nullptr) {
        return false;
    }
    const SnappedTile snapped = Snap(*info);
    width = snapped.width;
    height = snapped.height;
    // For sizes that will serve as offsets, which ConvertRelativeCoordinates multiplies by the
    // graphic scale. With a graphic scale of 2, a 64 texel width is returned as 32 and becomes 64
    // again on conversion.
    if (divideByGraphicScale) {
        width /= s_xGraphicScale.x;
        height /= s_xGraphicScale.y;
    }
    du = snapped.du;
    dv = snapped.dv;
    return true;
}

// Draws one of several equal slices: columns by default, rows with STRIPS_VERTICAL. A tile 110
// texels wide in 11 strips has slices of 10, and strip 3 starts 30 texels in. The strip index is
// not checked and must be below stripCount, or the picture is taken from beyond the tile.
void KX_HUD_System::RenderStrippedHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info,
                                          uint32_t strip, uint32_t stripCount, uint32_t flags,
                                          const Tavik_RGBA& colour, float scale) {
    if (info == nullptr || stripCount == 0) {
        return;
    }
    SnappedTile snapped = Snap(*info);
    const float count = static_cast<float>(stripCount);
    if ((flags & STRIPS_VERTICAL) != 0) {
        // The extent is divided before the origin moves, because the origin advances by whole
        // slices.
        snapped.height /= count;
        snapped.dv /= count;
        snapped.v += static_cast<float>(strip) * snapped.dv;
    } else {
        snapped.width /= count;
        snapped.du /= count;
        snapped.u += static_cast<float>(strip) * snapped.du;
    }
    RenderHUDElement(position.x, position.y, snapped.width * scale, snapped.height * scale, snapped.u, snapped.v,
                     snapped.du, snapped.dv, info->m_iTextureIndex, flags, colour);
}

// Draws a number as a row of slices from one digit tile, moving a cursor one cell at a time from
// the leading digit to the last.
void KX_HUD_System::RenderNumber(const Tavik_Vector_2& position, int32_t value, KX_HUD_TILE digits, uint32_t flags,
                                 const Tavik_RGBA& colour, float scale, uint32_t minimumDigits) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic avoids overflow for the lowest int32_t, whose magnitude of
    // 2147483648 does not fit a signed value.
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Starts at one so that zero still shows a digit. For 407 the loop sees 40 and then 4, which
    // makes three.
    uint32_t count = 1;
    for (uint32_t rest = magnitude / 10; rest != 0; rest /= 10) {
        ++count;
    }
    // Pads with leading zeros, so 7 with a minimum of 3 shows as 007. A longer number is not cut
    // short.
    if (count < minimumDigits) {
        count = minimumDigits;
    }
    const Tavik_TiledTextureInfo* const info = GetTileInfo(digits);
    if (info == nullptr) {
        return;
    }
    // The tile holds the digits 0 to 9 in order, followed by the minus sign as cell 10 unless
    // TEN_DIGIT_CELLS is set.
    const uint32_t cells = (flags & TEN_DIGIT_CELLS) != 0 ? 10u : 11u;
    // The cell width serves as an offset, so the graphic scale is divided out here and comes back
    // in ConvertRelativeCoordinates. A tile 220 texels wide with 11 cells gives steps of 20, or of
    // 10 at a graphic scale of 2.
    const float cellWidth = Snap(*info).width / s_xGraphicScale.x / static_cast<float>(cells) * scale;
    // Offsets from the right grow leftwards, so reaching the next digit to the right means
    // lowering x.
    const bool mirrored = (flags & FROM_RIGHT) != 0;
    const float step = mirrored ? -cellWidth : cellWidth;

    Tavik_Vector_2 cursor = position;
    const float cellsDrawn = static_cast<float>(count + (negative ? 1u : 0u));
    // RenderHUDElement centres each cell on its cursor, so the row starts half of its steps early.
    // Three cells of 20 are drawn at -20, 0 and 20 around the position.
    if ((flags & CENTRE_X) != 0) {
        cursor.x -= (cellsDrawn - 1.0f) * step * 0.5f;
    }
    // Here the last cell has to end on the position, so three cells of 20 have their right edges
    // at -40, -20 and 0.
    if ((flags & RIGHT_EDGE) != 0) {
        cursor.x -= (cellsDrawn - 1.0f) * step;
    }
    if (cells == 11 && negative) {
        RenderStrippedHUDTile(cursor, info, 10, cells, flags, colour, scale);
        cursor.x += step;
    }
    // Digits beyond the magnitude's own are leading zeros; the divisor is kept below 10^10 by starting
    // from the places a u32 can hold.
    for (uint32_t place = count; place > 0; --place) {
        uint32_t digit = 0;
        if (place <= 10) {
            uint32_t divisor = 1;
            for (uint32_t power = 1; power < place; ++power) {
                divisor *= 10;
            }
            // Takes off the leading digit and keeps the remainder: 407 gives 4 and leaves 7, then
            // 0 at the tens, then 7.
            digit = magnitude / divisor;
            magnitude %= divisor;
        }
        RenderStrippedHUDTile(cursor, info, digit, cells, flags, colour, scale);
        cursor.x += step;
    }
}

void KX_HUD_System::RenderClippedHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, float clipX,
                                         float clipY, uint32_t flags, const Tavik_RGBA& colour, float scale) {
    RenderClippedHUDTile(position, GetTileInfo(tile), clipX, clipY, flags, colour, scale);
}

// The clip values are the share removed from the side that each flag names, and are converted here
// into the range to keep. A clipX of 0.25 keeps 0 to 0.75 with CLIP_RIGHT and 0.25 to 1 with
// CLIP_LEFT. Without clip flags the whole tile is drawn.
void KX_HUD_System::RenderClippedHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info,
                                         float clipX, float clipY, uint32_t flags, const Tavik_RGBA& colour,
                                         float scale) {
    Tavik_Bounding_Rectangle fractions{0.0f, 0.0f, 1.0f, 1.0f};
    if ((flags & CLIP_RIGHT) != 0) {
        fractions.m_fRight = 1.0f - clipX;
    }
    if ((flags & CLIP_LEFT) != 0) {
        fractions.m_fLeft = clipX;
    }
    if ((flags & CLIP_TOP) != 0) {
        fractions.m_fTop = clipY;
    }
    if ((flags & CLIP_BOTTOM) != 0) {
        fractions.m_fBottom = 1.0f - clipY;
    }
    RenderClippedHUDTile(position, info, fractions, flags, colour, scale);
}

void KX_HUD_System::RenderClippedHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile,
                                         const Tavik_Bounding_Rectangle& fractions, uint32_t flags,
                                         const Tavik_RGBA& colour, float scale) {
    RenderClippedHUDTile(position, GetTileInfo(tile), fractions, flags, colour, scale);
}

// Crops the picture rather than squeezing it, by moving corners and texture coordinates by the
// same share. Corners run 0 top left, 1 top right, 2 bottom right, 3 bottom left. A right fraction
// of 1 or more, or a left of 0 or less, cuts nothing, and top and bottom work the same way.
void KX_HUD_System::RenderClippedHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info,
                                         const Tavik_Bounding_Rectangle& fractions, uint32_t flags,
                                         const Tavik_RGBA& colour, float scale) {
    if (info == nullptr) {
        return;
    }
    RenderHUDTile(position, info, flags | NO_DRAW, colour, Tavik_Vector_2(scale, scale));
    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    // The quad's own extents, so a mirrored tile clips the same part of its picture.
    const float width = quad.m_afX[1] - quad.m_afX[0];
    // These sizes are read before any cut, so the fractions refer to the whole tile and opposite
    // cuts do not compound: 0.25 to 0.75 leaves exactly the middle half.
    const float height = quad.m_afY[3] - quad.m_afY[0];
    const float du = quad.m_afU[1] - quad.m_afU[0];
    const float dv = quad.m_afV[3] - quad.m_afV[0];
    if (fractions.m_fRight < 1.0f) {
        // For a tile 100 wide at x = 10 and a right fraction of 0.75, the right corners move from
        // 110 to 85.
        const float cut = 1.0f - fractions.m_fRight;
        for (int corner : {1, 2}) {
            quad.m_afX[corner] -= width * cut;
            quad.m_afU[corner] -= du * cut;
        }
    }
    if (fractions.m_fLeft > 0.0f) {
        for (int corner : {0, 3}) {
            quad.m_afX[corner] += width * fractions.m_fLeft;
            quad.m_afU[corner] += du * fractions.m_fLeft;
        }
    }
    if (fractions.m_fTop > 0.0f) {
        for (int corner : {0, 1}) {
            quad.m_afY[corner] += height * fractions.m_fTop;
            quad.m_afV[corner] += dv * fractions.m_fTop;
        }
    }
    if (fractions.m_fBottom < 1.0f) {
        const float cut = 1.0f - fractions.m_fBottom;
        for (int corner : {2, 3}) {
            quad.m_afY[corner] -= height * cut;
            quad.m_afV[corner] -= dv * cut;
        }
    }
    // Tests the caller's own flags, not the set-up call's, so a caller that passes NO_DRAW gets
    // the clipped quad back unrendered.
    if ((flags & NO_DRAW) == 0) {
        quad.Render(true);
    }
}

void KX_HUD_System::RenderRotatedHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t flags,
                                         float angle, const Tavik_RGBA& colour, float scale) {
    RenderRotatedHUDTile(position, GetTileInfo(tile), flags, angle, colour, Tavik_Vector_2(scale, scale));
}

void KX_HUD_System::RenderRotatedHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t flags,
                                         float angle, const Tavik_RGBA& colour, const Tavik_Vector_2& scale) {
    RenderRotatedHUDTile(position, GetTileInfo(tile), flags, angle, colour, scale);
}

// Turns a tile about the point that its alignment flags place on the position: the middle of the
// tile by default, or a point on its edge. The angle is in radians, as std::cos and std::sin
// expect.
void KX_HUD_System::RenderRotatedHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info,
                                         uint32_t flags, float angle, const Tavik_RGBA& colour,
                                         const Tavik_Vector_2& scale) {
    if (info == nullptr) {
        return;
    }
    const SnappedTile snapped = Snap(*info);
    // Alignment is stripped so that corner 0 lands exactly on the converted position and can be
    // read back as the pivot. Alignment and scale are applied after the turn instead.
    const uint32_t setUpFlags = (flags & ~static_cast<uint32_t>(ALIGNMENT_BITS)) | LEFT_EDGE | TOP_EDGE | NO_DRAW |
                                NO_SCALE;
    RenderHUDElement(position.x, position.y, snapped.width * scale.x, snapped.height * scale.y, snapped.u, snapped.v,
                     snapped.du, snapped.dv, info->m_iTextureIndex, setUpFlags, colour);

    Tavik_Overlay_Quad& quad = Tavik_Render::Overlay;
    const float squash = GetScreenXScaleFactor();
    const float pivotX = quad.m_afX[0];
    const float pivotY = quad.m_afY[0];
    // Takes the widescreen squash back out, so that a 64 texel tile which arrived 48 wide is
    // turned at its true proportions.
    const float width = (quad.m_afX[1] - quad.m_afX[0]) / squash;
    const float height = quad.m_afY[3] - quad.m_afY[0];
    quad.SetRotatedRectXY(pivotX, pivotY, width, height, angle);

    // Rotated in unsquashed units, then the HUD scale and the widescreen squash apply.
    const Tavik_Vector_2& hudScale = ScaleFor(flags);
    for (int corner = 0; corner < 4; ++corner) {
        // Works on distances from the pivot, so the pivot itself stays put whatever the scale.
        quad.m_afX[corner] = pivotX + (quad.m_afX[corner] - pivotX) * hudScale.x * squash;
        quad.m_afY[corner] = pivotY + (quad.m_afY[corner] - pivotY) * hudScale.y;
    }
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    // Half the width and half the height, measured along the turned tile's own axes and in the
    // same scaled, squashed units as the corners. At angle 0 alongWidth points straight across the
    // screen; after a quarter turn it points straight down or up.
    const Tavik_Vector_2 alongWidth(squash * hudScale.x * width * 0.5f * cosine, hudScale.y * width * 0.5f * sine);
    const Tavik_Vector_2 alongHeight(-squash * hudScale.x * height * 0.5f * sine,
                                     hudScale.y * height * 0.5f * cosine);
    Tavik_Vector_2 shift(0.0f, 0.0f);
    // Without an edge flag the tile stays centred on the pivot. LEFT_EDGE pushes it half a width
    // along its own axis, which leaves the middle of its left edge on the pivot at any angle;
    // adding TOP_EDGE puts its top left corner there.
    if ((flags & LEFT_EDGE) != 0) {
        shift = shift + alongWidth;
    } else if ((flags & RIGHT_EDGE) != 0) {
        shift = shift - alongWidth;
    }
    if ((flags & TOP_EDGE) != 0) {
        shift = shift + alongHeight;
    } else if ((flags & BOTTOM_EDGE) != 0) {
        shift = shift - alongHeight;
    }
    for (int corner = 0; corner < 4; ++corner) {
        quad.m_afX[corner] += shift.x;
        quad.m_afY[corner] += shift.y;
    }
    quad.Render(true);
}

// Rewrites an edge-aligned position as the matching centre position and swaps the flags to suit,
// so that RenderRotatedHUDTile, for one, would then turn the tile about its middle. A tile without
// a record counts as having no size: the position stays and the flags still change.
void KX_HUD_System::ConvertToCentreAlignedCoords(Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t& flags,
                                                 const Tavik_Vector_2& scale) {
    float width = 0.0f;
    float height = 0.0f;
    if (const Tavik_TiledTextureInfo* const info = GetTileInfo(tile)) {
        const SnappedTile snapped = Snap(*info);
        width = snapped.width * scale.x;
        height = snapped.height * scale.y;
    }
    const bool fromRight = (flags & FROM_RIGHT) != 0;
    const bool fromBottom = (flags & FROM_BOTTOM) != 0;
    if ((flags & LEFT_EDGE) != 0) {
        // Signs flip for offsets counted from the right or bottom. A tile 40 wide with LEFT_EDGE
        // at x = 20 moves to 40, and so does one with RIGHT_EDGE and FROM_RIGHT at 20, since its
        // centre lies further in from the right.
        position.x += fromRight ? -width * 0.5f : width * 0.5f;
    }
    if ((flags & RIGHT_EDGE) != 0) {
        position.x += fromRight ? width * 0.5f : -width * 0.5f;
    }
    if ((flags & TOP_EDGE) != 0) {
        position.y += fromBottom ? -height * 0.5f : height * 0.5f;
    }
    if ((flags & BOTTOM_EDGE) != 0) {
        position.y += fromBottom ? height * 0.5f : -height * 0.5f;
    }
    flags = (flags & ~static_cast<uint32_t>(ALIGNMENT_BITS)) | CENTRE_X | CENTRE_Y;
}
