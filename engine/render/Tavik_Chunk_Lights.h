// LITE: the level's lights and ambient colours. Header words: the light count and the ambient colour
// (three floats). Body: the object ambient colour, the bottom ambient colour (three floats each), the
// hemisphere-ambient word, then one 108-byte record per light: the light's own fields in store order
// (84 bytes) and 24 bytes not used.
#pragma once

#include "engine/resource/Tavik_Chunk_Header.h"

class Tavik_Chunk_Stream;

class Tavik_Chunk_Lights {
public:
    static constexpr uint32_t AMBIENT_BYTES = 28;
    static constexpr uint32_t LIGHT_RECORD_SIZE = 108;

    explicit Tavik_Chunk_Lights(const Tavik_Chunk_Header& xHeader) : m_xHeader(xHeader) {}

    // False when the chunk cannot hold its count, a record is short, or the light store is full (the
    // lights read before that stay). The static photons are rebuilt in every case.
    bool Process(Tavik_Chunk_Stream& xStream);

private:
    bool ReadLights(Tavik_Chunk_Stream& xStream);

    const Tavik_Chunk_Header& m_xHeader;
};
