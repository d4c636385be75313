/*
 * Keeps a fixed table of tiles, each with its edges, its size and the name of its texture. AddTile
 * fills a slot with the texture index still unset; SetTextureHandlesFromNames looks the names up
 * later, so it has to run after those textures are registered. Each tile records the reset group
 * current when it was added, and FreeTiles goes by that group.
 */
#include "engine/render/Tavik_TiledTextureManagement.h"

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Chunk_TiledTexture.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

InternalTiledTextureInfo Tavik_TiledTextureManagement::g_axTiles[MAX_TILES];

void Tavik_TiledTextureManagement::Initialise() {
    // Before the game's hook, which loads the front end's tile files.
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("TTXT"), &Tavik_RunChunkReader<Tavik_Chunk_TiledTexture>);
    PlatformProject_Initialise();
}

// The handle is the lowest free slot, so handles are reused after FreeTiles; -1 means the table is
// full. Duplicate hashes are not checked for.
int32_t Tavik_TiledTextureManagement::AddTile(uint32_t uHash, const Tavik_TiledTextureInfo& xInfo) {
    for (int32_t iHandle = 0; iHandle < MAX_TILES; ++iHandle) {
        InternalTiledTextureInfo& xTile = g_axTiles[iHandle];
        if (xTile.m_bInUse) {
            continue;
        }
        if (xTile.m_xTextureName.GetText() != xInfo.m_xTextureName.GetText()) {
            xTile.m_xTextureName = xInfo.m_xTextureName;
        }
        xTile.m_fLeft = xInfo.m_fLeft;
        xTile.m_fTop = xInfo.m_fTop;
        xTile.m_fRight = xInfo.m_fRight;
        xTile.m_fBottom = xInfo.m_fBottom;
        xTile.m_fWidth = xInfo.m_fWidth;
        xTile.m_fHeight = xInfo.m_fHeight;
        xTile.m_iTextureIndex = -1;
        xTile.m_uHash = uHash;
        xTile.m_uResetGroup = Tavik_Texture_Management::s_uCurResetGroup;
        xTile.m_bInUse = true;
        return iHandle;
    }
    return -1;
}

void Tavik_TiledTextureManagement::SetTextureHandlesFromNames() {
    for (InternalTiledTextureInfo& xTile : g_axTiles) {
        if (xTile.m_bInUse) {
            xTile.m_iTextureIndex = Tavik_Texture_Management::GetIndexFromHashID(
                Tavik_GetHashID_IgnoreExtension(xTile.m_xTextureName.GetText()));
        }
    }
}

int32_t Tavik_TiledTextureManagement::GetHandleOfTile(uint32_t uHash) {
    for (int32_t iHandle = 0; iHandle < MAX_TILES; ++iHandle) {
        // Freed slots keep their old hash, hence the in-use test. Among duplicates the lowest slot
        // wins.
        if (g_axTiles[iHandle].m_bInUse && g_axTiles[iHandle].m_uHash == uHash) {
            return iHandle;
        }
    }
    return -1;
}

InternalTiledTextureInfo* Tavik_TiledTextureManagement::GetTileInfoByHash(uint32_t uHash) {
    return GetTileInfo(GetHandleOfTile(uHash));
}

InternalTiledTextureInfo* Tavik_TiledTextureManagement::GetTileInfo(int32_t iHandle) {
    if (iHandle < 0 || iHandle >= MAX_TILES || !g_axTiles[iHandle].m_bInUse) {
        return nullptr;
    }
    return &g_axTiles[iHandle];
}

void Tavik_TiledTextureManagement::FreeTiles(uint32_t uFromGroup) {
    for (InternalTiledTextureInfo& xTile : g_axTiles) {
        if (!xTile.m_bInUse || xTile.m_uResetGroup < uFromGroup) {
            continue;
        }
        // Cleared before the scan so that the tile does not count itself. Example: when two tiles
        // on texture 12 both go, the first still finds the second, and the second destroys 12.
        xTile.m_bInUse = false;
        // The texture goes with the last tile that uses it (other users outside the table are not looked at).
        bool bStillUsed = false;
        for (const InternalTiledTextureInfo& xOther : g_axTiles) {
            if (xOther.m_bInUse && xOther.m_iTextureIndex == xTile.m_iTextureIndex) {
                bStillUsed = true;
                break;
            }
        }
        if (!bStillUsed) {
            // An unresolved tile passes -1, which DestroyTexture ignores.
            Tavik_Texture_Management::DestroyTexture(xTile.m_iTextureIndex);
        }
        xTile.m_xTextureName.Clear();
    }
}

// Tiles of groups 0 and 1 stay, in step with the permanent texture group.
void Tavik_TiledTextureManagement::Reset() { FreeTiles(2); }

// No group compares below an unsigned 0, so every tile in use goes.
void Tavik_TiledTextureManagement::Shutdown() { FreeTiles(0); }
