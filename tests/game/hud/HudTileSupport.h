// HUD tiles for the tests that record what the HUD draws.
#pragma once

#include <cstdint>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "game/hud/KX_HUD_System.h"

// Registers a tile under the hash of its name: it covers the texture from the top left to (right, bottom)
// and is width by height pixels. Its handle.
inline int32_t AddHUDTileByHash(uint32_t hash, float right, float bottom, float width, float height) {
    Tavik_TiledTextureInfo info;
    info.m_fRight = right;
    info.m_fBottom = bottom;
    info.m_fWidth = width;
    info.m_fHeight = height;
    return Tavik_TiledTextureManagement::AddTile(hash, info);
}

// Registers the tile under its own name, drawn as the texture of its own number so that a recorded quad
// tells which tile it was. The handles are bound by the caller once every tile is in.
inline int32_t AddNumberedHUDTile(KX_HUD_TILE tile, float right, float bottom, float width, float height) {
    const int32_t handle =
        AddHUDTileByHash(Tavik_GetHashID(KX_HUD_System::GetTileName(tile)), right, bottom, width, height);
    Tavik_TiledTextureManagement::g_axTiles[handle].m_iTextureIndex = tile;
    return handle;
}
