// HUD tiles for the tests that record what the HUD draws.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/render/Tavik_Chunk_TiledTexture.h"
#include "engine/render/Tavik_TiledTextureManagement.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/resource/Tavik_Chunk_Memory_Stream.h"
#include "game/hud/KX_HUD_System.h"
#include "tools/lib/ChunkWriter.h"
#include "tools/lib/ResourceChunkWriter.h"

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

// Writes the tiles as the disc's HUD tile file does and reads them back through the tile file's own chunk
// reader, as loading a level does, after clearing every tile registered before.
inline ::testing::AssertionResult ReadHUDTilesThroughTheReader(const std::vector<tools::TileRecord>& tiles) {
    tools::ChunkWriter writer;
    tools::ResourceChunkWriter::TiledTexture(writer, "hud\\hud_tiles.tga", tiles);
    Tavik_TiledTextureManagement::Shutdown();
    Tavik_Chunk_Memory_Stream stream(writer.Data().data(), static_cast<uint32_t>(writer.Size()));
    Tavik_Chunk_Header header;
    if (!stream.ReadChunk_GetNextID(header) ||
        !stream.ReadChunk_GetNextHeader(header, Tavik_ChunkLoading_System::GetHeaderSize(header.GetID()))) {
        return ::testing::AssertionFailure() << "the tile file's chunk header does not read";
    }
    if (!Tavik_RunChunkReader<Tavik_Chunk_TiledTexture>(header, stream)) {
        return ::testing::AssertionFailure() << "the tile reader refuses the tile file";
    }
    return ::testing::AssertionSuccess();
}
