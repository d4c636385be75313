// TEXT, the file's texture names (header word 16: their count): each name is registered as the file's
// texture number i. Files older than version 3 have no material chunk: each texture then gets a
// material of its own, with the texture on layer 0.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_TextureNames {
public:
    // The newest known version; a newer one reads as this one.
    static constexpr uint32_t MAX_VERSION = 3;
    static constexpr uint32_t FIRST_VERSION_WITHOUT_MATERIALS = 3;

    explicit Tavik_Chunk_TextureNames(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for a count the chunk cannot hold or a name read past the chunk. A name
    // that could leave the disc's folder is not registered: its entry stays no texture.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
