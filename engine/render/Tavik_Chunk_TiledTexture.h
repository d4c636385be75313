// TTXT, the tiles of one texture (header word 16: the tile count): the texture's name, then per tile its
// rectangle in texture coordinates (left, top, right, bottom), the texture's width and height in pixels
// and the tile's own name, under whose hash the tile is added.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_TiledTexture {
public:
    // Six values and at least one 4-byte group of name.
    static constexpr uint32_t MIN_TILE_SIZE = 28;
    // The widest and tallest a texture can be, in pixels.
    static constexpr float MAX_TEXTURE_SIZE = 1024.0f;

    explicit Tavik_Chunk_TiledTexture(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for a count the chunk cannot hold or a read past the chunk (tiles read before it stay). A
    // tile's coordinates are held to 0 to 1 and its texture's size to 0 to MAX_TEXTURE_SIZE, a value
    // that is not a number counting as 0, so that no size drawn from a tile outgrows a texture.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
