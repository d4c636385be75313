// The tile renderer every HUD element draws through: the HUD's tile set (158 named tiles in four resource
// files), the layout scales (split screen, widescreen, reticles) and the conversion of HUD units (a 640 by
// 480 layout measured from an edge or the centre of the current player's viewing area) into pixels. Each
// draw fills the engine's shared overlay quad and draws it at once.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Bounding_Rectangle.h"
#include "engine/core/Tavik_RGBA.h"
#include "engine/core/Tavik_Vector_2.h"

struct Tavik_TiledTextureInfo;

// Index into the HUD's tile table; -1 is no tile.
using KX_HUD_TILE = int32_t;

class KX_HUD_System {
public:
    static constexpr int32_t kNumTiles = 158;
    static constexpr KX_HUD_TILE kNoTile = -1;
    // The most pieces one run of tiles laid edge to edge may hold (a frame's side, a selector's bar):
    // one per pixel along the longest screen edge. A run counts its pieces against this before it draws.
    static constexpr int32_t kMaxPiecesInRun = 1024;

    // Placement flags of every draw operation.
    enum : uint32_t {
        CENTRE_X = 0x1,
        LEFT_EDGE = 0x2,
        RIGHT_EDGE = 0x4,
        CENTRE_Y = 0x8,
        TOP_EDGE = 0x10,
        BOTTOM_EDGE = 0x20,
        NO_DRAW = 0x40,
        NO_SCALE = 0x80,
        ABSOLUTE = 0x100,
        TEN_DIGIT_CELLS = 0x200,
        STRIPS_VERTICAL = 0x400,
        FROM_LEFT = 0x1000,
        FROM_RIGHT = 0x2000,
        FROM_TOP = 0x4000,
        FROM_BOTTOM = 0x8000,
        FROM_CENTRE_X = 0x10000,
        FROM_CENTRE_Y = 0x20000,
        MIRROR_X = 0x40000,
        MIRROR_Y = 0x80000,
        CLIP_TOP = 0x100000,
        CLIP_BOTTOM = 0x200000,
        CLIP_LEFT = 0x400000,
        CLIP_RIGHT = 0x800000,
        RETICLE_SCALE = 0x1000000,
        ALIGNMENT_BITS = 0x3F,
    };

    struct TileRecord {
        uint32_t m_uHash;
        int32_t m_iHandle;
    };

    // Once at start-up: the layout statics, the four tile files and the tile handles.
    static void Initialise();
    static void Shutdown();
    // Each table record takes the handle of the loaded tile with its name (-1 when none is loaded).
    static void BindTileHandles();
    // The layout statics from the viewport and the number of cameras in use.
    static void Platform_Initialise();
    static void Platform_Shutdown();
    static void Platform_BeginRendering();
    static void Platform_EndRendering();

    static void RenderHUDElement(float x, float y, float width, float height, float u, float v, float du, float dv,
                                 int32_t textureIndex, uint32_t flags, Tavik_RGBA colour);
    static void RenderHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t flags,
                              const Tavik_RGBA& colour, float scale = 1.0f);
    static void RenderHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t flags,
                              const Tavik_RGBA& colour, const Tavik_Vector_2& scale);
    static void RenderHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info, uint32_t flags,
                              const Tavik_RGBA& colour, const Tavik_Vector_2& scale);
    static void RenderStrippedHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info,
                                      uint32_t strip, uint32_t stripCount, uint32_t flags, const Tavik_RGBA& colour,
                                      float scale);
    static void RenderNumber(const Tavik_Vector_2& position, int32_t value, KX_HUD_TILE digits, uint32_t flags,
                             const Tavik_RGBA& colour, float scale, uint32_t minimumDigits);
    static void RenderNumber(const Tavik_Vector_2& position, uint32_t value, KX_HUD_TILE digits, uint32_t flags,
                             const Tavik_RGBA& colour, float scale, uint32_t minimumDigits) {
        RenderNumber(position, static_cast<int32_t>(value), digits, flags, colour, scale, minimumDigits);
    }
    static void RenderClippedHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, float clipX, float clipY,
                                     uint32_t flags, const Tavik_RGBA& colour, float scale);
    static void RenderClippedHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info, float clipX,
                                     float clipY, uint32_t flags, const Tavik_RGBA& colour, float scale);
    static void RenderClippedHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile,
                                     const Tavik_Bounding_Rectangle& fractions, uint32_t flags,
                                     const Tavik_RGBA& colour, float scale);
    static void RenderClippedHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info,
                                     const Tavik_Bounding_Rectangle& fractions, uint32_t flags,
                                     const Tavik_RGBA& colour, float scale);
    static void RenderRotatedHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t flags, float angle,
                                     const Tavik_RGBA& colour, float scale);
    static void RenderRotatedHUDTile(const Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t flags, float angle,
                                     const Tavik_RGBA& colour, const Tavik_Vector_2& scale);
    static void RenderRotatedHUDTile(const Tavik_Vector_2& position, const Tavik_TiledTextureInfo* info,
                                     uint32_t flags, float angle, const Tavik_RGBA& colour,
                                     const Tavik_Vector_2& scale);

    static void ConvertRelativeCoordinates(float& x, float& y, uint32_t flags);
    static void ConvertRelativeCoordinates(Tavik_Vector_2& position, uint32_t flags) {
        ConvertRelativeCoordinates(position.x, position.y, flags);
    }
    static void ConvertToCentreAlignedCoords(Tavik_Vector_2& position, KX_HUD_TILE tile, uint32_t& flags,
                                             const Tavik_Vector_2& scale);
    // The tile's size in texels snapped to whole texels, and its texture extent. False for a tile that is
    // not -1 yet has no record; true with the outputs untouched for -1.
    static bool GetTileDimensions(KX_HUD_TILE tile, float& width, float& height, float& du, float& dv,
                                  bool divideByGraphicScale);
    // Null for -1 or a tile whose file did not load.
    static const Tavik_TiledTextureInfo* GetTileInfo(KX_HUD_TILE tile);
    // 0xAARRGGBB, each channel times 255 rounded half away from zero and kept to a byte.
    static uint32_t PackColour(const Tavik_RGBA& colour);
    // 0.75 in 16:9, else 1.
    static float GetScreenXScaleFactor();
    // The tile's name as the files hold it; null outside the table.
    static const char* GetTileName(KX_HUD_TILE tile);

    static TileRecord g_xHUDTiles[kNumTiles];
    static Tavik_Vector_2 s_xTopLeft;
    static Tavik_Vector_2 s_xBottomRight;
    static Tavik_Vector_2 s_xReticleScale;
    static Tavik_Vector_2 s_xScale;
    static Tavik_Vector_2 s_xGraphicScale;
    static Tavik_RGBA s_xHUDColour;
    // The tile files are loaded once per run.
    static bool s_bFilesLoaded;
};
