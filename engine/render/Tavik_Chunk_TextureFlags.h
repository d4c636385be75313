// TXFL, a flags word per file texture number (header word 16: their count); 0 means nothing to add.
// In version 0 the material bits (TEXTURE_FLAG_MATERIAL_BITS) belong to the material of the same
// number and only the other bits reach the texture.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_TextureFlags {
public:
    // The newest known version; a newer one reads as this one.
    static constexpr uint32_t MAX_VERSION = 1;

    explicit Tavik_Chunk_TextureFlags(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for a count the chunk cannot hold. Texture numbers outside the
    // conversion list and textures outside 0..349 take no flags.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
