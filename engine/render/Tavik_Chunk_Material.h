// MTRL, the file's materials (header word 16: their count). Per material, for each layer (two from
// version 2, one before): texture number A, from version 3 B, from version 5 C; then the flags word,
// from version 1 the surface word, from version 4 the texture-animation hash and from version 6 the
// specular colour. The file's material numbers become material ids through the material conversion
// list, its texture numbers texture indices through the texture conversion list.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Material {
public:
    // The newest known version; a newer one reads as this one.
    static constexpr uint32_t MAX_VERSION = 6;

    explicit Tavik_Chunk_Material(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False for a count the chunk cannot hold, or when the store runs out of
    // materials: the materials made so far stay and the rest of the list converts to no material.
    bool Process(Tavik_Chunk_Stream& xStream);

    // The bytes one material takes in a chunk of a version.
    static uint32_t GetMaterialSize(uint32_t uVersion);

private:
    const Tavik_Chunk_Header& m_xHeader;
};
