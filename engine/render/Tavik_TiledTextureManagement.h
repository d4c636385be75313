// Tiles: named rectangles inside registered textures (menu frames, HUD icons, button glyphs, special
// characters, beam sprites). A fixed table of 325 tiles, each found by the hash of its own name or by its
// position in the table (its tile handle, 0 to 324; -1 for none).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_String.h"

// What a tile-chunk reader passes to AddTile.
struct Tavik_TiledTextureInfo {
    // The texture holding the tile, as registered with texture management.
    Tavik_String m_xTextureName;
    // Ignored by AddTile; resolved later by SetTextureHandlesFromNames.
    int32_t m_iTextureIndex = -1;
    // Texture coordinates, 0 to 1.
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;
    // Size of the whole texture in pixels.
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
};

struct InternalTiledTextureInfo : Tavik_TiledTextureInfo {
    uint32_t m_uHash = 0;        // Tavik_GetHashID of the tile's name (extension kept)
    uint32_t m_uResetGroup = 0;  // the texture reset group current when the tile was added
    bool m_bInUse = false;
};

class Tavik_TiledTextureManagement {
public:
    static constexpr int32_t MAX_TILES = 325;

    static void Initialise();
    static void Shutdown();
    // Frees the tiles of reset groups 2 and up, and the texture of each once no other tile uses it.
    static void Reset();
    // The lowest free handle, or -1 when the table is full. A hash already present makes a second entry.
    static int32_t AddTile(uint32_t uHash, const Tavik_TiledTextureInfo& xInfo);
    // Every tile in use takes the index of its texture by name (-1 when it is not registered).
    static void SetTextureHandlesFromNames();
    static int32_t GetHandleOfTile(uint32_t uHash);
    static InternalTiledTextureInfo* GetTileInfoByHash(uint32_t uHash);
    // Null for a handle outside 0..324 or a free entry.
    static InternalTiledTextureInfo* GetTileInfo(int32_t iHandle);

    // Defined by the game.
    static void PlatformProject_Initialise();

    static InternalTiledTextureInfo g_axTiles[MAX_TILES];

private:
    static void FreeTiles(uint32_t uFromGroup);
};
